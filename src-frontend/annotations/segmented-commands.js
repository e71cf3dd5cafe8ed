// The commands that put a segmented line or band on a carrier series, and the hand-over
// of a carrier's full loads to its segmented line. Only the drawing shows: the carrier
// is made invisible but keeps giving the drawing its time and price scales.
import { seriesMap } from '../core/registries.js';
import { LoadRows } from '../core/load-rows.js';
import { SERIES_DATA_CHANGED, subscribe } from '../core/page-events.js';
import { SegmentedLinePrimitive } from './segmented-line.js';
import { SegmentedBandPrimitive } from './segmented-band.js';

const LINE_CARRIER_OPTIONS = {
  lineWidth: 0, priceLineVisible: false, lastValueVisible: false, crosshairMarkerVisible: false,
};
// The crosshair's dot too: it would follow the hidden line under the pointer.
const BAND_CARRIER_OPTIONS = {
  lineWidth: 0, priceLineVisible: false, lastValueVisible: false, lineVisible: false, areaVisible: false,
  crosshairMarkerVisible: false,
};

// One drawing of each kind per series, kept on the series object under `slot`: later
// commands only replace its points, and neither its options nor the carrier's change.
function attachOnce(series, slot, Primitive, options, carrierOptions) {
  if (!series[slot]) {
    series[slot] = new Primitive(options ?? {});
    series.attachPrimitive(series[slot]);
    series.applyOptions(carrierOptions);
  }
  return series[slot];
}

export function create_segmented_line(chart, { id, options, data }) {
  const series = seriesMap[id];
  if (!series) return;
  attachOnce(series, '_segmentedPlugin', SegmentedLinePrimitive, options, LINE_CARRIER_OPTIONS).setData(data);
}

export function create_segmented_band(chart, { id, options, data }) {
  const series = seriesMap[id];
  if (!series) return;
  attachOnce(series, '_segmentedBandPlugin', SegmentedBandPrimitive, options, BAND_CARRIER_OPTIONS).setData(data);
}

// A full load of the carrier draws the segmented line through the same points.
export function connectSegmentedLines() {
  subscribe(SERIES_DATA_CHANGED, ({ series, points }) => series._segmentedPlugin?.setData(
    points instanceof LoadRows ? points.toPoints() : points));
}
