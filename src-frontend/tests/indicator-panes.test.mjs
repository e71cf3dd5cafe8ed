import { before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());

const T0 = 1704447000;
const points = (n) => Array.from({ length: n }, (_, i) => ({ time: T0 + i * 60, value: 50 + (i % 7) }));

function paneSeries(id, paneId, extra = {}) {
  return { action: 'create_line_series', chartId: 'chart-0', id, options: { color: '#2962ff', priceScaleId: paneId }, ...extra };
}

// Every margin of the chart's main scale and of the given pane scales, rounded.
function margins(paneIds) {
  const chart = window.charts['chart-0'];
  const round = (m) => [Math.round(m.top * 1e4) / 1e4, Math.round(m.bottom * 1e4) / 1e4];
  const result = { main: round(chart.priceScale('right').options().scaleMargins) };
  for (const id of paneIds) result[id] = round(chart.priceScale(id).options().scaleMargins);
  return result;
}

async function loadBands(count) {
  await page.load();
  const ids = Array.from({ length: count }, (_, i) => `pane_${String.fromCharCode(97 + i)}`);
  await page.send(
    { action: 'create_candlestick_series', chartId: 'chart-0', id: 'main', name: 'Main', options: {} },
    ...ids.flatMap((paneId) => [paneSeries(`s_${paneId}`, paneId), { action: 'set_series_data', chartId: 'chart-0', id: `s_${paneId}`, data: points(20) }]),
  );
  return ids;
}

test('band margins for one to four visible bands', async () => {
  const table = [
    [1, [0.1, 0.25], [[0.82, 0]]],
    [2, [0.1, 0.45], [[0.62, 0.2], [0.82, 0]]],
    [3, [0.1, 0.55], [[0.52, 0.3333], [0.6867, 0.1667], [0.8533, 0]]],
    [4, [0.1, 0.55], [[0.52, 0.375], [0.645, 0.25], [0.77, 0.125], [0.895, 0]]],
  ];
  for (const [n, main, bands] of table) {
    const ids = await loadBands(n);
    const got = await page.run(margins, ids);
    assert.deepEqual(got.main, main, `main scale with ${n} bands`);
    assert.deepEqual(ids.map((id) => got[id]), bands, `bands with ${n} bands`);
    assert.equal(await page.run((id) => window.charts['chart-0'].priceScale(id).options().borderVisible, ids[0]), false);
  }
});

test('bands are ordered by code units, so pane_10 sits above pane_2', async () => {
  await page.load();
  await page.send(paneSeries('two', 'pane_2'), paneSeries('ten', 'pane_10'), { action: 'set_series_data', id: 'two', data: points(5) });
  const got = await page.run(margins, ['pane_2', 'pane_10']);
  assert.deepEqual(got.pane_10, [0.62, 0.2]);
  assert.deepEqual(got.pane_2, [0.82, 0]);
});

test('a new pane series makes the other bands room before it exists', async () => {
  await page.load();
  await page.send(paneSeries('a', 'pane_a'), paneSeries('x', 'pane_a'));
  assert.deepEqual((await page.run(margins, ['pane_a'])).pane_a, [0.82, 0]);
  await page.send(paneSeries('b', 'pane_b'));
  // pane_b's own margins follow with the next layout run; pane_a already moved up.
  assert.deepEqual(await page.run(margins, ['pane_a']), { main: [0.1, 0.45], pane_a: [0.62, 0.2] });
});

test('hidden and shared bands', async () => {
  await page.load();
  await page.send(
    paneSeries('rsi', 'pane_rsi', { indicator: 'rsi', indicatorTypeName: 'RSI' }),
    paneSeries('macd', 'pane_macd', { indicator: 'macd', indicatorTypeName: 'MACD' }),
    paneSeries('signal', 'pane_macd', { indicator: 'macd', options: { color: '#f00', priceScaleId: 'pane_macd', visible: false } }),
    { action: 'set_series_data', id: 'rsi', data: points(5) },
  );
  // One visible and one hidden series in pane_macd: the band stays.
  assert.deepEqual(await page.run(margins, ['pane_macd', 'pane_rsi']), {
    main: [0.1, 0.45], pane_macd: [0.62, 0.2], pane_rsi: [0.82, 0],
  });

  // Hiding the only series of pane_rsi parks its scale and gives its room back.
  await page.run(() => window.toggleIndicatorVisibility('rsi', 'chart-0'));
  assert.deepEqual(await page.run(margins, ['pane_macd', 'pane_rsi']), {
    main: [0.1, 0.25], pane_macd: [0.82, 0], pane_rsi: [1, 0],
  });

  // With every band hidden the main area takes the whole chart again.
  await page.send({ action: 'update_series_options', id: 'macd', options: { visible: false } });
  await page.run(() => window.CommandHandlers.ensurePaneLayout(window.charts['chart-0']));
  assert.deepEqual(await page.run(margins, ['pane_macd', 'pane_rsi']), {
    main: [0.1, 0.1], pane_macd: [1, 0], pane_rsi: [1, 0],
  });
  assert.deepEqual(await page.consoleLines('error'), []);
});

test('thirty visible bands: the toolkit accepts the layout and every band keeps a positive height', async () => {
  const ids = await loadBands(30);
  const got = await page.run(margins, ids);
  assert.deepEqual(await page.consoleLines('error'), []);
  assert.deepEqual(got.main, [0.1, 0.55]);
  let previousTop = 0;
  for (const id of ids) {
    const [top, bottom] = got[id];
    assert.ok(top >= 0 && bottom >= 0 && top + bottom < 1, `${id}: ${top}, ${bottom}`);
    assert.ok(top > previousTop, `${id} lies below the band before it`);
    previousTop = top;
  }
  // Together the bands still hold the lower half of the chart.
  assert.ok(Math.abs(got[ids[0]][0] - 0.5) < 0.02);
  assert.equal(got[ids.at(-1)][1], 0);
});
