// What the band and segmented drawings share as plug-ins on a series: the toolkit
// attaches them to a carrier series, asks their pane view for pixel points before each
// paint, and draws what the view's renderer paints on the chart's own canvas.

// Neighbouring points further apart than this (in CSS pixels) are not joined: on
// screen such a jump means missing bars, not a move of the line.
export const MAX_JOIN_DISTANCE = 200;

// Of a segmented line or band whose points and options name no colour.
export const DEFAULT_COLOUR = '#2196F3';

export class SeriesPrimitive {
  constructor(options, PaneView) {
    this.options = options;
    this.data = [];
    this.chart = null;
    this.series = null;
    this.requestUpdate = null;
    this._paneViews = [new PaneView(this)];
  }

  attached({ chart, series, requestUpdate }) {
    this.chart = chart;
    this.series = series;
    this.requestUpdate = requestUpdate;
  }

  detached() {
    this.chart = null;
    this.series = null;
  }

  updateAllViews() {
    for (const view of this._paneViews) view.update();
  }

  paneViews() {
    return this._paneViews;
  }

  // The list itself is kept, not a copy.
  setData(points) {
    this.data = points;
    if (this.series) this.requestUpdate();
  }
}

// Turns the primitive's points into pixel points at each paint, so the drawing follows
// scrolling, zooming and the price scale. A point whose time is not one of the chart's
// bar times has no x and is skipped; `pixelPoint` gives null for a point that has no y.
// The toolkit asks every view to update at each change of its model, which is at every
// streamed point, but paints at most once a frame: the points are mapped when the
// renderer is asked for, once per paint, not at each update.
export class PointsPaneView {
  constructor(source) {
    this.source = source;
    this._views = [];
    this._stale = false;
  }

  update() {
    this._stale = true;
  }

  // The pixel points as of now; kept as they were while the primitive is not attached.
  _currentViews() {
    const { chart, series, data } = this.source;
    if (!this._stale || !chart || !series) return this._views;
    this._stale = false;
    const timeScale = chart.timeScale();
    const views = [];
    for (const point of data) {
      if (typeof point !== 'object' || point === null || typeof point.time !== 'number') continue;
      const x = timeScale.timeToCoordinate(point.time);
      if (x === null) continue;
      const view = this.pixelPoint(point, x, series);
      if (view) views.push(view);
    }
    this._views = views;
    return views;
  }
}

// Paints the pixel points of one paint; each kind paints in `draw` (above the series) or
// in `drawBackground` (behind it), and leaves the other empty.
export class PointsRenderer {
  constructor(points, options) {
    this._points = points;
    this._options = options;
  }

  draw() {}

  drawBackground() {}
}

// The y of a price in the carrier's scale, or null when the price is absent or the
// carrier cannot place it (no data in view).
export function priceY(series, price) {
  if (typeof price !== 'number') return null;
  return series.priceToCoordinate(price);
}
