// Our build of the chart toolkit (its development build with the fixes of
// toolkit-patches.mjs, minified) must draw the same pixels and return the same values
// as the toolkit as published. Each scenario runs, step for step, on both builds in
// the real engine; every checkpoint compares the chart's screenshot and what its
// public calls return (see harness/toolkit-scenario.js).
import { before, after, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openPage } from './harness/page.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());

async function runOn(build, steps) {
  await page.navigate(`__test/toolkit.html?build=${build}`);
  return page.run((script) => window.runToolkitScenario(script), steps);
}

async function keepImages(label, index, plain, ours) {
  const dir = await mkdtemp(join(tmpdir(), 'toolkit-diff-'));
  const save = (name, url) => writeFile(join(dir, name), url.replace(/^data:image\/png;base64,/, ''), 'base64');
  await save(`${label}-${index}-plain.png`, plain);
  await save(`${label}-${index}-ours.png`, ours);
  return dir;
}

async function assertSameAsPublished(label, steps) {
  const plain = await runOn('plain', steps);
  const ours = await runOn('ours', steps);
  assert.equal(ours.length, plain.length, `${label}: checkpoints`);
  assert.ok(plain.length > 0, `${label}: the scenario has checkpoints`);
  for (let i = 0; i < plain.length; i++) {
    assert.deepEqual(ours[i].values, plain[i].values, `${label}: values at checkpoint ${i}`);
    if (ours[i].pixels !== plain[i].pixels) {
      const dir = await keepImages(label.replace(/\W+/g, '-'), i, plain[i].pixels, ours[i].pixels);
      assert.fail(`${label}: pixels differ at checkpoint ${i} (images in ${dir})`);
    }
  }
}

// --- data --------------------------------------------------------------------------

const MINUTE = 60;
const DAY = 86400;
// 2023-12-31 22:00 UTC: minute bars from here cross an hour, a day, a month and a year.
const NEW_YEAR_EVE = 1704060000;

function candle(time, k) {
  const open = 100 + 10 * Math.sin(k / 40) + (k % 7) * 0.3;
  const close = open + ((k * 37) % 11 - 5) * 0.2;
  return { time, open, high: Math.max(open, close) + 0.4, low: Math.min(open, close) - 0.4, close };
}

const asValue = ({ time, close }) => ({ time, value: close });
const times = (n, start = NEW_YEAR_EVE, step = MINUTE) => Array.from({ length: n }, (_, k) => start + k * step);
const candles = (timeList) => timeList.map((time, k) => candle(time, k));

// Daily bars Monday to Friday: two-day gaps every week.
const weekdays = (n, start = 1704067200) => {
  const list = [];
  for (let t = start; list.length < n; t += DAY) {
    const weekday = new Date(t * 1000).getUTCDay();
    if (weekday !== 0 && weekday !== 6) list.push(t);
  }
  return list;
};

// Whitespace points (time only) in runs, and at both ends.
const withWhitespace = (points) => points.map((point, k) => (k < 3 || k % 97 < 5 || k > points.length - 4
  ? { time: point.time } : point));

const withColours = (points) => points.map((point, k) => (k % 13 === 0
  ? { ...point, color: '#ff00ff', borderColor: '#00ffff', wickColor: '#ffff00', lineColor: '#ff8800' } : point));

const businessDays = (n) => weekdays(n).map((t) => {
  const date = new Date(t * 1000);
  return { year: date.getUTCFullYear(), month: date.getUTCMonth() + 1, day: date.getUTCDate() };
});
const dateStrings = (n) => weekdays(n).map((t) => new Date(t * 1000).toISOString().slice(0, 10));

const KINDS = {
  CandlestickSeries: (points) => points,
  BarSeries: (points) => points,
  LineSeries: (points) => points.map((p) => (p.open === undefined ? p : asValue(p))),
  AreaSeries: (points) => points.map((p) => (p.open === undefined ? p : asValue(p))),
  HistogramSeries: (points) => points.map((p) => (p.open === undefined ? p : asValue(p))),
  BaselineSeries: (points) => points.map((p) => (p.open === undefined ? p : { ...asValue(p), value: p.close - 100 })),
};

const CHART = { width: 800, height: 500, localization: { locale: 'en-GB' }, timeScale: { timeVisible: true } };

// Each kind of series in turn, alone on the chart: load, then look at the data from
// three places (the end, the middle, all of it).
const loadEachKindAndLook = (points, load = 'setData') => [
  ['chart', CHART],
  ...Object.entries(KINDS).flatMap(([kind, convert]) => [
    ['series', kind, kind],
    [load, kind, convert(points)],
    ['frame'], ['checkpoint'],
    ['logicalRange', 1200, 1330], ['frame'], ['checkpoint'],
    ['fitContent'], ['frame'], ['checkpoint'],
    ['removeSeries', kind],
  ]),
];

