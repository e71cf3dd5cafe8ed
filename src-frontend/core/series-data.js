// Series data: full loads, streamed points, and the volume histogram of a series.
import { seriesMap, registerSeries, chartIdHolding } from './registries.js';
import { timeInSeconds } from './time-values.js';
import { keepingOtherChartsInPlace } from './sync.js';
import { upcomingCommand, fieldsOf } from './queued-commands.js';
import { CommandRefusal } from './protocol/command-fields.js';
import { LoadRows } from './load-rows.js';
import { asText } from './as-text.js';
import { commandWarning } from './page-log.js';
import { inTimeOrder, repairText } from './time-order.js';
import {
  CHART_VIEW_CHANGED, SERIES_CREATED, SERIES_DATA_CHANGED, SERIES_DATA_PREPENDED, SERIES_NAMED, publish,
} from './page-events.js';

// Loads this small are usually corrections, so the user's view is left alone.
const FIT_AFTER_POINTS = 5;

const VOLUME_PREFIX = 'volume-';
const VOLUME_COLOUR = '#26a69a';
const VOLUME_UP = 'rgba(38, 166, 154, 0.5)';
const VOLUME_DOWN = 'rgba(239, 83, 80, 0.5)';
const VOLUME_SCALE_ID = 'volume';
// The bars fill the lowest fifth of the pane.
const VOLUME_SCALE_MARGINS = { top: 0.8, bottom: 0 };

// Most streamed points carry no naming at all.
function carriesNaming(fields) {
  return Boolean(fields.indicator || fields.humanName || fields.indicatorTypeName);
}

