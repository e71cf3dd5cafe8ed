// The markers of every series, as the controller sent them, and their drawing: any
// number of changes before the next frame cost one frame request and one hand-over to
// the toolkit per series.
import { seriesMap } from '../core/registries.js';
import { queuedCommands } from '../core/queued-commands.js';
import { createMarkerLayer } from './marker-layer.js';
import { SCREENSHOT_TAKING, subscribe } from '../core/page-events.js';

const DEFAULT_CHART_ID = 'chart-0';
// A burst of commands larger than a frame's command budget runs over several frames.
// Its markers are drawn once, after its last command, unless the queue stays busy this
// long (a steady stream of other commands): then they are drawn all the same.
const MAX_DRAW_DELAY_MS = 500;

// The toolkit finds visible markers by binary search, so it needs them in time order.
// A copy is sorted so that the stored list keeps the order of arrival; the sort is
// stable, so markers of one bar keep that order too. Controllers mostly send markers in
// time order, and a list found in order needs no sort at all.
function byTime(markers) {
  const copy = markers.slice();
  for (let i = 1; i < copy.length; i++) {
    if (copy[i].time < copy[i - 1].time) return copy.sort((a, b) => a.time - b.time);
  }
  return copy;
}

export const MarkerManager = {
  _markers: new Map(),      // pair key -> markers in order of arrival
  _renderCache: new Set(),  // pair keys waiting to be drawn, in order of first request
  _rafId: null,
  _firstRequestAt: 0,     // when the pending draw was first asked for
  // series object -> its toolkit marker layer. Keyed by the object, not the id: a series
  // removed and created again under the same id is a new object and needs a new layer.
  _layers: new WeakMap(),

  // Chart ids hold no underscore, so a key's series id is everything after its first one.
  _getKey(chartId, seriesId) {
    return `${chartId || DEFAULT_CHART_ID}_${seriesId}`;
  },

  addMarker(seriesId, marker, chartId) {
    const key = this._getKey(chartId, seriesId);
    let markers = this._markers.get(key);
    if (!markers) this._markers.set(key, markers = []);
    markers.push(marker);
    this._requestDraw(key);
  },

  addMarkersBulk(seriesId, markers, chartId) {
    const key = this._getKey(chartId, seriesId);
    this._markers.set(key, markers);
    this._requestDraw(key);
  },

  removeMarker(seriesId, markerId, chartId) {
    const key = this._getKey(chartId, seriesId);
    const markers = this._markers.get(key);
    if (!markers) return;
    this._markers.set(key, markers.filter((marker) => marker.id !== markerId));
    this._requestDraw(key);
  },

  updateMarker(seriesId, markerId, changes, chartId) {
    const key = this._getKey(chartId, seriesId);
    const marker = this._markers.get(key)?.find((candidate) => candidate.id === markerId);
    if (!marker) return;
    Object.assign(marker, changes);
    this._requestDraw(key);
  },

  clearAll() {
    // Each series is drawn once more, with nothing.
    for (const key of this._markers.keys()) this._requestDraw(key);
    this._markers.clear();
  },

  applyMarkers(seriesId, chartId) {
    this._requestDraw(this._getKey(chartId, seriesId));
  },

  _layerOf(series) {
    let layer = this._layers.get(series);
    if (!layer) {
      layer = createMarkerLayer(series);
      this._layers.set(series, layer);
    }
    return layer;
  },

  // Draws what waits for the next frame now: a screenshot taken in the same pass as the
  // marker commands before it must show their markers.
  drawPending() {
    if (this._rafId === null) return;
    cancelAnimationFrame(this._rafId);
    this._draw();
  },

  _requestDraw(key) {
    this._renderCache.add(key);
    if (this._rafId !== null) return;
    this._firstRequestAt = performance.now();
    this._rafId = requestAnimationFrame(() => this._drawAfterBurst());
  },

  // Commands still queued are the rest of the burst, which may change these markers again.
  _drawAfterBurst() {
    if (queuedCommands.length > 0 && performance.now() - this._firstRequestAt < MAX_DRAW_DELAY_MS) {
      this._rafId = requestAnimationFrame(() => this._drawAfterBurst());
      return;
    }
    this._draw();
  },

  // A key whose series does not exist (yet) is dropped and its list kept: the markers
  // appear with the next request for that pair once the series exists.
  _draw() {
    try {
      for (const key of this._renderCache) {
        const series = seriesMap[key.slice(key.indexOf('_') + 1)];
        if (!series) continue;
        this._layerOf(series).setMarkers(byTime(this._markers.get(key) ?? []));
      }
    } finally {
      this._renderCache.clear();
      this._rafId = null;
    }
  },
};

// A screenshot taken in the same pass as the marker commands before it shows their markers.
export function connectMarkers() {
  subscribe(SCREENSHOT_TAKING, () => MarkerManager.drawPending());
}
