// Painting a box as the page paints a bordered element: edges on whole device pixels, a
// border of any CSS style drawn inside the edges over the fill, the label centred and cut
// at the border, and the whole at 80% opacity. The opacity belongs to the box as one
// picture, so every pixel is painted once, in the colour the border and the fill make
// together, and then lowered to 80%.
import { colourChannels } from '../core/css-colour.js';
import { fillMeasuredText, fontMetrics } from './canvas-text.js';

const OPACITY = 0.8;

// The dash of a side of a box, from the way the engine lays out dashed and dotted
// borders: each end keeps a square as wide as the border; between them a pattern of
// dashes three widths long (dots one width long) and gaps as long, its phase chosen so
// that the two ends of the side match. Returns the runs [from, to) along the side,
// measured from its outer start, that the border covers.
export function dashRuns(length, width, dotted) {
  const pattern = dotted ? width : 3 * width;
  const distance = length - 2 * width;
  if (distance <= 0 || pattern <= 0) return [[0, length]];
  const remainder = distance % pattern;
  const segments = Math.floor(distance / pattern);
  let offset = 0;
  if (pattern === 1) {
    offset = 1;
  } else {
    let even = segments % 2 === 0;
    if (remainder) even = !even;
    if (even) offset = remainder ? pattern - remainder + Math.floor(remainder / 2) : Math.floor(pattern / 2);
    else if (remainder) offset = Math.floor((pattern - remainder) / 2);
  }
  const runs = [[0, width]];
  // Along the middle, the pattern starts `offset` into a dash.
  for (let start = -offset; start < distance; start += 2 * pattern) {
    const from = Math.max(start, 0);
    const to = Math.min(start + pattern, distance);
    if (to > from) runs.push([width + from, width + to]);
  }
  runs.push([length - width, length]);
  // Runs that touch become one.
  return runs.reduce((merged, run) => {
    const last = merged[merged.length - 1];
    if (last && run[0] <= last[1]) last[1] = Math.max(last[1], run[1]);
    else merged.push([...run]);
    return merged;
  }, []);
}

// The two shades of a grooved, ridged, inset or outset border, as the engine makes them
// from the border colour: a darker one for the sides in shadow, a lighter one for the
// sides in light, each only where the colour is not near black or white already.
const DARK_LIMIT = 3 * 0x20 ** 2;
const LIGHT_LIMIT = 3 * (0xff - 0xeb) ** 2;

function scaled([red, green, blue, alpha], multiplier) {
  const channel = (value) => Math.min(255, Math.floor(multiplier * (value / 255) * 255.99998));
  return [channel(red), channel(green), channel(blue), alpha];
}

function shade(channels, darker) {
  const [red, green, blue] = channels;
  if (darker) {
    if (red ** 2 + green ** 2 + blue ** 2 <= DARK_LIMIT) return channels;
  } else if ((255 - red) ** 2 + (255 - green) ** 2 + (255 - blue) ** 2 <= LIGHT_LIMIT) {
    return channels;
  }
  const most = Math.max(red, green, blue) / 255;
  if (most === 0) return [0x54, 0x54, 0x54, channels[3]];
  return scaled(channels, darker ? Math.max(0, (most - 0.33) / most) : Math.min(1, most + 0.33) / most);
}

// `top` painted over `bottom`, as channels; either may be null (nothing).
function over(top, bottom) {
  if (!bottom) return top;
  if (!top) return bottom;
  const alpha = top[3] + bottom[3] * (1 - top[3]);
  if (alpha === 0) return [0, 0, 0, 0];
  const mix = (n) => (top[n] * top[3] + bottom[n] * bottom[3] * (1 - top[3])) / alpha;
  return [mix(0), mix(1), mix(2), alpha];
}

const css = (channels) => (channels ? `rgba(${channels[0]}, ${channels[1]}, ${channels[2]}, ${channels[3]})` : null);

// The colours a box paints with, from its look: fill, border over fill, and the border's
// two shades over fill.
export function boxColours(look) {
  const fill = look.fill ? colourChannels(look.fill) : null;
  const border = colourChannels(look.border.colour ?? look.labelColour);
  return {
    fill: css(fill),
    border: css(over(border, fill)),
    darker: css(over(shade(border, true), fill)),
    lighter: css(over(shade(border, false), fill)),
  };
}

function fillRect(context, colour, x0, y0, x1, y1) {
  if (colour === null || x1 <= x0 || y1 <= y0) return;
  context.fillStyle = colour;
  context.fillRect(x0, y0, x1 - x0, y1 - y0);
}

// The band `from` to `to` pixels inside the edges, in one colour.
function band(context, colour, [x0, y0, x1, y1], from, to) {
  fillRect(context, colour, x0 + from, y0 + from, x1 - from, y0 + to);
  fillRect(context, colour, x0 + from, y1 - to, x1 - from, y1 - from);
  fillRect(context, colour, x0 + from, y0 + to, x0 + to, y1 - to);
  fillRect(context, colour, x1 - to, y0 + to, x1 - from, y1 - to);
}

