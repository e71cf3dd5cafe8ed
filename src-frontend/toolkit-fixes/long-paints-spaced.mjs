// A chart paints in the animation frame after any change, however long the paint takes.
// With thousands of series a paint of the four charts takes seconds, and a controller
// that creates series in chunks, waiting for an answer after each, then waited for a
// whole paint after every chunk: creating n series cost O(n²). A paint that took longer
// than LONG_PAINT_MS now holds back the charts' next paints for twice its time, so that
// painting takes at most a third of the page's time and commands and input get the rest.
// Changes made meanwhile are merged into one paint, as changes within a frame always
// were; a screenshot still paints what is pending first. Short paints are as before.
export const LONG_PAINTS_SPACED = {
  name: 'long paints spaced out',
  replacements: [
    [`    class ChartWidget {`,
    `    // When the charts may paint again after a long paint (any chart's: they share the page).
    const LONG_PAINT_MS = 50;
    const LONG_PAINT_SPACING = 2;
    let paintsHeldUntil = 0;
    function notePaintTime(ms) {
        if (ms > LONG_PAINT_MS) {
            paintsHeldUntil = Math.max(paintsHeldUntil, performance.now()) + LONG_PAINT_SPACING * ms;
        }
    }
    class ChartWidget {`],
    [`                this._private__drawRafId = window.requestAnimationFrame((time) => {
                    this._private__drawPlanned = false;
                    this._private__drawRafId = 0;
                    if (this._private__invalidateMask !== null) {
                        const mask = this._private__invalidateMask;
                        this._private__invalidateMask = null;
                        this._private__drawImpl(mask, time);`,
    `                const drawInFrame = (time) => {
                    this._private__drawRafId = 0;
                    const held = paintsHeldUntil - performance.now();
                    if (held > 0) {
                        this._private__heldDrawTimer = setTimeout(() => {
                            this._private__heldDrawTimer = 0;
                            this._private__drawRafId = window.requestAnimationFrame(drawInFrame);
                        }, held);
                        return;
                    }
                    this._private__drawPlanned = false;
                    if (this._private__invalidateMask !== null) {
                        const mask = this._private__invalidateMask;
                        this._private__invalidateMask = null;
                        const started = performance.now();
                        this._private__drawImpl(mask, time);
                        notePaintTime(performance.now() - started);`],
    [`                                this._internal_model()._internal_setTimeScaleAnimation(tsInvalidation._internal_value);
                                break;
                            }
                        }
                    }
                });
            }`,
    `                                this._internal_model()._internal_setTimeScaleAnimation(tsInvalidation._internal_value);
                                break;
                            }
                        }
                    }
                };
                this._private__drawRafId = window.requestAnimationFrame(drawInFrame);
            }`],
    [`            if (this._private__drawRafId !== 0) {
                window.cancelAnimationFrame(this._private__drawRafId);
            }`,
    `            if (this._private__drawRafId !== 0) {
                window.cancelAnimationFrame(this._private__drawRafId);
            }
            clearTimeout(this._private__heldDrawTimer);`],
  ],
};
