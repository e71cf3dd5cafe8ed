// Where drawings lie on a chart's pane, which of them a view can show, and how far a
// point lies from a shape: plain functions of numbers and of one reading of the chart's
// scales, shared by every kind of drawing.
//
// `scales`, a reading of one chart as the drawings see it (chart-view.js makes it):
//   barX(seconds)  x of a time that is a bar of the chart (also scrolled out of view), else null
//   side(seconds)  -1 when the time lies before the visible time range, 1 after it, 0 inside
//                  it or when nothing is in view
//   width          the pane's width
//   y(price)       y of a price in the reference series' scale, or null

// How far beyond the pane's edge a shape runs when its time lies outside the view and
// is no bar: far enough that the pane clips it at any zoom.
export const FAR_OFF = 10000;

// The rule of boxes and line tools: a bar's time maps to its x; a time that is no bar
// lies far beyond the pane's edge on its side of the view, so the shape runs off the
// pane; a time between two bars inside the view has no place (null), nor has a time
// that is absent (null).
export function farX(scales, seconds) {
  if (seconds === null) return null;
  const x = scales.barX(seconds);
  if (x !== null) return x;
  const side = scales.side(seconds);
  if (side < 0) return -FAR_OFF;
  return side > 0 ? scales.width + FAR_OFF : null;
}

// The left edge of a position tool's zones: a bar's x, or the pane's left edge for a
// start before the view that is no bar; null for any other start.
export function zoneLeftX(scales, seconds) {
  if (seconds === null) return null;
  const x = scales.barX(seconds);
  if (x !== null) return x;
  return scales.side(seconds) < 0 ? 0 : null;
}

// The right edge of a position tool's zones: a bar's x; an end that is absent or no bar
// leaves the zones open to the pane's right edge.
export function zoneRightX(scales, seconds) {
  return (seconds === null ? null : scales.barX(seconds)) ?? scales.width;
}

// The part of the segment from (x1, y1) to (x2, y2) inside the rectangle, as the
// fractions [t0, t1] of the segment (0 at its first point, 1 at its second), or null
// when no part of it lies inside. Long lines are drawn only where they can be seen:
// a ray reaches ten thousand times its length, beyond what a canvas draws reliably.
export function clipSegment(x1, y1, x2, y2, { left, top, right, bottom }) {
  const dx = x2 - x1;
  const dy = y2 - y1;
  // Each edge as p·t <= q for the points inside it; unrolled, as this runs for every
  // line at every paint.
  const range = { t0: 0, t1: 1 };
  if (!clipEdge(range, -dx, x1 - left) || !clipEdge(range, dx, right - x1)
    || !clipEdge(range, -dy, y1 - top) || !clipEdge(range, dy, bottom - y1)) return null;
  return range.t0 <= range.t1 ? [range.t0, range.t1] : null;
}

// Narrows `range` to the points inside one edge; false when none can be.
function clipEdge(range, p, q) {
  if (p === 0) return q >= 0;
  if (p < 0) range.t0 = Math.max(range.t0, q / p);
  else range.t1 = Math.min(range.t1, q / p);
  return true;
}

// Distance from (px, py) to the segment from (x1, y1) to (x2, y2); with `ray` true, to
// the half-line that starts at the first point and runs on through the second.
export function distanceToSegment(px, py, x1, y1, x2, y2, ray = false) {
  const dx = x2 - x1;
  const dy = y2 - y1;
  const lengthSquared = dx * dx + dy * dy;
  let t = lengthSquared === 0 ? 0 : ((px - x1) * dx + (py - y1) * dy) / lengthSquared;
  t = Math.max(0, ray ? t : Math.min(1, t));
  return Math.hypot(px - (x1 + t * dx), py - (y1 + t * dy));
}

// Distance from (px, py) to a rectangle, 0 inside it.
export function distanceToRect(px, py, { left, top, width, height }) {
  const dx = Math.max(left - px, 0, px - (left + width));
  const dy = Math.max(top - py, 0, py - (top + height));
  return Math.hypot(dx, dy);
}

// The angle of a segment in radians, turned by half a circle where text along it would
// read upside down. Screen y grows downwards, so positive angles turn clockwise.
export function readingAngle(x1, y1, x2, y2) {
  const angle = Math.atan2(y2 - y1, x2 - x1);
  if (angle > Math.PI / 2) return angle - Math.PI;
  return angle < -Math.PI / 2 ? angle + Math.PI : angle;
}

// Whether the horizontal extent from `left` to `right` lies wholly beside a pane of
// `width`, farther than `margin` from it.
export function besidePane(left, right, width, margin = 0) {
  return right < -margin || left > width + margin;
}

// Drawings by the time range they span, so that a view finds those it can show in a
// time that follows what is visible, not what exists. `spanOf(item)` gives [from, to]
// in seconds, either end possibly infinite; items are sorted by `from`, and each block
// of them knows its latest `to`, so a query skips whole blocks that end before the
// window. Items come back in creation order (`order(item)` ascending) to be painted.
const BLOCK = 32;

export class SpanIndex {
  constructor(items, spanOf, order) {
    this._order = order;
    const entries = items.map((item) => {
      const [from, to] = spanOf(item);
      return { item, from, to };
    });
    entries.sort((a, b) => a.from - b.from);
    this._entries = entries;
    this._blockEnds = [];
    for (let start = 0; start < entries.length; start += BLOCK) {
      let end = -Infinity;
      for (let n = start; n < Math.min(start + BLOCK, entries.length); n++) end = Math.max(end, entries[n].to);
      this._blockEnds.push(end);
    }
  }

  get size() {
    return this._entries.length;
  }

  // The items whose span meets [from, to].
  query(from, to) {
    const entries = this._entries;
    // The first entry that starts after the window: none from there on can meet it.
    let low = 0;
    let high = entries.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (entries[middle].from <= to) low = middle + 1;
      else high = middle;
    }
    const found = [];
    for (let block = 0; block * BLOCK < low; block++) {
      if (this._blockEnds[block] < from) continue;
      for (let n = block * BLOCK; n < Math.min((block + 1) * BLOCK, low); n++) {
        if (entries[n].to >= from) found.push(entries[n].item);
      }
    }
    return found.sort((a, b) => this._order(a) - this._order(b));
  }
}