const SHAPES = {
  'minute bars across a new year': candles(times(3000)),
  'daily bars with weekend gaps': candles(weekdays(1500)),
  'whitespace points': withWhitespace(candles(times(3000))),
  'colours per point': withColours(candles(times(3000))),
  'duplicate times': candles([...times(1500), ...times(1500, NEW_YEAR_EVE + 1499 * MINUTE)]),
  'times out of order': candles([...times(1500, NEW_YEAR_EVE + 1500 * MINUTE), ...times(1500)]),
  'fractional seconds': candles(times(3000).map((t, k) => t + (k % 4) * 0.25)),
  'business days': candles(businessDays(1500)),
  'date strings': candles(dateStrings(1500)),
  // A candle that has a value but no open is taken, and cannot be coloured.
  'a candle without an open': candles(times(3000)).map((p, k) => (k === 700 ? { time: p.time, close: p.close, value: p.close } : p)),
};

describe('full loads', () => {
  for (const [shape, points] of Object.entries(SHAPES)) {
    test(shape, () => assertSameAsPublished(shape, loadEachKindAndLook(points)));
  }

  // Rows made by the caller, as Lumora's page makes them of a long load's candles or
  // values: taken directly where the times ascend, else as the points they stand for.
  for (const shape of ['minute bars across a new year', 'daily bars with weekend gaps', 'fractional seconds',
    'duplicate times', 'times out of order']) {
    test(`${shape}, from rows made by the caller`, () => assertSameAsPublished(`${shape}, rows`,
      loadEachKindAndLook(SHAPES[shape], 'setDataRows')));
  }

  test('rows made by the caller reload a series, and beside a second series go the toolkit\'s way', () => {
    const points = candles(times(2000));
    return assertSameAsPublished('rows reloaded', [
      ['chart', CHART],
      ['series', 'a', 'CandlestickSeries'],
      ['setDataRows', 'a', points], ['frame'], ['checkpoint'],
      ['setDataRows', 'a', points.map((p) => ({ ...p, close: p.open }))], ['frame'], ['checkpoint'],
      ['update', 'a', candle(points[1999].time + MINUTE, 2)],
      ['series', 'b', 'LineSeries'],
      ['setDataRows', 'b', points.slice(500).map(asValue)], ['frame'], ['checkpoint'],
      ['setDataRows', 'a', points.slice(1000)], ['fitContent'], ['frame'], ['checkpoint'],
    ]);
  });

  test('several series on one chart, in two panes, reloaded one by one', () => {
    const first = candles(times(2000));
    const second = candles(times(2000, NEW_YEAR_EVE + 1000 * MINUTE, 2 * MINUTE));
    return assertSameAsPublished('several series', [
      ['chart', CHART],
      ['series', 'a', 'CandlestickSeries'],
      ['series', 'b', 'LineSeries', { color: '#ffaa00' }],
      ['series', 'c', 'HistogramSeries', {}, 1],
      ['setData', 'a', first],
      ['setData', 'b', second.map(asValue)],
      ['setData', 'c', first.map(asValue)],
      ['frame'], ['checkpoint'],
      ['setData', 'a', first.slice(500)],
      ['frame'], ['checkpoint'],
      ['setData', 'b', []],
      ['fitContent'], ['frame'], ['checkpoint'],
      ['removeSeries', 'c'],
      ['setData', 'a', first],
      ['frame'], ['checkpoint'],
    ]);
  });

  test('a reload with the same times, then streamed points and a second series', () => {
    const points = candles(times(2000));
    const revised = points.map((p) => ({ ...p, close: p.open }));
    const last = points[points.length - 1].time;
    return assertSameAsPublished('same times', [
      ['chart', CHART],
      ['series', 'a', 'CandlestickSeries'],
      ['setData', 'a', points], ['frame'],
      ['setData', 'a', revised], ['frame'], ['checkpoint'],
      ['update', 'a', candle(last, 1)],
      ['update', 'a', candle(last + MINUTE, 2)],
      ['update', 'a', candle(points[1000].time, 3), true],
      ['frame'], ['checkpoint'],
      ['series', 'b', 'LineSeries'],
      ['setData', 'b', candles(times(300, points[1700].time + 30, 2 * MINUTE)).map(asValue)],
      ['update', 'a', candle(last + 2 * MINUTE, 4)],
      ['fitContent'], ['frame'], ['checkpoint'],
    ]);
  });

  test('a series reloaded with the same, fewer, more and no points', () => {
    const points = candles(times(2500));
    return assertSameAsPublished('reloads', [
      ['chart', CHART],
      ['series', 's', 'CandlestickSeries'],
      ['setData', 's', points], ['frame'], ['checkpoint'],
      ['setData', 's', points], ['frame'], ['checkpoint'],
      ['setData', 's', points.slice(0, 1000)], ['frame'], ['checkpoint'],
      ['setData', 's', candles(times(3000, NEW_YEAR_EVE - 500 * MINUTE))], ['frame'], ['checkpoint'],
      ['setData', 's', []], ['frame'], ['checkpoint'],
      ['setData', 's', points.slice(0, 1)], ['frame'], ['checkpoint'],
    ]);
  });
});

