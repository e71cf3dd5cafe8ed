// View commands: how a chart is shown rather than what it shows.
import { charts, seriesMap, chartSeriesMap, state } from './registries.js';
import { emitToBackend } from './host.js';
import { LOCALE, isUsableLocale, noteTimeAxisOptions, timeFormatOptions } from './time-format.js';
import { asText } from './as-text.js';
import { shownText } from './shown-text.js';
import { commandWarning } from './page-log.js';
import { SCREENSHOT_TAKEN, SCREENSHOT_TAKING, publish } from './page-events.js';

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
// throw, so the chart keeps its own and the rest of the options apply. Options that
// ask for times of day on the time axis install its formatters again, which redraws it.
export function configure_chart(chart, fields, chartId) {
  let options = fields.data;
  const locale = options.localization?.locale;
  if (locale !== undefined && !isUsableLocale(locale)) {
    commandWarning(fields, `unusable locale "${asText(locale)}"`);
    const localization = { ...options.localization };
    delete localization.locale;
    options = { ...options, localization };
  }
  chart.applyOptions(options);
  if (noteTimeAxisOptions(chartId, options.timeScale)) chart.applyOptions(timeFormatOptions(chartId));
}

// All five options at once: what the command leaves out goes back to its default.
export function configure_price_scale(chart, { data }, chartId) {
  const { scaleId, mode, autoScale, invertScale, scaleMargins } = data;
  if (!scaleInUse(chartId, scaleId)) return;
  checkMargins(scaleMargins);
  chart.priceScale(scaleId).applyOptions({
    visible: true, mode, autoScale, invertScale, scaleMargins: { top: scaleMargins.top, bottom: scaleMargins.bottom },
  });
}

export function fit_content(chart) {
  chart.timeScale().fitContent();
}

export function set_visible_range(chart, { data }) {
  chart.timeScale().setVisibleRange({ from: data.from, to: data.to });
}

export function set_crosshair_mode(chart, { data }) {
  chart.applyOptions({ crosshair: { mode: data.mode } });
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
export function set_timezone(chart, fields) {
  const zone = fields.data.timezone;
  if (!isKnownTimeZone(zone)) {
    console.warn(`set_timezone: unknown time zone "${zone}", keeping "${state.chartTimeZone}"`);
    commandWarning(fields, `unknown time zone "${asText(zone)}"`, { console: false });
    return;
  }
  state.chartTimeZone = zone;
  // New formatter functions make the toolkit redraw its axis labels.
  for (const id in charts) charts[id].applyOptions(timeFormatOptions(id));
}

export function set_tooltip(chart, { data }) {
  state.tooltipEnabled = data.enabled;
  if (state.tooltipEnabled) return;
  for (const tooltip of document.querySelectorAll('.floating-tooltip')) tooltip.style.opacity = '0';
}

// Each call adds a watermark; one without text draws nothing.
export function set_watermark(chart, { data }) {
  if (!chart) return;
  if (data.text === undefined || data.text === '') return;
  const watermark = LightweightCharts.createTextWatermark(chart.panes()[0], {
    horzAlign: data.horzAlign,
    vertAlign: data.vertAlign,
    lines: [{ text: shownText(data.text), color: data.color, fontSize: data.fontSize, fontStyle: 'bold' }],
  });
  // Attaching alone does not repaint the pane, so the watermark would wait for some
  // other change to show; applying its options asks the chart for a full repaint.
  watermark.applyOptions({});
}

export function take_screenshot(chart, fields, chartId) {
  if (!chart) return;
  publish(SCREENSHOT_TAKING);
  const canvas = chart.takeScreenshot();
  publish(SCREENSHOT_TAKEN, { chartId, chart, canvas });
  const base64 = canvas.toDataURL('image/png');
  const filename = fields.filename ?? `chart_${chartId}_${Date.now()}.png`;
  emitToBackend('screenshot', { base64, chartId, filename });
}
