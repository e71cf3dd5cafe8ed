// Line tools anchored at two chart points: trend lines, rays and Fibonacci
// retracements, painted in their chart's canvas from their fields and the chart's scales.
import { drawingCommands, drawingManager } from './drawing-manager.js';
import { clipSegment, distanceToSegment, farX, readingAngle } from './drawing-geometry.js';
import { FIB_LEVELS, fibonacciLevels } from './fibonacci.js';
import { fillMeasuredText, fontMetrics, measuredText } from './canvas-text.js';
import { canvasColour } from '../core/css-colour.js';
import { timeInSeconds } from '../core/time-values.js';
import { present } from '../core/present.js';

const DEFAULT_COLOUR = '#2196F3';
const DEFAULT_WIDTH = 2;
const DASHES = { 1: [5, 5], 2: [2, 2] };
const NO_DASH = [];
// A ray runs on through its second point this many times the points' distance.
const RAY_REACH = 10000;
const LABEL_FONT = 'bold 11px sans-serif';
const LABEL_LIFT = 6; // a label's baseline lies this far above its segment's middle
const LABEL_SHADOW = 'rgba(0,0,0,0.8)';
const LABEL_SHADOW_BLUR = 2;
// How far a label's shadow (and a glyph beyond its font's box) may reach past the text.
const LABEL_BLEED = 3 * LABEL_SHADOW_BLUR;
const LEVEL_FONT = '10px sans-serif';
// Level texts and short labels reach at most this far past their anchors.
const TEXT_REACH = 200;
// The pointer lies on a line within this many pixels.
const HIT_DISTANCE = 6;
const TYPES = new Set(['trendline', 'ray', 'fib']);

// Only the numbers 1 and 2 dash a line: the text "1" draws solid.
export const dashOf = (style) => (typeof style === 'number' && DASHES[style]) || NO_DASH;
const labelOf = (data) => (present(data.text) ? String(data.text) : '');

function lineColour(data) {
  if (!data.color) return DEFAULT_COLOUR;
  if (canvasColour(data.color) === null) throw new Error(`color "${data.color}" is no colour`);
  return data.color;
}

function measuredLabel(record) {
  const text = labelOf(record.data);
  if (!text || record.data.type === 'fib') return null;
  record.label ??= measuredText(LABEL_FONT, text);
  return record.label;
}

// Pixels of both points, or null when either has none.
function anchorPoints(view, data) {
  const x1 = farX(view, timeInSeconds(data.start_time));
  const y1 = view.y(data.start_price);
  const x2 = farX(view, timeInSeconds(data.end_time));
  const y2 = view.y(data.end_price);
  if (x1 === null || y1 === null || x2 === null || y2 === null) return null;
  return { x1, y1, x2, y2 };
}

// Also the stroke of the hand-drawn lines (hand-drawn.js).
export function paintLine(context, [x1, y1, x2, y2], colour, width, dash, frame) {
  // Only the part in the pane is drawn (a ray reaches far beyond what a canvas draws
  // reliably), with the dash pattern kept in step with the whole line.
  const margin = width;
  const clipped = clipSegment(x1, y1, x2, y2, { left: -margin, top: -margin, right: frame.width + margin, bottom: frame.height + margin });
  if (!clipped) return;
  const [t0, t1] = clipped;
  const dx = x2 - x1;
  const dy = y2 - y1;
  context.strokeStyle = colour;
  context.lineWidth = width;
  context.setLineDash(dash);
  context.lineDashOffset = t0 * Math.hypot(dx, dy);
  context.beginPath();
  context.moveTo(x1 + t0 * dx, y1 + t0 * dy);
  context.lineTo(x1 + t1 * dx, y1 + t1 * dy);
  context.stroke();
}

// Where a label lies: centred over the segment's middle and turned along it, and the
// extent of a pane of `width` × `height` along its baseline (first, last) and across it
// (above, below), from that middle point.
function labelPlacement([x1, y1, x2, y2], width, height) {
  const mx = (x1 + x2) / 2;
  const my = (y1 + y2) / 2;
  const angle = readingAngle(x1, y1, x2, y2);
  const cos = Math.cos(angle);
  const sin = Math.sin(angle);
  const placement = { mx, my, angle, first: Infinity, last: -Infinity, above: Infinity, below: -Infinity };
  for (let corner = 0; corner < 4; corner++) {
    const cx = (corner & 1 ? width : 0) - mx;
    const cy = (corner & 2 ? height : 0) - my;
    const along = cx * cos + cy * sin;
    const across = cy * cos - cx * sin;
    placement.first = Math.min(placement.first, along);
    placement.last = Math.max(placement.last, along);
    placement.above = Math.min(placement.above, across);
    placement.below = Math.max(placement.below, across);
  }
  return placement;
}

// Whether a label `halfWidth` wide each side of its middle lies wholly beside the pane,
// shadow included. A ray runs on into view from labels far away, and the canvas shapes
// and blurs every text it is given, also one it then clips.
function labelBeside({ first, last, above, below }, halfWidth) {
  const { ascent, descent } = fontMetrics(LABEL_FONT);
  const half = halfWidth + LABEL_BLEED;
  return last < -half || first > half
    || below < -LABEL_LIFT - ascent - LABEL_BLEED || above > -LABEL_LIFT + descent + LABEL_BLEED;
}

