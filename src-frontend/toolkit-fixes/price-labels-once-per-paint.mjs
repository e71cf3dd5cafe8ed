// A series' price label recomputed its text, colours and place (the series' last value,
// found by a search, and three formatted prices) on every read of any of them, and the
// paint of a price axis reads each label some twenty times, the sort that keeps labels
// apart O(log n) times more: a chart of a thousand line series spent most of each frame
// there, so creating n series, painted as they come, cost O(n²). Nothing a label shows
// changes while a price axis paints, so during that paint a series' label (and a price
// line's) is computed once. Reads anywhere else, and the labels of the crosshair and of
// plug-ins (whose views set their own place on each computation), are as before.
export const PRICE_LABELS_ONCE_PER_PAINT = {
  name: 'price labels computed once per axis paint',
  replacements: [
    [`    class PriceAxisView {
        constructor(ctor) {`,
    `    // Counts price axis paints; inside one, labels that allow it are computed once.
    let priceAxisPaint = 0;
    let priceAxisPainting = false;
    class PriceAxisView {
        constructor(ctor) {`],
    [`        _private__updateRendererDataIfNeeded() {
            if (this._private__invalidated) {
                this._private__axisRendererData._internal_tickVisible = true;`,
    `        _private__updateRendererDataIfNeeded() {
            if (this._private__invalidated) {
                if (this._private__oncePerPaint === true && priceAxisPainting) {
                    if (this._private__computedInPaint === priceAxisPaint) {
                        return;
                    }
                    this._private__computedInPaint = priceAxisPaint;
                }
                this._private__axisRendererData._internal_tickVisible = true;`],
    [`    class SeriesPriceAxisView extends PriceAxisView {
        constructor(source) {
            super();`,
    `    class SeriesPriceAxisView extends PriceAxisView {
        constructor(source) {
            super();
            this._private__oncePerPaint = true;`],
    [`    class CustomPriceLinePriceAxisView extends PriceAxisView {
        constructor(series, priceLine) {
            super();`,
    `    class CustomPriceLinePriceAxisView extends PriceAxisView {
        constructor(series, priceLine) {
            super();
            this._private__oncePerPaint = true;`],
    [`            const canvasOptions = {
                colorSpace: this._private__pane._internal_chart()._internal_options().layout.colorSpace,
            };
            if (type !== 1 /* InvalidationLevel.Cursor */) {`,
    `            const canvasOptions = {
                colorSpace: this._private__pane._internal_chart()._internal_options().layout.colorSpace,
            };
            // Inside a pane's paint, the axis shares the pane's (pane-labels-once-per-paint.mjs).
            if (priceAxisPainting) {
                this._private__paintLabelsAndMarks(type, canvasOptions);
                return;
            }
            priceAxisPaint++;
            priceAxisPainting = true;
            try {
                this._private__paintLabelsAndMarks(type, canvasOptions);
            }
            finally {
                priceAxisPainting = false;
            }
        }
        _private__paintLabelsAndMarks(type, canvasOptions) {
            if (type !== 1 /* InvalidationLevel.Cursor */) {`],
  ],
};
