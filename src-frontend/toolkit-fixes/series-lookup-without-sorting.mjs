// Adding a series sorted all of the pane's series to find the highest stacking order,
// and removing one sorted them to find its pane: O(n log n) each. The highest order and
// the pane are found among the unsorted series instead.
export const SERIES_LOOKUP_WITHOUT_SORTING = {
  name: 'no sorting to add or find a series',
  replacements: [
    [`        _private__getZOrderMinMax() {
            const sources = this._internal_orderedSources();`,
    `        _private__getZOrderMinMax() {
            const sources = this._private__dataSources;`],
    [`            const pane = this._private__panes.find((p) => p._internal_orderedSources().includes(source));`,
    `            const pane = this._private__panes.find((p) => p._internal_dataSources().includes(source));`],
  ],
};
