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
const TICK_FORMAT = { month: 'short', day: 'numeric' };

// Building a formatter is far dearer than using one; crosshair moves format often.
const formatters = new Map(); // "label|zone" or "tick|zone" -> Intl.DateTimeFormat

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

// The crosshair's label on the time axis, e.g. "5 Jan 24 15:00".
export function formatTimeLabel(time) {
  if (typeof time !== 'number') return time;
  return formatterFor('label', LABEL_FORMAT).format(new Date(time * 1000)).replace(',', '');
}

// Tick marks show day and month only, whatever the tick's kind, e.g. "5 Jan".
export function formatTickMark(time) {
  const date = typeof time === 'number' ? new Date(time * 1000) : new Date(time);
  if (Number.isNaN(date.getTime())) return '';
  return formatterFor('tick', TICK_FORMAT).format(date);
}
