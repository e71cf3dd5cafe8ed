// A layer of drawings of one kind on one chart, painted in the chart's own canvas as a
// plug-in of its reference series: the toolkit asks the layer's pane view for a renderer
// at each paint and draws it above the series and the crosshair. The view lays out only
// the drawings whose time span meets what is in view, so a paint costs what is visible,
// not what exists. One drawing that cannot be laid out or painted is reported once and
// left out until it changes; the others paint on.
//
// A kind of drawing supplies:
//   name                  the kind's name in reports ("box")
//   reach                 pixels a drawing may show beyond the bars of its time span
//   span(record, view)    [from, to] in seconds (either end may be infinite), or null for
//                         a drawing that shows nowhere whatever the view (hidden)
//   reachOf(record)       optional: pixels when one drawing reaches further than `reach`;
//                         kept on the record as `reach` until it changes
//   layout(view, record)  its pixels in the view (a ChartView), or null where it has none
//   paint(context, geometry, record, frame)
//                         paints it; the context is in the pane's CSS pixels and frame
//                         holds the pane's width and height, the device pixels of one
//                         CSS pixel (ratio), and snapX(x) and snapY(y), which put a
//                         coordinate on the nearest device pixel
//   hoverText(geometry, record, x, y)
//                         optional: the whole of a text that the pane shows cut short,
//                         when the pointer at (x, y) lies on it; else null
//   forget(record)        optional: drops what the drawing keeps for painting (measured
//                         texts, colours): called once it leaves the view, so that only
//                         the drawings in view hold more than their fields
// A record holds at least `id`, `chartId`, `data` and `seq` (its creation order).
import { SpanIndex } from './drawing-geometry.js';
import { ChartView } from './chart-view.js';

const bySeq = (record) => record.seq;

class DrawingRenderer {
  constructor(view) {
    this._view = view;
  }

  draw(target) {
    target.useBitmapCoordinateSpace(({ context, bitmapSize, horizontalPixelRatio, verticalPixelRatio }) => {
      this._view.paint(context, bitmapSize, horizontalPixelRatio, verticalPixelRatio);
    });
  }
}

class DrawingPaneView {
  constructor(layer) {
    this._layer = layer;
    this._items = []; // { record, geometry } of the last layout, in painting order
    this._inView = []; // the records the last layout looked at
    this._layouts = 0;
    this._stale = true;
    this._renderer = new DrawingRenderer(this);
  }

  invalidate() {
    this._stale = true;
  }

  zOrder() {
    return 'top';
  }

  // The toolkit asks for the renderer at every paint, also when only the crosshair
  // moved: the layout is made again only after a change of the chart or the drawings.
  renderer() {
    if (this._stale) this._layout();
    this._layer._paintRequested = false;
    return this._renderer;
  }

  // The layout as of now.
  currentItems() {
    if (this._stale) this._layout();
    return this._items;
  }

  // The last layout made: what the pane shows until it paints again.
  paintedItems() {
    return this._items;
  }

  _layout() {
    this._stale = false;
    this._items = [];
    const before = this._inView;
    this._inView = [];
    const stamp = ++this._layouts;
    const layer = this._layer;
    const view = layer.series && new ChartView(layer.chart, layer.series);
    const window = view && view.timeWindow(layer.kind.reach);
    if (window) {
      this._inView = layer._inWindow(window, view);
      for (const record of this._inView) {
        record.laidOutIn = stamp;
        const geometry = layer._guarded(record, () => layer.kind.layout(view, record));
        if (geometry) this._items.push({ record, geometry });
      }
    }
    for (const record of before) {
      if (record.laidOutIn !== stamp) layer.kind.forget?.(record);
    }
  }

  paint(context, bitmapSize, h, v) {
    const frame = {
      width: bitmapSize.width / h,
      height: bitmapSize.height / v,
      ratio: h,
      snapX: (x) => Math.round(x * h) / h,
      snapY: (y) => Math.round(y * v) / v,
    };
    context.save();
    context.scale(h, v);
    for (const { record, geometry } of this._items) {
      if (record.broken) continue;
      context.save();
      try {
        this._layer.kind.paint(context, geometry, record, frame);
      } catch (error) {
        this._layer._break(record, error);
      } finally {
        context.restore();
      }
    }
    context.restore();
  }
}

export class DrawingLayer {
  // `onBroken(record, error)` reports a drawing that could not be laid out or painted.
  constructor(kind, onBroken) {
    this.kind = kind;
    this.chart = null;
    this.series = null;
    this._requestUpdate = null;
    this._onBroken = onBroken;
    this._records = new Map(); // id -> record
    this._index = null; // SpanIndex of the records that can show, made again after changes
    this._unbounded = []; // records reaching further than the kind's reach: laid out at every paint
    this._paintRequested = false;
    this._view = new DrawingPaneView(this);
    this._paneViews = [this._view];
    this._hovered = null; // { id, text } of the last hit
  }

