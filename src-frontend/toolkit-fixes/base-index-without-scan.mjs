// Every data change of one series (a full load, a streamed point, a removal) worked out
// the index of the chart's last bar by looking at the last row of every series: O(n),
// so creating or clearing n series cost O(n²). Now the data layer keeps, for each
// series with rows, the index of its last row, and how many series end at each index;
// a change of one series updates its own entry only, and the last bar is the highest of
// the indices in use. Row indices move only when the time points change, which the
// change reports (a first changed index other than -1): then the whole tally is made
// again from all series, as the toolkit did before. The value is the same either way.
export const BASE_INDEX_WITHOUT_SCAN = {
  name: 'last bar index without a scan of all series',
  replacements: [
    [`        _internal_destroy() {
            this._private__pointDataByTimePoint = new Map();
            this._private__seriesRowsBySeries.clear();`,
    `        _internal_destroy() {
            this._private__lastIndexBySeries = undefined;
            this._private__pointDataByTimePoint = new Map();
            this._private__seriesRowsBySeries.clear();`],
    [`        _private__getBaseIndex() {
            if (this._private__seriesRowsBySeries.size === 0) {
                // if we have no data then 'reset' the base index to null
                return null;
            }
            let baseIndex = 0;
            this._private__seriesRowsBySeries.forEach((data) => {
                if (data.length !== 0) {
                    baseIndex = Math.max(baseIndex, data[data.length - 1]._internal_index);
                }
            });
            return baseIndex;
        }`,
    `        // The tally of last row indices after a change of one series: series to the
        // index of its last row, and index to how many series end there.
        _private__baseIndexAfterChangeOf(series, indicesMoved) {
            if (indicesMoved || this._private__lastIndexBySeries === undefined) {
                this._private__lastIndexBySeries = new Map();
                this._private__seriesEndingAt = new Map();
                this._private__seriesRowsBySeries.forEach((data, s) => this._private__noteLastIndex(s, data));
            }
            else {
                this._private__forgetLastIndex(series);
                const data = this._private__seriesRowsBySeries.get(series);
                if (data !== undefined) {
                    this._private__noteLastIndex(series, data);
                }
            }
            if (this._private__seriesRowsBySeries.size === 0) {
                return null;
            }
            let baseIndex = 0;
            this._private__seriesEndingAt.forEach((count, index) => {
                baseIndex = Math.max(baseIndex, index);
            });
            return baseIndex;
        }
        _private__noteLastIndex(series, data) {
            if (data.length === 0) {
                return;
            }
            const index = data[data.length - 1]._internal_index;
            this._private__lastIndexBySeries.set(series, index);
            this._private__seriesEndingAt.set(index, (this._private__seriesEndingAt.get(index) ?? 0) + 1);
        }
        _private__forgetLastIndex(series) {
            const index = this._private__lastIndexBySeries.get(series);
            if (index === undefined) {
                return;
            }
            this._private__lastIndexBySeries.delete(series);
            const count = this._private__seriesEndingAt.get(index) - 1;
            if (count === 0) {
                this._private__seriesEndingAt.delete(index);
            }
            else {
                this._private__seriesEndingAt.set(index, count);
            }
        }`],
    [`                    _internal_baseIndex: this._private__getBaseIndex(),`,
    `                    _internal_baseIndex: this._private__baseIndexAfterChangeOf(updatedSeries, firstChangedPointIndex !== -1),`],
  ],
};
