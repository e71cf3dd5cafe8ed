// Finding the pane of a series searched the series of every pane, O(n): and it is asked
// on every data change of a series, on every removal, and on every paint once per series
// for the series' price label in the pane, so a paint of n series cost O(n²). A pane now
// notes itself for each series it takes in and forgets the series when it lets it go; a
// series is in one pane at most (a move takes it out of one pane before putting it in
// another), so the noted pane is the one the search found, as long as the chart still
// has that pane. Replaces the search as series-lookup-without-sorting.mjs left it.
export const PANE_OF_SERIES_WITHOUT_SEARCH = {
  name: 'pane of a series without a search',
  replacements: [
    [`    const DEFAULT_STRETCH_FACTOR = 1000;
    const MIN_PANE_HEIGHT = 30;
    class Pane {`,
    `    const DEFAULT_STRETCH_FACTOR = 1000;
    const MIN_PANE_HEIGHT = 30;
    // Data source to the pane that holds it.
    const paneOfSource = new WeakMap();
    class Pane {`],
    [`            this._private__dataSources.push(source);
            if (!isDefaultPriceScale(priceScaleId)) {`,
    `            this._private__dataSources.push(source);
            paneOfSource.set(source, this);
            if (!isDefaultPriceScale(priceScaleId)) {`],
    [`            const index = this._private__dataSources.indexOf(source);
            assert(index !== -1, 'removeDataSource: invalid data source');
            this._private__dataSources.splice(index, 1);`,
    `            const index = this._private__dataSources.indexOf(source);
            assert(index !== -1, 'removeDataSource: invalid data source');
            this._private__dataSources.splice(index, 1);
            if (paneOfSource.get(source) === this) {
                paneOfSource.delete(source);
            }`],
    [`            const pane = this._private__panes.find((p) => p._internal_dataSources().includes(source));
            return pane === undefined ? null : pane;`,
    `            const pane = paneOfSource.get(source);
            return pane !== undefined && this._private__panes.includes(pane) ? pane : null;`],
  ],
};
