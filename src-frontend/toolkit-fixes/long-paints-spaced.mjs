// A chart draws in the animation frame after any change, however long the drawing takes.
// With thousands of series drawing the four charts takes seconds, and a controller that
// creates series in chunks, waiting for an answer after each, then waited for a whole
// drawing after every chunk: creating n series cost O(n²). A drawing that took longer
// than LONG_PAINT_MS now holds back the charts' next drawings for twice its time, so that
// drawing takes at most a third of the page's time and commands and input get the rest.
// Only the drawing waits: sizes, scales and coordinates are brought up to date in the
// frame as before, so every call returns what it did. The price axes' tick marks, made
// only for drawing (a call that needs a scale's range works it out itself), wait with
// it: with thousands of series, making them took as long as a third of a drawing.
// Changes made meanwhile are drawn together, and a screenshot draws what is held first.
// Short drawings are as before.
export const LONG_PAINTS_SPACED = {
  name: 'long paints spaced out',
  replacements: [
    [`    class ChartWidget {`,
    `    // When the charts may draw again after a long drawing (any chart's: they share the page).
    const LONG_PAINT_MS = 50;
    const LONG_PAINT_SPACING = 2;
    let paintsHeldUntil = 0;
    class ChartWidget {`],
    [`                this._private__timeAxisWidget._internal_update();
                this._private__paneWidgets.forEach((pane) => {
                    pane._internal_updatePriceAxisWidgets();
                });`,
    `                this._private__timeAxisWidget._internal_update();
                if (this._private__heldPaint || performance.now() < paintsHeldUntil) {
                    this._private__tickMarksLeftOut = true;
                }
                else {
                    this._private__paneWidgets.forEach((pane) => {
                        pane._internal_updatePriceAxisWidgets();
                    });
                }`],
    [`            this._internal_paint(invalidateMask);
        }
        _private__applyTimeScaleInvalidations(invalidateMask, time) {`,
    `            this._private__paintOrHold(invalidateMask);
        }
        _private__paintOrHold(invalidateMask) {
            if (this._private__heldPaint) {
                this._private__heldPaint._internal_merge(invalidateMask);
                return;
            }
            if (performance.now() < paintsHeldUntil) {
                this._private__heldPaint = invalidateMask;
                this._private__heldPaintTimer = setTimeout(() => {
                    this._private__heldPaintTimer = 0;
                    this._private__heldPaintRafId = window.requestAnimationFrame(() => {
                        this._private__heldPaintRafId = 0;
                        const held = this._private__heldPaint;
                        this._private__heldPaint = null;
                        this._private__paintOrHold(held);
                    });
                }, paintsHeldUntil - performance.now());
                return;
            }
            const started = performance.now();
            this._private__makeTickMarksLeftOut();
            this._internal_paint(invalidateMask);
            const took = performance.now() - started;
            if (took > LONG_PAINT_MS) {
                paintsHeldUntil = Math.max(paintsHeldUntil, performance.now()) + LONG_PAINT_SPACING * took;
            }
        }
        _private__makeTickMarksLeftOut() {
            if (this._private__tickMarksLeftOut) {
                this._private__tickMarksLeftOut = false;
                this._private__paneWidgets.forEach((pane) => {
                    pane._internal_updatePriceAxisWidgets();
                });
            }
        }
        _private__paintHeldNow() {
            if (this._private__heldPaint) {
                const held = this._private__heldPaint;
                this._private__heldPaint = null;
                clearTimeout(this._private__heldPaintTimer);
                window.cancelAnimationFrame(this._private__heldPaintRafId);
                this._private__makeTickMarksLeftOut();
                this._internal_paint(held);
            }
        }
        _private__applyTimeScaleInvalidations(invalidateMask, time) {`],
    [`                this._private__drawImpl(this._private__invalidateMask, performance.now());
                this._private__invalidateMask = null;
            }
            const screeshotBitmapSize = this._private__traverseLayout(null);`,
    `                this._private__drawImpl(this._private__invalidateMask, performance.now());
                this._private__invalidateMask = null;
            }
            this._private__paintHeldNow();
            const screeshotBitmapSize = this._private__traverseLayout(null);`],
    [`            if (this._private__drawRafId !== 0) {
                window.cancelAnimationFrame(this._private__drawRafId);
            }`,
    `            if (this._private__drawRafId !== 0) {
                window.cancelAnimationFrame(this._private__drawRafId);
            }
            clearTimeout(this._private__heldPaintTimer);
            window.cancelAnimationFrame(this._private__heldPaintRafId);
            this._private__heldPaint = null;`],
  ],
};
