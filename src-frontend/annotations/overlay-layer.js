// The scheme of drawings kept as elements over the chart (the position tools): one
// transparent layer per chart cell, position refreshes coalesced into one animation
// frame that places only the objects of the charts that asked, and the removal of
// objects.
import { charts } from '../core/registries.js';
import { OverlayView } from './overlay-view.js';

function makeLayer({ className }) {
  const layer = document.createElement('div');
  // The layer's look (full cell, z-order, no pointer events) is in the style sheet.
  layer.setAttribute('class', `${className} overlay-layer`);
  return layer;
}

// A manager is built as { ...overlayScheme(layer), ... } and supplies `_recordMap()`
// (its map from id to record, in creation order; a record holds its `chartId` and its
// root `element`) and `_place(record, view)`.
// `layer`: { className, first } — `first` inserts the layer as the cell's first
// child, otherwise it becomes the last.
export function overlayScheme(layer) {
  return {
    _containers: new Map(),   // chart id -> layer element
    _dirtyCharts: new Set(),  // chart ids waiting for the next refresh
    _rafId: null,
    // Layer widths as the resize observer last saw them: reading the width while
    // placing would force a layout for every object created in a burst.
    _layerWidths: new Map(),

    init(chartId, cell) {
      const element = makeLayer(layer);
      if (layer.first) cell.insertBefore(element, cell.firstChild);
      else cell.appendChild(element);
      this._containers.set(chartId, element);
      this._layerWidths.set(chartId, cell.clientWidth);
      this._observeWidth(chartId, element);

      const refresh = () => this.updatePositions(chartId);
      const chart = charts[chartId];
      if (chart) {
        chart.timeScale().subscribeVisibleLogicalRangeChange(refresh);
        chart.timeScale().subscribeSizeChange(refresh);
        chart.subscribeCrosshairMove(refresh);
      }
      for (const type of ['wheel', 'touchmove', 'touchstart']) {
        cell.addEventListener(type, refresh, { passive: true });
      }
    },

    // A cell shown again at its old size gives the chart no size change, but what
    // was placed while it was hidden used a width of 0: a new width refreshes.
    _observeWidth(chartId, element) {
      new ResizeObserver((entries) => {
        const { width } = entries[entries.length - 1].contentRect;
        if (this._layerWidths.get(chartId) === width) return;
        this._layerWidths.set(chartId, width);
        this.updatePositions(chartId);
      }).observe(element);
    },

    // Without a chart id every object is refreshed, unless some chart was marked
    // before the frame runs: then only the marked charts are.
    updatePositions(chartId) {
      if (chartId !== undefined) this._dirtyCharts.add(chartId);
      if (this._rafId === null) this._rafId = requestAnimationFrame(() => this._refresh());
    },

    _refresh() {
      const everything = this._dirtyCharts.size === 0;
      const views = new Map(); // one reading of each chart's scales per frame
      try {
        for (const record of this._recordMap().values()) {
          if (!everything && !this._dirtyCharts.has(record.chartId)) continue;
          let view = views.get(record.chartId);
          if (!view) views.set(record.chartId, view = this._view(record.chartId));
          this._place(record, view);
        }
      } finally {
        this._dirtyCharts.clear();
        this._rafId = null;
      }
    },

    _view(chartId) {
      return new OverlayView(chartId, this._layerWidths.get(chartId) ?? 0);
    },

    // Takes an object's element out of its layer and forgets it; an id that names
    // nothing is ignored.
    _forget(id) {
      const records = this._recordMap();
      const record = records.get(id);
      if (!record) return;
      record.element.remove();
      records.delete(id);
    },

    // Removes every object of every chart.
    removeAll() {
      const records = this._recordMap();
      for (const record of records.values()) record.element.remove();
      records.clear();
    },
  };
}
