// Percentages, coordinates and marks are reckoned from the first value in view: a
// series finds its own with a search, a price scale asks every one of its series for
// theirs. Each paint asked a series some thirteen times and a scale six times (tick
// marks, the axis width, the crosshair label), so with 10,000 series on four charts a
// paint spent 130,000 searches here. Neither the data nor the visible range changes while
// a pane paints (see pane-labels-once-per-paint.mjs) or while its price axes update
// their tick marks and width from them, which now counts as a paint of its own (the
// scales there are brought up to date before any label reads them, and nothing changes
// them again until the pane's paint recalculates them): in both, each first value is
// found once. Elsewhere it is found on each call, as before.
// The same for a series and for a price scale: what follows is the search as it was.
const KEPT_IN_PAINT = `            if (!priceAxisPainting) {
                return this._private__findFirstValue();
            }
            if (this._private__firstValueInPaint !== priceAxisPaint) {
                this._private__firstValueInPaint = priceAxisPaint;
                this._private__firstValueKept = this._private__findFirstValue();
            }
            return this._private__firstValueKept;
        }
        _private__findFirstValue() {
`;

export const FIRST_VALUES_ONCE_PER_PAINT = {
  name: 'first values found once per pane paint',
  replacements: [
    [`        _internal_firstValue() {
            const bar = this._internal_firstBar();`,
    `        _internal_firstValue() {
${KEPT_IN_PAINT}            const bar = this._internal_firstBar();`],
    [`        _internal_firstValue() {
            // TODO: cache the result
            let result = null;`,
    `        _internal_firstValue() {
${KEPT_IN_PAINT}            let result = null;`],
    [`        _internal_updatePriceAxisWidgets() {
            if (this._private__leftPriceAxisWidget !== null) {`,
    `        _internal_updatePriceAxisWidgets() {
            if (priceAxisPainting) {
                this._private__updatePriceAxisWidgetsNow();
                return;
            }
            priceAxisPaint++;
            priceAxisPainting = true;
            try {
                this._private__updatePriceAxisWidgetsNow();
            }
            finally {
                priceAxisPainting = false;
            }
        }
        _private__updatePriceAxisWidgetsNow() {
            if (this._private__leftPriceAxisWidget !== null) {`],
  ],
};
