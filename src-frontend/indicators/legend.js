// The per-chart legend: plain entries (newest on top), indicator groups (oldest
// first, below them), their buttons, showing and hiding, and the removal of an
// indicator's group with its series. The element ids and data attributes are the
// legend's whole state. Every text that came from a command goes in through
// textContent, never as markup.
import { charts, seriesMap, indicatorsMetadata, removeSeriesFromChart, removeSeriesEverywhere } from '../core/registries.js';
import { cellOf } from '../core/cells.js';
import { emitToBackend } from '../core/host.js';
import { ensurePaneLayout } from './panes.js';
import { showIndicatorSettings } from './settings-dialog.js';
import { entryId, valueId, statusId, groupId } from './legend-ids.js';
import { EMPTY_VALUE, EMPTY_PERCENT, STATUS_KEYS, updateLegendValues } from './legend-values.js';
import { CROSSHAIR_MOVED, SERIES_CREATED, SERIES_NAMED, SERIES_REMOVED, subscribe } from '../core/page-events.js';

const SHOWN_OPACITY = '1';
const HIDDEN_BUTTON_OPACITY = '0.3';
const HIDDEN_ENTRY_OPACITY = '0.6';

function legendContentOf(chartId) {
  return cellOf(chartId)?.querySelector('.legend-content') ?? null;
}

function element(tag, className, text) {
  const el = document.createElement(tag);
  if (className) el.className = className;
  if (text !== undefined) el.textContent = text;
  return el;
}

function button(className, glyph, tooltip, onClick) {
  const el = element('span', className, glyph);
  el.title = tooltip;
  el.addEventListener('click', (event) => {
    event.stopPropagation();
    onClick();
  });
  return el;
}

function actionsBlock(...buttons) {
  const block = element('div', 'legend-header-actions');
  block.append(...buttons);
  return block;
}

const visibilityButton = (onClick) => button('legend-visibility-btn', '\u{1F441}\u{FE0F}', 'Toggle Visibility', onClick);
const settingsButton = (onClick) => button('legend-settings-btn', '\u2699\u{FE0F}', 'Settings', onClick);
const removeButton = (onClick) => button('legend-close', '\u00D7', 'Remove', onClick);

// " (14, close)" from the record's number and text parameters, in key order.
function parameterList(indicatorId) {
  const params = indicatorsMetadata[indicatorId]?.params;
  if (!params || typeof params !== 'object') return '';
  const shown = Object.values(params).filter((v) => typeof v === 'number' || typeof v === 'string');
  return shown.length ? ` (${shown.join(', ')})` : '';
}

function candleContent(chartId, seriesId, name) {
  const main = element('div', 'legend-header-main');
  const status = element('div', 'legend-status-line');
  status.id = statusId(chartId, seriesId);
  for (const key of STATUS_KEYS) {
    const item = element('span', 'status-item');
    item.append(element('span', 'status-label', key.toUpperCase()), element('span', `status-val ${key}`, EMPTY_VALUE));
    status.append(item);
  }
  const change = element('span', 'status-item');
  change.append(element('span', 'status-val chg', EMPTY_VALUE), ' ', element('span', 'status-val pct', EMPTY_PERCENT));
  status.append(change);
  main.append(element('span', 'legend-name', name), status);
  return [main, actionsBlock(visibilityButton(() => toggleSeriesVisibility(seriesId, chartId)))];
}

function lineContent(chartId, seriesId, name, color) {
  const main = element('div', 'legend-header-main');
  const swatch = element('span', 'legend-color');
  if (color) {
    swatch.style.background = color;
    swatch.style.boxShadow = `0 0 5px ${color}`;
  }
  const value = element('span', 'legend-value', EMPTY_VALUE);
  value.id = valueId(chartId, seriesId);
  main.append(swatch, element('span', 'legend-name', name), value);
  const actions = actionsBlock(
    visibilityButton(() => toggleSeriesVisibility(seriesId, chartId)),
    settingsButton(() => showIndicatorSettings(name)),
    removeButton(() => removeSeriesEntry(chartId, seriesId)),
  );
  return [main, actions];
}