// A streamed tick: the last bar revised, or a new bar when `opens` is set.
const tick = (last, k, opens) => {
  const next = candle(opens ? last.time + MINUTE : last.time, k);
  return { ...next, open: opens ? next.open : last.open };
};

function ticks(from, count, perBar) {
  const list = [];
  let last = from;
  for (let k = 0; k < count; k++) {
    last = tick(last, k, k % perBar === 0);
    list.push(last);
  }
  return list;
}

// A point whose prices lie far above the rest.
const spike = (point) => Object.fromEntries(Object.entries(point).map(([key, value]) => [key, key === 'time' ? value : value * 3]));

describe('streamed points', () => {
  const history = candles(times(3000));
  const lastTime = history[history.length - 1].time;

  const streamInto = (kind, convert, options) => {
    const stream = convert(ticks(history[history.length - 1], 120, 6));
    return [
      ['series', kind, kind, options],
      ['setData', kind, convert(history)],
      ['frame'], ['checkpoint'],
      ['updates', kind, stream.slice(0, 5)], ['frame'], ['checkpoint'],
      // What public calls return straight after streamed points, within the same task;
      // the last one reaches far beyond the price range.
      ['atOnce', ['updates', kind, [...stream.slice(5, 34), spike(stream[34])]]],
      ...[35, 65, 95].flatMap((at) => [['updates', kind, stream.slice(at, at + 30)], ['frame']]),
      ['checkpoint'],
      // A point without a value at the last bar's time takes the bar away.
      ['update', kind, { time: stream[stream.length - 1].time }], ['frame'], ['checkpoint'],
      ['update', kind, convert([{ ...candle(lastTime + 200 * MINUTE, 3), color: '#ff00ff' }])[0]],
      // Older than the last point: refused.
      ['update', kind, convert([candle(lastTime - 10 * MINUTE, 4)])[0]],
      ['frame'], ['checkpoint'],
      // Bars that were never in view since the load.
      ['logicalRange', 2000, 2150], ['frame'], ['checkpoint'],
      ['seriesOptions', kind, { color: '#00ff00', upColor: '#0000ff', lineColor: '#ffffff', topColor: '#333333' }],
      ['frame'], ['checkpoint'],
      ['logicalRange', 2500, 3150], ['frame'], ['checkpoint'],
      ['update', kind, convert([candle(lastTime + 201 * MINUTE, 5)])[0]], ['frame'], ['checkpoint'],
      ['removeSeries', kind],
    ];
  };

  test('each kind of series, streamed after a full load', () => assertSameAsPublished('stream',
    [['chart', CHART], ...Object.entries(KINDS).flatMap(([kind, convert]) => streamInto(kind, convert))]));

  test('a streamed point that widens the price range is read back at once', () => {
    const bars = history.slice(0, 300);
    const last = bars[bars.length - 1];
    return assertSameAsPublished('read at once', [
      ['chart', CHART],
      ['series', 's', 'CandlestickSeries'],
      ['setData', 's', bars],
      ['frame'], ['checkpoint'],
      ['atOnce', ['update', 's', spike(tick(last, 1, true))]],
      ['atOnce', ['update', 's', spike(spike(tick(last, 2, false)))]],
      ['frame'], ['checkpoint'],
    ]);
  });

  test('curved lines, scrolled a bar at a time around updates', () => {
    const values = history.map(asValue);
    const scrollAndLook = (from) => [['logicalRange', from, from + 40], ['frame'], ['checkpoint']];
    return assertSameAsPublished('curved', [
      ['chart', CHART],
      ['series', 'line', 'LineSeries', { lineType: 2 }],
      ['series', 'area', 'AreaSeries', { lineType: 2 }, 1],
      ['setData', 'line', values],
      ['setData', 'area', values],
      ['frame'],
      ...scrollAndLook(1000), ...scrollAndLook(1001), ...scrollAndLook(999),
      ['update', 'line', { time: lastTime + MINUTE, value: 90 }],
      ...scrollAndLook(998), ...scrollAndLook(1002),
      ['update', 'area', { time: lastTime + MINUTE, value: 110 }],
      ['seriesOptions', 'line', { color: '#ff0000' }],
      ...scrollAndLook(1003), ...scrollAndLook(2990),
    ]);
  });

  test('a point of another series between two bars moves every later bar', () => {
    const half = history.slice(0, 1500).map(asValue);
    return assertSameAsPublished('inserted time', [
      ['chart', CHART],
      ['series', 'a', 'CandlestickSeries'],
      ['series', 'b', 'LineSeries', { color: '#ffaa00' }],
      ['setData', 'a', history],
      ['setData', 'b', half],
      ['frame'], ['checkpoint'],
      ['update', 'b', { time: half[half.length - 1].time + 30, value: 104 }],
      ['frame'], ['checkpoint'],
      ['update', 'a', tick(history[history.length - 1], 1, true)],
      ['logicalRange', 1450, 1560], ['frame'], ['checkpoint'],
    ]);
  });

  test('a candle without an open, streamed', () => assertSameAsPublished('no open', [
    ['chart', CHART],
    ['series', 's', 'CandlestickSeries'],
    ['setData', 's', history],
    ['frame'], ['checkpoint'],
    ['update', 's', { time: lastTime + MINUTE, close: 101, value: 101 }],
    ['frame'], ['checkpoint'],
    ['update', 's', candle(lastTime + MINUTE, 1)],
    ['frame'], ['checkpoint'],
  ]));

  test('historical updates, and streaming onto duplicate times', () => {
    const duplicated = candles([...times(1500), ...times(1500, NEW_YEAR_EVE + 1499 * MINUTE)]);
    return assertSameAsPublished('historical', [
      ['chart', CHART],
      ['series', 's', 'CandlestickSeries'],
      ['setData', 's', history],
      ['frame'],
      ['update', 's', candle(history[2990].time, 77), true],
      ['frame'], ['checkpoint'],
      ['update', 's', { time: history[2995].time }, true],
      ['frame'], ['checkpoint'],
      ['setData', 's', duplicated],
      ['logicalRange', 1480, 1530], ['frame'], ['checkpoint'],
      ['update', 's', candle(duplicated[duplicated.length - 1].time, 9)],
      ['seriesOptions', 's', { upColor: '#ffffff' }],
      ['frame'], ['checkpoint'],
      ['update', 's', candle(history[1499].time, 5), true],
      ['frame'], ['checkpoint'],
    ]);
  });
});

