// A full load of 1,000,000 candles spent 5.3-5.6 s in the toolkit's data layer: a Map of
// series to row for every time point, a Map of 1,000,000 time keys, two Date objects per
// point to weigh its tick mark, a sort, and copies. A series that is alone in its chart,
// whose times strictly ascend, now takes a direct path:
// - the time points are made in order, with their final index, and not sorted;
// - each time point is one record (DirectTimePoint: the time scale's point, the data
//   layer's point data, and its series rows) instead of three objects and a Map, and
//   holds its one row in a slot (TimePointRows: a Map for the few operations the data
//   layer uses, which turns into a Map for a second series; the toolkit's own path
//   uses it too);
// - the Map from time key to time point is built when first needed; a streamed point at
//   or after the last time is found without it;
// - tick weights are worked out from whole seconds within a UTC day, with Date objects
//   only where two points lie on different days, and with the same arithmetic;
// - the rows are not copied when none is whitespace;
// - each time point serves as its own tick mark (index, weight, time and original time,
//   read through getters), where the toolkit made one more object per point: 1,000,000
//   of them took 0.3 s and some 50 MB. A point's index and weight change only from the
//   first changed index on, and the marks from there are dropped and made anew before
//   the next paint, as the toolkit does with its own;
// - with UTC timestamps (the usual times), a time point is also its own time object
//   (DirectTimestampPoint), and also its series' row when the row is the usual one of
//   index, time, values and original time (DirectRowPoint; a row with colours or custom
//   values stays a row of its own): the time and the row were two more objects per
//   point, and the times one more array, and the web process peaked 40-80 MB higher on
//   a load of 1,000,000 candles. The row's time fields are getters (the point's index
//   is the row's: the toolkit keeps them equal), which a spread does not copy, so the
//   plot list's copy of a row found by index spells them out.
// - a row's values are made without the row and the time object the toolkit made on the
//   way and threw away; and `setDataRows({ times, values, points })`, added to a series,
//   loads the points that points() gives from times and row values the caller made
//   already (Lumora's page reads them straight from a long load's text): no point
//   objects at all where the direct path applies, and points() where it does not. The
//   values stay in the caller's lists of numbers, where the rows read them
//   (LoadedRowPoint): four fields a row rather than six and an array of four values.
// Everything else (the response, which time points count as changed, and the state the
// next call sees) is the toolkit's own. A load with duplicate or unordered times, a time
// the toolkit cannot convert, custom series, or a chart with other series' data takes
// the toolkit's path, unchanged but for the first-need Map and the one-slot records.
export const SINGLE_SERIES_LOAD = {
  name: 'single-series full load',
  replacements: [
    [`    function createEmptyTimePointData(timePoint) {
        return { _internal_index: 0, _internal_mapping: new Map(), _internal_timePoint: timePoint };
    }`,
    `    // The series rows of one time point: set, delete, forEach and size as a Map of series
    // to row has them (insertion order included), without a Map while there is one series.
    // With several series, _series holds severalSeries and _row the Map: two fields per
    // time point rather than three, as a million of them are kept.
    const severalSeries = Symbol('several series');
    class TimePointRows {
        constructor(series, row) {
            this._private__series = series;
            this._private__row = row;
        }
        get size() {
            if (this._private__series === severalSeries) {
                return this._private__row.size;
            }
            return this._private__series === undefined ? 0 : 1;
        }
        set(series, row) {
            if (this._private__series === severalSeries) {
                this._private__row.set(series, row);
            }
            else if (this._private__series === undefined || this._private__series === series) {
                this._private__series = series;
                this._private__row = row;
            }
            else {
                this._private__row = new Map([[this._private__series, this._private__row], [series, row]]);
                this._private__series = severalSeries;
            }
            return this;
        }
        delete(series) {
            if (this._private__series === severalSeries) {
                return this._private__row.delete(series);
            }
            if (this._private__series === undefined || this._private__series !== series) {
                return false;
            }
            this._private__series = undefined;
            this._private__row = undefined;
            return true;
        }
        forEach(callback) {
            if (this._private__series === severalSeries) {
                this._private__row.forEach(callback);
            }
            else if (this._private__series !== undefined) {
                callback(this._private__row, this._private__series, this);
            }
        }
    }
    function createEmptyTimePointData(timePoint) {
        return { _internal_index: 0, _internal_mapping: new TimePointRows(undefined, undefined), _internal_timePoint: timePoint };
    }
    // A time point of a direct load, which is its own point data and series rows.
    class DirectTimePoint extends TimePointRows {
        constructor(index, series, row) {
            super(series, row);
            this.timeWeight = 0;
            this._internal_index = index;
        }
        get pointData() {
            return this;
        }
        get _internal_mapping() {
            return this;
        }
        get _internal_timePoint() {
            return this.time;
        }
        // As a tick mark.
        get index() {
            return this._internal_index;
        }
        get weight() {
            return this.timeWeight;
        }
    }
    class DirectTimeObjectPoint extends DirectTimePoint {
        constructor(time, originalTime, index, series, row) {
            super(index, series, row);
            this.time = time;
            this.originalTime = originalTime;
        }
    }
    // With UTC timestamps, a time point is also its own time object (what
    // timestampConverter makes) and its original time is that timestamp: one object
    // per point fewer, and two fields.
    class DirectTimestampPoint extends DirectTimePoint {
        constructor(timestamp, index, series, row) {
            super(index, series, row);
            this._internal_timestamp = timestamp;
        }
        get time() {
            return this;
        }
        get originalTime() {
            return this._internal_timestamp;
        }
    }
    // A time point that is also its series' row, for the usual row of four fields (index,
    // time, values, original time) that the point holds already but for the values.
    class DirectRowPoint extends DirectTimestampPoint {
        constructor(timestamp, index, series, values) {
            super(timestamp, index, series, undefined);
            this._private__row = this;
            this._internal_value = values;
        }
        get _internal_time() {
            return this;
        }
        get _internal_originalTime() {
            return this._internal_timestamp;
        }
    }
    // A point of setDataRows, whose row values stay in the caller's lists of numbers (four
    // a point, at its slot: its index when loaded), and whose series and row (the point
    // itself) are its load's until set otherwise (loadedRowPointConstructor). Four fields
    // a point, 48 bytes, where a DirectRowPoint takes 64 and an array of its values 66.
    // Each read of the values makes a new array of them, which nothing keeps: the toolkit
    // reads the values of the rows near the visible range, and never changes them.
    class LoadedRowPoint extends DirectRowPoint {
        get _internal_value() {
            const perChunk = this._private__pointsPerChunk;
            const slot = this._private__slot;
            const chunk = this._private__valueChunks[Math.floor(slot / perChunk)];
            const at = 4 * (slot % perChunk);
            return [chunk[at], chunk[at + 1], chunk[at + 2], chunk[at + 3]];
        }
    }
    // What makes the points of one load: their prototype holds the load's series, its
    // rows' values, and the series and row fields until a point is given its own. The
    // fields are set as DirectTimestampPoint's constructors set them, by a plain function:
    // JavaScriptCore gives objects of a derived class room for six fields or more.
    function loadedRowPointConstructor(series, valueChunks) {
        const ownOnceSet = (name) => ({
            set(value) {
                Object.defineProperty(this, name, { value, writable: true, enumerable: true, configurable: true });
            },
        });
        function OneLoadRowPoint(timestamp, index) {
            this.timeWeight = 0;
            this._internal_index = index;
            this._internal_timestamp = timestamp;
            this._private__slot = index;
        }
        OneLoadRowPoint.prototype = Object.create(LoadedRowPoint.prototype, {
            _private__series: { get: () => series, ...ownOnceSet('_private__series') },
            _private__row: { get() { return this; }, ...ownOnceSet('_private__row') },
            _private__valueChunks: { value: valueChunks },
            _private__pointsPerChunk: { value: valueChunks[0].length / 4 },
        });
        return OneLoadRowPoint;
    }
    // The values of the row the toolkit would make of a point, when that row holds no
    // more than the four basic fields (no colours, no custom values, not whitespace):
    // made without the row and the time object that the toolkit makes on the way, two
    // short-lived objects per point, 100 MB or so on a load of a million. Undefined
    // for any other row.
    const BASIC_ROW_FIELDS = {
        Candlestick: ['color', 'borderColor', 'wickColor'],
        Bar: ['color'],
        Line: ['color'],
        Histogram: ['color'],
        Area: ['lineColor', 'topColor', 'bottomColor'],
        Baseline: ['topLineColor', 'bottomLineColor', 'topFillColor1', 'topFillColor2', 'bottomFillColor1', 'bottomFillColor2'],
    };
    function basicRowValues(seriesType, item) {
        const extras = BASIC_ROW_FIELDS[seriesType];
        if (extras === undefined || isWhitespaceData(item) || item.customValues !== undefined) {
            return undefined;
        }
        for (const field of extras) {
            if (item[field] !== undefined) {
                return undefined;
            }
        }
        if (seriesType === 'Candlestick' || seriesType === 'Bar') {
            return [item.open, item.high, item.low, item.close];
        }
        const value = item.value;
        return [value, value, value, value];
    }
    function hasOnlyRowBasics(row) {
        if (row._internal_value === undefined) {
            return false;
        }
        let fields = 0;
        // eslint-disable-next-line guard-for-in
        for (const field in row) {
            fields++;
        }
        return fields === 4;
    }`],
    [`                marksForWeight.push({
                    index: index,
                    time: point.time,
                    weight: point.timeWeight,
                    originalTime: point.originalTime,
                });`,
    `                marksForWeight.push(point instanceof DirectTimePoint ? point : {
                    index: index,
                    time: point.time,
                    weight: point.timeWeight,
                    originalTime: point.originalTime,
                });`],
    [`        _internal_destroy() {
            this._private__pointDataByTimePoint.clear();`,
    `        // Time key to time point data; null until first needed after a direct load, and
        // then the same as the sorted time points.
        _private__pointsByTime() {
            if (this._private__pointDataByTimePoint === null) {
                const pointsByTime = new Map();
                for (const point of this._private__sortedTimePoints) {
                    pointsByTime.set(this._private__horzScaleBehavior.key(point.time), point.pointData);
                }
                this._private__pointDataByTimePoint = pointsByTime;
            }
            return this._private__pointDataByTimePoint;
        }
        _private__pointDataAt(key) {
            if (this._private__pointDataByTimePoint === null && this._private__sortedTimePoints.length !== 0) {
                const last = this._private__sortedTimePoints[this._private__sortedTimePoints.length - 1];
                const lastKey = this._private__horzScaleBehavior.key(last.time);
                if (key > lastKey) {
                    return undefined;
                }
                if (key === lastKey) {
                    return last.pointData;
                }
            }
            return this._private__pointsByTime().get(key);
        }
        // The direct load of a series alone in its chart, or null for the toolkit's path.
        _private__setOnlySeriesData(series, data) {
            if (data.length === 0 || series._internal_seriesType() === 'Custom') {
                return null;
            }
            for (const other of this._private__seriesRowsBySeries.keys()) {
                if (other !== series) {
                    return null;
                }
            }
            const horzScaleBehavior = this._private__horzScaleBehavior;
            // The times, and then in the same array the rows: one array of a million fewer.
            const seriesRows = new Array(data.length);
            let timeConverter;
            try {
                timeConverter = horzScaleBehavior.createConverterToInternalObj(data);
                const isTimestamp = timeConverter === timestampConverter;
                let previousKey = -Infinity;
                for (let index = 0; index < data.length; index++) {
                    // A timestamp is its own key; the time objects are the points below.
                    const time = isTimestamp && isUTCTimestamp(data[index].time) ? data[index].time : timeConverter(data[index].time);
                    const key = isTimestamp ? time : horzScaleBehavior.key(time);
                    if (!(key > previousKey)) {
                        return null;
                    }
                    if (!isTimestamp) {
                        seriesRows[index] = time;
                    }
                    previousKey = key;
                }
            }
            catch {
                // The toolkit's path fails the same way, at the same point.
                return null;
            }
            const prevSeriesRows = this._private__seriesRowsBySeries.get(series);
            const createPlotRow = getSeriesPlotRowCreator(series._internal_seriesType());
            const dataToPlotRow = series._internal_customSeriesPlotValuesBuilder();
            const customWhitespaceChecker = series._internal_customSeriesWhitespaceCheck();
            const timePoints = new Array(data.length);
            if (timeConverter === timestampConverter) {
                const seriesType = series._internal_seriesType();
                for (let index = 0; index < data.length; index++) {
                    const item = data[index];
                    const time = item.time;
                    const values = basicRowValues(seriesType, item);
                    if (values !== undefined) {
                        const point = new DirectRowPoint(time, index, series, values);
                        seriesRows[index] = point;
                        timePoints[index] = point;
                        continue;
                    }
                    // The row is made as the toolkit makes it; the usual one lives on
                    // in its time point.
                    const row = createPlotRow({ _internal_timestamp: time }, index, item, time, dataToPlotRow, customWhitespaceChecker);
                    let point;
                    if (hasOnlyRowBasics(row)) {
                        point = new DirectRowPoint(time, index, series, row._internal_value);
                        seriesRows[index] = point;
                    }
                    else {
                        point = new DirectTimestampPoint(time, index, series, row);
                        row._internal_time = point;
                        seriesRows[index] = row;
                    }
                    timePoints[index] = point;
                }
            }
            else {
                for (let index = 0; index < data.length; index++) {
                    const item = data[index];
                    const time = seriesRows[index];
                    const row = createPlotRow(time, index, item, item.time, dataToPlotRow, customWhitespaceChecker);
                    seriesRows[index] = row;
                    timePoints[index] = new DirectTimeObjectPoint(time, item.time, index, series, row);
                }
            }
            return this._private__adoptOnlySeriesRows(series, seriesRows, timePoints, prevSeriesRows);
        }
        // The series' rows and the chart's time points of a direct load, each point at its
        // final index.
        _private__adoptOnlySeriesRows(series, seriesRows, timePoints, prevSeriesRows) {
            const horzScaleBehavior = this._private__horzScaleBehavior;
            this._private__setRowsToSeries(series, seriesRows);
            const firstChangedPointIndex = this._private__adoptTimeScalePoints(timePoints);
            if (firstChangedPointIndex === -1) {
                // The same times: the toolkit keeps its sorted points but looks the new
                // ones up by time from now on.
                this._private__pointDataByTimePoint = new Map(timePoints.map((point) => [horzScaleBehavior.key(point.time), point.pointData]));
            }
            else {
                this._private__pointDataByTimePoint = null;
            }
            return this._private__getUpdateResponse(series, firstChangedPointIndex, seriesUpdateInfo(this._private__seriesRowsBySeries.get(series), prevSeriesRows, horzScaleBehavior));
        }
        // setDataRows: the points rows.points() gives, of which the caller made the times
        // (rows.times, UTC timestamps) and each point's row values as the toolkit makes them
        // (rows.values: Float64Arrays of one length, four numbers a point, one after another);
        // the rows read those values where they are. A direct load where the points allow
        // one, else the points go the way of setData.
        _internal_setSeriesRows(series, rows) {
            return this._private__setOnlySeriesRows(series, rows) ?? this._internal_setSeriesData(series, rows.points());
        }
        _private__setOnlySeriesRows(series, rows) {
            const { times, values } = rows;
            if (times.length === 0 || !(series._internal_seriesType() in BASIC_ROW_FIELDS)) {
                return null;
            }
            for (const other of this._private__seriesRowsBySeries.keys()) {
                if (other !== series) {
                    return null;
                }
            }
            let previousTime = -Infinity;
            for (let index = 0; index < times.length; index++) {
                if (!(times[index] > previousTime)) {
                    return null;
                }
                previousTime = times[index];
            }
            const prevSeriesRows = this._private__seriesRowsBySeries.get(series);
            const seriesRows = new Array(times.length);
            const RowPoint = loadedRowPointConstructor(series, values);
            for (let index = 0; index < times.length; index++) {
                seriesRows[index] = new RowPoint(times[index], index);
            }
            return this._private__adoptOnlySeriesRows(series, seriesRows, seriesRows.slice(), prevSeriesRows);
        }
        // _replaceTimeScalePoints for points that carry their final index already.
        _private__adoptTimeScalePoints(newTimePoints) {
            let firstChangedPointIndex = -1;
            for (let index = 0; index < this._private__sortedTimePoints.length && index < newTimePoints.length; ++index) {
                const oldPoint = this._private__sortedTimePoints[index];
                const newPoint = newTimePoints[index];
                if (this._private__horzScaleBehavior.key(oldPoint.time) !== this._private__horzScaleBehavior.key(newPoint.time)) {
                    firstChangedPointIndex = index;
                    break;
                }
                newPoint.timeWeight = oldPoint.timeWeight;
            }
            if (firstChangedPointIndex === -1 && this._private__sortedTimePoints.length !== newTimePoints.length) {
                firstChangedPointIndex = Math.min(this._private__sortedTimePoints.length, newTimePoints.length);
            }
            if (firstChangedPointIndex === -1) {
                return -1;
            }
            this._private__horzScaleBehavior.fillWeightsForPoints(newTimePoints, firstChangedPointIndex);
            this._private__sortedTimePoints = newTimePoints;
            return firstChangedPointIndex;
        }
        _internal_destroy() {
            this._private__pointDataByTimePoint = new Map();`],
    // A copy of a row found by index: the time fields of a row that is its time point
    // are getters, which a spread leaves out.
    [`            return {
                ...this._private__valueAt(pos),
                _internal_index: this._private__indexAt(pos),
            };`,
    `            const row = this._private__valueAt(pos);
            if (row instanceof DirectRowPoint) {
                return { _internal_index: this._private__indexAt(pos), _internal_time: row, _internal_value: row._internal_value, _internal_originalTime: row._internal_timestamp };
            }
            return {
                ...row,
                _internal_index: this._private__indexAt(pos),
            };`],
    [`        _internal_setSeriesData(series, data) {
            let needCleanupPoints = this._private__pointDataByTimePoint.size !== 0;`,
    `        _internal_setSeriesData(series, data) {
            const directResponse = this._private__setOnlySeriesData(series, data);
            if (directResponse !== null) {
                return directResponse;
            }
            let needCleanupPoints = (this._private__pointDataByTimePoint === null ? this._private__sortedTimePoints.length : this._private__pointDataByTimePoint.size) !== 0;`],
    [`                    // perf optimization - if there is only 1 series, then we can just clear and fill everything from scratch
                    this._private__pointDataByTimePoint.clear();`,
    `                    // perf optimization - if there is only 1 series, then we can just clear and fill everything from scratch
                    this._private__pointDataByTimePoint = new Map();`],
    [`                const customWhitespaceChecker = series._internal_customSeriesWhitespaceCheck();
                seriesRows = data.map((item, index) => {
                    const time = timeConverter(item.time);
                    const horzItemKey = this._private__horzScaleBehavior.key(time);
                    let timePointData = this._private__pointDataByTimePoint.get(horzItemKey);
                    if (timePointData === undefined) {
                        // the indexes will be sync later
                        timePointData = createEmptyTimePointData(time);
                        this._private__pointDataByTimePoint.set(horzItemKey, timePointData);`,
    `                const customWhitespaceChecker = series._internal_customSeriesWhitespaceCheck();
                const pointsByTime = this._private__pointsByTime();
                seriesRows = data.map((item, index) => {
                    const time = timeConverter(item.time);
                    const horzItemKey = this._private__horzScaleBehavior.key(time);
                    let timePointData = pointsByTime.get(horzItemKey);
                    if (timePointData === undefined) {
                        // the indexes will be sync later
                        timePointData = createEmptyTimePointData(time);
                        pointsByTime.set(horzItemKey, timePointData);`],
    [`                const newTimeScalePoints = [];
                this._private__pointDataByTimePoint.forEach((pointData) => {`,
    `                const newTimeScalePoints = [];
                this._private__pointsByTime().forEach((pointData) => {`],
    [`            let pointDataAtTime = this._private__pointDataByTimePoint.get(this._private__horzScaleBehavior.key(time));`,
    `            let pointDataAtTime = this._private__pointDataAt(this._private__horzScaleBehavior.key(time));`],
    [`                pointDataAtTime = createEmptyTimePointData(time);
                this._private__pointDataByTimePoint.set(this._private__horzScaleBehavior.key(time), pointDataAtTime);`,
    `                pointDataAtTime = createEmptyTimePointData(time);
                // Without the Map yet, the sorted points below take the new point in.
                this._private__pointDataByTimePoint?.set(this._private__horzScaleBehavior.key(time), pointDataAtTime);`],
    [`        _private__setRowsToSeries(series, seriesRows) {
            if (seriesRows.length !== 0) {
                this._private__seriesRowsBySeries.set(series, seriesRows.filter(isSeriesPlotRow));`,
    `        _private__setRowsToSeries(series, seriesRows) {
            if (seriesRows.length !== 0) {
                // A row point has its values (and a LoadedRowPoint would make them to say so).
                const isRow = (row) => row instanceof DirectRowPoint || isSeriesPlotRow(row);
                this._private__seriesRowsBySeries.set(series, seriesRows.every(isRow) ? seriesRows : seriesRows.filter(isSeriesPlotRow));`],
    [`                if (point.pointData._internal_mapping.size === 0) {
                    this._private__pointDataByTimePoint.delete(this._private__horzScaleBehavior.key(point.time));`,
    `                if (point.pointData._internal_mapping.size === 0) {
                    this._private__pointsByTime().delete(this._private__horzScaleBehavior.key(point.time));`],
    // Tick weights.
    [`    function fillWeightsForPoints(sortedTimePoints, startIndex = 0) {
        if (sortedTimePoints.length === 0) {
            return;
        }
        let prevTime = startIndex === 0 ? null : cast(sortedTimePoints[startIndex - 1].time)._internal_timestamp;
        let prevDate = prevTime !== null ? new Date(prevTime * 1000) : null;
        let totalTimeDiff = 0;
        for (let index = startIndex; index < sortedTimePoints.length; ++index) {
            const currentPoint = sortedTimePoints[index];
            const currentDate = new Date(cast(currentPoint.time)._internal_timestamp * 1000);
            if (prevDate !== null) {
                currentPoint.timeWeight = weightByTime(currentDate, prevDate);
            }
            totalTimeDiff += cast(currentPoint.time)._internal_timestamp - (prevTime || cast(currentPoint.time)._internal_timestamp);
            prevTime = cast(currentPoint.time)._internal_timestamp;
            prevDate = currentDate;
        }`,
    `    // Whole seconds that Date holds exactly (|ms| <= 8.64e15): then two times lie on the
    // same UTC day exactly when their floor(seconds / 86400) agree, and there
    // weightByTime compares only the ms values, which are seconds * 1000.
    const maxExactDateSeconds = 8.64e12;
    function isExactDateSeconds(time) {
        return Number.isSafeInteger(time) && Math.abs(time) <= maxExactDateSeconds;
    }
    function weightBetween(time, prevTime) {
        if (isExactDateSeconds(time) && isExactDateSeconds(prevTime) && Math.floor(time / 86400) === Math.floor(prevTime / 86400)) {
            for (let i = intradayWeightDivisors.length - 1; i >= 0; --i) {
                if (Math.floor(prevTime * 1000 / intradayWeightDivisors[i]._internal_divisor) !== Math.floor(time * 1000 / intradayWeightDivisors[i]._internal_divisor)) {
                    return intradayWeightDivisors[i]._internal_weight;
                }
            }
            return 0 /* TickMarkWeight.LessThanSecond */;
        }
        return weightByTime(new Date(time * 1000), new Date(prevTime * 1000));
    }
    function fillWeightsForPoints(sortedTimePoints, startIndex = 0) {
        if (sortedTimePoints.length === 0) {
            return;
        }
        let prevTime = startIndex === 0 ? null : cast(sortedTimePoints[startIndex - 1].time)._internal_timestamp;
        let totalTimeDiff = 0;
        for (let index = startIndex; index < sortedTimePoints.length; ++index) {
            const currentPoint = sortedTimePoints[index];
            const time = cast(currentPoint.time)._internal_timestamp;
            if (prevTime !== null) {
                currentPoint.timeWeight = weightBetween(time, prevTime);
            }
            totalTimeDiff += time - (prevTime || time);
            prevTime = time;
        }`],
    // The bar views check each new row for an open and a close once: a LoadedRowPoint's
    // values are numbers, and a million of them would each make their array for it.
    [`        _internal__canColour(row) {
            const value = row._internal_value;`,
    `        _internal__canColour(row) {
            if (row instanceof LoadedRowPoint) {
                return true;
            }
            const value = row._internal_value;`],
    // The chart's and the series' ways in for setDataRows (see _internal_setSeriesRows).
    [`        _internal_applyNewData(series, data) {
            this._private__sendUpdateToChart(this._private__dataLayer._internal_setSeriesData(series, data));
        }`,
    `        _internal_applyNewData(series, data) {
            this._private__sendUpdateToChart(this._private__dataLayer._internal_setSeriesData(series, data));
        }
        _internal_applyNewRows(series, rows) {
            this._private__sendUpdateToChart(this._private__dataLayer._internal_setSeriesRows(series, rows));
        }`],
    [`        setData(data) {
            this._internal__dataUpdatesConsumer._internal_applyNewData(this._internal__series, data);
            this._private__onDataChanged('full');
        }`,
    `        setData(data) {
            this._internal__dataUpdatesConsumer._internal_applyNewData(this._internal__series, data);
            this._private__onDataChanged('full');
        }
        setDataRows(rows) {
            this._internal__dataUpdatesConsumer._internal_applyNewRows(this._internal__series, rows);
            this._private__onDataChanged('full');
        }`],
  ],
};
