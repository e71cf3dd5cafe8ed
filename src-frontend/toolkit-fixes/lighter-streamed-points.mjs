// A streamed point built the table of the seven kinds' row builders afresh, eight
// objects, to take one; and found where a new bar goes on the time scale by binary
// search, when a new bar nearly always goes after the last one. The table is built once,
// and a time after the last point's is placed at the end without a search. Same rows,
// same places.
export const LIGHTER_STREAMED_POINTS = {
  name: 'lighter streamed points',
  replacements: [
    [`    function getSeriesPlotRowCreator(seriesType) {
        const seriesPlotRowFnMap = {
            Candlestick: wrapWhitespaceData(getCandlestickSeriesPlotRow),
            Bar: wrapWhitespaceData(getBarSeriesPlotRow),
            Area: wrapWhitespaceData(getAreaSeriesPlotRow),
            Baseline: wrapWhitespaceData(getBaselineSeriesPlotRow),
            Histogram: wrapWhitespaceData(getColoredLineBasedSeriesPlotRow),
            Line: wrapWhitespaceData(getColoredLineBasedSeriesPlotRow),
            Custom: wrapWhitespaceData(getCustomSeriesPlotRow),
        };
        return seriesPlotRowFnMap[seriesType];
    }`,
    `    const seriesPlotRowFnMap = {
        Candlestick: wrapWhitespaceData(getCandlestickSeriesPlotRow),
        Bar: wrapWhitespaceData(getBarSeriesPlotRow),
        Area: wrapWhitespaceData(getAreaSeriesPlotRow),
        Baseline: wrapWhitespaceData(getBaselineSeriesPlotRow),
        Histogram: wrapWhitespaceData(getColoredLineBasedSeriesPlotRow),
        Line: wrapWhitespaceData(getColoredLineBasedSeriesPlotRow),
        Custom: wrapWhitespaceData(getCustomSeriesPlotRow),
    };
    function getSeriesPlotRowCreator(seriesType) {
        return seriesPlotRowFnMap[seriesType];
    }`],
    [`            const insertIndex = lowerBound(this._private__sortedTimePoints, this._private__horzScaleBehavior.key(newPoint.time), (a, b) => this._private__horzScaleBehavior.key(a.time) < b);`,
    `            const newKey = this._private__horzScaleBehavior.key(newPoint.time);
            const lastPoint = this._private__sortedTimePoints[this._private__sortedTimePoints.length - 1];
            const insertIndex = lastPoint === undefined || this._private__horzScaleBehavior.key(lastPoint.time) < newKey
                ? this._private__sortedTimePoints.length
                : lowerBound(this._private__sortedTimePoints, newKey, (a, b) => this._private__horzScaleBehavior.key(a.time) < b);`],
  ],
};