// One side of the band `from` to `to` inside the edges, mitred at the corners.
function bandSide(context, colour, [x0, y0, x1, y1], from, to, side) {
  const corners = {
    top: [[x0 + from, y0 + from], [x1 - from, y0 + from], [x1 - to, y0 + to], [x0 + to, y0 + to]],
    bottom: [[x0 + from, y1 - from], [x1 - from, y1 - from], [x1 - to, y1 - to], [x0 + to, y1 - to]],
    left: [[x0 + from, y0 + from], [x0 + to, y0 + to], [x0 + to, y1 - to], [x0 + from, y1 - from]],
    right: [[x1 - from, y0 + from], [x1 - to, y0 + to], [x1 - to, y1 - to], [x1 - from, y1 - from]],
  }[side];
  context.fillStyle = colour;
  context.beginPath();
  for (const [x, y] of corners) context.lineTo(x, y);
  context.closePath();
  context.fill();
}

// A grooved or ridged border is an inset half and an outset half.
const RELIEF = { inset: ['inset'], outset: ['outset'], groove: ['inset', 'outset'], ridge: ['outset', 'inset'] };

function reliefBorder(context, colours, edges, width, style) {
  const halves = RELIEF[style];
  const bounds = halves.length === 1 ? [0, width] : [0, Math.floor(width / 2), width];
  halves.forEach((part, n) => {
    for (const side of ['top', 'left', 'bottom', 'right']) {
      const inShadow = (side === 'top' || side === 'left') === (part === 'inset');
      bandSide(context, inShadow ? colours.darker : colours.lighter, edges, bounds[n], bounds[n + 1], side);
    }
  });
}

// Dashes and dots, each side clipped to what the pane can show; the gaps show the fill.
// The corners belong to the top and bottom sides.
function brokenBorder(context, colours, [x0, y0, x1, y1], width, dotted, frame) {
  const across = [-width, frame.width + width];
  const down = [Math.max(y0 + width, -width), Math.min(y1 - width, frame.height + width)];
  const sides = [
    // [along x, where the side starts, its length, the band's fixed coordinate, the part to paint]
    [true, x0, x1 - x0, y0, across], [true, x0, x1 - x0, y1 - width, across],
    [false, y0, y1 - y0, x0, down], [false, y0, y1 - y0, x1 - width, down],
  ];
  for (const [horizontal, start, length, at, [lowest, highest]] of sides) {
    let covered = 0;
    for (const [from, to] of dashRuns(length, width, dotted)) {
      for (const [colour, a, b] of [[colours.fill, covered, from], [colours.border, from, to]]) {
        const lo = Math.max(start + a, lowest);
        const hi = Math.min(start + b, highest);
        if (horizontal) fillRect(context, colour, lo, at, hi, at + width);
        else fillRect(context, colour, at, lo, at + width, hi);
      }
      covered = to;
    }
  }
}

// Border widths are whole device pixels, at least one where there is a border.
function borderWidth(width, ratio) {
  if (!(width > 0)) return 0;
  return Math.max(1, Math.floor(width * ratio)) / ratio;
}

function paintBorder(context, colours, edges, width, style, frame) {
  if (width === 0) return;
  if (style === 'dashed' || style === 'dotted') {
    brokenBorder(context, colours, edges, width, style === 'dotted', frame);
  } else if (RELIEF[style]) {
    reliefBorder(context, colours, edges, width, style);
  } else if (style === 'double' && width >= 3) {
    const line = Math.round(width / 3);
    band(context, colours.border, edges, 0, line);
    band(context, colours.fill, edges, line, width - line);
    band(context, colours.border, edges, width - line, width);
  } else {
    band(context, colours.border, edges, 0, width);
  }
}

// `geometry`: the box's left, top, width and height in the pane; `look`: fill, border
// { width, style, colour } and label; `label`: the measured label (canvas-text.js) or
// null. Returns the label's room (the box inside its border) for the caller's tooltip.
export function paintBox(context, geometry, look, label, frame) {
  const style = look.border.style;
  const width = style === 'none' || style === 'hidden' ? 0 : borderWidth(look.border.width, frame.ratio);
  const x0 = frame.snapX(geometry.left);
  const y0 = frame.snapY(geometry.top);
  // The edges hold the border, however small the box.
  const x1 = Math.max(frame.snapX(geometry.left + geometry.width), x0 + 2 * width);
  const y1 = Math.max(frame.snapY(geometry.top + geometry.height), y0 + 2 * width);
  look.colours ??= boxColours(look);
  context.globalAlpha = OPACITY;
  fillRect(context, look.colours.fill, x0 + width, y0 + width, x1 - width, y1 - width);
  paintBorder(context, look.colours, [x0, y0, x1, y1], width, style, frame);
  const room = { left: x0 + width, top: y0 + width, right: x1 - width, bottom: y1 - width };
  if (label) paintLabel(context, label, look.labelColour, room, frame);
  return room;
}

// Centred in the room inside the border, in one line, cut at the border.
function paintLabel(context, label, colour, room, frame) {
  const { ascent, lineHeight } = fontMetrics(label.font);
  context.beginPath();
  context.rect(room.left, room.top, room.right - room.left, room.bottom - room.top);
  context.clip();
  context.font = label.font;
  context.fillStyle = colour;
  const x = (room.left + room.right - label.width) / 2;
  const y = (room.top + room.bottom - lineHeight) / 2 + ascent;
  fillMeasuredText(context, label, x, y, Math.max(room.left, 0), Math.min(room.right, frame.width));
}
