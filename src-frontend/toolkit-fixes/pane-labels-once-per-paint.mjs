// A pane draws the part of each price label that lies in the pane twice per paint, on
// its main canvas and again on its top canvas, and each time every series' label was
// computed afresh (its last value found by a search, three prices formatted): with n
// series, two thirds of a pane's label work per paint went there. Nothing a label shows
// changes while the pane draws its canvases, so the pane's canvases now count as one
// paint for the labels that allow it (see price-labels-once-per-paint.mjs): each is
// computed once for both.
export const PANE_LABELS_ONCE_PER_PAINT = {
  name: 'pane labels computed once per pane paint',
  replacements: [
    [`            const canvasOptions = {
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
