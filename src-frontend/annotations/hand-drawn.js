// Drawings the user draws with the mouse (or the controller makes of the same kinds):
// horizontal lines, trend lines, rays, rectangles and Fibonacci retracements, each with
// an id, its points [{time, price}] (UNIX seconds, as the controller's commands give
// times), a style, a locked flag and its origin ("user" or "controller"). They paint in
// the chart's canvas like the controller's line tools, through the same drawing layer,
// and the selected one shows its handles. With "drawings" subscribed, the user's
// changes reach the controller as `drawing` records (drawing-editor.js writes them).
import { drawingManager } from './drawing-manager.js';
import { farX } from './drawing-geometry.js';
import { dashOf, paintFibonacci, paintLine } from './line-tools.js';
import { fibonacciLevels } from './fibonacci.js';
import { hexToRgba } from './colour-alpha.js';
import { canvasColour } from '../core/css-colour.js';
import { asText } from '../core/as-text.js';
import { emitToBackend } from '../core/host.js';
import { emitIfSubscribed } from '../core/subscriptions.js';
import { getSeriesForChart } from '../core/registries.js';
import { commandWarning } from '../core/page-log.js';
import { CommandRefusal } from '../core/protocol/command-fields.js';

// How many points each kind is drawn through.
export const POINT_COUNTS = { horizontal: 1, trendline: 2, ray: 2, rectangle: 2, fib: 2 };
const DEFAULT_STYLE = { color: '#f5a623', width: 2, lineStyle: 0 };
const RAY_REACH = 10000; // as the controller's rays
const TEXT_REACH = 200; // the retracement's level texts
const RECTANGLE_FILL_ALPHA = 0.15;
const HANDLE_RADIUS = 4.5;
const HANDLE_FILL = '#131722';

let selectedId = null;

function strokeColour(style) {
  if (canvasColour(style.color) === null) throw new Error(`color "${style.color}" is no colour`);
  return style.color;
}

function pointPixels(view, { time, price }) {
  return { x: farX(view, time), y: view.y(price) };
}

// Handles sit on the points, kept inside the pane where the point lies beyond it.
function handleAt(view, x, y) {
  return [Math.min(Math.max(x ?? view.width / 2, 0), view.width), y];
}

const handDrawnKind = {
  name: 'drawing',
  action: 'create_drawing',
  reach: TEXT_REACH,

  span(record) {
    const { kind, points } = record.data;
    if (kind === 'horizontal') return [-Infinity, Infinity];
    const [start, end] = points.map((point) => point.time);
    if (kind === 'ray') {
      if (end === start) return [start, start];
      return end > start ? [start, Infinity] : [-Infinity, start];
    }
    return [Math.min(start, end), Math.max(start, end)];
  },

  layout(view, record) {
    const { kind, points, style } = record.data;
    const colour = strokeColour(style);
    const common = { kind, colour, width: style.width, dash: dashOf(style.lineStyle) };
    if (kind === 'horizontal') {
      const { x, y } = pointPixels(view, points[0]);
      if (y === null) return null;
      return { ...common, shape: { type: 'horizontal', y }, line: [0, y, view.width, y], handles: [handleAt(view, x, y)] };
    }
    const a = pointPixels(view, points[0]);
    const b = pointPixels(view, points[1]);
    if (a.x === null || a.y === null || b.x === null || b.y === null) return null;
    const handles = [handleAt(view, a.x, a.y), handleAt(view, b.x, b.y)];
    const segment = [a.x, a.y, b.x, b.y];
    if (kind === 'trendline') return { ...common, shape: { type: 'segment', line: segment }, line: segment, handles };
    if (kind === 'ray') {
      const line = [a.x, a.y, a.x + RAY_REACH * (b.x - a.x), a.y + RAY_REACH * (b.y - a.y)];
      return { ...common, shape: { type: 'ray', line: segment }, line, handles };
    }
    const rect = { left: Math.min(a.x, b.x), top: Math.min(a.y, b.y), width: Math.abs(b.x - a.x), height: Math.abs(b.y - a.y) };
    if (kind === 'rectangle') return { ...common, shape: { type: 'area', rect }, rect, handles };
    const levels = fibonacciLevels({ y1: a.y, y2: b.y }, points[0].price, points[1].price, colour);
    return { ...common, shape: { type: 'area', rect }, left: rect.left, right: rect.left + rect.width, levels, handles };
  },

  paint(context, geometry, record, frame) {
    const { kind, colour, width, dash } = geometry;
    if (kind === 'fib') paintFibonacci(context, geometry, frame);
    else if (kind === 'rectangle') paintRectangle(context, geometry, frame);
    else paintLine(context, geometry.line, colour, width, dash, frame);
    if (record.id === selectedId) paintHandles(context, geometry.handles, colour);
  },
};