describe('runs of streamed points in one call', () => {
  const history = candles(times(2000));
  const lastTime = history[history.length - 1].time;
  // New bars and revisions of the last one, in runs of the given sizes; a run may hold a
  // whitespace point, a point older than the last one and a point with no usable time,
  // which are refused one by one.
  const runs = (convert, sizes, { refused = false, whitespace = false } = {}) => {
    const stream = ticks(history[history.length - 1], sizes.reduce((a, b) => a + b, 0), 3);
    const steps = [];
    let at = 0;
    sizes.forEach((size, r) => {
      const points = convert(stream.slice(at, at + size));
      if (whitespace && size > 4) points.splice(2, 0, { time: points[1].time + 1 });
      if (refused && size > 4) points.splice(3, 0, convert([candle(lastTime - 5 * MINUTE, r)])[0], { time: 'not a time', value: 1 });
      steps.push(r % 2 ? ['atOnce', ['updateEach', 's', points]] : ['updateEach', 's', points], ['frame'], ['checkpoint']);
      at += size;
    });
    return steps;
  };
  const scenario = (chartOptions, kind, convert, steps) => [
    ['chart', { ...CHART, ...chartOptions }],
    ['series', 's', kind],
    ['setData', 's', convert(history)],
    ['frame'], ['checkpoint'],
    ...steps,
  ];
  const SIZES = [1, 7, 60, 500, 2, 33];

  const CASES = {
    ...Object.fromEntries(Object.entries(KINDS).map(([kind, convert]) => [
      `${kind}: runs of 1 to 500 points`, scenario({}, kind, convert, runs(convert, SIZES, { refused: true }))])),
    'whitespace points within runs': scenario({}, 'CandlestickSeries', (p) => p,
      runs((p) => p, SIZES, { whitespace: true })),
    'scrolled back, away from the last bar': scenario({}, 'CandlestickSeries', (p) => p,
      [['logicalRange', 1000, 1100], ['frame'], ...runs((p) => p, SIZES)]),
    'scrolled into the future beyond the last bar': scenario({}, 'CandlestickSeries', (p) => p,
      [['logicalRange', 2010, 2100], ['frame'], ...runs((p) => p, [5, 40, 300])]),
    'not following new bars, left edge fixed': scenario(
      { timeScale: { timeVisible: true, shiftVisibleRangeOnNewBar: false, fixLeftEdge: true } },
      'CandlestickSeries', (p) => p, runs((p) => p, SIZES)),
  };
  for (const [name, steps] of Object.entries(CASES)) {
    test(name, () => assertSameAsPublished(name, steps));
  }

  test('several series sharing times, in two panes', () => {
    const other = history.map(asValue);
    const next = (k) => candle(lastTime + k * MINUTE, k);
    return assertSameAsPublished('shared times', [
      ['chart', CHART],
      ['series', 'a', 'CandlestickSeries'],
      ['series', 'b', 'LineSeries', { color: '#ffaa00' }, 1],
      ['setData', 'a', history],
      ['setData', 'b', other.slice(0, 1500)],
      ['frame'], ['checkpoint'],
      // b catches up over times a already has, and one between two of a's bars.
      ['updateEach', 'b', [...other.slice(1500, 1800), { time: other[1799].time + 30, value: 104 }, ...other.slice(1800)]],
      ['frame'], ['checkpoint'],
      ['updateEach', 'a', Array.from({ length: 40 }, (_, k) => next(k + 1))],
      ['atOnce', ['updateEach', 'b', Array.from({ length: 20 }, (_, k) => asValue(next(2 * k + 1)))]],
      ['updateEach', 'b', Array.from({ length: 30 }, (_, k) => asValue(next(41 + k)))],
      ['frame'], ['checkpoint'],
    ]);
  });
});