// Of a long label only what can lie in the pane is drawn, and of one beside it nothing.
function paintLabel(context, label, segment, colour, frame) {
  const placement = labelPlacement(segment, frame.width, frame.height);
  if (labelBeside(placement, label.width / 2)) return;
  const { mx, my, angle, first, last } = placement;
  context.translate(mx, my);
  context.rotate(angle);
  context.font = label.font;
  context.fillStyle = colour;
  context.textAlign = 'left';
  context.shadowColor = LABEL_SHADOW;
  context.shadowBlur = LABEL_SHADOW_BLUR * frame.ratio;
  fillMeasuredText(context, label, -label.width / 2, -LABEL_LIFT, first - LABEL_SHADOW_BLUR, last + LABEL_SHADOW_BLUR);
}

export function paintFibonacci(context, geometry, frame) {
  const { left, right, levels, dash } = geometry;
  for (let n = 0; n + 1 < levels.length; n++) {
    const from = levels[n].y;
    const to = levels[n + 1].y;
    context.fillStyle = FIB_LEVELS[n].band;
    context.fillRect(left, Math.min(from, to), Math.abs(right - left), Math.abs(to - from));
  }
  context.font = LEVEL_FONT;
  for (const { y, text, colour: levelColour } of levels) {
    paintLine(context, [left, y, right, y], levelColour, 1, dash, frame);
    context.fillStyle = levelColour;
    context.fillText(text, left + 4, y - 4);
  }
}

const lineToolKind = {
  name: 'line tool',
  action: 'create_line_tool',
  reach: TEXT_REACH,

  span(record) {
    const { data } = record;
    if (data.visible === false || !TYPES.has(data.type)) return null;
    const start = timeInSeconds(data.start_time);
    const end = timeInSeconds(data.end_time);
    if (start === null || end === null) return null;
    if (data.type === 'ray') {
      if (end === start) return [start, start];
      return end > start ? [start, Infinity] : [-Infinity, start];
    }
    if (data.type === 'fib' && data.extended === true) return [Math.min(start, end), Infinity];
    return [Math.min(start, end), Math.max(start, end)];
  },

  // A label wider than the reach is laid out at every paint. Measured apart from the
  // label kept for painting, which only the tools in view hold.
  reachOf({ data }) {
    const text = labelOf(data);
    if (!text || data.type === 'fib') return 0;
    return measuredText(LABEL_FONT, text).width / 2;
  },

  layout(view, record) {
    const { data } = record;
    const colour = lineColour(data);
    const points = anchorPoints(view, data);
    if (!points) return null;
    const { x1, y1, x2, y2 } = points;
    const dash = dashOf(data.style);
    if (data.type === 'fib') {
      const left = Math.min(x1, x2);
      const right = data.extended === true ? view.width : Math.max(x1, x2);
      return { type: 'fib', left, right, dash, levels: fibonacciLevels(points, data.start_price, data.end_price, colour) };
    }
    let line = [x1, y1, x2, y2];
    if (data.type === 'ray') {
      const dx = x2 - x1;
      const dy = y2 - y1;
      if (dx === 0 && dy === 0) return null;
      line = [x1, y1, x1 + RAY_REACH * dx, y1 + RAY_REACH * dy];
    }
    // The label names the segment between the points, also of a ray.
    const segment = [x1, y1, x2, y2];
    const width = data.width || DEFAULT_WIDTH;
    // A line wholly beside the pane with its label (half as wide as the tool's reach) has
    // no place in it: rays from far away are in every view's time window.
    const height = view.paneHeight();
    const margin = width;
    if (clipSegment(...line, { left: -margin, top: -margin, right: view.width + margin, bottom: height + margin }) === null
      && (!record.reach || labelBeside(labelPlacement(segment, view.width, height), record.reach))) return null;
    return { type: data.type, line, segment, colour, width, dash, paneWidth: view.width };
  },

  paint(context, geometry, record, frame) {
    if (geometry.type === 'fib') {
      paintFibonacci(context, geometry, frame);
      return;
    }
    paintLine(context, geometry.line, geometry.colour, geometry.width, geometry.dash, frame);
    const label = measuredLabel(record);
    if (label) paintLabel(context, label, geometry.segment, geometry.colour, frame);
  },

  // A label longer than the pane is wide reads whole while the pointer lies on its line.
  // Its reach, half its width, tells most labels apart without measuring them.
  hoverText(geometry, record, x, y) {
    if (geometry.type === 'fib' || 2 * record.reach <= geometry.paneWidth) return null;
    const label = measuredLabel(record);
    if (!label || label.width <= geometry.paneWidth) return null;
    const [x1, y1, x2, y2] = geometry.line;
    return distanceToSegment(x, y, x1, y1, x2, y2) <= HIT_DISTANCE ? label.text : null;
  },

  forget(record) {
    record.label = null;
  },
};

export const LineToolManager = drawingManager(lineToolKind);

export const [create_line_tool, update_line_tool, remove_line_tool, remove_all_line_tools] = drawingCommands(LineToolManager);
