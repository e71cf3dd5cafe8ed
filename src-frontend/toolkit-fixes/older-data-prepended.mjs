// History loaded on demand arrives as older bars to put before a series' first one. The
// toolkit's only way is setData() of the whole series again: 1,000,000 bars made anew
// (rows, time points, tick weights) for 10,000 older ones, seconds where the appending
// of 10,000 bars takes a fraction of one.
//
// Adds `prependData(points)` to a series: the same as setData() of the points followed
// by the series' own data, for points in strictly ascending time that all lie before the
// series' first row. Only the new points' rows and time points are made. Each new time
// point goes where the toolkit's sort would put it (a time another series has already is
// shared, as the toolkit shares it); from the first new one on, the time points move to
// their new indices, with their rows, as the toolkit's replacement of the time points
// moves them; the tick weights are worked out again from the first new point, as that
// replacement does. The update goes to the chart as setData()'s does: the series keeps
// its rows after the new ones, and the visible range keeps its distance from the last
// bar, so the bars in view stay where they are. Anything else (an empty or custom
// series, unordered points, points that reach the series' first row) is handed to
// setData() with the series' own data after the points.
export const OLDER_DATA_PREPENDED = {
  name: 'older data put before a series',
  replacements: [
    [`        _internal_removeSeries(series) {
            return this._internal_setSeriesData(series, []);
        }`,
    `        _internal_removeSeries(series) {
            return this._internal_setSeriesData(series, []);
        }
        // The update of setData(data followed by the series' data), or null when the
        // points are not all older than the series' first row, in ascending time.
        _internal_prependSeriesData(series, data) {
            const oldRows = this._private__seriesRowsBySeries.get(series);
            if (oldRows === undefined || oldRows.length === 0 || data.length === 0 || series._internal_seriesType() === 'Custom') {
                return null;
            }
            const horzScaleBehavior = this._private__horzScaleBehavior;
            const times = new Array(data.length);
            try {
                const timeConverter = horzScaleBehavior.createConverterToInternalObj(data);
                let previousKey = -Infinity;
                for (let index = 0; index < data.length; index++) {
                    const time = timeConverter(data[index].time);
                    const key = horzScaleBehavior.key(time);
                    if (!(key > previousKey)) {
                        return null;
                    }
                    times[index] = time;
                    previousKey = key;
                }
                if (!(previousKey < horzScaleBehavior.key(oldRows[0]._internal_time))) {
                    return null;
                }
            }
            catch {
                return null;
            }
            const createPlotRow = getSeriesPlotRowCreator(series._internal_seriesType());
            const dataToPlotRow = series._internal_customSeriesPlotValuesBuilder();
            const customWhitespaceChecker = series._internal_customSeriesWhitespaceCheck();
            const oldPoints = this._private__sortedTimePoints;
            const keyAt = (position) => horzScaleBehavior.key(oldPoints[position].time);
            // Each new time point with the position of the old point it goes before.
            const added = [];
            const newRows = new Array(data.length);
            let position = lowerBound(oldPoints, horzScaleBehavior.key(times[0]), (point, key) => horzScaleBehavior.key(point.time) < key);
            for (let index = 0; index < data.length; index++) {
                const key = horzScaleBehavior.key(times[index]);
                while (position < oldPoints.length && keyAt(position) < key) {
                    position++;
                }
                let pointData;
                if (position < oldPoints.length && keyAt(position) === key) {
                    pointData = oldPoints[position].pointData;
                }
                else {
                    pointData = createEmptyTimePointData(times[index]);
                    added.push({ _internal_before: position, _internal_point: { timeWeight: 0, time: times[index], pointData, originalTime: data[index].time } });
                }
                const row = createPlotRow(times[index], pointData._internal_index, data[index], data[index].time, dataToPlotRow, customWhitespaceChecker);
                pointData._internal_mapping.set(series, row);
                newRows[index] = row;
            }
            let firstChangedPointIndex = -1;
            if (added.length !== 0) {
                const points = new Array(oldPoints.length + added.length);
                let next = 0;
                let from = 0;
                for (const { _internal_before: before, _internal_point: point } of added) {
                    while (from < before) {
                        points[next++] = oldPoints[from++];
                    }
                    points[next++] = point;
                    this._private__pointDataByTimePoint?.set(horzScaleBehavior.key(point.time), point.pointData);
                }
                while (from < oldPoints.length) {
                    points[next++] = oldPoints[from++];
                }
                firstChangedPointIndex = added[0]._internal_before;
                for (let index = firstChangedPointIndex; index < points.length; ++index) {
                    assignIndexToPointData(points[index].pointData, index);
                }
                horzScaleBehavior.fillWeightsForPoints(points, firstChangedPointIndex);
                this._private__sortedTimePoints = points;
            }
            const rows = newRows.filter(isSeriesPlotRow);
            for (const row of oldRows) {
                rows.push(row);
            }
            this._private__seriesRowsBySeries.set(series, rows);
            return this._private__getUpdateResponse(series, firstChangedPointIndex, seriesUpdateInfo(rows, oldRows, horzScaleBehavior));
        }`],
    [`        _internal_applyNewData(series, data) {
            this._private__sendUpdateToChart(this._private__dataLayer._internal_setSeriesData(series, data));
        }`,
    `        _internal_applyNewData(series, data) {
            this._private__sendUpdateToChart(this._private__dataLayer._internal_setSeriesData(series, data));
        }
        _internal_prependData(series, data) {
            const update = this._private__dataLayer._internal_prependSeriesData(series, data);
            if (update === null) {
                return false;
            }
            this._private__sendUpdateToChart(update);
            return true;
        }`],
    [`        update(bar, historicalUpdate = false) {
            this._internal__dataUpdatesConsumer._internal_updateData(this._internal__series, bar, historicalUpdate);
            this._private__onDataChanged('update');
        }`,
    `        update(bar, historicalUpdate = false) {
            this._internal__dataUpdatesConsumer._internal_updateData(this._internal__series, bar, historicalUpdate);
            this._private__onDataChanged('update');
        }
        prependData(data) {
            if (!this._internal__dataUpdatesConsumer._internal_prependData(this._internal__series, data)) {
                this.setData([...data, ...this.data()]);
                return;
            }
            this._private__onDataChanged('full');
        }`],
  ],
};