// Data commands may carry the series' indicator naming; the legend then follows it.
function applyLegendNaming(fields, seriesId) {
  if (!carriesNaming(fields)) return;
  const chartId = chartIdHolding(seriesId);
  if (chartId === undefined) return;
  publish(SERIES_NAMED, {
    chartId, seriesId, name: fields.name || seriesId, indicatorId: fields.indicator, humanName: fields.humanName,
    typeName: fields.indicatorTypeName,
  });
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

// A full load in time order, with one warning when it had to be put in order. Rows in
// order stay rows; rows out of order are put in order as points.
function orderedLoad(fields, what) {
  let points = fields.data;
  if (points instanceof LoadRows) {
    if (points.ascending()) return points;
    points = points.toPoints();
  }
  const load = inTimeOrder(points);
  const repaired = repairText(load);
  if (repaired) commandWarning(fields, `${what}: ${repaired}`);
  return load.points;
}

export function set_series_data(chart, fields) {
  const { id: seriesId } = fields;
  const series = seriesMap[seriesId];
  applyLegendNaming(fields, seriesId);
  const data = orderedLoad(fields, `series "${asText(seriesId)}"`);
  // A long load comes as rows ready for the toolkit, which adopts them where the series
  // draws them as they are (core/load-rows.js).
  let points = data;
  if (points instanceof LoadRows && !points.suits(series.seriesType())) points = points.toPoints();
  if (points instanceof LoadRows) series.setDataRows(points.forToolkit());
  else series.setData(toSeriesPoints(points, OHLC_SERIES_TYPES.has(series.seriesType())));
  if (data.length > FIT_AFTER_POINTS) chart.timeScale().fitContent();
  // The points in order but unfiltered: a drawing that follows the series takes them so.
  publish(SERIES_DATA_CHANGED, { chart, series, points: data });
}

function hasSameBarTime(point, other) {
  const isPoint = (value) => typeof value === 'object' && value !== null;
  return isPoint(point) && isPoint(other) && point.time !== undefined && point.time === other.time;
}

// How far a streamed point looks ahead for a later revision of its bar.
const REVISION_LOOKAHEAD = 32;

// The checked fields of the queued command `offset` places behind the running one;
// undefined at the end of the queue and for a command that will be refused.
function upcomingFields(offset) {
  const queued = upcomingCommand(offset);
  if (queued === undefined) return undefined;
  const fields = fieldsOf(queued);
  return fields instanceof CommandRefusal ? undefined : fields;
}

// Nothing is drawn while a pass runs, and the toolkit's update costs about as much as a
// redraw. A point that a later queued command revises (same series, chart and bar time)
// would never be seen, so it is not handed over: streams revise their last bar many
// times per frame, often interleaved with the updates of other series. The look-ahead
// only passes over streamed updates of other series, which cannot observe this one.
function isRevisedLater(fields, seriesId, chartId) {
  for (let offset = 1; offset <= REVISION_LOOKAHEAD; offset++) {
    const next = upcomingFields(offset);
    if (next === undefined) return false;
    if (next.action === 'update_volume_data') {
      if (VOLUME_PREFIX + next.id === seriesId) return false;
      continue;
    }
    if (next.action !== 'update_series_data') return false;
    if (next.id !== seriesId) continue;
    return next.chartId === chartId && hasSameBarTime(fields.data, next.data);
  }
  return false;
}

// The queued commands right behind the running one that stream points into the same
// series of the same chart and carry no naming: what its run hands the toolkit with it.
// Bounded, so that a run cannot stretch a pass far beyond its budget.
const RUN_LIMIT = 1024;

function runBehind(seriesId, chartId) {
  const run = [];
  for (let offset = 1; offset < RUN_LIMIT; offset++) {
    const next = upcomingFields(offset);
    if (next === undefined || next.action !== 'update_series_data' || next.id !== seriesId
      || next.chartId !== chartId || carriesNaming(next)) break;
    run.push(next);
  }
  return run;
}

// Set on the fields of a command whose point went to the toolkit with an earlier
// command's run: what the toolkit said of its own point (undefined: taken). Each still
// answers for its point when its own turn comes, so errors and warnings keep their order.
const HANDED_OVER = Symbol('handed over');

function isOlderPointRefusal(error) {
  return String(error?.message).includes('oldest data');
}

function timeText(time) {
  const seconds = timeInSeconds(time);
  const date = Number.isFinite(seconds) ? ` (${new Date(seconds * 1000).toISOString().slice(0, 19).replace('T', ' ')} UTC)` : '';
  return `${asText(typeof time === 'object' ? JSON.stringify(time) : time)}${date}`;
}

// A point older than the series' last one cannot be drawn: a late or replayed point of
// the stream. The toolkit drops it, and the command is refused rather than failed.
function refuseIfOlder(error, fields, what) {
  if (isOlderPointRefusal(error)) {
    throw new CommandRefusal(`point at ${timeText(fields.data?.time)} is older than the last point of ${what}; refused`);
  }
}

// The toolkit's verdict on one streamed point, as the command that sent it reports it.
function settle(fields, error) {
  if (error === undefined) return;
  refuseIfOlder(error, fields, `series "${asText(fields.id)}"`);
  console.error(`Update failed for ${fields.id}:`, error?.message);
  throw error;
}

// A stream's points come faster than the window paints, and the toolkit's update() brings
// the series' views up to date after every point: a run of points for one series goes to
// the toolkit in one call that takes each point as update() would, and brings the views up
// to date once (toolkit-fixes/streamed-runs.mjs).
export function update_series_data(chart, fields, chartId) {
  const seriesId = fields.id;
  const series = seriesMap[seriesId];
  if (HANDED_OVER in fields) {
    settle(fields, fields[HANDED_OVER]);
    return;
  }
  applyLegendNaming(fields, seriesId);
  if (isRevisedLater(fields, seriesId, chartId)) return;
  const run = runBehind(seriesId, chartId);
  // As above, a point that the next one in the run revises is not handed over. A point
  // alone is a run of one.
  const commands = [fields, ...run];
  const sent = commands.filter((each, k) => !hasSameBarTime(each.data, commands[k + 1]?.data));
  const errors = series.updateEach(sent.map((each) => each.data));
  for (const next of run) next[HANDED_OVER] = undefined;
  sent.forEach((each, k) => { each[HANDED_OVER] = errors[k]; });
  // Drawings are placed again after the run, as after a single point taken.
  if (sent.some((each, k) => errors[k] === undefined)) publish(CHART_VIEW_CHANGED, { chartId: chartIdHolding(seriesId) });
  settle(fields, fields[HANDED_OVER]);
}

function volumePoint(bar) {
  const rising = typeof bar.open === 'number' && typeof bar.close === 'number' && bar.close >= bar.open;
  return { time: bar.time, value: bar.volume, color: rising ? VOLUME_UP : VOLUME_DOWN };
}

// The volume histogram of a series, made on the chart at its first use.
function volumeSeriesOf(chart, chartId, seriesId) {
  const volumeId = VOLUME_PREFIX + seriesId;
  let volume = seriesMap[volumeId];
  if (!volume) {
    volume = chart.addSeries(LightweightCharts.HistogramSeries, {
      color: VOLUME_COLOUR,
      priceFormat: { type: 'volume' },
      priceScaleId: VOLUME_SCALE_ID,
    });
    chart.priceScale(VOLUME_SCALE_ID).applyOptions({ scaleMargins: VOLUME_SCALE_MARGINS });
    registerSeries(chartId, volumeId, volume);
    publish(SERIES_CREATED, { chartId, seriesId: volumeId, name: 'Volume', colour: VOLUME_COLOUR, kind: 'histogram' });
  }
  return volume;
}

export function set_volume_data(chart, fields, chartId) {
  if (!chart) return;
  volumeSeriesOf(chart, chartId, fields.id).setData(orderedLoad(fields, `volume of series "${asText(fields.id)}"`).map(volumePoint));
}

// The volume of a series exists once set_volume_data has loaded it.
export function volumeExists(seriesId) {
  return VOLUME_PREFIX + seriesId in seriesMap;
}

export function update_volume_data(chart, fields) {
  try {
    seriesMap[VOLUME_PREFIX + fields.id].update(volumePoint(fields.data));
  } catch (error) {
    refuseIfOlder(error, fields, `the volume of series "${asText(fields.id)}"`);
    throw error;
  }
}

// UNIX seconds of a series' first bar; null while it has none.
function firstBarSeconds(series) {
  const first = series.dataByIndex(-Infinity, LightweightCharts.MismatchDirection.NearestRight);
  return first === null ? null : timeInSeconds(first.time);
}

// Where a prepend's points stop ascending strictly in time (or have no time): the index
// of the first such point, or -1 when all ascend, as a full load's points must.
function firstPointOutOfOrder(points) {
  let previous = -Infinity;
  for (let index = 0; index < points.length; index++) {
    const seconds = timeInSeconds(points[index].time);
    if (seconds === null || !(seconds > previous)) return index;
    previous = seconds;
  }
  return -1;
}

// The points of a prepend that lie before the series' first bar. Those from its time on
// belong to the series already and are left out, with a warning naming how many.
function olderPoints(fields, points, series, what) {
  const first = firstBarSeconds(series);
  if (first === null) return points;
  let older = points.length;
  while (older > 0 && timeInSeconds(points[older - 1].time) >= first) older--;
  if (older === points.length) return points;
  const left = points.length - older;
  commandWarning(fields, `${left} point${left === 1 ? '' : 's'} of ${what} not older than the series' first bar left out`);
  return points.slice(0, older);
}

// Older bars before a series' first ones (and its volume's), as history loaded on demand
// arrives: only the new points are made (toolkit-fixes/older-data-prepended.mjs), and the
// view is not refitted, so the bars in view stay where they are on the screen.
export function prepend_series_data(chart, fields, chartId) {
  const { id: seriesId, data, volume } = fields;
  const series = seriesMap[seriesId];
  const points = toSeriesPoints(data, OHLC_SERIES_TYPES.has(series.seriesType()));
  const bars = volume?.map(volumePoint) ?? [];
  for (const [what, list] of [['data', points], ['volume', bars]]) {
    const at = firstPointOutOfOrder(list);
    if (at !== -1) {
      commandWarning(fields, `${what}[${at}].time must be a time after the one before it`);
      return;
    }
  }
  const older = olderPoints(fields, points, series, 'data');
  keepingOtherChartsInPlace(chart, () => {
    if (older.length > 0) series.prependData(older);
    if (volume !== undefined) {
      const volumeSeries = volumeSeriesOf(chart, chartId, seriesId);
      const olderBars = olderPoints(fields, bars, volumeSeries, 'volume');
      if (olderBars.length > 0) volumeSeries.prependData(olderBars);
    }
  });
  // An empty answer means there is no older history: the next request waits its minute.
  if (older.length === 0) return;
  publish(SERIES_DATA_PREPENDED, { chart, series, points: older });
  publish(CHART_VIEW_CHANGED, { chartId: chartIdHolding(seriesId) });
}