describe('tick marks while bars are added', () => {
  // Minute bars up to 2023-12-31 21:59, then new bars in steps from 23:55 on, across an
  // hour, a day and a year.
  const appendInSteps = (convert, stepBars, steps) => {
    const list = [];
    let time = NEW_YEAR_EVE + 115 * MINUTE;
    for (let s = 0; s < steps; s++) {
      const bars = [];
      for (let k = 0; k < stepBars; k++, time += MINUTE) bars.push(convert([candle(time, k)])[0]);
      list.push(['updates', 's', bars], ['frame'], ['checkpoint']);
    }
    return list;
  };
  const scenario = (chartOptions, kind, points, steps) => [
    ['chart', { ...CHART, ...chartOptions }],
    ['series', 's', kind],
    ['setData', 's', points],
    ['frame'], ['checkpoint'],
    ...steps,
  ];
  const history = candles(times(2000, NEW_YEAR_EVE - 2000 * MINUTE));

  const CASES = {
    'one bar at a time': scenario({}, 'CandlestickSeries', history, appendInSteps((p) => p, 1, 12)),
    'an hour at a time, zoomed out': scenario({ timeScale: { timeVisible: true, barSpacing: 0.6 } },
      'CandlestickSeries', history, appendInSteps((p) => p, 60, 10)),
    'ten minutes at a time, zoomed in': scenario({ timeScale: { timeVisible: true, barSpacing: 40 } },
      'LineSeries', history.map(asValue), appendInSteps((p) => p.map(asValue), 10, 10)),
    'uniform distribution': scenario({ timeScale: { timeVisible: true, uniformDistribution: true, barSpacing: 3 } },
      'CandlestickSeries', history, appendInSteps((p) => p, 25, 8)),
    'whitespace indices ignored': scenario({ timeScale: { timeVisible: true, ignoreWhitespaceIndices: true, barSpacing: 2 } },
      'CandlestickSeries', withWhitespace(history),
      [...appendInSteps((p) => p, 30, 3), ['update', 's', { time: NEW_YEAR_EVE + 300 * MINUTE }], ['frame'], ['checkpoint'],
        ...appendInSteps((p) => p, 30, 3)]),
  };
  for (const [name, steps] of Object.entries(CASES)) {
    test(name, () => assertSameAsPublished(name, steps));
  }

  test('scrolled and zoomed between additions', () => assertSameAsPublished('scrolled', [
    ...scenario({}, 'CandlestickSeries', history, appendInSteps((p) => p, 5, 2)),
    ['logicalRange', 100, 1900], ['frame'], ['checkpoint'],
    ...appendInSteps((p) => p, 200, 2),
    ['logicalRange', 2300, 2350], ['frame'], ['checkpoint'],
    ...appendInSteps((p) => p, 3, 2),
    ['resize', 500, 400], ['frame'], ['checkpoint'],
  ]));
});

