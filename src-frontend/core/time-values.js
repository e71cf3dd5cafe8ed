// Times as the controller sends them and the chart toolkit reads them: UNIX seconds,
// "yyyy-mm-dd" or a business day {year, month, day}.
const DATE_TEXT = /^(\d{4})-(\d{2})-(\d{2})$/;

function businessDaySeconds(year, month, day) {
  const date = new Date(Date.UTC(year, month - 1, day));
  const valid = date.getUTCFullYear() === year && date.getUTCMonth() === month - 1 && date.getUTCDate() === day;
  return valid ? date.getTime() / 1000 : NaN;
}

// UNIX seconds of a time; null when the time is absent, NaN when it is none of the three
// forms. Checked here because the toolkit maps some values that are no time at all
// (null, true) to its first bar, and throws on others.
export function timeInSeconds(time) {
  if (time === undefined || time === null) return null;
  if (typeof time === 'number') return Number.isFinite(time) ? time : NaN;
  if (typeof time === 'string') {
    const parts = DATE_TEXT.exec(time);
    return parts ? businessDaySeconds(Number(parts[1]), Number(parts[2]), Number(parts[3])) : NaN;
  }
  if (typeof time === 'object' && [time.year, time.month, time.day].every(Number.isInteger)) {
    return businessDaySeconds(time.year, time.month, time.day);
  }
  return NaN;
}
