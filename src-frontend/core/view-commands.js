// View commands: how a chart is shown rather than what it shows.
import { charts, seriesMap, chartSeriesMap, state } from './registries.js';
import { emitToBackend } from './host.js';
import { LOCALE, formatTimeLabel, formatTickMark, isUsableLocale } from './time-format.js';
import { asText } from './as-text.js';
import { commandWarning } from './page-log.js';
import { MarkerManager } from '../annotations/marker-manager.js';

const DEFAULT_MARGINS = { top: 0.1, bottom: 0.1 };
const DEFAULT_SCALE_ID = 'right';
const WATERMARK_COLOR = 'rgba(255, 255, 255, 0.1)';
const WATERMARK_FONT_SIZE = 48;

const present = (v) => v !== undefined && v !== null;

function requireData(cmd, ...fields) {
  const { data } = cmd;
  if (!data || typeof data !== 'object') throw new Error(`${cmd.action}: data is required`);
  for (const field of fields) {
    if (!present(data[field])) throw new Error(`${cmd.action}: data.${field} is required`);
  }
  return data;
}

// The toolkit stores margins before it checks them, so a refused pair would stay in
// the scale's options; checking first keeps the scale as it was.
function checkMargins(margins) {
  const { top, bottom } = margins;
  const fraction = (v) => typeof v === 'number' && v >= 0 && v <= 1;
  if (!fraction(top) || !fraction(bottom) || top + bottom > 1) {
    throw new Error(`invalid scale margins: top ${top}, bottom ${bottom}`);
  }
}

function scaleInUse(chartId, scaleId) {
  if (scaleId === 'left' || scaleId === 'right') return true;
  for (const id of chartSeriesMap[chartId] ?? []) {
    if (seriesMap[id]?.options().priceScaleId === scaleId) return true;
  }
  return false;
}

// A locale the engine cannot format dates in would make every label of the chart
// throw, so the chart keeps its own and the rest of the options apply.
export function configure_chart(chart, cmd) {
  const options = requireData(cmd);
  const locale = options.localization?.locale;
  if (locale === undefined || isUsableLocale(locale)) {
    chart.applyOptions(options);
    return;
  }
  commandWarning(cmd, `unusable locale "${asText(locale)}"`);
  const localization = { ...options.localization };
  delete localization.locale;
  chart.applyOptions({ ...options, localization });
}

// All five options at once: what the command leaves out goes back to its default.
export function configure_price_scale(chart, cmd, chartId) {
  const data = requireData(cmd);
  const scaleId = data.scaleId || DEFAULT_SCALE_ID;
  if (!scaleInUse(chartId, scaleId)) return;
  const scaleMargins = data.scaleMargins || DEFAULT_MARGINS;
  checkMargins(scaleMargins);
  chart.priceScale(scaleId).applyOptions({
    visible: true,
    mode: present(data.mode) ? data.mode : 0,
    autoScale: present(data.autoScale) ? data.autoScale : true,
    invertScale: data.invertScale || false,
    scaleMargins: { top: scaleMargins.top, bottom: scaleMargins.bottom },
  });
}

export function fit_content(chart) {
  chart.timeScale().fitContent();
}

export function set_visible_range(chart, cmd) {
  const { from, to } = requireData(cmd, 'from', 'to');
  chart.timeScale().setVisibleRange({ from, to });
}

export function set_crosshair_mode(chart, cmd) {
  const { mode } = requireData(cmd, 'mode');
  chart.applyOptions({ crosshair: { mode } });
}

function isKnownTimeZone(zone) {
  try {
    new Intl.DateTimeFormat(LOCALE, { timeZone: zone });
    return true;
  } catch {
    return false;
  }
}

// A zone the date formatting does not know would make every label throw, so it is
// refused and the previous zone stays.
export function set_timezone(chart, cmd) {
  const zone = requireData(cmd).timezone || 'UTC';
  if (!isKnownTimeZone(zone)) {
    console.warn(`set_timezone: unknown time zone "${zone}", keeping "${state.chartTimeZone}"`);
    commandWarning(cmd, `unknown time zone "${asText(zone)}"`, { console: false });
    return;
  }
  state.chartTimeZone = zone;
  // New formatter functions make the toolkit redraw its axis labels.
  const options = {
    localization: { timeFormatter: (time) => (typeof time === 'number' ? formatTimeLabel(time) : String(time)) },
    timeScale: { tickMarkFormatter: (time) => formatTickMark(time) },
  };
  for (const id in charts) charts[id].applyOptions(options);
}

export function set_tooltip(chart, cmd) {
  state.tooltipEnabled = Boolean(requireData(cmd).enabled);
  if (state.tooltipEnabled) return;
  for (const tooltip of document.querySelectorAll('.floating-tooltip')) tooltip.style.opacity = '0';
}

// Each call adds a watermark; one without text draws nothing.
export function set_watermark(chart, cmd) {
  if (!chart) return;
  const data = cmd.data ?? {};
  if (!present(data.text) || data.text === '') return;
  const watermark = LightweightCharts.createTextWatermark(chart.panes()[0], {
    horzAlign: data.horzAlign ?? 'center',
    vertAlign: data.vertAlign ?? 'center',
    lines: [{
      text: String(data.text),
      color: data.color ?? WATERMARK_COLOR,
      fontSize: data.fontSize || WATERMARK_FONT_SIZE,
      fontStyle: 'bold',
    }],
  });
  // Attaching alone does not repaint the pane, so the watermark would wait for some
  // other change to show; applying its options asks the chart for a full repaint.
  watermark.applyOptions({});
}

export function take_screenshot(chart, cmd, chartId) {
  if (!chart) return;
  MarkerManager.drawPending();
  const base64 = chart.takeScreenshot().toDataURL('image/png');
  const filename = cmd.filename || `chart_${chartId}_${Date.now()}.png`;
  emitToBackend('screenshot', { base64, chartId, filename });
}