function createGroup(chartId, seriesId, indicatorId, title) {
  const group = element('div', 'legend-group');
  group.id = groupId(chartId, indicatorId);
  group.dataset.indicator = indicatorId;
  group.dataset.seriesCount = '1';
  group.dataset.mainSid = seriesId;

  const header = element('div', 'legend-group-header');
  header.id = `${chartId}-group-row-${indicatorId}`;
  const main = element('div', 'legend-header-main');
  const name = element('span', 'legend-name', title);
  name.title = title;
  const value = element('span', 'legend-value main-val', EMPTY_VALUE);
  value.id = valueId(chartId, seriesId);
  main.append(name, value);
  header.append(main, actionsBlock(
    visibilityButton(() => toggleIndicatorVisibility(indicatorId, chartId)),
    settingsButton(() => showIndicatorSettings(indicatorId)),
    removeButton(() => removeIndicator(indicatorId, chartId)),
  ));

  const content = element('div', 'legend-group-content');
  content.id = `${chartId}-group-content-${indicatorId}`;
  group.append(header, content);
  return group;
}

function createSubRow(chartId, seriesId, color, label) {
  const row = element('div', 'legend-sub-item');
  row.id = entryId(chartId, seriesId);
  row.dataset.seriesId = seriesId;
  const dot = element('span', 'legend-color');
  if (color) dot.style.background = color;
  const value = element('span', 'legend-value', EMPTY_VALUE);
  value.id = valueId(chartId, seriesId);
  row.append(dot, element('span', 'legend-sub-label', `${label}:`), value);
  return row;
}

function addToGroup(content, chartId, seriesId, color, indicatorId, rowLabel, subLabel, groupTitle) {
  const list = parameterList(indicatorId);
  const title = `${groupTitle || indicatorId}${list}`;
  const group = document.getElementById(groupId(chartId, indicatorId));
  if (!group) {
    content.append(createGroup(chartId, seriesId, indicatorId, title));
    return;
  }
  // The title's tooltip keeps the text the group was created with.
  if (groupTitle || list) group.querySelector('.legend-group-header .legend-name').textContent = title;
  const existingRow = document.getElementById(entryId(chartId, seriesId));
  if (existingRow) {
    const label = existingRow.querySelector('.legend-sub-label');
    if (subLabel && label) label.textContent = `${subLabel}:`;
    return;
  }
  if (group.dataset.mainSid === String(seriesId)) return;
  group.dataset.seriesCount = String(Number(group.dataset.seriesCount) + 1);
  group.querySelector('.legend-group-content').append(createSubRow(chartId, seriesId, color, rowLabel));
}

// Plain entries sit in blocks of at most BLOCK_SIZE, the newest block on top. The engine
// skips a block scrolled out of the legend's box as a whole (content-visibility), so each
// frame deals with a few dozen blocks rather than every entry of a chart that may hold
// thousands: with one skippable element per entry, a frame's work grew with their number
// (measured: bench/results/design_figures.txt). Beyond the first block, an entry's name, value and buttons are built when its block is
// first shown: building, styling and laying out those of entries nobody scrolls to took
// most of the time of creating series in bulk. Until then the entry holds no value to
// update; a hidden series' entry is marked hidden once built.
const BLOCK_SIZE = 16;
const unbuiltContent = new WeakMap(); // entry element → function returning its children
const shownBlocks = new WeakSet();

function buildEntry(entry) {
  const build = unbuiltContent.get(entry);
  if (!build) return;
  unbuiltContent.delete(entry);
  entry.replaceChildren(...build());
  if (seriesMap[entry.dataset.seriesId]?.options().visible === false) markShown(entry, false);
}

function newBlock(content) {
  const block = element('div', 'legend-block');
  block.addEventListener('contentvisibilityautostatechange', (event) => {
    if (event.skipped) {
      shownBlocks.delete(block);
      return;
    }
    shownBlocks.add(block);
    for (const entry of block.children) buildEntry(entry);
  });
  content.prepend(block);
  return block;
}

function newestBlock(content) {
  const first = content.firstElementChild;
  if (first?.classList.contains('legend-block') && first.childElementCount < BLOCK_SIZE) return first;
  return newBlock(content);
}

function addPlainEntry(content, chartId, seriesId, name, color, isCandle) {
  let entry = document.getElementById(entryId(chartId, seriesId));
  if (!entry) {
    entry = element('div');
    entry.id = entryId(chartId, seriesId);
    entry.dataset.seriesId = seriesId;
    newestBlock(content).prepend(entry);
  }
  entry.className = isCandle ? 'legend-item candle-item' : 'legend-item';
  const build = () => (isCandle
    ? candleContent(chartId, seriesId, name)
    : lineContent(chartId, seriesId, name, color));
  const block = entry.parentElement;
  const buildNow = shownBlocks.has(block) || !block.nextElementSibling?.classList.contains('legend-block');
  if (buildNow || !unbuiltContent.has(entry) && entry.firstChild) {
    unbuiltContent.delete(entry);
    entry.replaceChildren(...build());
  } else {
    unbuiltContent.set(entry, build);
  }
}

