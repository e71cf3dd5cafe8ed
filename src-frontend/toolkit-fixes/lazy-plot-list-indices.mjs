// A series' plot list rebuilt the array of its bar indices on every data change, so
// each streamed point cost O(bars): 2.2 ms per update at 100,000 bars. The array is
// only read when whitespace indices are ignored; it is now built on that first read
// after a change. Bar indices only move through a later data change, which drops the
// array again, so the lazily built array holds the same values.
export const LAZY_PLOT_LIST_INDICES = {
  name: 'lazy plot-list indices',
  replacements: [
    [`            this._private__items = plotRows;
            this._private__indices = plotRows.map((plotRow) => plotRow._internal_index);
        }`,
    `            this._private__items = plotRows;
            this._private__indices = null;
        }`],
    [`        _internal_indices() {
            return this._private__indices;
        }`,
    `        _internal_indices() {
            return this._private__indices ??= this._private__items.map((plotRow) => plotRow._internal_index);
        }`],
  ],
};
