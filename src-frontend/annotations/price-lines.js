// Horizontal lines at a price, drawn by the toolkit on a series, each under an id of
// the controller's so that later commands can move, restyle or remove it. The options
// are the toolkit's own and reach it unchanged. The declaration refuses a line without
// a price, which the toolkit would draw at 0, and a style it has no dash pattern for,
// which would throw at every paint of the chart until the line is removed.
import { seriesMap } from '../core/registries.js';

export const PriceLineManager = {
  // line id -> { seriesId, lineObj }. A Map, so the number 7 and the text "7" are two ids.
  _lines: new Map(),

  // An id already in use is taken over: the earlier line goes first, so that no line is
  // left drawn that no command can reach.
  create(seriesId, lineId, options) {
    const series = seriesMap[seriesId];
    if (!series) return;
    this.remove(lineId);
    this._lines.set(lineId, { seriesId, lineObj: series.createPriceLine(options) });
  },

  // Removing a series takes its lines with it, so only a live series is asked.
  remove(lineId) {
    const entry = this._lines.get(lineId);
    if (!entry) return;
    seriesMap[entry.seriesId]?.removePriceLine(entry.lineObj);
    this._lines.delete(lineId);
  },

  // The toolkit merges the options: fields left out keep their values.
  update(lineId, options) {
    this._lines.get(lineId)?.lineObj.applyOptions(options);
  },
};

export function create_price_line(chart, { id, line_id: lineId, options }) {
  PriceLineManager.create(id, lineId, options);
}

export function update_price_line(chart, { line_id: lineId, options }) {
  PriceLineManager.update(lineId, options);
}

export function remove_price_line(chart, { line_id: lineId }) {
  PriceLineManager.remove(lineId);
}
