// A back-tester streams new bars into one series faster than the window paints, so most
// update() calls of a stream land between the same two paints. Each of them brought the
// series' views up to date at once (its rows handed to the series, the series' pane and
// views invalidated, the crosshair moved, the bars with data counted again on the time
// scale): about half of its cost, for a state that the next update() replaced.
//
// Adds `updateEach(points)` to a series: update() of each point in turn, in one call.
// Each point goes through the data layer and the time scale exactly as update() takes it,
// one by one (where a new bar goes, the scrolling that follows it, the time scale's
// indices and tick marks); the series, and every series a new time point moved, get
// their rows once, at the end, with what the last of those update() calls would have
// handed them (a new or revised bar to the right is remembered if any point brought
// one). A point that update() would refuse is refused by itself, with the same error,
// and left out: the result holds each refused point's error at its index. Data-changed
// subscribers hear of every point taken, as they do from update().
//
// Within a run the data layer answers each point with what the time scale needs (the
// base index, and the time points with the first changed index when they changed)
// rather than update()'s full answer, a Map of every series moved to its rows, made for
// each point and read only for the last: the rows are taken once, at the end, from the
// data layer, which holds the same arrays.
export const STREAMED_RUNS = {
  name: 'runs of streamed points',
  replacements: [
    [`        _internal_updateData(series, data, historicalUpdate) {
            this._private__sendUpdateToChart(this._private__dataLayer._internal_updateSeriesData(series, data, historicalUpdate));
        }`,
    `        _internal_updateData(series, data, historicalUpdate) {
            this._private__sendUpdateToChart(this._private__dataLayer._internal_updateSeriesData(series, data, historicalUpdate));
        }
        _internal_updateEachData(series, points) {
            const model = this._private__chartWidget._internal_model();
            const dataLayer = this._private__dataLayer;
            const errors = [];
            // The series whose rows update() would have handed over, in the order it would have.
            const changed = new Map();
            const noteChanged = (rows, s) => changed.set(s, true);
            // A run adds no series but its own: every series is named once by the first
            // point that moved the time points, and later ones would name them again.
            let allNoted = false;
            let taken = 0;
            let barToTheRight = false;
            let lastInfo;
            for (let index = 0; index < points.length; index++) {
                let step;
                try {
                    step = dataLayer._internal_updateSeriesData(series, points[index], false, true);
                }
                catch (error) {
                    errors[index] = error;
                    continue;
                }
                taken += 1;
                const moved = step._internal_firstChangedPointIndex !== -1;
                model._internal_updateTimeScale(step._internal_baseIndex, moved ? step._internal_points : undefined, moved ? step._internal_firstChangedPointIndex : undefined);
                barToTheRight = barToTheRight || step._internal_info._internal_lastBarUpdatedOrNewBarsAddedToTheRight;
                lastInfo = step._internal_info;
                if (moved && !allNoted) {
                    dataLayer._internal_forEachSeriesRows(noteChanged);
                    allNoted = true;
                }
                changed.set(series, true);
            }
            changed.forEach((_, s) => s._internal_setData(dataLayer._internal_seriesRows(s), s === series
                ? { ...lastInfo, _internal_lastBarUpdatedOrNewBarsAddedToTheRight: barToTheRight }
                : undefined));
            if (taken !== 0) {
                model._internal_timeScale()._internal_recalculateIndicesWithData();
                model._internal_recalculateAllPanesSoon();
            }
            return { errors, taken };
        }`],
    [`        _internal_updateSeriesData(series, data, historicalUpdate) {
            const extendedData = data;`,
    `        _internal_updateSeriesData(series, data, historicalUpdate, inRun = false) {
            const extendedData = data;`],
    [`                return this._private__getUpdateResponse(series, -1, info);`,
    `                return inRun ? this._private__runStep(series, -1, info, false) : this._private__getUpdateResponse(series, -1, info);`],
    [`            return this._private__getUpdateResponse(series, insertIndex, info, isNewLastPoint);`,
    `            return inRun
                ? this._private__runStep(series, insertIndex, info, isNewLastPoint)
                : this._private__getUpdateResponse(series, insertIndex, info, isNewLastPoint);`],
    [`        _private__getUpdateResponse(updatedSeries, firstChangedPointIndex, info, isNewLastPoint = false) {`,
    `        // A point's answer within a run: what the time scale takes from update()'s answer.
        _private__runStep(updatedSeries, firstChangedPointIndex, info, isNewLastPoint) {
            return {
                _internal_baseIndex: this._private__baseIndexAfterChangeOf(updatedSeries, firstChangedPointIndex !== -1 && !isNewLastPoint),
                _internal_points: this._private__sortedTimePoints,
                _internal_firstChangedPointIndex: firstChangedPointIndex,
                _internal_info: info,
            };
        }
        // The rows update()'s answer hands a series: those the data layer holds, or none.
        _internal_seriesRows(series) {
            return this._private__seriesRowsBySeries.get(series) ?? [];
        }
        _internal_forEachSeriesRows(callback) {
            this._private__seriesRowsBySeries.forEach(callback);
        }
        _private__getUpdateResponse(updatedSeries, firstChangedPointIndex, info, isNewLastPoint = false) {`],
    [`        update(bar, historicalUpdate = false) {
            this._internal__dataUpdatesConsumer._internal_updateData(this._internal__series, bar, historicalUpdate);
            this._private__onDataChanged('update');
        }`,
    `        update(bar, historicalUpdate = false) {
            this._internal__dataUpdatesConsumer._internal_updateData(this._internal__series, bar, historicalUpdate);
            this._private__onDataChanged('update');
        }
        updateEach(points) {
            const { errors, taken } = this._internal__dataUpdatesConsumer._internal_updateEachData(this._internal__series, points);
            for (let k = 0; k < taken; k++) {
                this._private__onDataChanged('update');
            }
            return errors;
        }`],
  ],
};
