// Creating, restyling and removing the series of a chart.
import { seriesMap, chartSeriesMap, indicatorsMetadata, registerSeries, removeSeriesFromChart } from './registries.js';
import { seriesIdOf } from './series-id.js';
import { ensurePaneLayout } from '../indicators/panes.js';
import { addLegendItem, removeLegendEntry } from '../indicators/legend.js';

function isPaneScale(priceScaleId) {
  return typeof priceScaleId === 'string' && priceScaleId.startsWith('pane_');
}

// The line kind reads its names from `extra` first.
function lineNames(cmd) {
  const extra = cmd.extra ?? {};
  return {
    humanName: extra.humanName || extra.human_name || cmd.humanName || cmd.name,
    typeName: extra.indicatorTypeName || extra.indicator_type_name || cmd.indicatorTypeName,
  };
}

// The other kinds prefer the command's own fields, and an `extra` without the names
// gives none (no fall-back to `name`).
function otherNames(cmd) {
  const extra = cmd.extra;
  const hasExtra = extra !== undefined && extra !== null;
  let humanName;
  if (cmd.humanName) humanName = cmd.humanName;
  else if (hasExtra) humanName = extra.humanName || extra.human_name;
  else humanName = cmd.name;
  let typeName;
  if (cmd.indicatorTypeName) typeName = cmd.indicatorTypeName;
  else if (hasExtra) typeName = extra.indicatorTypeName || extra.indicator_type_name;
  return { humanName, typeName };
}

const KINDS = {
  line: {
    toolkitKind: 'LineSeries',
    usesPaneLayout: true,
    indicatorId: (cmd) => cmd.indicator || cmd.extra?.indicator,
    recordType: 'line',
    names: lineNames,
    legendColour: (options) => options.color,
    legendKind: 'line',
  },
  area: {
    toolkitKind: 'AreaSeries',
    usesPaneLayout: true,
    indicatorId: (cmd) => cmd.indicator,
    recordType: null,
    names: otherNames,
    legendColour: (options) => options.lineColor || options.topColor,
    legendKind: 'area',
  },
  candlestick: {
    toolkitKind: 'CandlestickSeries',
    usesPaneLayout: false,
    indicatorId: (cmd) => cmd.indicator,
    recordType: 'candle',
    names: otherNames,
    legendColour: (options) => options.upColor,
    legendKind: 'candle',
  },
  histogram: {
    toolkitKind: 'HistogramSeries',
    usesPaneLayout: true,
    indicatorId: (cmd) => cmd.indicator,
    recordType: 'histogram',
    names: otherNames,
    legendColour: (options) => options.color,
    legendKind: 'histogram',
  },
};

function indicatorRecord(cmd, seriesId, chartId, type) {
  const extra = cmd.extra ?? {};
  return {
    sid: seriesId,
    chartId,
    params: extra.indicatorParams ?? cmd.indicatorParams ?? {},
    metadata: extra.indicatorMetadata ?? cmd.indicatorMetadata ?? {},
    ownerId: extra.owner_id ?? cmd.owner_id,
    indType: extra.ind_type ?? cmd.ind_type,
    type,
  };
}

function createSeries(kindName, chart, cmd, chartId) {
  if (!chart) return;
  const kind = KINDS[kindName];
  const seriesId = seriesIdOf(cmd);
  if (seriesId in seriesMap) return;

  const options = cmd.options;
  if (kind.usesPaneLayout && isPaneScale(options?.priceScaleId)) ensurePaneLayout(chart, options.priceScaleId);

  const series = chart.addSeries(LightweightCharts[kind.toolkitKind], options);
  if (kindName === 'candlestick') series._name = cmd.name;
  registerSeries(chartId, seriesId, series);

  // Read before anything else is recorded: without options the command fails here
  // and leaves the bare series registered, with no record and no legend entry.
  const colour = kind.legendColour(options);

  const indicatorId = kind.indicatorId(cmd);
  if (indicatorId && kind.recordType) {
    indicatorsMetadata[indicatorId] = indicatorRecord(cmd, seriesId, chartId, kind.recordType);
  }
  const { humanName, typeName } = kind.names(cmd);
  addLegendItem(chartId, seriesId, cmd.name, colour, kind.legendKind, indicatorId, humanName, typeName);
  if (kindName === 'line') {
    console.info(`[Chart] Created Indicator Series: ${seriesId} for ${indicatorId || 'Overlay'}`);
  }
}

export function create_line_series(chart, cmd, chartId) {
  createSeries('line', chart, cmd, chartId);
}

export function create_area_series(chart, cmd, chartId) {
  createSeries('area', chart, cmd, chartId);
}

export function create_candlestick_series(chart, cmd, chartId) {
  createSeries('candlestick', chart, cmd, chartId);
}

export function create_histogram_series(chart, cmd, chartId) {
  createSeries('histogram', chart, cmd, chartId);
}

export function update_series_options(chart, cmd) {
  const series = seriesMap[seriesIdOf(cmd)];
  if (series) series.applyOptions(cmd.options);
}

export function remove_series(chart, cmd) {
  const seriesId = seriesIdOf(cmd);
  if (!(seriesId in seriesMap) || !chart) return;
  const holder = removeSeriesFromChart(chart, seriesId);
  if (holder !== undefined) removeLegendEntry(holder, seriesId);
}

export function clear_all_series(chart, cmd, chartId) {
  const ids = chartSeriesMap[chartId];
  if (!chart || !ids) return;
  for (const seriesId of ids) {
    const series = seriesMap[seriesId];
    if (series) chart.removeSeries(series);
    delete seriesMap[seriesId];
    removeLegendEntry(chartId, seriesId);
  }
  ids.clear();
}
