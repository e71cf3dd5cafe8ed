// A price axis keeps labels from overlapping by pushing them apart, so with many series
// most labels end up far above or below the axis, and each was still drawn (a rounded
// box and its text, over 2,000 per axis per paint with 10,000 series on four charts),
// which the engine then had to rasterise to nothing. A label whose box lies more than
// its own height outside the canvas is now left out: its text stays inside a box's
// height of the box, and the canvas drops whatever falls outside it, so no pixel
// changes. Its geometry is still worked out, as before, so the text-width cache sees
// the same texts in the same order; the drawing state is saved and restored around it.
export const OFF_CANVAS_LABELS_NOT_DRAWN = {
  name: 'labels far outside the canvas not drawn',
  replacements: [
    [`                const geom = this._private__calculateGeometry(scope, rendererOptions, textWidthCache, align);
                const gb = geom._internal_bitmap;`,
    `                const geom = this._private__calculateGeometry(scope, rendererOptions, textWidthCache, align);
                const gb = geom._internal_bitmap;
                if (gb._internal_yBottom < -gb._internal_totalHeight || gb._internal_yTop > scope.bitmapSize.height + gb._internal_totalHeight) {
                    return null;
                }`],
    [`                return geom;
            });
            target.useMediaCoordinateSpace(({ context: ctx }) => {
                const gm = geometry._internal_media;`,
    `                return geom;
            });
            if (geometry === null) {
                return;
            }
            target.useMediaCoordinateSpace(({ context: ctx }) => {
                const gm = geometry._internal_media;`],
  ],
};