  // The toolkit's plug-in interface.
  attached({ chart, series, requestUpdate }) {
    this.chart = chart;
    this.series = series;
    this._requestUpdate = requestUpdate;
    this._paintRequested = false;
    this.reindex();
  }

  detached() {
    this.chart = null;
    this.series = null;
    this._requestUpdate = null;
    this._view.invalidate();
  }

  updateAllViews() {
    this._view.invalidate();
  }

  paneViews() {
    return this._paneViews;
  }

  // The topmost drawing under the pointer that shows a text cut short: the chart then
  // names it as the hovered object, and hoverText gives the whole text. What the pointer
  // lies on is what the pane last painted: the toolkit asks at every change of the view
  // (each wheel notch), far more often than it paints, and a layout then would cost as
  // much as a paint.
  hitTest(x, y) {
    if (!this.kind.hoverText) return null;
    const items = this._view.paintedItems();
    for (let n = items.length - 1; n >= 0; n--) {
      const { record, geometry } = items[n];
      const text = this.kind.hoverText(geometry, record, x, y);
      if (text !== null) {
        this._hovered = { id: `${this.kind.name}:${record.id}`, text };
        return { externalId: this._hovered.id, zOrder: 'top' };
      }
    }
    return null;
  }

  // The pixels the drawing is laid out at in the pane now, or null when it shows nowhere
  // (hidden, without a place, beside the view or left out after a fault).
  placed(record) {
    const item = this._view.currentItems().find((each) => each.record === record);
    return item && !record.broken ? item.geometry : null;
  }

  // Every drawing laid out in the pane now, in painting order, without those left out.
  laidOut() {
    return this._view.currentItems().filter(({ record }) => !record.broken);
  }

  hoverText(hoveredId) {
    return this._hovered?.id === hoveredId ? this._hovered.text : null;
  }

  // The drawings.
  add(record) {
    this._records.set(record.id, record);
    this.reindex();
  }

  remove(record) {
    if (this._records.get(record.id) !== record) return;
    this._records.delete(record.id);
    this.reindex();
  }

  clear() {
    this._records.clear();
    this.reindex();
  }

  // A drawing's fields changed: it is laid out and painted again, also one that broke.
  changed(record) {
    record.broken = false;
    record.reach = undefined;
    this.reindex();
  }

  // Texts are measured again: the fonts changed.
  remeasure() {
    for (const record of this._records.values()) record.reach = undefined;
    this.reindex();
  }

  // The time spans are read again at the next paint: drawings changed, or bars did
  // (whether a time is a bar can decide how far a drawing reaches).
  reindex() {
    this._index = null;
    this._requestPaint();
  }

  // Paints the drawings on another canvas (a screenshot), `context` placed at the pane's
  // top-left corner in device pixels.
  paintOnto(context, bitmapSize, h, v) {
    if (!this.series) return;
    this._view.currentItems();
    this._view.paint(context, bitmapSize, h, v);
  }

  _requestPaint() {
    this._view.invalidate();
    if (!this._requestUpdate || this._paintRequested) return;
    this._paintRequested = true;
    this._requestUpdate();
  }

  // What `work` gives for the drawing, or undefined when it throws: the drawing is then
  // reported and left out.
  _guarded(record, work) {
    try {
      return work();
    } catch (error) {
      this._break(record, error);
      return undefined;
    }
  }

  _break(record, error) {
    if (record.broken) return;
    record.broken = true;
    this._onBroken(record, error);
  }

  // The records whose span meets the window, with those that reach further than the
  // kind's reach, in creation order.
  _inWindow([from, to], view) {
    if (this._index === null) this._makeIndex(view);
    const found = this._index.query(from, to);
    if (this._unbounded.length === 0) return found;
    return [...found, ...this._unbounded].sort((a, b) => a.seq - b.seq);
  }

  _makeIndex(view) {
    const spans = new Map();
    this._unbounded = [];
    for (const record of this._records.values()) {
      const found = this._guarded(record, () => {
        const span = this.kind.span(record, view);
        if (!span) return null;
        record.reach ??= this.kind.reachOf?.(record) ?? 0;
        return { span, far: record.reach > this.kind.reach };
      });
      if (!found) continue;
      if (found.far) this._unbounded.push(record);
      else spans.set(record, found.span);
    }
    this._index = new SpanIndex([...spans.keys()], (record) => spans.get(record), bySeq);
  }
}