describe('older data put before a series', () => {
  const history = candles(times(3000));
  const older = (n, before = NEW_YEAR_EVE) => candles(times(n, before - n * MINUTE));
  const volume = (points) => points.map((p) => ({ time: p.time, value: (p.close * 37) % 50, color: p.close >= p.open ? '#26a69a' : '#ef5350' }));
  const scrolledBack = [['logicalRange', 200, 320], ['frame'], ['checkpoint']];

  test('a series alone, scrolled back, then at its start, in steps of many and of one', () => assertSameAsPublished('alone', [
    ['chart', CHART],
    ['series', 's', 'CandlestickSeries'],
    ['setData', 's', history],
    ...scrolledBack,
    ['prepend', 's', older(2000)], ['frame'], ['checkpoint'],
    ['prepend', 's', withColours(older(1, NEW_YEAR_EVE - 2000 * MINUTE))], ['frame'], ['checkpoint'],
    ['logicalRange', -20, 60], ['frame'], ['checkpoint'],
    ['prepend', 's', withWhitespace(older(400, NEW_YEAR_EVE - 2001 * MINUTE))], ['frame'], ['checkpoint'],
    ['update', 's', candle(history[2999].time + MINUTE, 5)], ['fitContent'], ['frame'], ['checkpoint'],
  ]));

  test('each kind of series', () => assertSameAsPublished('kinds', [
    ['chart', CHART],
    ...Object.entries(KINDS).flatMap(([kind, convert]) => [
      ['series', kind, kind],
      ['setData', kind, convert(history.slice(1000))],
      ['logicalRange', 50, 150], ['frame'],
      ['prepend', kind, convert(history.slice(0, 1000))], ['frame'], ['checkpoint'],
      ['removeSeries', kind],
    ]),
  ]));

  // A price series and its volume, as history on demand sends them: the second one's
  // older times are the time points the first made.
  test('a series and its volume, in two panes with a line that starts later', () => assertSameAsPublished('with volume', [
    ['chart', CHART],
    ['series', 'price', 'CandlestickSeries'],
    ['series', 'volume', 'HistogramSeries', { priceScaleId: '' }],
    ['series', 'sma', 'LineSeries', { color: '#ffaa00' }, 1],
    ['setData', 'price', history],
    ['setData', 'volume', volume(history)],
    ['setData', 'sma', history.slice(500).map(asValue)],
    ...scrolledBack,
    ['prepend', 'price', older(1500)],
    ['atOnce', ['prepend', 'volume', volume(older(1500))]],
    ['frame'], ['checkpoint'],
    ['prepend', 'sma', history.slice(0, 500).map(asValue)],
    ['frame'], ['checkpoint'],
  ]));

  // Older points between another series' points, some on its times: the new time points
  // go between the old ones.
  test('points between the times of another series', () => assertSameAsPublished('between', [
    ['chart', CHART],
    ['series', 'a', 'LineSeries'],
    ['series', 'b', 'LineSeries', { color: '#ffaa00' }],
    ['setData', 'a', candles(times(1000, NEW_YEAR_EVE - 2000 * MINUTE, 2 * MINUTE)).map(asValue)],
    ['setData', 'b', history.map(asValue)],
    ['logicalRange', 900, 1100], ['frame'], ['checkpoint'],
    ['prepend', 'b', candles(times(1500, NEW_YEAR_EVE - 1600 * MINUTE)).map(asValue)],
    ['frame'], ['checkpoint'],
  ]));

  test('date forms, and points that are not all older or not in order', () => assertSameAsPublished('others', [
    ['chart', CHART],
    ['series', 'days', 'CandlestickSeries'],
    ['setData', 'days', candles(businessDays(1500)).slice(600)],
    ['prepend', 'days', candles(businessDays(1500)).slice(0, 600)],
    ['frame'], ['checkpoint'],
    ['removeSeries', 'days'],
    ['series', 'strings', 'LineSeries'],
    ['setData', 'strings', candles(dateStrings(800)).slice(300).map(asValue)],
    ['prepend', 'strings', candles(dateStrings(800)).slice(0, 300).map(asValue)],
    ['frame'], ['checkpoint'],
    ['removeSeries', 'strings'],
    ['series', 's', 'CandlestickSeries'],
    ['prepend', 's', history.slice(0, 100)],
    ['setData', 's', history.slice(1000)],
    ['prepend', 's', history.slice(900, 1001)],
    ['frame'], ['checkpoint'],
    ['prepend', 's', [...history.slice(850, 900), ...history.slice(800, 850)]],
    ['frame'], ['checkpoint'],
  ]));
});

