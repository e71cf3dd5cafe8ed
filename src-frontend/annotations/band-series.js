// A band in one colour between an upper and a lower value per point, painted behind
// the series (an envelope, a channel), broken where the spacing of the points jumps.
import { PointsPaneView, PointsRenderer, SeriesPrimitive, priceY } from './series-primitive.js';

// Points this far outside the pane (CSS pixels) still shape the band's edges there.
const MARGIN = 50;
// The spacing estimate reads at most this many points, whatever the length of the list.
const SPACING_SAMPLE = 20;
// Distances outside this range are not spacings: equal times, or a gap.
const MIN_SPACING = 0.5;
const MAX_SPACING = 200;
const DEFAULT_HALF_SPACING = 4;

// Half the typical distance between neighbouring points, from the first kept points.
function halfSpacing(points) {
  const sample = points.slice(0, SPACING_SAMPLE);
  const distances = [];
  for (let i = 1; i < sample.length; i++) {
    const distance = Math.abs(sample[i].x - sample[i - 1].x);
    if (distance > MIN_SPACING && distance < MAX_SPACING) distances.push(distance);
  }
  if (distances.length === 0) return DEFAULT_HALF_SPACING;
  return distances.reduce((sum, distance) => sum + distance, 0) / distances.length / 2 + 0.5;
}

// Splits the points where neighbours lie further apart than `gap`.
function runs(points, gap) {
  const result = [[points[0]]];
  for (let i = 1; i < points.length; i++) {
    if (Math.abs(points[i].x - points[i - 1].x) > gap) result.push([]);
    result[result.length - 1].push(points[i]);
  }
  return result;
}

export class BandRenderer extends PointsRenderer {
  // A gap is six half spacings: three times the mean spacing plus 3 pixels, so
  // ordinary unevenness of the points never breaks the band.
  drawBackground(target) {
    if (this._points.length === 0) return;
    target.useBitmapCoordinateSpace(({ context, bitmapSize, horizontalPixelRatio: h, verticalPixelRatio: v }) => {
      const width = bitmapSize.width / h;
      const kept = this._points.filter((point) => point.x > -MARGIN && point.x < width + MARGIN);
      if (kept.length === 0) return;
      context.fillStyle = this._options.color;
      for (const run of runs(kept, 6 * halfSpacing(kept))) {
        context.beginPath();
        for (const point of run) context.lineTo(point.x * h, point.top * v);
        for (let i = run.length - 1; i >= 0; i--) context.lineTo(run[i].x * h, run[i].bottom * v);
        context.closePath();
        context.fill();
      }
    });
  }
}

export class BandPaneView extends PointsPaneView {
  pixelPoint(point, x, series) {
    const top = priceY(series, point.top);
    const bottom = priceY(series, point.bottom);
    return top === null || bottom === null ? null : { x, top, bottom };
  }

  renderer() {
    return new BandRenderer(this._currentViews(), this.source.options);
  }
}

export class BandSeriesPrimitive extends SeriesPrimitive {
  // Without a colour the band would fail at every paint; it fails here instead.
  constructor(options) {
    if (typeof options?.color !== 'string') throw new TypeError('BandSeriesPrimitive: options.color is required');
    super(options, BandPaneView);
  }
}
