// Creating, restyling and removing the series of a chart.
import { seriesMap, chartSeriesMap, indicatorsMetadata, registerSeries, removeSeriesFromChart } from './registries.js';
import { PANE_SERIES_ADDING, SERIES_CREATED, SERIES_REMOVED, publish } from './page-events.js';

function isPaneScale(priceScaleId) {
  return typeof priceScaleId === 'string' && priceScaleId.startsWith('pane_');
}

const KINDS = {
  line: {
    toolkitKind: 'LineSeries',
    usesPaneLayout: true,
    recordType: 'line',
    legendColour: (options) => options.color,
    legendKind: 'line',
  },
  area: {
    toolkitKind: 'AreaSeries',
    usesPaneLayout: true,
    recordType: null,
    legendColour: (options) => options.lineColor || options.topColor,
    legendKind: 'area',
  },
  candlestick: {
    toolkitKind: 'CandlestickSeries',
    usesPaneLayout: false,
    recordType: 'candle',
    legendColour: (options) => options.upColor,
    legendKind: 'candle',
  },
  histogram: {
    toolkitKind: 'HistogramSeries',
    usesPaneLayout: true,
    recordType: 'histogram',
    legendColour: (options) => options.color,
    legendKind: 'histogram',
  },
};

function indicatorRecord(fields, seriesId, chartId, type) {
  return {
    sid: seriesId,
    chartId,
    params: fields.indicatorParams,
    metadata: fields.indicatorMetadata,
    ownerId: fields.owner_id,
    indType: fields.ind_type,
    type,
  };
}

function createSeries(kindName, chart, fields, chartId) {
  if (!chart) return;
  const kind = KINDS[kindName];
  const seriesId = fields.id;
  if (seriesId in seriesMap) return;

  const { options } = fields;
  if (kind.usesPaneLayout && isPaneScale(options.priceScaleId)) publish(PANE_SERIES_ADDING, { chart, paneId: options.priceScaleId });

  const series = chart.addSeries(LightweightCharts[kind.toolkitKind], options);
  if (kindName === 'candlestick') series._name = fields.name;
  registerSeries(chartId, seriesId, series);

  const indicatorId = fields.indicator;
  if (indicatorId && kind.recordType) {
    indicatorsMetadata[indicatorId] = indicatorRecord(fields, seriesId, chartId, kind.recordType);
  }
  publish(SERIES_CREATED, {
    chartId, seriesId, name: fields.name, colour: kind.legendColour(options), kind: kind.legendKind, indicatorId,
    humanName: fields.humanName || fields.name, typeName: fields.indicatorTypeName,
  });
  if (kindName === 'line') {
    console.info(`[Chart] Created Indicator Series: ${seriesId} for ${indicatorId || 'Overlay'}`);
  }
}

export function create_line_series(chart, fields, chartId) {
  createSeries('line', chart, fields, chartId);
}

export function create_area_series(chart, fields, chartId) {
  createSeries('area', chart, fields, chartId);
}

export function create_candlestick_series(chart, fields, chartId) {
  createSeries('candlestick', chart, fields, chartId);
}

export function create_histogram_series(chart, fields, chartId) {
  createSeries('histogram', chart, fields, chartId);
}

export function update_series_options(chart, { id, options }) {
  seriesMap[id]?.applyOptions(options);
}

export function remove_series(chart, { id: seriesId }) {
  if (!(seriesId in seriesMap) || !chart) return;
  const holder = removeSeriesFromChart(chart, seriesId);
  if (holder !== undefined) publish(SERIES_REMOVED, { chartId: holder, seriesId });
}

export function clear_all_series(chart, fields, chartId) {
  const ids = chartSeriesMap[chartId];
  if (!chart || !ids) return;
  for (const seriesId of ids) {
    const series = seriesMap[seriesId];
    if (series) chart.removeSeries(series);
    delete seriesMap[seriesId];
    publish(SERIES_REMOVED, { chartId, seriesId });
  }
  ids.clear();
}
