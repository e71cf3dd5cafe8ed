// A pane draws the part of each price label that lies in the pane twice per paint, on
// its main canvas and again on its top canvas, and its price axes draw the labels once
// more just before: each time every series' label was computed afresh (its last value
// found by a search, three prices formatted), three times per series and paint. Once
// the pane has recalculated its price scales nothing a label shows changes until the
// paint ends, so the pane's axes and canvases now count as one paint for the labels that
// allow it (see price-labels-once-per-paint.mjs): each is computed once for all three.
export const PANE_LABELS_ONCE_PER_PAINT = {
  name: 'pane labels computed once per pane paint',
  replacements: [
    [`            if (this._private__leftPriceAxisWidget !== null) {
                this._private__leftPriceAxisWidget._internal_paint(type);
            }
            if (this._private__rightPriceAxisWidget !== null) {
                this._private__rightPriceAxisWidget._internal_paint(type);
            }
            const canvasOptions = {
                colorSpace: this._private__chart._internal_options().layout.colorSpace,
            };
            if (type !== 1 /* InvalidationLevel.Cursor */) {
                this._private__canvasBinding.applySuggestedBitmapSize();
                const target = tryCreateCanvasRenderingTarget2D(this._private__canvasBinding, canvasOptions);`,
    `            const canvasOptions = {
                colorSpace: this._private__chart._internal_options().layout.colorSpace,
            };
            priceAxisPaint++;
            priceAxisPainting = true;
            try {
                if (this._private__leftPriceAxisWidget !== null) {
                    this._private__leftPriceAxisWidget._internal_paint(type);
                }
                if (this._private__rightPriceAxisWidget !== null) {
                    this._private__rightPriceAxisWidget._internal_paint(type);
                }
                this._private__paintCanvases(type, canvasOptions);
            }
            finally {
                priceAxisPainting = false;
            }
        }
        _private__paintCanvases(type, canvasOptions) {
            if (type !== 1 /* InvalidationLevel.Cursor */) {
                this._private__canvasBinding.applySuggestedBitmapSize();
                const target = tryCreateCanvasRenderingTarget2D(this._private__canvasBinding, canvasOptions);`],
  ],
};
