// The page's registries. Null-prototype objects, so ids such as "__proto__" or
// "constructor" are ordinary keys and never reach Object.prototype.
export const charts = Object.create(null);          // chart id -> chart
export const seriesMap = Object.create(null);       // series id -> series
export const chartSeriesMap = Object.create(null);  // chart id -> Set of series ids (creation order)
export const indicatorsMetadata = Object.create(null); // indicator id -> indicator record

// Page-wide mutable settings, published on the global object through accessors.
export const state = {
  chartTimeZone: 'Asia/Kolkata',
  tooltipEnabled: false,
  isReady: false,
  currentLayout: undefined,
  activeChartId: undefined,
};

export function seriesExists(seriesId) {
  return seriesId in seriesMap;
}

// The id of a chart's main series: the first of its set that is still registered.
export function mainSeriesIdOf(chartId) {
  const ids = chartSeriesMap[chartId];
  if (!ids) return undefined;
  for (const id of ids) {
    if (id in seriesMap) return id;
  }
  return undefined;
}

export function getSeriesForChart(chartId) {
  const id = mainSeriesIdOf(chartId);
  return id === undefined ? null : seriesMap[id];
}

export function registerSeries(chartId, seriesId, series) {
  seriesMap[seriesId] = series;
  let ids = chartSeriesMap[chartId];
  if (!ids) chartSeriesMap[chartId] = ids = new Set();
  ids.add(seriesId);
}

// Forgets a series everywhere; returns the id of the chart whose set held it, if any.
export function unregisterSeries(seriesId) {
  delete seriesMap[seriesId];
  let holder;
  for (const [chartId, ids] of Object.entries(chartSeriesMap)) {
    if (ids.delete(seriesId)) holder ??= chartId;
  }
  return holder;
}

// Takes a series off the given chart and out of the registries; returns the id of the
// chart whose set held it. The toolkit refuses a series of another chart, and the
// registries then stay as they are.
export function removeSeriesFromChart(chart, seriesId) {
  chart.removeSeries(seriesMap[seriesId]);
  return unregisterSeries(seriesId);
}

// Takes a series off whichever chart holds it and out of the registries.
export function removeSeriesEverywhere(seriesId) {
  const series = seriesMap[seriesId];
  if (series) charts[chartIdHolding(seriesId)]?.removeSeries(series);
  unregisterSeries(seriesId);
}

// The chart whose set holds the series id, first in the map's order.
export function chartIdHolding(seriesId) {
  return Object.keys(chartSeriesMap).find((chartId) => chartSeriesMap[chartId].has(seriesId));
}