// A side far beyond the pane is drawn at the pane's edge, where it is out of sight.
function paintRectangle(context, { rect, colour, width, dash }, frame) {
  const left = Math.max(rect.left, -width);
  const right = Math.min(rect.left + rect.width, frame.width + width);
  if (right < left) return;
  context.fillStyle = hexToRgba(colour, RECTANGLE_FILL_ALPHA);
  context.fillRect(left, rect.top, right - left, rect.height);
  context.strokeStyle = colour;
  context.lineWidth = width;
  context.setLineDash(dash);
  context.strokeRect(left, rect.top, right - left, rect.height);
}

function paintHandles(context, handles, colour) {
  context.setLineDash([]);
  context.lineWidth = 1.5;
  context.strokeStyle = colour;
  context.fillStyle = HANDLE_FILL;
  for (const [x, y] of handles) {
    context.beginPath();
    context.arc(x, y, HANDLE_RADIUS, 0, 2 * Math.PI);
    context.fill();
    context.stroke();
  }
}

export const HandDrawnManager = drawingManager(handDrawnKind);

export const selectedDrawing = () => selectedId;

// Shows the handles of one drawing (null: of none).
export function selectDrawing(id) {
  if (id === selectedId) return;
  const before = selectedId;
  selectedId = id;
  HandDrawnManager.repaint(before);
  HandDrawnManager.repaint(id);
}

// A drawing as records and lists give it.
function drawingDescription(record, event) {
  const { kind, points, style } = record.data;
  const described = { chartId: record.chartId, id: record.id, kind, points: points.map(({ time, price }) => ({ time, price })), style: { ...style } };
  return event ? { ...described, event } : { ...described, locked: record.data.locked, origin: record.data.origin };
}

// Tells a controller subscribed to "drawings" on the drawing's chart what the user did.
export function reportDrawing(record, event) {
  emitIfSubscribed('drawings', record.chartId, 'drawing', drawingDescription(record, event));
}

function checkPoints(kind, points) {
  if (points.length !== POINT_COUNTS[kind]) {
    const wanted = POINT_COUNTS[kind] === 1 ? 'one point' : 'two points';
    throw new CommandRefusal(`a ${kind} drawing takes ${wanted}, not ${points.length}`);
  }
}

// Page code and the commands make drawings through this one function.
export function makeDrawing(chartId, id, { kind, points, style, locked = false, origin = 'user' }) {
  checkPoints(kind, points);
  HandDrawnManager.create(chartId, id, { kind, points, style: { ...DEFAULT_STYLE, ...style }, locked, origin });
  return HandDrawnManager.get(id);
}

export function removeDrawing(id) {
  if (id === selectedId) selectedId = null;
  HandDrawnManager.remove(id);
}

// The controller's commands.
export function create_drawing(chart, fields, chartId) {
  makeDrawing(chartId, fields.id, { ...fields, origin: fields.origin ?? 'controller' });
  if (!getSeriesForChart(chartId)) commandWarning(fields, `no series to place "${asText(fields.id)}" on yet`);
}

export function update_drawing(chart, { id, points, style, locked }) {
  const record = HandDrawnManager.get(id);
  if (points !== undefined) checkPoints(record.data.kind, points);
  const changes = {};
  if (points !== undefined) changes.points = points;
  if (style !== undefined) changes.style = { ...record.data.style, ...style };
  if (locked !== undefined) changes.locked = locked;
  // A drawing locked while selected loses its handles: it cannot be edited any more.
  if (locked === true && id === selectedId) selectedId = null;
  HandDrawnManager.update(id, changes);
}

export function remove_drawing(chart, { id }) {
  removeDrawing(id);
}

export function remove_all_drawings() {
  selectedId = null;
  HandDrawnManager.removeAll();
}

export function list_drawings(chart, fields, chartId) {
  const drawings = HandDrawnManager.onChart(chartId).map((record) => drawingDescription(record));
  emitToBackend('drawings', { chartId, drawings })?.catch((failure) => console.error('drawings record not sent:', failure));
}
