// Long and short position tools: a profit zone between entry and take-profit, a loss
// zone between entry and stop-loss, a dashed entry line and a statistics card, painted
// in their chart's canvas.
import { drawingCommands, drawingManager } from './drawing-manager.js';
import { zoneLeftX, zoneRightX } from './drawing-geometry.js';
import { cardLayout, cardWidth, paintCard, positionFigures } from './position-card.js';
import { dashRuns } from './box-painting.js';
import { fontMetrics, textWidth, widthAtMost } from './canvas-text.js';
import { timeInSeconds } from '../core/time-values.js';
import { topClearOfLegend } from './legend-clearance.js';

// The card ends this far left of the zones.
const CARD_GAP = 8;
// A card is about this wide; a wider one (long figures) widens the tool's reach.
const CARD_REACH = 140;
const ZONE_RADIUS = 4;
const TAG_FONT = 'bold 10px sans-serif';
const TAG_PADDING = [2, 4]; // vertical, horizontal
const ZONES = {
  profit: {
    // Most opaque at the top edge.
    stops: ['rgba(76, 175, 80, 0.4)', 'rgba(76, 175, 80, 0.1)'],
    border: 'rgba(76, 175, 80, 0.8)',
    tag: 'TP',
    tagColour: 'rgba(76, 175, 80, 1)',
  },
  loss: {
    // Most opaque at the bottom edge.
    stops: ['rgba(244, 67, 54, 0.1)', 'rgba(244, 67, 54, 0.4)'],
    border: 'rgba(244, 67, 54, 0.8)',
    tag: 'SL',
    tagColour: 'rgba(244, 67, 54, 1)',
  },
};
const ENTRY_LINE = { colour: '#B0BEC5', dash: '#ffffff', opacity: 0.8 };

// Laid out for the tools in view only (forgotten as a tool leaves it).
function card(record) {
  record.card ??= cardLayout(positionFigures(record.data), textWidth, fontMetrics);
  return record.card;
}

// A zone as the page paints a bordered, rounded element with a gradient: the gradient
// across the box, the 1px border inside its edges, the tag in its top-left corner
// inside the border.
function paintZone(context, zone, left, right, top, bottom) {
  const height = bottom - top;
  const gradient = context.createLinearGradient(0, top, 0, bottom);
  gradient.addColorStop(0, zone.stops[0]);
  gradient.addColorStop(1, zone.stops[1]);
  context.beginPath();
  context.roundRect(left, top, right - left, height, ZONE_RADIUS);
  context.fillStyle = gradient;
  context.fill();
  if (right - left >= 1 && height >= 1) {
    context.beginPath();
    context.roundRect(left + 0.5, top + 0.5, right - left - 1, height - 1, ZONE_RADIUS - 0.5);
    context.strokeStyle = zone.border;
    context.lineWidth = 1;
    context.stroke();
  }
  const { ascent, lineHeight } = fontMetrics(TAG_FONT);
  const [vertical, horizontal] = TAG_PADDING;
  const tagWidth = textWidth(TAG_FONT, zone.tag) + 2 * horizontal;
  context.beginPath();
  context.roundRect(left + 1, top + 1, tagWidth, lineHeight + 2 * vertical, [0, 0, ZONE_RADIUS, 0]);
  context.fillStyle = zone.tagColour;
  context.fill();
  context.font = TAG_FONT;
  context.fillStyle = '#ffffff';
  context.fillText(zone.tag, left + 1 + horizontal, top + 1 + vertical + ascent);
}

// One pixel high: white dashes over the line's grey, the whole at 80% opacity.
function paintEntryLine(context, left, right, y) {
  context.globalAlpha = ENTRY_LINE.opacity;
  let covered = 0;
  for (const [from, to] of dashRuns(right - left, 1, false)) {
    context.fillStyle = ENTRY_LINE.colour;
    context.fillRect(left + covered, y, from - covered, 1);
    context.fillStyle = ENTRY_LINE.dash;
    context.fillRect(left + from, y, to - from, 1);
    covered = to;
  }
  context.fillStyle = ENTRY_LINE.colour;
  context.fillRect(left + covered, y, right - left - covered, 1);
  context.globalAlpha = 1;
}

const positionKind = {
  name: 'position tool',
  action: 'create_position',
  // Changing a tool takes update_position: a second create is refused.
  changedBy: 'update_position',
  reach: CARD_REACH + CARD_GAP,

  prepare(data) {
    if (!data.quantity) data.quantity = 1;
  },

  // Zones whose end is no bar stay open to the pane's right edge.
  span({ data }, view) {
    if (data.visible === false) return null;
    const start = timeInSeconds(data.start_time);
    if (start === null) return null;
    const end = timeInSeconds(data.end_time);
    if (end === null || view.barX(end) === null) return [start, Infinity];
    return [Math.min(start, end), Math.max(start, end)];
  },

  // At least the card's width: every tool has one, not only those in view.
  reachOf(record) {
    return cardWidth(positionFigures(record.data), widthAtMost) + CARD_GAP;
  },

  layout(view, record) {
    const { data } = record;
    const start = zoneLeftX(view, timeInSeconds(data.start_time));
    const entry = view.y(data.entry_price);
    const tp = view.y(data.tp_price);
    const sl = view.y(data.sl_price);
    if (start === null || entry === null || tp === null || sl === null) return null;
    const end = zoneRightX(view, timeInSeconds(data.end_time));
    const left = Math.min(start, end);
    const width = Math.abs(end - start);
    // The card lies left of the zones: a tool whose zones end left of the pane is out of
    // sight, as is one whose card starts right of it. The tool's reach (at least the
    // card's width) tells most of those apart without laying out their cards.
    if (left + width < 0 || left - record.reach > view.width) return null;
    const layout = card(record);
    const cardLeft = left - CARD_GAP - layout.width;
    if (cardLeft > view.width) return null;
    // Centred on the tool's vertical extent, unless that puts it under the legend.
    const centredTop = (Math.min(entry, tp, sl) + Math.max(entry, tp, sl)) / 2 - layout.height / 2;
    const cardTop = topClearOfLegend(view, { left: cardLeft, top: centredTop, width: layout.width, height: layout.height });
    return { left, width, entry, tp, sl, card: { left: cardLeft, top: cardTop, width: layout.width, height: layout.height, texts: layout.texts } };
  },

  paint(context, geometry, record, frame) {
    const left = frame.snapX(geometry.left);
    const right = frame.snapX(geometry.left + geometry.width);
    const entry = frame.snapY(geometry.entry);
    const tp = frame.snapY(geometry.tp);
    const sl = frame.snapY(geometry.sl);
    paintZone(context, ZONES.profit, left, right, Math.min(tp, entry), Math.max(tp, entry));
    paintZone(context, ZONES.loss, left, right, Math.min(sl, entry), Math.max(sl, entry));
    paintEntryLine(context, left, right, entry);
    paintCard(context, card(record), frame.snapX(geometry.card.left), frame.snapY(geometry.card.top));
  },

  forget(record) {
    record.card = null;
  },

  describe: {
    className: 'position-card',
    text({ data }) {
      const figures = positionFigures(data);
      return `${figures.side}, Qty: ${figures.quantity}, Entry: ${figures.entry}, TP: ${figures.tp}, `
        + `SL: ${figures.sl}, Ratio: ${figures.ratio}, Reward: ${figures.reward}, Risk: ${figures.risk}`;
    },
  },
};

export const PositionToolManager = drawingManager(positionKind);

export const [create_position, update_position, remove_position, remove_all_positions] = drawingCommands(PositionToolManager);
