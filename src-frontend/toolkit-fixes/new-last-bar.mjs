// A stream's new bar nearly always becomes the chart's last time point. For each one the
// data layer inserted it with splice() (which copies in the engine, where push() appends)
// and, because the time points changed, made the tally of each series' last row index
// afresh, two new Maps for every bar. A new last point moves no other point's index and
// holds no other series' row, so only the updated series' entry of the tally changes:
// the same base index without the Maps. Same points, same rows, same indices.
export const NEW_LAST_BAR = {
  name: 'a new last bar',
  replacements: [
    [`            this._private__sortedTimePoints.splice(insertIndex, 0, newPoint);
            for (let index = insertIndex; index < this._private__sortedTimePoints.length; ++index) {`,
    `            const isNewLastPoint = insertIndex === this._private__sortedTimePoints.length;
            if (isNewLastPoint) {
                this._private__sortedTimePoints.push(newPoint);
            }
            else {
                this._private__sortedTimePoints.splice(insertIndex, 0, newPoint);
            }
            for (let index = insertIndex; index < this._private__sortedTimePoints.length; ++index) {`],
    [`            return this._private__getUpdateResponse(series, insertIndex, info);`,
    `            return this._private__getUpdateResponse(series, insertIndex, info, isNewLastPoint);`],
    [`        _private__getUpdateResponse(updatedSeries, firstChangedPointIndex, info) {`,
    `        _private__getUpdateResponse(updatedSeries, firstChangedPointIndex, info, isNewLastPoint = false) {`],
    [`                    _internal_baseIndex: this._private__baseIndexAfterChangeOf(updatedSeries, firstChangedPointIndex !== -1),`,
    `                    _internal_baseIndex: this._private__baseIndexAfterChangeOf(updatedSeries, firstChangedPointIndex !== -1 && !isNewLastPoint),`],
  ],
};
