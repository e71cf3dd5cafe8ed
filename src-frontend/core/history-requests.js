// A controller subscribed to "history" hears when the view comes within a screen's width
// of the first bar of a chart's main series, so that it can send older bars
// (prepend_series_data). The record goes out once per series, and again only after the
// series got new data or a minute has passed, so that scrolling about at the start of the
// data asks once and an unanswered request is repeated at most once a minute.
import { charts, mainSeriesIdOf, seriesMap } from './registries.js';
import { emitIfSubscribed, isSubscribed } from './subscriptions.js';
import { timeInSeconds } from './time-values.js';
import {
  SERIES_DATA_CHANGED, SERIES_DATA_PREPENDED, SUBSCRIBED, subscribe,
} from './page-events.js';

const REPEAT_AFTER_MS = 60_000;

const askedAt = new WeakMap(); // series -> performance.now() of its last record

// The series' first bar lies no further left of the view than the view is wide.
function isFirstBarNear(range, firstIndex) {
  return firstIndex >= range.from - (range.to - range.from);
}

function checkHistoryNeed(chartId) {
  if (!isSubscribed(chartId, 'history')) return;
  const chart = charts[chartId];
  const seriesId = mainSeriesIdOf(chartId);
  if (!chart || seriesId === undefined) return;
  const series = seriesMap[seriesId];
  const since = askedAt.get(series);
  if (since !== undefined && performance.now() - since < REPEAT_AFTER_MS) return;
  const first = series.dataByIndex(-Infinity, LightweightCharts.MismatchDirection.NearestRight);
  const range = chart.timeScale().getVisibleLogicalRange();
  if (first === null || range === null) return;
  if (!isFirstBarNear(range, chart.timeScale().timeToIndex(first.time, true))) return;
  askedAt.set(series, performance.now());
  emitIfSubscribed('history', chartId, 'history_needed', { chartId, seriesId, firstTime: timeInSeconds(first.time) });
}

// The view is watched from a chart's first subscription on: every streamed bar moves the
// view, and a listener on a chart nobody asked about would be called for each in vain.
const watched = new WeakSet(); // charts

function watchForHistoryNeeds(chartId) {
  const chart = charts[chartId];
  if (!chart || watched.has(chart)) return;
  watched.add(chart);
  chart.timeScale().subscribeVisibleLogicalRangeChange(() => checkHistoryNeed(chartId));
}

// New data for a series answers its request: the next approach asks again.
function dataArrived({ series }) {
  askedAt.delete(series);
}

export function connectHistoryRequests() {
  subscribe(SERIES_DATA_CHANGED, dataArrived);
  subscribe(SERIES_DATA_PREPENDED, dataArrived);
  subscribe(SUBSCRIBED, ({ chartId, kind }) => {
    if (kind !== 'history') return;
    watchForHistoryNeeds(chartId);
    checkHistoryNeed(chartId);
  });
}
