// Time labels of every chart, in the page's current time zone. The zone is read on
// every call, so a zone change shows on the next redraw.
import { state } from './registries.js';

// The one locale of every date the page formats, and of the chart toolkit's own date
// formatting. Left to itself the toolkit takes the engine's locale, which can be one the
// engine's own formatting refuses: under LANG=C.UTF-8 it is "C", and every label the
// toolkit formats throws.
export const LOCALE = 'en-GB';

// True when the engine's date formatting takes `locale`.
export function isUsableLocale(locale) {
  try {
    new Intl.DateTimeFormat(locale);
    return true;
  } catch {
    return false;
  }
}
const LABEL_FORMAT = {
  day: 'numeric', month: 'short', year: '2-digit', hour: '2-digit', minute: '2-digit', hour12: false,
};
const LABEL_WITH_SECONDS_FORMAT = { ...LABEL_FORMAT, second: '2-digit' };
const TICK_FORMAT = { month: 'short', day: 'numeric' };
const TIME_OF_DAY_FORMAT = { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' };
const TIME_WITH_SECONDS_FORMAT = { ...TIME_OF_DAY_FORMAT, second: '2-digit' };

// The toolkit's kinds of tick mark: day, month and year ticks mark dates; the finer ones
// fall inside a day.
const TICK_TIME = 3;
const TICK_TIME_WITH_SECONDS = 4;

// Building a formatter is far dearer than using one; crosshair moves format often.
const formatters = new Map(); // "kind|zone" -> Intl.DateTimeFormat

function formatterFor(kind, options) {
  const zone = state.chartTimeZone;
  const key = `${kind}|${zone}`;
  let formatter = formatters.get(key);
  if (!formatter) {
    formatter = new Intl.DateTimeFormat(LOCALE, { ...options, timeZone: zone });
    formatters.set(key, formatter);
  }
  return formatter;
}

// What the controller asked of each chart's time axis (chart id -> { timesOfDay, seconds }).
// Until asked, the tick marks show dates only, even where the toolkit places them inside a day.
const timeAxes = new Map();

// Notes the time-axis options of a configure_chart, `timeScale.timeVisible` and
// `timeScale.secondsVisible`; true when it gave either, so that the formatters are
// installed again and the axis redrawn.
export function noteTimeAxisOptions(chartId, timeScale) {
  const timeVisible = timeScale?.timeVisible;
  const secondsVisible = timeScale?.secondsVisible;
  if (typeof timeVisible !== 'boolean' && typeof secondsVisible !== 'boolean') return false;
  const asked = { ...timeAxes.get(chartId) };
  if (typeof timeVisible === 'boolean') asked.timeVisible = timeVisible;
  if (typeof secondsVisible === 'boolean') asked.secondsVisible = secondsVisible;
  timeAxes.set(chartId, asked);
  return true;
}

function timeAxisOf(chartId) {
  const asked = timeAxes.get(chartId);
  // Seconds asked for alone keep the toolkit's times of day, which the charts start with.
  const timesOfDay = asked?.timeVisible ?? asked?.secondsVisible === true;
  return { timesOfDay: timesOfDay === true, seconds: timesOfDay === true && asked.secondsVisible === true };
}

// The crosshair's label on the time axis, e.g. "5 Jan 24 15:00" (with seconds where asked).
export function formatTimeLabel(time, chartId) {
  if (typeof time !== 'number') return String(time);
  const seconds = timeAxisOf(chartId).seconds;
  const formatter = seconds ? formatterFor('label-seconds', LABEL_WITH_SECONDS_FORMAT) : formatterFor('label', LABEL_FORMAT);
  return formatter.format(new Date(time * 1000)).replace(',', '');
}

// A tick mark: the date, e.g. "5 Jan", whatever the tick's kind; where the controller asked
// for times of day, a tick inside a day shows its time ("14:35", "14:35:05" with seconds),
// unless it falls on midnight in the chart's zone, where the new day's date shows.
export function formatTickMark(time, tickMarkType, chartId) {
  const date = typeof time === 'number' ? new Date(time * 1000) : new Date(time);
  if (Number.isNaN(date.getTime())) return '';
  const inDay = tickMarkType === TICK_TIME || tickMarkType === TICK_TIME_WITH_SECONDS;
  if (inDay && timeAxisOf(chartId).timesOfDay) {
    const clock = tickMarkType === TICK_TIME_WITH_SECONDS
      ? formatterFor('tick-seconds', TIME_WITH_SECONDS_FORMAT).format(date)
      : formatterFor('tick-time', TIME_OF_DAY_FORMAT).format(date);
    if (!/^00:00(:00)?$/.test(clock)) return clock;
  }
  return formatterFor('tick', TICK_FORMAT).format(date);
}

// Fresh formatters of a chart's time labels: installing them makes the toolkit redraw them.
export function timeFormatOptions(chartId) {
  return {
    localization: { timeFormatter: (time) => formatTimeLabel(time, chartId) },
    timeScale: { tickMarkFormatter: (time, tickMarkType) => formatTickMark(time, tickMarkType, chartId) },
  };
}