describe('series added and removed', () => {
  test('many series in one task, on panes and overlay scales, and read at once', () => {
    const points = candles(times(300));
    const addMany = Array.from({ length: 30 }, (_, k) => [
      ['series', `s${k}`, k % 2 ? 'LineSeries' : 'HistogramSeries', { priceScaleId: k % 3 ? '' : 'right', color: `#${(k * 40503 % 0xffffff).toString(16).padStart(6, '0')}` }, k % 4 === 0 ? 1 : 0],
      ['setData', `s${k}`, points.map((p) => ({ time: p.time, value: p.close + k }))],
    ]).flat();
    return assertSameAsPublished('many series', [
      ['chart', CHART],
      ['series', 'main', 'CandlestickSeries'],
      ['atOnce', ['setData', 'main', points]],
      ...addMany,
      ['frame'], ['checkpoint'],
      ['atOnce', ['removeSeries', 's3'], ['setData', 's4', []], ['update', 'main', candle(points[299].time + MINUTE, 1)]],
      ['frame'], ['checkpoint'],
      ...Array.from({ length: 30 }, (_, k) => (k === 3 ? [] : [['removeSeries', `s${k}`]])).flat(),
      ['frame'], ['checkpoint'],
    ]);
  });

  // Last values are shared within a paint and formatted prices remembered: a series'
  // price format, its price line's source, its data, the visible range and the scale's
  // mode changing between two paints must all show in the next one.
  test('last-value labels and price lines after changes between paints', () => {
    const points = candles(times(60));
    const addMany = Array.from({ length: 12 }, (_, k) => [
      ['series', `s${k}`, 'LineSeries', { title: k % 3 === 0 ? `S${k}` : '', priceLineSource: k % 2, color: `#${(k * 40503 % 0xffffff).toString(16).padStart(6, '0')}` }],
      ['setData', `s${k}`, points.map((p, t) => ({ time: p.time, value: p.close + k * 0.37 + (t % 5) * 0.01 }))],
    ]).flat();
    return assertSameAsPublished('last values', [
      ['chart', CHART],
      ...addMany,
      ['frame'], ['checkpoint'],
      ['seriesOptions', 's1', { priceFormat: { type: 'price', precision: 4, minMove: 0.0001 } }],
      ['seriesOptions', 's2', { priceLineSource: 0 }],
      ['seriesOptions', 's3', { priceLineSource: 1 }],
      ['logicalRange', 10, 40],
      ['setData', 's4', points.map((p) => ({ time: p.time, value: p.close - 3 }))],
      ['frame'], ['checkpoint'],
      ['chartOptions', { rightPriceScale: { mode: 2 } }],
      ['update', 's5', { time: points[59].time, value: 120 }],
      ['frame'], ['checkpoint'],
      ['chartOptions', { rightPriceScale: { mode: 3 } }],
      ['seriesOptions', 's6', { lastValueVisible: false, priceLineVisible: false }],
      ['seriesOptions', 's1', { priceFormat: { type: 'volume' } }],
      ['logicalRange', 30, 70],
      ['frame'], ['checkpoint'],
    ]);
  });

  // Labels pushed far outside the axis, labels in the pane (series titles), crosshair
  // marks on every series while series come and go, a series moved between panes, and
  // series whose points share their times, removed from the first one on.
  test('a hundred line series with titles under the crosshair, moved and removed', () => {
    const shared = times(3);
    const addMany = Array.from({ length: 100 }, (_, k) => [
      ['series', `s${k}`, 'LineSeries', { title: k % 10 === 0 ? `S${k}` : '', color: `#${(k * 40503 % 0xffffff).toString(16).padStart(6, '0')}` }],
      ['setData', `s${k}`, shared.map((time, t) => ({ time, value: 100 + (k % 20) + t }))],
    ]).flat();
    return assertSameAsPublished('hundred series', [
      ['chart', CHART],
      ['series', 'first', 'LineSeries', { title: 'first' }],
      ['setData', 'first', candles(times(40)).map(asValue)],
      ['crosshair', 104, shared[1], 'first'],
      ['frame'],
      ...addMany,
      ['frame'], ['checkpoint'],
      ['moveToPane', 's7', 1],
      ['crosshair', 110, shared[2], 's7'],
      ['frame'], ['checkpoint'],
      ['moveToPane', 's7', 0],
      ['removeSeries', 'first'],
      ...Array.from({ length: 60 }, (_, k) => ['removeSeries', `s${k}`]),
      ['update', 's80', { time: shared[2], value: 130 }],
      ['frame'], ['checkpoint'],
      // Points before the shared ones move every index; then the last series alone is
      // loaded again over the same times, with points of its own.
      ['series', 'early', 'LineSeries'],
      ['setData', 'early', times(6, shared[0] - 4 * MINUTE).map((time, t) => ({ time, value: 90 + t }))],
      ['frame'], ['checkpoint'],
      ...Array.from({ length: 40 }, (_, k) => ['removeSeries', `s${60 + k}`]),
      ['setData', 'early', times(6, shared[0] - 4 * MINUTE).map((time, t) => ({ time, value: 95 - t }))],
      ['update', 'early', { time: shared[2] + 2 * MINUTE, value: 99 }],
      ['frame'], ['checkpoint'],
    ]);
  });
});

// Not a matter of pixels but of when they are drawn: after a long paint, the charts wait
// twice its time before the next, and a screenshot still draws what is pending. A series
// primitive that takes 80 ms to draw stands for thousands of series; the series changes
// in every frame for two seconds.
describe('long paints', () => {
  const DRAW_MS = 80;
  const FRAME_MS = 16;

  // The page's clock is manual: a drawing takes its 80 ms and a frame 16 ms, so the
  // spacing of the drawings is the same on any machine.
  async function paintWhileChanging(build) {
    await page.navigate(`__test/toolkit.html?build=${build}`);
    await page.useManualClock();
    return page.run(async (options, drawMs, frameMs) => {
      const draws = [];
      const chart = LightweightCharts.createChart(document.getElementById('chart'), options);
      const series = chart.addSeries(LightweightCharts.LineSeries);
      const slowDraw = () => {
        draws.push(performance.now());
        window.advanceClock(drawMs); // drawing many series
      };
      series.attachPrimitive({ paneViews: () => [{ renderer: () => ({ draw: slowDraw }) }] });
      const frame = () => new Promise((resolve) => requestAnimationFrame(resolve)).then(() => window.advanceClock(frameMs));
      const start = performance.now();
      let bar = 0;
      while (performance.now() - start < 2000) {
        series.update({ time: 1700000000 + bar * 60, value: bar % 7 });
        bar += 1;
        await frame();
      }
      const drawsBefore = draws.length;
      series.update({ time: 1700000000 + bar * 60, value: 3 });
      chart.takeScreenshot();
      const gaps = draws.slice(1, drawsBefore).map((at, i) => at - draws[i]);
      return { draws: drawsBefore, shortestGap: Math.min(...gaps), screenshotDrew: draws.length > drawsBefore };
    }, CHART, DRAW_MS, FRAME_MS);
  }

  test('a long paint holds back the next ones; a screenshot draws what is pending', async () => {
    const plain = await paintWhileChanging('plain');
    const ours = await paintWhileChanging('ours');
    // A paint of at least 80 ms, then twice its time held back.
    const spacing = 3 * DRAW_MS - 5;
    assert.ok(plain.shortestGap < spacing, `the published toolkit's paints were ${plain.shortestGap.toFixed(0)} ms apart at least`);
    assert.ok(ours.shortestGap >= spacing, `ours were ${ours.shortestGap.toFixed(0)} ms apart at least`);
    assert.ok(ours.draws >= 4, `ours painted ${ours.draws} times in 2 s`);
    assert.ok(ours.screenshotDrew && plain.screenshotDrew);
  });
});

