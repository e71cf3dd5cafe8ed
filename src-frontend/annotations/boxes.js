// Boxes: filled rectangles over a time range and a price range, with a border and an
// optional centred label, painted in their chart's canvas as it scrolls, zooms and
// resizes.
import { drawingCommands, drawingManager } from './drawing-manager.js';
import { FAR_OFF, besidePane, distanceToRect, farX } from './drawing-geometry.js';
import { paintBox } from './box-painting.js';
import { measuredText, pageFontFamily } from './canvas-text.js';
import { canvasColour } from '../core/css-colour.js';
import { timeInSeconds } from '../core/time-values.js';
import { present } from '../core/present.js';

const DEFAULT_BORDER_WIDTH = 1;
const DEFAULT_BORDER_STYLE = 'solid';
const DEFAULT_TEXT_COLOR = '#ffffff';
const LABEL_SIZE = 12; // pixels
// A box without a mapped end runs just short of the far-off mark: off the pane all the
// same, so the pane cuts it at its right edge.
const OPEN_END = FAR_OFF - 1;

// A colour the canvas cannot read would leave it painting in the colour set before.
function readColour(data, field) {
  const colour = data[field];
  if (!colour) return null;
  if (canvasColour(colour) === null) throw new Error(`${field} "${colour}" is no colour`);
  return colour;
}

// The box's fill, border and label colour from its fields; `keptBorder`, when not
// undefined, is the border's colour from before a change of the fill.
function boxLook(data, keptBorder) {
  const fill = readColour(data, 'color');
  return {
    fill,
    border: {
      width: present(data.border_width) ? data.border_width : DEFAULT_BORDER_WIDTH,
      style: data.border_style || DEFAULT_BORDER_STYLE,
      colour: keptBorder !== undefined ? keptBorder : readColour(data, 'border_color') ?? fill,
    },
    labelColour: readColour(data, 'text_color') ?? DEFAULT_TEXT_COLOR,
  };
}

const labelOf = (data) => (present(data.text) ? String(data.text) : '');

// Pixels of the box in its pane, or null when it has no place: its start or its top
// price cannot be mapped.
function boxGeometry(view, data) {
  const x1 = farX(view, timeInSeconds(data.start_time));
  const y1 = view.y(present(data.top_price) ? data.top_price : data.start_price);
  if (x1 === null || y1 === null) return null;
  const right = farX(view, timeInSeconds(data.end_time)) ?? view.width + OPEN_END;
  // Without a second price the box has no height: only its border shows.
  const bottom = view.y(present(data.bottom_price) ? data.bottom_price : data.end_price) ?? y1;
  // Edges may come in either order.
  return {
    left: Math.min(x1, right),
    width: Math.abs(right - x1),
    top: Math.min(y1, bottom),
    height: Math.abs(bottom - y1),
  };
}

const boxKind = {
  name: 'box',
  action: 'create_box',
  // A box paints inside its edges; a pixel more for an edge put on the device pixel.
  reach: 1,

  span({ data }) {
    if (data.visible === false) return null;
    const start = timeInSeconds(data.start_time);
    if (start === null) return null;
    const end = timeInSeconds(data.end_time);
    // Without an end the box runs to the pane's right edge.
    return end === null ? [start, Infinity] : [Math.min(start, end), Math.max(start, end)];
  },

  layout(view, record) {
    record.look ??= boxLook(record.data, record.keptBorder);
    const geometry = boxGeometry(view, record.data);
    if (!geometry || besidePane(geometry.left, geometry.left + geometry.width, view.width, this.reach)) return null;
    return geometry;
  },

  paint(context, geometry, record, frame) {
    const text = labelOf(record.data);
    if (text && !record.label) record.label = measuredText(`${LABEL_SIZE}px ${pageFontFamily()}`, text);
    geometry.room = paintBox(context, geometry, record.look, text ? record.label : null, frame);
  },

  // A label cut at the box's border reads whole over the box.
  hoverText(geometry, record, x, y) {
    const { room } = geometry;
    if (!record.label || !room || record.label.width <= room.right - room.left) return null;
    const inside = distanceToRect(x, y, { left: room.left, top: room.top, width: room.right - room.left, height: room.bottom - room.top }) === 0;
    return inside ? record.label.text : null;
  },

  // A new fill alone leaves the border as it was, also one that took its colour from
  // the fill; a change of the border builds it from the fields again.
  changing(record, changes) {
    if (changes.border_color || changes.border_style || 'border_width' in changes) record.keptBorder = undefined;
    else if (changes.color && record.keptBorder === undefined) record.keptBorder = record.data.border_color || record.data.color || null;
  },

  forget(record) {
    record.look = null;
    record.label = null;
  },
};

export const BoxManager = drawingManager(boxKind);

export const [create_box, update_box, remove_box, remove_all_boxes] = drawingCommands(BoxManager);
