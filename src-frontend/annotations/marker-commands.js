// The marker commands. The declaration refuses a marker the toolkit cannot draw before
// anything is stored: kept, it would break every later draw of its series' markers.
import { MarkerManager } from './marker-manager.js';

export function add_marker(chart, { id, data }, chartId) {
  MarkerManager.addMarker(id, data, chartId);
}

export function add_markers_bulk(chart, { id, data }, chartId) {
  MarkerManager.addMarkersBulk(id, data, chartId);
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
