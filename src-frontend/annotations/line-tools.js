// Line tools anchored at two chart points: trend lines, rays and Fibonacci
// retracements, drawn as SVG and redrawn from their fields at every refresh.
import { overlayScheme } from './overlay-layer.js';
import { farTimeX, timeInSeconds } from './chart-view.js';
import { drawSvgLine, drawTextLabel, svgElement } from './svg-shapes.js';
import { drawFibonacci } from './fibonacci.js';
import { present, requireData } from '../core/command-data.js';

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

function drawTool(manager, group, view, data) {
  const points = anchorPoints(view, data);
  if (!points || points.x2 === null || points.y2 === null) return;
  const { x1, y1, x2, y2 } = points;
  const colour = data.color || DEFAULT_COLOUR;
  const width = data.width || DEFAULT_WIDTH;
  const dash = dashOf(data.style);
  const label = present(data.text) ? String(data.text) : '';

  if (data.type === 'trendline') {
    manager.drawSvgLine(group, x1, y1, x2, y2, colour, width, dash, true);
    if (label) manager.drawTextLabel(group, x1, y1, x2, y2, label, colour);
  } else if (data.type === 'ray') {
    const dx = x2 - x1;
    const dy = y2 - y1;
    if (dx === 0 && dy === 0) return;
    manager.drawSvgLine(group, x1, y1, x1 + RAY_REACH * dx, y1 + RAY_REACH * dy, colour, width, dash, true);
    // The label names the drawn segment, not the whole ray.
    if (label) manager.drawTextLabel(group, x1, y1, x2, y2, label, colour);
  } else if (data.type === 'fib') {
    drawFibonacci(group, points, data.extended === true ? view.width : Math.max(x1, x2), colour, dash);
  }
}

export const LineToolManager = {
  ...overlayScheme({ svg: true, className: 'line-tool-layer', first: true }),
  _tools: new Map(), // tool id -> { id, chartId, data, element }, in creation order

  drawSvgLine,
  drawTextLabel,

  _records() {
    return this._tools.values();
  },

  _place(record, view) {
    const { data, element } = record;
    element.replaceChildren();
    element.style.display = data.visible === false ? 'none' : 'block';
    if (view.canPlace) drawTool(this, element, view, data);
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
    const record = { id, chartId, data, element };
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
    const record = this._tools.get(id);
    if (!record) return;
    record.element.remove();
    this._tools.delete(id);
  },

  removeAll() {
    for (const record of this._tools.values()) record.element.remove();
    this._tools.clear();
  },
};

export function create_line_tool(chart, cmd, chartId) {
  LineToolManager.create(chartId, cmd.id, requireData(cmd));
}

export function update_line_tool(chart, cmd) {
  LineToolManager.update(cmd.id, requireData(cmd));
}

export function remove_line_tool(chart, cmd) {
  LineToolManager.remove(cmd.id);
}

export function remove_all_line_tools() {
  LineToolManager.removeAll();
}
