import { before, after, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';
import { commandReports } from './command-reports.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());
beforeEach(async () => {
  await page.load();
  await page.send(
    { action: 'create_candlestick_series', id: 'btc', name: 'BTC', options: {} },
    { action: 'set_series_data', id: 'btc', data: bars(1000, 1000) },
    { action: 'set_volume_data', id: 'btc', data: volume(1000, 1000) },
    { action: 'create_candlestick_series', chartId: 'chart-1', id: 'eth', name: 'ETH', options: {} },
    { action: 'set_series_data', chartId: 'chart-1', id: 'eth', data: bars(1000, 1000) },
  );
});

const T0 = 1_700_000_000;
const bar = (i) => ({ time: T0 + i * 60, open: 100 + (i % 7), high: 110 + (i % 7), low: 90, close: 101 + (i % 5) });
const bars = (n, from) => Array.from({ length: n }, (_, i) => bar(from + i));
const volume = (n, from) => bars(n, from).map(({ time, open, close }) => ({ time, volume: 10 + (time % 13), open, close }));

const requests = async () => (await page.invokes('emit_to_backend'))
  .map((call) => call.args).filter((record) => record.action === 'history_needed');

// Shows bars `from` to `to` of a chart by logical index and waits for a frame.
async function show(chartId, from, to) {
  await page.run((id, range) => {
    window.charts[id].timeScale().setVisibleLogicalRange(range);
    return new Promise((resolve) => requestAnimationFrame(() => resolve()));
  }, chartId, { from, to });
}

test('one history_needed per approach to the first bar, for subscribed charts only, and again once data came', async () => {
  await show('chart-0', 10, 110);
  await show('chart-1', 10, 110);
  assert.deepEqual(await requests(), [], 'nothing before subscribe');

  // Subscribing while the start is in view asks at once; scrolling about there asks no more.
  await page.send({ action: 'subscribe', events: ['history'] });
  await show('chart-0', 5, 105);
  await show('chart-0', 0, 100);
  await show('chart-1', 0, 100);
  assert.deepEqual(await requests(), [{ action: 'history_needed', data: { chartId: 'chart-0', seriesId: 'btc', firstTime: T0 + 1000 * 60 } }]);

  // Older bars answer it: far from the new start nothing is asked, near it again.
  await page.send({ action: 'prepend_series_data', id: 'btc', data: bars(500, 500) });
  await show('chart-0', 700, 800);
  assert.equal((await requests()).length, 1);
  await show('chart-0', 50, 150);
  assert.deepEqual((await requests()).at(-1).data, { chartId: 'chart-0', seriesId: 'btc', firstTime: T0 + 500 * 60 });

  // Unsubscribed, a new approach is not reported; all charts at once reach chart-1.
  await page.send(
    { action: 'unsubscribe', events: ['history'] },
    { action: 'set_series_data', id: 'btc', data: bars(1000, 2000) },
    { action: 'subscribe', allCharts: true, events: ['history'] },
  );
  const asked = (await requests()).map(({ data }) => `${data.chartId} ${data.seriesId}`);
  assert.deepEqual(asked, ['chart-0 btc', 'chart-0 btc', 'chart-0 btc', 'chart-1 eth']);
});

test('a prepend keeps the bars in view where they are and adds only older points, with their volume', async () => {
  await show('chart-0', 300, 400);
  const before = await page.run(() => {
    const timeScale = window.charts['chart-0'].timeScale();
    return [1300, 1350, 1399].map((i) => timeScale.timeToCoordinate(1_700_000_000 + i * 60));
  });
  await page.send({
    action: 'prepend_series_data', id: 'btc',
    data: [...bars(200, 800), bar(1000), bar(1001)],
    volume: volume(200, 800),
  });
  const after = await page.run(() => {
    const timeScale = window.charts['chart-0'].timeScale();
    return [1300, 1350, 1399].map((i) => timeScale.timeToCoordinate(1_700_000_000 + i * 60));
  });
  assert.deepEqual(after, before);
  const loaded = await page.run(() => [window.seriesMap.btc.data(), window.seriesMap['volume-btc'].data().length]);
  assert.deepEqual(loaded[0].slice(0, 200), bars(200, 800));
  assert.equal(loaded[0].length, 1200);
  assert.deepEqual(loaded[0][200], bar(1000));
  assert.equal(loaded[1], 1200);
  assert.deepEqual((await commandReports(page)).map((record) => record.message), [
    "prepend_series_data on chart-0: 2 points of data not older than the series' first bar left out",
  ]);
});

test('with the charts in sync, a prepend moves none of them', async () => {
  await page.send({ action: 'set_layout', layout: '2x1' }, { action: 'set_sync', data: { enabled: true } });
  await show('chart-0', 300, 400);
  await page.run(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const range = () => page.run(() => window.charts['chart-1'].timeScale().getVisibleLogicalRange());
  const before = await range();
  await page.send({ action: 'prepend_series_data', id: 'btc', data: bars(500, 500) });
  await page.run(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  assert.deepEqual(await range(), before);
});

test('a prepend out of order or for an unknown series changes nothing', async () => {
  const cases = [
    [{ id: 'btc', data: [bar(10), bar(9)] }, "prepend_series_data on chart-0: data[1].time must be a time after the one before it"],
    [{ id: 'btc', data: [bar(9)], volume: [...volume(1, 9), ...volume(1, 9)] }, "prepend_series_data on chart-0: volume[1].time must be a time after the one before it"],
    [{ id: 'ghost', data: [bar(9)] }, 'prepend_series_data on chart-0: unknown series "ghost"'],
  ];
  for (const [fields, message] of cases) {
    await page.send({ action: 'prepend_series_data', ...fields });
    assert.equal((await commandReports(page)).at(-1)?.message, message);
  }
  assert.equal(await page.run(() => window.seriesMap.btc.data().length), 1000);
});
