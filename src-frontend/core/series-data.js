// Series data: full loads, streamed points, and the volume histogram of a series.
import { seriesMap, registerSeries, chartIdHolding } from './registries.js';
import { seriesIdOf } from './series-id.js';
import { ensurePaneLayout } from '../indicators/panes.js';
import { addLegendItem } from '../indicators/legend.js';
import { upcomingCommand } from './queued-commands.js';
import { LoadRows } from './load-rows.js';
import { asText } from './as-text.js';
import { commandWarning } from './page-log.js';
import { relayToSegmentedLine } from '../annotations/segmented-commands.js';
import { refreshAllOverlays, refreshChartOverlays } from '../annotations/overlays.js';

// Loads this small are usually corrections, so the user's view is left alone.
const FIT_AFTER_POINTS = 5;

const VOLUME_PREFIX = 'volume-';
const VOLUME_COLOUR = '#26a69a';
const VOLUME_UP = 'rgba(38, 166, 154, 0.5)';
const VOLUME_DOWN = 'rgba(239, 83, 80, 0.5)';
const VOLUME_SCALE_ID = 'volume';
// The bars fill the lowest fifth of the pane.
const VOLUME_SCALE_MARGINS = { top: 0.8, bottom: 0 };

function legendNames(cmd) {
  const extra = cmd.extra;
  const hasExtra = extra !== undefined && extra !== null;
  const humanName = cmd.humanName || (hasExtra ? extra.humanName || extra.human_name : undefined);
  const typeName = cmd.indicatorTypeName || extra?.indicatorTypeName || extra?.indicator_type_name
    || cmd.indicatorType || extra?.indicator_type;
  return { humanName, typeName };
}

// Most streamed points carry no naming at all.
function carriesNaming(cmd) {
  return Boolean(cmd.indicator || cmd.humanName || cmd.indicatorTypeName || cmd.indicatorType)
    || (cmd.extra !== undefined && cmd.extra !== null);
}

// Data commands may carry the series' indicator naming; the legend then follows it.
function applyLegendNaming(cmd, seriesId) {
  if (!carriesNaming(cmd)) return;
  const { humanName, typeName } = legendNames(cmd);
  if (!cmd.indicator && !humanName && !typeName) return;
  const chartId = chartIdHolding(seriesId);
  if (chartId === undefined) return;
  addLegendItem(chartId, seriesId, cmd.name || seriesId, undefined, undefined, cmd.indicator, humanName, typeName);
}

// Candles and bars are drawn from open, high, low and close, and the toolkit never takes
// a point with an open for whitespace: nothing reads their `value`.
const OHLC_SERIES_TYPES = new Set(['Candlestick', 'Bar']);

// `close` stands in for a missing `value`; a point without a numeric value is dropped
// rather than handed to the toolkit, so a line joins across the gap. The points were
// parsed from this one command and nothing else holds them, so `value` is filled in
// place (where something reads it: adding a property to a million points costs time),
// and the list is copied only once a point is dropped.
export function toSeriesPoints(data, isOhlc) {
  let points = null;
  for (let index = 0; index < data.length; index++) {
    const point = data[index];
    let usable = typeof point === 'object' && point !== null;
    if (usable) {
      const value = point.value !== undefined ? point.value : point.close;
      usable = typeof value === 'number' && Number.isFinite(value);
      if (usable && !(isOhlc && point.open !== undefined)) point.value = value;
    }
    if (!usable && points === null) points = data.slice(0, index);
    else if (usable && points !== null) points.push(point);
  }
  return points ?? data;
}

export function set_series_data(chart, cmd) {
  const seriesId = seriesIdOf(cmd);
  const series = seriesMap[seriesId];
  if (!series) {
    console.warn(`[JS] set_series_data: Series NOT found: ${seriesId}`);
    commandWarning(cmd, `unknown series "${asText(seriesId)}"`, { console: false });
    return;
  }
  applyLegendNaming(cmd, seriesId);

  let data = cmd.data ?? [];
  // A long load comes as rows ready for the toolkit, which adopts them where the series
  // draws them as they are (core/load-rows.js).
  if (data instanceof LoadRows && !data.suits(series.seriesType())) data = data.toPoints();
  if (data instanceof LoadRows) {
    relayToSegmentedLine(series, data);
    series.setDataRows(data.forToolkit());
  } else {
    // A text or an object is not a list of points; iterating it would clear the series.
    if (!Array.isArray(data)) throw new TypeError(`set_series_data: data of ${seriesId} is not a list`);
    relayToSegmentedLine(series, data);
    series.setData(toSeriesPoints(data, OHLC_SERIES_TYPES.has(series.seriesType())));
  }
  if (String(series.options().priceScaleId).startsWith('pane_')) ensurePaneLayout(chart);
  if (data.length > FIT_AFTER_POINTS) chart.timeScale().fitContent();
  refreshAllOverlays();
}

function hasSameBarTime(point, other) {
  const isPoint = (value) => typeof value === 'object' && value !== null;
  return isPoint(point) && isPoint(other) && point.time !== undefined && point.time === other.time;
}

