// How the position tools, drawn in an HTML layer over the chart's cell, read a chart:
// times and prices to pixels of their layer, through the chart's time scale and its
// reference series (the first series of the chart that still exists).
import { charts, getSeriesForChart } from '../core/registries.js';
import { timeInSeconds } from '../core/time-values.js';

// One reading of a chart's scales, shared by the objects placed in one frame.
export class OverlayView {
  constructor(chartId, layerWidth) {
    this.chart = charts[chartId] ?? null;
    this.series = this.chart ? getSeriesForChart(chartId) : null;
    this.width = layerWidth;
    // The toolkit's coordinates start at the pane; a left price scale puts the pane
    // that many pixels right of the layer's edge.
    this.paneLeft = this.series ? this.chart.priceScale('left').width() : 0;
    this._visibleRange = undefined;
  }

  // Without a reference series no price has a place.
  get canPlace() {
    return this.series !== null;
  }

  // Layer x of a time that is a point of the chart's time scale, also when that point
  // is scrolled out of view; null for any other time.
  barX(seconds) {
    const x = this.chart.timeScale().timeToCoordinate(seconds);
    return x === null ? null : x + this.paneLeft;
  }

  // -1 when the time lies before the visible time range, 1 after it, 0 inside it or
  // when nothing is in view.
  sideOfView(seconds) {
    if (this._visibleRange === undefined) {
      const range = this.chart.timeScale().getVisibleRange();
      this._visibleRange = range && { from: timeInSeconds(range.from), to: timeInSeconds(range.to) };
    }
    const range = this._visibleRange;
    if (!range) return 0;
    if (seconds < range.from) return -1;
    return seconds > range.to ? 1 : 0;
  }

  // Whether a shape spanning `left` to `right` lies wholly beside the layer, farther
  // than `margin` from it. Such shapes are hidden rather than placed: the cell would
  // clip them anyway, and a hidden element costs no layout or painting while the
  // chart scrolls.
  besideLayer(left, right, margin = 0) {
    return right < -margin || left > this.width + margin;
  }

  // y of a price through the reference series; null when it has none, which is also
  // the case while no bar of that series lies at or after the view's left edge.
  y(price) {
    if (typeof price !== 'number' || !Number.isFinite(price)) return null;
    return this.series.priceToCoordinate(price);
  }
}
