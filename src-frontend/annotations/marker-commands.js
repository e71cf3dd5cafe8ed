// The marker commands. The declaration refuses a marker the toolkit cannot draw before
// anything is stored: kept, it would break every later draw of its series' markers.
import { MarkerManager } from './marker-manager.js';
import { seriesExists } from '../core/registries.js';
import { commandWarning } from '../core/page-log.js';

// Markers sent before their series are kept for it, but a misspelt id must not go
// unnoticed.
function warnUnlessSeriesExists(fields) {
  if (!seriesExists(fields.id)) commandWarning(fields, `unknown series "${fields.id}": its markers are kept until it exists`);
}

export function add_marker(chart, fields, chartId) {
  MarkerManager.addMarker(fields.id, fields.data, chartId);
  warnUnlessSeriesExists(fields);
}

export function add_markers_bulk(chart, fields, chartId) {
  MarkerManager.addMarkersBulk(fields.id, fields.data, chartId);
  warnUnlessSeriesExists(fields);
}

export function remove_marker(chart, { id, marker_id: markerId }, chartId) {
  MarkerManager.removeMarker(id, markerId, chartId);
}

export function update_marker(chart, { id, marker_id: markerId, data }, chartId) {
  MarkerManager.updateMarker(id, markerId, data, chartId);
}

export function remove_all_markers() {
  MarkerManager.clearAll();
}
