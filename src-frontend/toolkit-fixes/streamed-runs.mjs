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
            const errors = [];
            const rowsFor = new Map();
            let taken = 0;
            let barToTheRight = false;
            for (let index = 0; index < points.length; index++) {
                let update;
                try {
                    update = this._private__dataLayer._internal_updateSeriesData(series, points[index], false);
                }
                catch (error) {
                    errors[index] = error;
                    continue;
                }
                taken += 1;
                const timeScale = update._internal_timeScale;
                model._internal_updateTimeScale(timeScale._internal_baseIndex, timeScale._internal_points, timeScale._internal_firstChangedPointIndex);
                update._internal_series.forEach((value, changed) => {
                    if (changed === series) {
                        barToTheRight = barToTheRight || value._internal_info._internal_lastBarUpdatedOrNewBarsAddedToTheRight;
                        value = { _internal_data: value._internal_data, _internal_info: { ...value._internal_info, _internal_lastBarUpdatedOrNewBarsAddedToTheRight: barToTheRight } };
                    }
                    rowsFor.set(changed, value);
                });
            }
            rowsFor.forEach((value, changed) => changed._internal_setData(value._internal_data, value._internal_info));
            if (taken !== 0) {
                model._internal_timeScale()._internal_recalculateIndicesWithData();
                model._internal_recalculateAllPanesSoon();
            }
            return { errors, taken };
        }`],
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
