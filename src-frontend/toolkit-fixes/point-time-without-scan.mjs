// A time point's original time is that of the first of its series rows (in the order
// the series set them) that has one, and the toolkit found it by visiting every row of
// the point: with n series on the same times, each removal of a series (which rebuilds
// the time points) cost O(n), so clearing n series cost O(n²). The search now stops at
// that first row. The rows of a point are the one-slot records of
// single-series-load.mjs, which gain the early-stopping search.
export const POINT_TIME_WITHOUT_SCAN = {
  name: 'time point original time without a scan of all rows',
  replacements: [
    [`        forEach(callback) {
            if (this._private__series === severalSeries) {
                this._private__row.forEach(callback);
            }
            else if (this._private__series !== undefined) {
                callback(this._private__row, this._private__series, this);
            }
        }
    }`,
    `        forEach(callback) {
            if (this._private__series === severalSeries) {
                this._private__row.forEach(callback);
            }
            else if (this._private__series !== undefined) {
                callback(this._private__row, this._private__series, this);
            }
        }
        // The first row, in the order of forEach, for which the test holds.
        _internal_findRow(test) {
            if (this._private__series === severalSeries) {
                for (const row of this._private__row.values()) {
                    if (test(row)) {
                        return row;
                    }
                }
                return undefined;
            }
            return this._private__series !== undefined && test(this._private__row) ? this._private__row : undefined;
        }
    }`],
    [`    function timeScalePointTime(mergedPointData) {
        let result;
        mergedPointData.forEach((v) => {
            if (result === undefined) {
                result = v._internal_originalTime;
            }
        });
        return ensureDefined(result);
    }`,
    `    function timeScalePointTime(mergedPointData) {
        const row = mergedPointData._internal_findRow((v) => v._internal_originalTime !== undefined);
        return ensureDefined(row === undefined ? undefined : row._internal_originalTime);
    }`],
  ],
};