export function addLegendItem(chartId, seriesId, name, color, type = 'line', indicatorId, subLabel, groupTitle) {
  const content = legendContentOf(chartId);
  if (!content) return;
  const isCandle = type === 'candle' || type === 'candlestick';
  if (indicatorId != null && indicatorId !== '') {
    addToGroup(content, chartId, seriesId, color, indicatorId, subLabel || name, subLabel, groupTitle);
  } else {
    addPlainEntry(content, chartId, seriesId, name, color, isCandle);
  }
}

// --- removing ---

export function removeLegendEntry(chartId, seriesId) {
  const entry = document.getElementById(entryId(chartId, seriesId));
  if (!entry) return;
  const holder = entry.parentElement;
  entry.remove();
  if (holder?.classList.contains('legend-block') && holder.childElementCount === 0) holder.remove();
}

// The close button of a plain entry: its series leaves the chart, the registries and the legend.
function removeSeriesEntry(chartId, seriesId) {
  const chart = charts[chartId];
  if (!chart || !(seriesId in seriesMap)) return;
  const holder = removeSeriesFromChart(chart, seriesId);
  if (holder !== undefined) removeLegendEntry(holder, seriesId);
}

// An indicator is its legend group on a chart: the group's series leave every chart,
// the controller hears of the removal, and the freed bands are laid out again.
export function removeIndicator(indicatorId, chartId) {
  if (!indicatorId || !chartId) return;
  const group = document.getElementById(groupId(chartId, indicatorId));
  if (!group) return;

  const seriesIds = new Set();
  if (group.dataset.mainSid) seriesIds.add(group.dataset.mainSid);
  for (const row of group.querySelectorAll('.legend-sub-item')) {
    if (row.dataset.seriesId) seriesIds.add(row.dataset.seriesId);
  }
  seriesIds.forEach(removeSeriesEverywhere);

  emitToBackend('remove_indicator', { indicator: indicatorId });
  group.remove();
  for (const id in charts) ensurePaneLayout(charts[id]);
}

// --- showing, hiding, collapsing ---

export function toggleLegend() {
  for (const legend of document.querySelectorAll('.chart-legend')) legend.classList.toggle('collapsed');
}

function markShown(el, shown) {
  if (!el) return;
  const btn = el.querySelector('.legend-visibility-btn');
  if (btn) btn.style.opacity = shown ? SHOWN_OPACITY : HIDDEN_BUTTON_OPACITY;
  el.style.opacity = shown ? SHOWN_OPACITY : HIDDEN_ENTRY_OPACITY;
}

export function toggleSeriesVisibility(seriesId, chartId) {
  const series = seriesMap[seriesId];
  if (!series) return;
  const shown = !series.options().visible;
  series.applyOptions({ visible: shown });
  markShown(document.getElementById(entryId(chartId ?? '', seriesId)), shown);
}

export function toggleIndicatorVisibility(indicatorId, chartId) {
  const group = document.getElementById(groupId(chartId, indicatorId));
  if (!group) return;
  const seriesIds = [...group.querySelectorAll('.legend-sub-item')].map((row) => row.dataset.seriesId);
  seriesIds.push(group.dataset.mainSid);
  // When the first series is gone the group is hidden.
  const first = seriesMap[seriesIds[0]];
  const shown = first ? !first.options().visible : false;
  for (const id of seriesIds) seriesMap[id]?.applyOptions({ visible: shown });
  markShown(group, shown);
  // A band whose series are all hidden gives its room back.
  for (const id in charts) ensurePaneLayout(charts[id]);
}

// The legend follows the charts' series and their crosshairs.
export function connectLegend() {
  const entryOf = ({ chartId, seriesId, name, colour, kind, indicatorId, humanName, typeName }) => {
    addLegendItem(chartId, seriesId, name, colour, kind, indicatorId, humanName, typeName);
  };
  subscribe(SERIES_CREATED, entryOf);
  subscribe(SERIES_NAMED, entryOf);
  subscribe(SERIES_REMOVED, ({ chartId, seriesId }) => removeLegendEntry(chartId, seriesId));
  subscribe(CROSSHAIR_MOVED, ({ chartId, chart, param }) => updateLegendValues(chartId, chart, param));
}

export function set_legend_visibility(chart, { data }) {
  for (const legend of document.querySelectorAll('.chart-legend')) legend.classList.toggle('hidden', !data.visible);
}
