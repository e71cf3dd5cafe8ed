// A translucent band between an upper and a lower value per point (a channel, a
// cloud), coloured per segment and broken where neighbouring points lie far apart.
import {
  DEFAULT_COLOUR, MAX_JOIN_DISTANCE, PointsPaneView, PointsRenderer, SeriesPrimitive, priceY,
} from './series-primitive.js';
import { hexToRgba } from './colour-alpha.js';

const DEFAULT_OPACITY = 0.2;

export class SegmentedBandRenderer extends PointsRenderer {
  hexToRgba(colour, alpha) {
    return hexToRgba(colour, alpha);
  }

  // Each segment spans two neighbouring points in its later point's colour.
  // Neighbouring segments of one colour are filled as one shape: separate translucent
  // shapes would show a seam where their anti-aliased edges overlap.
  draw(target) {
    const points = this._points;
    if (points.length < 2) return;
    const alpha = this._options.opacity ?? DEFAULT_OPACITY;
    target.useBitmapCoordinateSpace(({ context, horizontalPixelRatio: h, verticalPixelRatio: v }) => {
      const fill = (first, last, colour) => {
        context.beginPath();
        for (let i = first; i <= last; i++) context.lineTo(points[i].x * h, points[i].y1 * v);
        for (let i = last; i >= first; i--) context.lineTo(points[i].x * h, points[i].y2 * v);
        context.closePath();
        context.fillStyle = this.hexToRgba(colour, alpha);
        context.fill();
      };
      let runStart = -1; // index of the first point of the open run, -1 when none
      let colour = null;
      for (let i = 1; i < points.length; i++) {
        const joined = Math.abs(points[i].x - points[i - 1].x) <= MAX_JOIN_DISTANCE;
        const segmentColour = points[i].color || this._options.color || DEFAULT_COLOUR;
        if (runStart >= 0 && (!joined || segmentColour !== colour)) {
          fill(runStart, i - 1, colour);
          runStart = -1;
        }
        if (joined && runStart < 0) {
          runStart = i - 1;
          colour = segmentColour;
        }
      }
      if (runStart >= 0) fill(runStart, points.length - 1, colour);
    });
  }

}

export class SegmentedBandPaneView extends PointsPaneView {
  pixelPoint(point, x, series) {
    const y1 = priceY(series, point.top);
    const y2 = priceY(series, point.bottom);
    return y1 === null || y2 === null ? null : { x, y1, y2, color: point.color };
  }

  renderer() {
    return new SegmentedBandRenderer(this._currentViews(), this.source.options);
  }
}

export class SegmentedBandPrimitive extends SeriesPrimitive {
  constructor(options = {}) {
    super(options, SegmentedBandPaneView);
  }
}
