// Line tools anchored at two chart points: trend lines, rays and Fibonacci
// retracements, drawn as SVG from their fields and the chart's scales at every refresh.
import { drawingCommands, overlayScheme } from './overlay-layer.js';
import { farTimeX } from './chart-view.js';
import { timeInSeconds } from '../core/time-values.js';
import { SHAPES, drawSvgLine, drawTextLabel, svgElement } from './svg-shapes.js';
import { fibonacciParts } from './fibonacci.js';
import { present } from '../core/present.js';

const DEFAULT_COLOUR = '#2196F3';
const DEFAULT_WIDTH = 2;
const DASHES = { 1: '5,5', 2: '2,2' };
// A ray runs on through its second point this many times the points' distance.
const RAY_REACH = 10000;

// Only the numbers 1 and 2 dash a line: the text "1" draws solid.
const dashOf = (style) => (typeof style === 'number' && DASHES[style]) || null;

// Pixels of both points, or null while the first cannot be mapped. A second point
// without a place has null coordinates: each kind decides what it draws then.
function anchorPoints(view, data) {
  const start = timeInSeconds(data.start_time);
  const end = timeInSeconds(data.end_time);
  if (Number.isNaN(start) || Number.isNaN(end)) return null;
  const x1 = farTimeX(view, start);
  const y1 = view.y(data.start_price);
  if (x1 === null || y1 === null) return null;
  return {
    x1, y1, x2: farTimeX(view, end), y2: view.y(data.end_price),
    startPrice: data.start_price, endPrice: data.end_price,
  };
}

// The parts of a tool where the view puts it now (see SHAPES), or none when nothing
// of it can be drawn.
function toolParts(view, data) {
  const points = anchorPoints(view, data);
  if (!points || points.x2 === null || points.y2 === null) return [];
  const { x1, y1, x2, y2 } = points;
  const colour = data.color || DEFAULT_COLOUR;
  const width = data.width || DEFAULT_WIDTH;
  const dash = dashOf(data.style);
  const label = present(data.text) ? String(data.text) : '';
  const labelled = (parts) => (label ? [...parts, { shape: 'label', at: [x1, y1, x2, y2], look: [label, colour] }] : parts);

  if (data.type === 'trendline') {
    return labelled([{ shape: 'line', at: [x1, y1, x2, y2], look: [colour, width, dash, true] }]);
  }
  if (data.type === 'ray') {
    const dx = x2 - x1;
    const dy = y2 - y1;
    if (dx === 0 && dy === 0) return [];
    // The label names the segment between the points, not the whole ray.
    return labelled([{ shape: 'line', at: [x1, y1, x1 + RAY_REACH * dx, y1 + RAY_REACH * dy], look: [colour, width, dash, true] }]);
  }
  if (data.type === 'fib') {
    return fibonacciParts(points, data.extended === true ? view.width : Math.max(x1, x2), colour, dash);
  }
  return [];
}

// Labels and level texts reach past their anchor by their width.
const TEXT_REACH = 200;

function besideLayer(view, parts) {
  if (parts.length === 0) return false;
  let left = Infinity;
  let right = -Infinity;
  for (const { shape, at } of parts) {
    const xs = shape === 'band' ? [at[0], at[0] + at[2]] : shape === 'text' ? [at[0]] : [at[0], at[2]];
    left = Math.min(left, ...xs);
    right = Math.max(right, ...xs);
  }
  return view.besideLayer(left, right, TEXT_REACH);
}

const lookOf = (parts) => JSON.stringify(parts.map((part) => [part.shape, part.look]));
const placeOf = (parts) => parts.map((part) => part.at.join(',')).join(';');

// Draws the parts into the tool's group. Parts that only moved keep their elements:
// redrawing every shape of every tool at every frame of a scroll would cost more than
// the chart's own painting.
function drawParts(record, parts) {
  const group = record.element;
  const look = lookOf(parts);
  const place = placeOf(parts);
  if (look !== record.look) {
    group.replaceChildren();
    for (const part of parts) SHAPES[part.shape].draw(group, ...part.at, ...part.look);
  } else if (place !== record.place) {
    parts.forEach((part, n) => SHAPES[part.shape].place(group.children[n], ...part.at));
  }
  record.look = look;
  record.place = place;
}

export const LineToolManager = {
  ...overlayScheme({ svg: true, className: 'line-tool-layer', first: true }),
  // tool id -> { id, chartId, data, element, look, place }, in creation order; look and
  // place describe the shapes last drawn (see drawParts)
  _tools: new Map(),

  drawSvgLine,
  drawTextLabel,

  _recordMap() {
    return this._tools;
  },

  _place(record, view) {
    const { data, element } = record;
    const parts = view.canPlace ? toolParts(view, data) : [];
    const display = data.visible === false || besideLayer(view, parts) ? 'none' : 'block';
    if (element.style.display !== display) element.style.display = display;
    if (display === 'block') drawParts(record, parts);
  },

  updateTool(record) {
    this._place(record, this._view(record.chartId));
  },

  create(chartId, id, data) {
    const layer = this._containers.get(chartId);
    if (!layer) return;
    // A reused id replaces the earlier tool, which no command could reach any more.
    this.remove(id);
    const element = svgElement('g', { id: `line-${id}` });
    const record = { id, chartId, data, element, look: null, place: null };
    layer.appendChild(element);
    this._tools.set(id, record);
    this.updateTool(record);
  },

  update(id, changes) {
    const record = this._tools.get(id);
    if (!record) return;
    Object.assign(record.data, changes);
    this.updateTool(record);
  },

  remove(id) {
    this._forget(id);
  },
};

export const [create_line_tool, update_line_tool, remove_line_tool, remove_all_line_tools] = drawingCommands(LineToolManager);
