// The legend's values: on every crosshair move, each entry of the chart shows its
// series' value (or a candle's open, high, low, close and change) at the crosshair.
import { seriesMap, chartSeriesMap } from '../core/registries.js';
import { statusId, valueId } from './legend-ids.js';
import { present } from '../core/present.js';

export const EMPTY_VALUE = '--';
export const EMPTY_PERCENT = '(--)';
export const STATUS_KEYS = ['o', 'h', 'l', 'c'];

const price = (v) => Number(v).toFixed(2);

function barIndexOf(chart, param) {
  const logical = present(param.logical)
    ? param.logical
    : chart.timeScale().coordinateToLogical(param.point ? param.point.x : 0);
  return present(logical) ? Math.round(logical) : -1;
}

// The bar under the crosshair, or the nearest earlier one where the series has none.
function barAt(series, param, index) {
  const bar = param.seriesData?.get(series);
  if (bar || index < 0) return bar;
  try {
    return series.dataByIndex(index, LightweightCharts.MismatchDirection.NearestLeft);
  } catch {
    return undefined;
  }
}

function setStatus(statusLine, key, text, direction) {
  const el = statusLine.querySelector(`.status-val.${key}`);
  if (!el) return;
  el.textContent = text;
  el.className = direction ? `status-val ${key} ${direction}` : `status-val ${key}`;
}

function showStatus(statusLine, bar) {
  const value = (field) => (present(bar[field]) ? bar[field] : bar.value);
  const open = value('open');
  const close = value('close');
  const change = close - open;
  const percent = (change / open) * 100;
  const direction = change >= 0 ? 'up' : 'down';
  const sign = change >= 0 ? '+' : '';
  setStatus(statusLine, 'o', price(open), direction);
  setStatus(statusLine, 'h', price(value('high')), direction);
  setStatus(statusLine, 'l', price(value('low')), direction);
  setStatus(statusLine, 'c', price(close), direction);
  setStatus(statusLine, 'chg', `${sign}${price(change)}`, direction);
  // A bar that opened at 0 has no percentage change.
  setStatus(statusLine, 'pct', Number.isFinite(percent) ? `(${sign}${price(percent)}%)` : EMPTY_PERCENT, direction);
}

function clearStatus(statusLine) {
  for (const key of STATUS_KEYS) setStatus(statusLine, key, EMPTY_VALUE);
  setStatus(statusLine, 'chg', EMPTY_VALUE);
  setStatus(statusLine, 'pct', EMPTY_PERCENT);
}

function valueText(bar) {
  if (!bar) return EMPTY_VALUE;
  const v = present(bar.value) ? bar.value : bar.close;
  return present(v) ? price(v) : EMPTY_VALUE;
}

export function updateLegendValues(chartId, chart, param) {
  const ids = chartSeriesMap[chartId];
  if (!ids) return;
  const hasTime = present(param.time);
  const index = hasTime ? barIndexOf(chart, param) : -1;
  for (const seriesId of ids) {
    const series = seriesMap[seriesId];
    if (!series) continue;
    const statusLine = document.getElementById(statusId(chartId, seriesId));
    const valueEl = document.getElementById(valueId(chartId, seriesId));
    if (!hasTime) {
      if (statusLine) clearStatus(statusLine);
      if (valueEl) valueEl.textContent = EMPTY_VALUE;
      continue;
    }
    const bar = barAt(series, param, index);
    if (statusLine && bar && (present(bar.open) || present(bar.value))) {
      showStatus(statusLine, bar);
    } else if (valueEl) {
      valueEl.textContent = valueText(bar);
    }
  }
}

