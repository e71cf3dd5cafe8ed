// Long and short position tools: a profit zone between entry and take-profit, a loss
// zone between entry and stop-loss, a dashed entry line and a statistics card.
import { overlayScheme } from './overlay-layer.js';
import { drawingCommands } from './drawing-manager.js';
import { timeInSeconds } from '../core/time-values.js';
import { positionFigures, fillCard } from './position-card.js';
import { present } from '../core/present.js';

const PRICE_FIELDS = ['entry_price', 'tp_price', 'sl_price'];
// The card ends this far left of the zones.
const CARD_GAP = 8;

// The card writes the prices with two decimals and computes with them, so a tool
// without three numeric prices is refused rather than drawn with NaN figures.
function checkFields(id, data) {
  for (const field of PRICE_FIELDS) {
    if (!present(data[field])) throw new Error(`position tool ${id}: ${field} is missing`);
    if (typeof data[field] !== 'number' || !Number.isFinite(data[field])) {
      throw new Error(`position tool ${id}: ${field} is not a number (${JSON.stringify(data[field])})`);
    }
  }
}

function part(className, label) {
  const element = document.createElement('div');
  element.className = className;
  if (label) {
    const tag = document.createElement('span');
    tag.className = 'position-zone-label';
    tag.textContent = label;
    element.appendChild(tag);
  }
  return element;
}

function buildRecord(chartId, id, data) {
  const element = part('position-tool gpu-layer');
  element.id = `pos-${id}`;
  element.style.display = 'none'; // until the first placement
  const record = {
    id, chartId, data, element, placed: null,
    profitEl: part('position-zone profit', 'TP'),
    lossEl: part('position-zone loss', 'SL'),
    entryEl: part('position-entry'),
    statsEl: part('position-card'),
  };
  element.append(record.profitEl, record.lossEl, record.entryEl, record.statsEl);
  // The card shows only the tool's fields, so it is filled when they change rather
  // than at every placement.
  fillCard(record.statsEl, positionFigures(data));
  return record;
}

// The zones' left edge: a bar's x, or the pane's left edge for a start before the
// view that is no bar; null for any other start.
function leftX(view, start) {
  if (start === null) return null;
  const x = view.barX(start);
  if (x !== null) return x;
  return view.sideOfView(start) < 0 ? view.paneLeft : null;
}

function toolGeometry(view, data) {
  const start = timeInSeconds(data.start_time);
  const end = timeInSeconds(data.end_time);
  if (Number.isNaN(start) || Number.isNaN(end)) return null;
  const left = leftX(view, start);
  const entry = view.y(data.entry_price);
  const tp = view.y(data.tp_price);
  const sl = view.y(data.sl_price);
  if (left === null || entry === null || tp === null || sl === null) return null;
  // An end that is no bar leaves the zones open to the layer's right edge.
  const right = (end !== null ? view.barX(end) : null) ?? view.width;
  return { left: Math.min(left, right), width: Math.abs(right - left), entry, tp, sl };
}

function setRect(element, left, width, top, height) {
  element.style.left = `${left}px`;
  element.style.width = `${width}px`;
  element.style.top = `${top}px`;
  if (height !== undefined) element.style.height = `${height}px`;
}

export const PositionToolManager = {
  ...overlayScheme({ className: 'position-layer', first: true }),
  _positions: new Map(), // tool id -> record, in creation order

  _recordMap() {
    return this._positions;
  },

  _place(record, view) {
    const { data, element } = record;
    const geometry = view.canPlace ? toolGeometry(view, data) : null;
    // The card lies left of the zones: a tool whose zones end left of the layer is
    // wholly out of sight.
    const shown = geometry && data.visible !== false && !view.besideLayer(-Infinity, geometry.left + geometry.width);
    // Unchanged styles are not written again (see BoxManager).
    const placed = shown ? `${geometry.left} ${geometry.width} ${geometry.entry} ${geometry.tp} ${geometry.sl}` : 'none';
    if (placed === record.placed) return;
    record.placed = placed;
    element.style.display = shown ? 'block' : 'none';
    if (!shown) return;
    const { left, width, entry, tp, sl } = geometry;
    setRect(record.profitEl, left, width, Math.min(tp, entry), Math.abs(tp - entry));
    setRect(record.lossEl, left, width, Math.min(sl, entry), Math.abs(sl - entry));
    setRect(record.entryEl, left, width, entry);
    // Centred on the tool's vertical extent; the style sheet shifts it by its own size.
    record.statsEl.style.left = `${left - CARD_GAP}px`;
    record.statsEl.style.top = `${(Math.min(entry, tp, sl) + Math.max(entry, tp, sl)) / 2}px`;
  },

  updatePosition(record) {
    this._place(record, this._view(record.chartId));
  },

  create(chartId, id, data) {
    // Changing a tool takes update_position: a second create leaves the first as it is.
    if (this._positions.has(id)) return;
    const layer = this._containers.get(chartId);
    if (!layer) return;
    checkFields(id, data);
    if (!data.quantity) data.quantity = 1;
    const record = buildRecord(chartId, id, data);
    layer.appendChild(record.element);
    this._positions.set(id, record);
    this.updatePosition(record);
  },

  update(id, changes) {
    const record = this._positions.get(id);
    if (!record) return;
    // Refused changes leave the tool as it was.
    checkFields(id, { ...record.data, ...changes });
    Object.assign(record.data, changes);
    fillCard(record.statsEl, positionFigures(record.data));
    // The placement also settles whether the tool shows.
    this.updatePosition(record);
  },

  remove(id) {
    this._forget(id);
  },
};

export const [create_position, update_position, remove_position, remove_all_positions] = drawingCommands(PositionToolManager);
