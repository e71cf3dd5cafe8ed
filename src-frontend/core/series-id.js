// A command names its series by the first of these fields that holds a usable value.
const SERIES_ID_FIELDS = ['id', 'seriesId', 'series_id'];

// Returns the series id as text, or undefined when none of the fields is set
// (absent, null, "", 0 or false). Every command without an id addresses the same
// id-less series. Ids are text so that a number and its digits name one series.
export function seriesIdOf(command) {
  for (const field of SERIES_ID_FIELDS) {
    const value = command?.[field];
    if (value) return String(value);
  }
  return undefined;
}
