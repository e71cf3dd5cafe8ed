// A line through a carrier series' points in which each segment has its own colour
// (a stop coloured by trend, a line coloured by regime), broken where neighbouring
// points lie far apart on screen.
import {
  DEFAULT_COLOUR, MAX_JOIN_DISTANCE, PointsPaneView, PointsRenderer, SeriesPrimitive, priceY,
} from './series-primitive.js';

const DEFAULT_WIDTH = 2;

export class SegmentedLineRenderer extends PointsRenderer {
  // Coordinates are multiplied out to device pixels and the width is a whole number of
  // them, so the line is equally sharp at every pixel ratio. A segment takes its later
  // point's colour; neighbouring segments of one colour form one path, which joins them
  // cleanly and strokes once per run instead of once per segment.
  draw(target) {
    const points = this._points;
    if (points.length < 2) return;
    target.useBitmapCoordinateSpace(({ context, horizontalPixelRatio: h, verticalPixelRatio: v }) => {
      context.lineWidth = Math.max(1, Math.round((this._options.width || DEFAULT_WIDTH) * h));
      context.lineJoin = 'round';
      context.lineCap = 'round';
      let colour = null; // of the open path, null when none is open
      for (let i = 1; i < points.length; i++) {
        const a = points[i - 1];
        const b = points[i];
        const joined = Math.abs(b.x - a.x) <= MAX_JOIN_DISTANCE;
        const segmentColour = b.color || this._options.color || DEFAULT_COLOUR;
        if (colour !== null && (!joined || segmentColour !== colour)) {
          context.stroke();
          colour = null;
        }
        if (!joined) continue;
        if (colour === null) {
          colour = segmentColour;
          context.strokeStyle = colour;
          context.beginPath();
          context.moveTo(a.x * h, a.y * v);
        }
        context.lineTo(b.x * h, b.y * v);
      }
      if (colour !== null) context.stroke();
    });
  }
}

export class SegmentedLinePaneView extends PointsPaneView {
  pixelPoint(point, x, series) {
    const y = priceY(series, point.value);
    return y === null ? null : { x, y, color: point.color };
  }

  renderer() {
    return new SegmentedLineRenderer(this._currentViews(), this.source.options);
  }
}

export class SegmentedLinePrimitive extends SeriesPrimitive {
  constructor(options = {}) {
    super(options, SegmentedLinePaneView);
  }
}