// How far a streamed point looks ahead for a later revision of its bar.
const REVISION_LOOKAHEAD = 32;

const commandChartId = (command) => (command.chartId === undefined ? 'chart-0' : command.chartId);

// Nothing is drawn while a pass runs, and the toolkit's update costs about as much as a
// redraw. A point that a later queued command revises (same series, chart and bar time)
// would never be seen, so it is not handed over: streams revise their last bar many
// times per frame, often interleaved with the updates of other series. The look-ahead
// only passes over streamed updates of other series, which cannot observe this one.
function isRevisedLater(cmd, seriesId, chartId) {
  for (let offset = 1; offset <= REVISION_LOOKAHEAD; offset++) {
    const next = upcomingCommand(offset);
    if (typeof next !== 'object' || next === null) return false;
    if (next.action === 'update_volume_data') {
      if (VOLUME_PREFIX + seriesIdOf(next) === seriesId) return false;
      continue;
    }
    if (next.action !== 'update_series_data') return false;
    if (seriesIdOf(next) !== seriesId) continue;
    return commandChartId(next) === chartId && hasSameBarTime(cmd.data, next.data);
  }
  return false;
}

// The queued commands right behind `cmd` that stream points into the same series of the
// same chart and carry no naming: what this command's run hands the toolkit with it.
// Bounded, so that a run cannot stretch a pass far beyond its budget.
const RUN_LIMIT = 1024;

function runBehind(seriesId, chartId) {
  const run = [];
  for (let offset = 1; offset < RUN_LIMIT; offset++) {
    const next = upcomingCommand(offset);
    if (typeof next !== 'object' || next === null || next.action !== 'update_series_data'
      || seriesIdOf(next) !== seriesId || commandChartId(next) !== chartId || carriesNaming(next)) break;
    run.push(next);
  }
  return run;
}

// Commands whose points went to the toolkit with an earlier command's run, each with
// what the toolkit said of its own point (undefined: taken). Each still answers for its
// point when its own turn comes, so errors and warnings keep their order.
const handedOver = new WeakMap();

// The toolkit's verdict on one streamed point, as the command that sent it reports it.
function settle(seriesId, error) {
  if (error === undefined) return;
  // A point older than the last one is a late duplicate from the stream, not an error.
  if (String(error?.message).includes('oldest data')) return;
  console.error(`Update failed for ${seriesId}:`, error?.message);
  throw error;
}

// A stream's points come faster than the window paints, and the toolkit's update() brings
// the series' views up to date after every point: a run of points for one series goes to
// the toolkit in one call that takes each point as update() would, and brings the views up
// to date once (toolkit-fixes/streamed-runs.mjs).
export function update_series_data(chart, cmd, chartId) {
  const seriesId = seriesIdOf(cmd);
  const series = seriesMap[seriesId];
  if (!series) return;
  if (handedOver.has(cmd)) {
    const error = handedOver.get(cmd);
    handedOver.delete(cmd);
    settle(seriesId, error);
    return;
  }
  applyLegendNaming(cmd, seriesId);
  if (isRevisedLater(cmd, seriesId, chartId)) return;
  const run = runBehind(seriesId, chartId);
  // As above, a point that the next one in the run revises is not handed over. A point
  // alone is a run of one.
  const commands = [cmd, ...run];
  const sent = commands.filter((each, k) => !hasSameBarTime(each.data, commands[k + 1]?.data));
  const errors = series.updateEach(sent.map((each) => each.data));
  const verdicts = new Map(sent.map((each, k) => [each, errors[k]]));
  run.forEach((next) => handedOver.set(next, verdicts.get(next)));
  // Drawings are placed again after the run, as after a single point taken.
  if (sent.some((each, k) => errors[k] === undefined)) refreshChartOverlays(chartIdHolding(seriesId));
  settle(seriesId, verdicts.get(cmd));
}

function volumePoint(bar) {
  const rising = typeof bar.open === 'number' && typeof bar.close === 'number' && bar.close >= bar.open;
  return { time: bar.time, value: bar.volume, color: rising ? VOLUME_UP : VOLUME_DOWN };
}

export function set_volume_data(chart, cmd, chartId) {
  if (!chart) return;
  const volumeId = VOLUME_PREFIX + seriesIdOf(cmd);
  let volume = seriesMap[volumeId];
  if (!volume) {
    volume = chart.addSeries(LightweightCharts.HistogramSeries, {
      color: VOLUME_COLOUR,
      priceFormat: { type: 'volume' },
      priceScaleId: VOLUME_SCALE_ID,
    });
    chart.priceScale(VOLUME_SCALE_ID).applyOptions({ scaleMargins: VOLUME_SCALE_MARGINS });
    registerSeries(chartId, volumeId, volume);
    addLegendItem(chartId, volumeId, 'Volume', VOLUME_COLOUR, 'histogram');
  }
  volume.setData(cmd.data.map(volumePoint));
}

export function update_volume_data(chart, cmd) {
  const volume = seriesMap[VOLUME_PREFIX + seriesIdOf(cmd)];
  if (!chart || !volume || cmd.data === undefined || cmd.data === null) return;
  volume.update(volumePoint(cmd.data));
}
