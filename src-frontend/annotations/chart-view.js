// How the drawings read a chart at one paint: times and prices to pixels of its pane,
// through the chart's time scale and its reference series (the first series of the
// chart that still exists), and the time window a view can show drawings from.
import { timeInSeconds } from '../core/time-values.js';

// The toolkit's search directions for a series' bar at a logical index.
const NEAREST_LEFT = -1;
const NEAREST_RIGHT = 1;

// The reading of drawing-geometry.js (barX, side, width, y), made once per paint and
// shared by every drawing of the chart.
export class ChartView {
  constructor(chart, series) {
    this.chart = chart;
    this.series = series;
    this._timeScale = chart.timeScale();
    this.width = this._timeScale.width();
    this._visibleRange = undefined;
    this._paneHeight = undefined;
  }

  // x of a time that is a point of the chart's time scale, also when that point is
  // scrolled out of view; null for any other time.
  barX(seconds) {
    return this._timeScale.timeToCoordinate(seconds);
  }

  // -1 when the time lies before the visible time range, 1 after it, 0 inside it or
  // when nothing is in view.
  side(seconds) {
    if (this._visibleRange === undefined) {
      const range = this._timeScale.getVisibleRange();
      this._visibleRange = range && { from: timeInSeconds(range.from), to: timeInSeconds(range.to) };
    }
    const range = this._visibleRange;
    if (!range) return 0;
    if (seconds < range.from) return -1;
    return seconds > range.to ? 1 : 0;
  }

  // Height of the reference series' pane in pixels.
  paneHeight() {
    this._paneHeight ??= this.series.getPane().getHeight();
    return this._paneHeight;
  }

  // y of a price through the reference series; null when the toolkit gives none, which
  // it does while no bar of that series lies at or after the view's left edge.
  y(price) {
    if (typeof price !== 'number' || !Number.isFinite(price)) return null;
    return this.series.priceToCoordinate(price);
  }

  // [from, to] in seconds: the times of the bars `reach` pixels beyond either edge of
  // the view, one bar more for a bar cut by the edge. A drawing whose time span misses
  // this window and that reaches no further than `reach` from it lies outside the pane.
  // Bars are those of the reference series (the chart's may lie between them), so the
  // window is only ever wider than it must be; null when nothing is in view.
  timeWindow(reach) {
    const range = this._timeScale.getVisibleLogicalRange();
    if (!range) return null;
    const spacing = this.width / Math.max(range.to - range.from, 1);
    const margin = Math.ceil(reach / Math.max(spacing, 1e-6)) + 1;
    const first = this.series.dataByIndex(Math.floor(range.from) - margin, NEAREST_LEFT);
    const last = this.series.dataByIndex(Math.ceil(range.to) + margin, NEAREST_RIGHT);
    return [first ? timeInSeconds(first.time) : -Infinity, last ? timeInSeconds(last.time) : Infinity];
  }
}
