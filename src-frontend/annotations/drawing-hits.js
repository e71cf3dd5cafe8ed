// What the pointer is on among the hand-drawn drawings of a pane, and where the magnet
// puts a price: plain functions of pixels and prices, so that the rules read as tables
// in their tests.
import { distanceToRect, distanceToSegment } from './drawing-geometry.js';

// A handle is caught within this many pixels of its point, a line within this many of
// its stroke: wider than the handle and the line are drawn, as a hand is not that exact.
export const HANDLE_REACH = 7;
export const LINE_REACH = 5;

// How far (px, py) lies from a drawing's shape as laid out (hand-drawn.js): a line's
// stroke, a rectangle or a retracement's whole area (0 inside).
function shapeDistance(shape, px, py) {
  switch (shape.type) {
    case 'horizontal':
      return Math.abs(py - shape.y);
    case 'segment':
      return distanceToSegment(px, py, ...shape.line);
    case 'ray':
      return distanceToSegment(px, py, ...shape.line, true);
    case 'area':
      return distanceToRect(px, py, shape.rect);
    default:
      return Infinity;
  }
}

// The drawing under the pointer at (x, y): `items` are { id, locked, handles: [[x, y]],
// shape } in painting order, so the last one painted lies on top and wins. A handle of
// the selected drawing (`selectedId`) is found before any body, since it is what the user
// sees and aims at; locked drawings are never found. Gives { id, handle } with the
// handle's index, or handle null for the body; null when the pointer is on nothing.
export function hitDrawing(items, x, y, selectedId = null) {
  const open = items.filter((item) => !item.locked);
  const selected = open.find((item) => item.id === selectedId);
  if (selected) {
    const handle = nearestHandle(selected.handles, x, y);
    if (handle !== null) return { id: selected.id, handle };
  }
  for (let n = open.length - 1; n >= 0; n--) {
    const item = open[n];
    const handle = nearestHandle(item.handles, x, y);
    if (handle !== null) return { id: item.id, handle };
    if (shapeDistance(item.shape, x, y) <= LINE_REACH) return { id: item.id, handle: null };
  }
  return null;
}

function nearestHandle(handles, x, y) {
  let found = null;
  let best = HANDLE_REACH;
  handles.forEach(([hx, hy], index) => {
    const distance = Math.hypot(x - hx, y - hy);
    if (distance <= best) {
      best = distance;
      found = index;
    }
  });
  return found;
}

// The magnet: of a bar's open, high, low and close, the one nearest to `price`; a bar of
// one value gives that value, and no bar leaves the price as it is.
export function magnetPrice(bar, price) {
  if (!bar) return price;
  if (bar.open === undefined) return typeof bar.value === 'number' ? bar.value : price;
  let nearest = price;
  let best = Infinity;
  for (const value of [bar.open, bar.high, bar.low, bar.close]) {
    if (typeof value !== 'number') continue;
    const distance = Math.abs(value - price);
    if (distance < best) {
      best = distance;
      nearest = value;
    }
  }
  return nearest;
}
