// Horizontal lines at a price, drawn by the toolkit on a series, each under an id of
// the controller's so that later commands can move, restyle or remove it. The options
// are the toolkit's own and reach it unchanged.
import { seriesMap } from '../core/registries.js';
import { seriesIdOf } from '../core/series-id.js';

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

function lineIdOf(cmd) {
  if (!('line_id' in cmd)) throw new Error(`${cmd.action}: line_id is required`);
  return cmd.line_id;
}

// The toolkit's line styles: solid, dotted, dashed, large dashed, sparse dotted.
const LINE_STYLES = [0, 1, 2, 3, 4];

// The toolkit's production build no longer checks the price, and a line without one
// would be drawn at 0. A style it has no dash pattern for throws at every paint of the
// chart, so one such line would stop the whole chart drawing until it is removed.
function checkOptions(cmd, { priceRequired }) {
  const { options } = cmd;
  if (typeof options !== 'object' || options === null || Array.isArray(options)) {
    throw new Error(`${cmd.action}: options must be an object of price-line options`);
  }
  if ((priceRequired || 'price' in options) && (typeof options.price !== 'number' || !Number.isFinite(options.price))) {
    throw new Error(`${cmd.action}: options.price must be a number`);
  }
  if ('lineStyle' in options && !LINE_STYLES.includes(options.lineStyle)) {
    throw new Error(`${cmd.action}: options.lineStyle must be one of ${LINE_STYLES.join(', ')}`);
  }
}

export function create_price_line(chart, cmd) {
  const lineId = lineIdOf(cmd);
  checkOptions(cmd, { priceRequired: true });
  PriceLineManager.create(seriesIdOf(cmd), lineId, cmd.options);
}

export function update_price_line(chart, cmd) {
  const lineId = lineIdOf(cmd);
  checkOptions(cmd, { priceRequired: false });
  PriceLineManager.update(lineId, cmd.options);
}

export function remove_price_line(chart, cmd) {
  PriceLineManager.remove(lineIdOf(cmd));
}
