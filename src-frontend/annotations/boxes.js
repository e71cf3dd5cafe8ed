// Boxes: filled rectangles over a time range and a price range, with a border and an
// optional centred label, kept on their chart as it scrolls, zooms and resizes.
import { drawingCommands, overlayScheme } from './overlay-layer.js';
import { FAR_OFF, farTimeX } from './chart-view.js';
import { timeInSeconds } from '../core/time-values.js';
import { present } from '../core/present.js';

const DEFAULT_BORDER_WIDTH = 1;
const DEFAULT_BORDER_STYLE = 'solid';
const DEFAULT_TEXT_COLOR = '#ffffff';
// A box without a mapped end runs just short of the far-off mark: off the cell all
// the same, so the cell clips it at its right edge.
const OPEN_END = FAR_OFF - 1;

function borderOf(data) {
  const width = present(data.border_width) ? data.border_width : DEFAULT_BORDER_WIDTH;
  const colour = data.border_color || data.color;
  return [`${width}px`, data.border_style || DEFAULT_BORDER_STYLE, colour].filter(Boolean).join(' ');
}

const labelOf = (data) => (present(data.text) ? String(data.text) : '');

// Pixels of the box in its layer, or null when it has no place: its start or its top
// price cannot be mapped, or one of its times is no time at all.
function boxGeometry(view, data) {
  const start = timeInSeconds(data.start_time);
  const end = timeInSeconds(data.end_time);
  if (Number.isNaN(start) || Number.isNaN(end)) return null;
  const x1 = farTimeX(view, start);
  const y1 = view.y(present(data.top_price) ? data.top_price : data.start_price);
  if (x1 === null || y1 === null) return null;
  const right = farTimeX(view, end) ?? view.width + OPEN_END;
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

function buildElement(id, data) {
  const element = document.createElement('div');
  element.id = `box-${id}`;
  element.className = 'overlay-box gpu-layer';
  element.style.display = 'none'; // until the first placement
  if (data.color) element.style.background = data.color;
  element.style.border = borderOf(data);
  const label = labelOf(data);
  if (label) {
    // Font, no wrapping and clipping come with a label given at creation only.
    element.classList.add('labelled');
    element.textContent = label;
    element.style.color = data.text_color || DEFAULT_TEXT_COLOR;
  }
  return element;
}

export const BoxManager = {
  ...overlayScheme({ className: 'box-layer', first: false }),
  _boxes: new Map(), // box id -> { id, chartId, data, element, placed }, in creation order

  _recordMap() {
    return this._boxes;
  },

  _place(record, view) {
    const { data, element } = record;
    const geometry = view.canPlace ? boxGeometry(view, data) : null;
    const shown = geometry && data.visible !== false && !view.besideLayer(geometry.left, geometry.left + geometry.width);
    const display = !shown ? 'none' : labelOf(data) ? 'flex' : 'block';
    // Most refreshes (a crosshair move, another chart's scroll) leave a box where it
    // is; unchanged styles are not written again.
    const placed = display === 'none' ? display : `${display} ${geometry.left} ${geometry.top} ${geometry.width} ${geometry.height}`;
    if (placed === record.placed) return;
    record.placed = placed;
    element.style.display = display;
    if (display === 'none') return;
    element.style.left = `${geometry.left}px`;
    element.style.top = `${geometry.top}px`;
    element.style.width = `${geometry.width}px`;
    element.style.height = `${geometry.height}px`;
  },

  updatePosition(record) {
    this._place(record, this._view(record.chartId));
  },

  create(chartId, id, data) {
    const layer = this._containers.get(chartId);
    if (!layer) return;
    // A reused id replaces the earlier box, which no command could reach any more.
    this.remove(id);
    const record = { id, chartId, data, element: buildElement(id, data), placed: null };
    layer.appendChild(record.element);
    this._boxes.set(id, record);
    this.updatePosition(record);
  },

  update(id, changes) {
    const record = this._boxes.get(id);
    if (!record) return;
    const { data, element } = record;
    Object.assign(data, changes);
    if (changes.color) element.style.background = changes.color;
    // A new fill colour alone leaves the border as it was, also one that took its
    // colour from the fill.
    if (changes.border_color || changes.border_style || 'border_width' in changes) {
      element.style.border = borderOf(data);
    }
    if ('text' in changes) element.textContent = labelOf(data);
    if (changes.text_color) element.style.color = changes.text_color;
    // The placement also settles whether the box shows.
    this.updatePosition(record);
  },

  remove(id) {
    this._forget(id);
  },
};

export const [create_box, update_box, remove_box, remove_all_boxes] = drawingCommands(BoxManager);
