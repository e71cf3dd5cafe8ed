// Clicks on a chart (a press and release without a drag), reported to a controller
// subscribed to "clicks": the bar under the pointer, the price at the pointer in the
// scale of the first series of the pane clicked, each series' values at that bar and the
// modifier keys held.
import { chartSeriesMap, seriesMap } from './registries.js';
import { emitIfSubscribed, isSubscribed } from './subscriptions.js';
import { timeInSeconds } from './time-values.js';

const MODIFIERS = [['alt', 'altKey'], ['ctrl', 'ctrlKey'], ['meta', 'metaKey'], ['shift', 'shiftKey']];

// What a bar of a series holds: its four prices, or its one value.
function barValues(bar) {
  if (bar.open !== undefined) return { open: bar.open, high: bar.high, low: bar.low, close: bar.close };
  return bar.value;
}

function clickRecord(chartId, { time, point, paneIndex, seriesData, sourceEvent }) {
  const values = {};
  let price = null;
  for (const seriesId of chartSeriesMap[chartId] ?? []) {
    const series = seriesMap[seriesId];
    if (series === undefined) continue;
    const bar = seriesData.get(series);
    if (bar !== undefined) values[seriesId] = barValues(bar);
    if (price === null && series.getPane().paneIndex() === (paneIndex ?? 0)) {
      price = series.coordinateToPrice(point.y);
    }
  }
  return {
    chartId,
    time: time === undefined ? null : timeInSeconds(time),
    price,
    values,
    modifiers: MODIFIERS.filter(([, key]) => sourceEvent?.[key]).map(([name]) => name),
  };
}

export function attachClickReports(chart, chartId) {
  chart.subscribeClick((param) => {
    if (param.point === undefined || !isSubscribed(chartId, 'clicks')) return;
    emitIfSubscribed('clicks', chartId, 'click', clickRecord(chartId, param));
  });
}
