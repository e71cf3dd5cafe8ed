import { before, after, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';
import { commandReports } from './command-reports.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());
beforeEach(() => page.load());

// Registries and legend as seen from the page, for the given series ids.
function registryState(ids) {
  const sets = {};
  for (const chartId of Object.keys(window.chartSeriesMap)) sets[chartId] = [...window.chartSeriesMap[chartId]];
  const legend = {};
  for (const id of ids) {
    legend[id] = [...document.querySelectorAll('.chart-legend [id]')]
      .filter((element) => element.id.endsWith(`-legend-item-${id}`))
      .map((element) => `${element.id} ${element.className}`);
  }
  return { registered: ids.filter((id) => id in window.seriesMap), sets, legend };
}

test('the four kinds: registries, legend kinds, display name and indicator records', async () => {
  await page.send(
    { action: 'create_candlestick_series', id: 'price', name: 'BTC', options: { upColor: '#0f0', priceScaleId: 'pane_x' } },
    { action: 'create_line_series', chartId: 'chart-0', seriesId: 'sma', name: 'SMA', options: { color: '#f00' },
      extra: { indicator: 'ind-sma', indicatorParams: { length: 20 }, owner_id: 7 }, indicatorParams: { length: 5 }, ind_type: 'sma' },
    { action: 'create_area_series', series_id: 'area', name: 'Area', indicator: 'ind-area', options: { lineColor: '#00f' } },
    { action: 'create_histogram_series', id: 'hist', name: 'Hist', indicator: 'ind-hist', options: { color: '#ff0' },
      indicatorMetadata: { length: { type: 'number' } } },
    { action: 'create_line_series', chartId: 'chart-1', id: 'other', name: 'Other', options: { color: '#abc' } },
  );
  const state = await page.run(registryState, ['price', 'sma', 'area', 'hist', 'other']);
  assert.deepEqual(state.registered, ['price', 'sma', 'area', 'hist', 'other']);
  assert.deepEqual(state.sets, { 'chart-0': ['price', 'sma', 'area', 'hist'], 'chart-1': ['other'] });
  assert.deepEqual(state.legend.price, ['chart-0-legend-item-price legend-item candle-item']);
  assert.deepEqual(state.legend.other, ['chart-1-legend-item-other legend-item']);

  const kinds = await page.run(() => Object.fromEntries(['price', 'sma', 'area', 'hist'].map((id) => [id, window.seriesMap[id].seriesType()])));
  assert.deepEqual(kinds, { price: 'Candlestick', sma: 'Line', area: 'Area', hist: 'Histogram' });
  assert.equal(await page.run(() => window.seriesMap.price._name), 'BTC');

  const records = await page.run(() => JSON.parse(JSON.stringify(window.indicatorsMetadata)));
  assert.deepEqual(records, {
    'ind-sma': { sid: 'sma', chartId: 'chart-0', params: { length: 20 }, metadata: {}, ownerId: 7, indType: 'sma', type: 'line' },
    'ind-hist': { sid: 'hist', chartId: 'chart-0', params: {}, metadata: { length: { type: 'number' } }, ownerId: null, indType: null, type: 'histogram' },
  });
  // The area series joins its indicator's legend group without a record.
  assert.equal(await page.run(() => Boolean(document.getElementById('chart-0-legend-group-ind-area'))), true);
  const info = (await page.consoleLines('info')).filter((line) => line.startsWith('[Chart]'));
  assert.deepEqual(info, ['[Chart] Created Indicator Series: sma for ind-sma', '[Chart] Created Indicator Series: other for Overlay']);
});

test('creation is idempotent whatever chart or options the repeat names', async () => {
  await page.send(
    { action: 'create_line_series', id: 's1', name: 'One', options: { color: '#111111' } },
    { action: 'create_line_series', id: 's1', name: 'Again', options: { color: '#222222' } },
    { action: 'create_area_series', chartId: 'chart-2', id: 's1', name: 'Elsewhere', options: {} },
  );
  const state = await page.run(registryState, ['s1']);
  assert.deepEqual(state.sets, { 'chart-0': ['s1'] });
  assert.deepEqual(state.legend.s1, ['chart-0-legend-item-s1 legend-item']);
  assert.equal(await page.run(() => window.seriesMap.s1.options().color), '#111111');
});

test('a pane scale lays the bands out for line, area and histogram, but not for a candlestick', async () => {
  const mainMargins = () => window.charts['chart-1'].priceScale('right').options().scaleMargins.bottom;
  const initial = await page.run(mainMargins);
  await page.send({ action: 'create_candlestick_series', chartId: 'chart-1', id: 'c', options: { upColor: '#0f0', priceScaleId: 'pane_c' } });
  assert.equal(await page.run(mainMargins), initial);
  await page.send({ action: 'create_histogram_series', chartId: 'chart-1', id: 'h', options: { color: '#0f0', priceScaleId: 'pane_h' } });
  assert.notEqual(await page.run(mainMargins), initial);
});

test('update_series_options restyles a series and leaves its legend entry; unknown ids do nothing', async () => {
  await page.send(
    { action: 'create_line_series', id: 's1', name: 'One', options: { color: '#111111' } },
    { action: 'update_series_options', id: 's1', options: { visible: false, lineWidth: 4 } },
    { action: 'update_series_options', id: 'missing', options: { visible: false } },
  );
  const options = await page.run(() => {
    const { visible, lineWidth, color } = window.seriesMap.s1.options();
    return { visible, lineWidth, color };
  });
  assert.deepEqual(options, { visible: false, lineWidth: 4, color: '#111111' });
  assert.deepEqual((await page.run(registryState, ['s1'])).legend.s1, ['chart-0-legend-item-s1 legend-item']);
  assert.deepEqual(await page.consoleLines('error'), []);
});

test('remove_series through the wrong chart is refused and changes nothing; through its own chart it removes', async () => {
  await page.send(
    { action: 'create_line_series', chartId: 'chart-1', id: 'a', name: 'A', indicator: 'ind-a', options: { color: '#fff' } },
    { action: 'create_line_series', chartId: 'chart-1', id: 'b', name: 'B', options: { color: '#fff' } },
    { action: 'remove_series', id: 'b' },
  );
  const errors = (await page.consoleLines('error')).filter((line) => line.startsWith('Error executing remove_series on chart-0'));
  assert.equal(errors.length, 1);
  assert.deepEqual((await page.run(registryState, ['a', 'b'])).registered, ['a', 'b']);

  await page.send({ action: 'remove_series', chartId: 'chart-1', id: 'b' }, { action: 'remove_series', chartId: 'chart-1', id: 'a' });
  const state = await page.run(registryState, ['a', 'b']);
  assert.deepEqual(state, { registered: [], sets: { 'chart-1': [] }, legend: { a: [], b: [] } });
  // The indicator record stays with its indicator.
  assert.equal(await page.run(() => window.indicatorsMetadata['ind-a'].sid), 'a');
  assert.equal(await page.run(() => window.getSeriesForChart('chart-1')), null);
});

test('getSeriesForChart skips removed series', async () => {
  await page.send(
    { action: 'create_line_series', chartId: 'chart-2', id: 'first', options: { color: '#fff' } },
    { action: 'create_line_series', chartId: 'chart-2', id: 'second', options: { color: '#fff' } },
  );
  const isSecond = () => window.getSeriesForChart('chart-2') === window.seriesMap.second;
  assert.equal(await page.run(() => window.getSeriesForChart('chart-2') === window.seriesMap.first), true);
  await page.send({ action: 'remove_series', chartId: 'chart-2', id: 'first' });
  assert.equal(await page.run(isSecond), true);
  assert.equal(await page.run(() => window.getSeriesForChart('chart-3')), null);
});

test('clear_all_series removes every series of the chart, volume included; the ids can be created again', async () => {
  await page.send(
    { action: 'clear_all_series', chartId: 'chart-2' },
    { action: 'create_candlestick_series', chartId: 'chart-2', id: 'p', name: 'P', options: { upColor: '#0f0' } },
    { action: 'create_line_series', chartId: 'chart-2', id: 'l', name: 'L', indicator: 'ind-l', options: { color: '#fff' } },
    { action: 'set_volume_data', chartId: 'chart-2', id: 'p', data: [{ time: 1, volume: 5, open: 1, close: 2 }] },
    { action: 'create_line_series', chartId: 'chart-3', id: 'keep', options: { color: '#fff' } },
    { action: 'clear_all_series', chartId: 'chart-2' },
  );
  const state = await page.run(registryState, ['p', 'l', 'volume-p', 'keep']);
  assert.deepEqual(state.registered, ['keep']);
  assert.deepEqual(state.sets['chart-2'], []);
  assert.deepEqual(state.legend, { p: [], l: [], 'volume-p': [], keep: ['chart-3-legend-item-keep legend-item'] });
  assert.equal(await page.run(() => Boolean(document.getElementById('chart-2-legend-group-ind-l'))), true);
  await page.send({ action: 'create_line_series', chartId: 'chart-2', id: 'p', options: { color: '#fff' } });
  assert.deepEqual((await page.run(registryState, ['p'])).sets['chart-2'], ['p']);
  assert.deepEqual((await page.consoleLines('error')), []);
});

test('series ids: the first set field of id, seriesId, series_id; the id-less series is one series', async () => {
  await page.send(
    { action: 'create_line_series', id: '', seriesId: 's1', series_id: 's2', options: { color: '#fff' } },
    { action: 'create_line_series', id: 0, seriesId: false, series_id: 's2', options: { color: '#fff' } },
    { action: 'create_line_series', options: { color: '#fff' } },
    { action: 'create_line_series', id: null, options: { color: '#000' } },
    { action: 'set_series_data', data: [{ time: 1, value: 3 }] },
    { action: 'create_line_series', id: 42, options: { color: '#fff' } },
    { action: 'set_series_data', seriesId: '42', data: [{ time: 1, value: 4 }] },
  );
  const state = await page.run(() => ({
    sets: [...window.chartSeriesMap['chart-0']].map(String),
    idless: { colour: window.seriesMap[undefined].options().color, points: window.seriesMap[undefined].data().length },
    data42: window.seriesMap['42'].data().map((point) => point.value),
  }));
  assert.deepEqual(state, { sets: ['s1', 's2', 'undefined', '42'], idless: { colour: '#fff', points: 1 }, data42: [4] });
});

test('ids such as "__proto__" and "constructor" are ordinary series ids', async () => {
  await page.send(
    { action: 'create_line_series', id: '__proto__', name: 'proto', options: { color: '#fff' } },
    { action: 'create_line_series', id: 'constructor', name: 'ctor', options: { color: '#fff' } },
    { action: 'set_series_data', id: '__proto__', data: [{ time: 1, value: 1 }] },
    { action: 'remove_series', id: 'constructor' },
  );
  const state = await page.run(registryState, ['__proto__', 'constructor']);
  assert.deepEqual(state.registered, ['__proto__']);
  assert.equal(await page.run(() => window.seriesMap.__proto__.data().length), 1);
  assert.equal(await page.run(() => Object.getPrototypeOf(window.seriesMap)), null);
  assert.deepEqual((await page.consoleLines('error')), []);
});

test('a creation without options is refused before anything is registered; the next one creates the series', async () => {
  await page.send(
    { action: 'create_line_series', id: 'bare', name: 'Bare', indicator: 'ind-bare' },
    { action: 'create_line_series', id: 'bare', name: 'Bare', indicator: 'ind-bare', options: { color: '#fff' } },
  );
  assert.deepEqual((await commandReports(page)).map((record) => record.message), ['create_line_series on chart-0: options is required']);
  const state = await page.run(registryState, ['bare']);
  assert.deepEqual(state.registered, ['bare']);
  assert.equal(await page.run(() => window.seriesMap.bare.options().color), '#fff');
  assert.equal(await page.run(() => 'ind-bare' in window.indicatorsMetadata), true);
});