// A fault of the published toolkit, mended: the scroll back to the latest bar did nothing
// when its first frame came after the animation's end. The page is kept busy for longer
// than the animation right after the call, as a loaded machine or a long drawing does.
describe('animation end', () => {
  async function scrolledBackAfterABusySpell(build) {
    await page.navigate(`__test/toolkit.html?build=${build}`);
    return page.run(async (options) => {
      const chart = LightweightCharts.createChart(document.getElementById('chart'), options);
      const series = chart.addSeries(LightweightCharts.LineSeries);
      series.setData(Array.from({ length: 500 }, (_, k) => ({ time: 1700000000 + k * 60, value: k % 9 })));
      const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
      const timeScale = chart.timeScale();
      timeScale.scrollToPosition(-200, false);
      await frame(); await frame();
      const away = timeScale.scrollPosition();
      timeScale.scrollToRealTime();
      const busyUntil = performance.now() + 600; // the animation lasts 400 ms
      while (performance.now() < busyUntil);
      await frame(); await frame();
      return { away, after: timeScale.scrollPosition() };
    }, CHART);
  }

  test('the scroll to the latest bar ends there even when its first frame comes after its end', async () => {
    const plain = await scrolledBackAfterABusySpell('plain');
    const ours = await scrolledBackAfterABusySpell('ours');
    assert.ok(plain.away < -100 && ours.away < -100, JSON.stringify({ plain, ours }));
    assert.equal(plain.after, plain.away, 'the published toolkit stays where it was');
    assert.ok(Math.abs(ours.after) < 1, `ours ends at ${ours.after}`);
  });
});

// A fault of the published toolkit, mended: a second click within half a second of the
// first, on another place of the chart, was reported neither as a click nor as a double
// click. Presses and releases go to the pane as the browser sends them, in one task, as
// quickly as a hand clicks two bars in turn.
describe('quick clicks', () => {
  async function clicksAndDoubleClicks(build, places) {
    await page.navigate(`__test/toolkit.html?build=${build}`);
    return page.run(async (options, xs) => {
      const chart = LightweightCharts.createChart(document.getElementById('chart'), options);
      const series = chart.addSeries(LightweightCharts.LineSeries);
      series.setData(Array.from({ length: 100 }, (_, k) => ({ time: 1700000000 + k * 60, value: k % 9 })));
      // The toolkit takes a mouse event within half a second of the last touch, and of
      // the page's start, for one that follows a touch, and ignores it.
      await new Promise((resolve) => setTimeout(resolve, Math.max(0, 600 - performance.now())));
      const heard = [];
      chart.subscribeClick(({ point }) => heard.push(['click', point.x]));
      chart.subscribeDblClick(({ point }) => heard.push(['double click', point.x]));
      const box = document.getElementById('chart').getBoundingClientRect();
      for (const x of xs) {
        const at = { clientX: box.left + x, clientY: box.top + 200 };
        const pane = document.elementFromPoint(at.clientX, at.clientY);
        for (const type of ['mousedown', 'mouseup']) {
          pane.dispatchEvent(new MouseEvent(type, { ...at, button: 0, bubbles: true, view: window }));
        }
      }
      return heard;
    }, CHART, places);
  }

  test('a second click elsewhere is a click; one in the same place still a double click', async () => {
    const cases = [
      // places clicked, what the published toolkit reports, what ours reports
      [[100, 300], [['click', 100]], [['click', 100], ['click', 300]]],
      [[100, 100], [['click', 100], ['double click', 100]], [['click', 100], ['double click', 100]]],
    ];
    for (const [places, plain, ours] of cases) {
      assert.deepEqual(await clicksAndDoubleClicks('plain', places), plain, `published, ${places}`);
      assert.deepEqual(await clicksAndDoubleClicks('ours', places), ours, `ours, ${places}`);
    }
  });
});
