// The marker commands. A marker that the toolkit cannot draw is refused before anything
// is stored: kept, it would break every later draw of its series' markers.
import { MarkerManager } from './marker-manager.js';
import { seriesIdOf } from '../core/series-id.js';

const POSITIONS = ['aboveBar', 'belowBar', 'inBar'];
const SHAPES = ['circle', 'square', 'arrowUp', 'arrowDown'];

function shown(value) {
  if (value === undefined) return 'nothing';
  const text = JSON.stringify(value);
  return text.length > 40 ? `${text.slice(0, 40)}…` : text;
}

function isObject(value) {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// [field, the reason it cannot be drawn, or undefined when it can]
const FIELD_RULES = [
  ['time', (value) => (typeof value === 'number' && Number.isFinite(value) ? undefined : 'must be a number of seconds')],
  ['position', (value) => (POSITIONS.includes(value) ? undefined : `must be one of ${POSITIONS.join(', ')}`)],
  ['shape', (value) => (SHAPES.includes(value) ? undefined : `must be one of ${SHAPES.join(', ')}`)],
  ['text', (value) => (value === undefined || typeof value === 'string' ? undefined : 'must be text')],
];

// Throws naming the first field that cannot be drawn. A change checks only the fields
// it carries: the marker it is merged into was checked when it was added.
function checkMarker(action, path, marker, { partial = false } = {}) {
  if (!isObject(marker)) throw new Error(`${action}: ${path} must be a marker object, got ${shown(marker)}`);
  for (const [field, rule] of FIELD_RULES) {
    if (partial && !(field in marker)) continue;
    const reason = rule(marker[field]);
    if (reason) throw new Error(`${action}: ${path}.${field} ${reason}, got ${shown(marker[field])}`);
  }
}

// Without a marker id the command would address every marker that has none.
function markerIdOf(cmd) {
  if (!('marker_id' in cmd)) throw new Error(`${cmd.action}: marker_id is required`);
  return cmd.marker_id;
}

export function add_marker(chart, cmd, chartId) {
  checkMarker(cmd.action, 'data', cmd.data);
  MarkerManager.addMarker(seriesIdOf(cmd), cmd.data, chartId);
}

export function add_markers_bulk(chart, cmd, chartId) {
  const markers = cmd.data;
  if (!Array.isArray(markers)) throw new Error(`${cmd.action}: data must be a list of markers, got ${shown(markers)}`);
  markers.forEach((marker, index) => checkMarker(cmd.action, `data[${index}]`, marker));
  MarkerManager.addMarkersBulk(seriesIdOf(cmd), markers, chartId);
}

export function remove_marker(chart, cmd, chartId) {
  MarkerManager.removeMarker(seriesIdOf(cmd), markerIdOf(cmd), chartId);
}

export function update_marker(chart, cmd, chartId) {
  const markerId = markerIdOf(cmd);
  checkMarker(cmd.action, 'data', cmd.data, { partial: true });
  MarkerManager.updateMarker(seriesIdOf(cmd), markerId, cmd.data, chartId);
}

export function remove_all_markers() {
  MarkerManager.clearAll();
}
