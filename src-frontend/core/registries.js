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
  positionsUserHidden: true,
};

export function getSeriesForChart(chartId) {
  const ids = chartSeriesMap[chartId];
  if (!ids) return null;
  for (const id of ids) {
    if (id in seriesMap) return seriesMap[id];
  }
  return null;
}
