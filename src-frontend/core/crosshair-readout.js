// On every crosshair move of a chart: the legend values first (published), then the
// floating tooltip with the first series' open, high, low and close under the crosshair.
import { seriesMap, chartSeriesMap, state } from './registries.js';
import { CROSSHAIR_MOVED, publish } from './page-events.js';
import { LOCALE } from './time-format.js';

const ROWS = [['Open', 'open'], ['High', 'high'], ['Low', 'low'], ['Close', 'close']];

// One formatter per zone; the zone is read on every move since set_timezone may change it.
let tooltipFormat = { zone: undefined, formatter: undefined };
function tooltipTimeText(seconds) {
  if (tooltipFormat.zone !== state.chartTimeZone) {
    tooltipFormat = {
      zone: state.chartTimeZone,
      formatter: new Intl.DateTimeFormat(LOCALE, {
        timeZone: state.chartTimeZone,
        day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit', hour12: false,
      }),
    };
  }
  return tooltipFormat.formatter.format(new Date(seconds * 1000));
}

function firstSeriesOf(chartId) {
  const ids = chartSeriesMap[chartId];
  if (!ids || ids.size === 0) return undefined;
  return seriesMap[ids.values().next().value];
}

function element(tag, className, text) {
  const el = document.createElement(tag);
  el.className = className;
  if (text !== undefined) el.textContent = text;
  return el;
}

function fillTooltip(tooltip, name, timeText, bar) {
  const field = (key) => (bar[key] !== undefined && bar[key] !== null ? bar[key] : bar.value);
  const direction = field('close') >= field('open') ? 'up' : 'down';
  const rows = ROWS.map(([label, key]) => {
    const row = element('div', 'tooltip-row');
    row.append(
      element('span', 'tooltip-label', label),
      element('span', `tooltip-value ${direction}`, Number(field(key)).toFixed(2)),
    );
    return row;
  });
  tooltip.replaceChildren(element('div', 'tooltip-header', `${name} \u2022 ${timeText}`), ...rows);
}

function showTooltip(chartId, tooltip, param) {
  if (!state.tooltipEnabled || !param.point || param.time === undefined || param.time === null) return false;
  const series = firstSeriesOf(chartId);
  const bar = series && param.seriesData?.get(series);
  if (!bar) return false;
  fillTooltip(tooltip, series._name || 'Chart', tooltipTimeText(param.time), bar);
  return true;
}

export function attachCrosshairReadout(chart, chartId, cell) {
  chart.subscribeCrosshairMove((param) => {
    publish(CROSSHAIR_MOVED, { chartId, chart, param });
    const tooltip = cell.querySelector('.floating-tooltip');
    if (!tooltip) return;
    tooltip.style.opacity = showTooltip(chartId, tooltip, param) ? '1' : '0';
  });
}
