import { before, after, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';
import { commandReports } from './command-reports.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());

const bars = (n) => Array.from({ length: n }, (_, i) => ({ time: 1e9 + i * 60, value: 100 + i }));

// Every chart but chart-3 gets a series; calls of the crosshair operations are recorded per chart.
beforeEach(async () => {
  await page.load();
  const commands = [{ action: 'set_layout', layout: '2x2' }];
  for (const chartId of ['chart-0', 'chart-1', 'chart-2']) {
    commands.push(
      { action: 'create_line_series', chartId, id: `s-${chartId}`, options: { color: '#fff' } },
      { action: 'set_series_data', chartId, id: `s-${chartId}`, data: bars(300) },
    );
  }
  await page.send(...commands);
  await page.run(() => {
    window.__crosshair = [];
    window.__rangeSets = [];
    for (const [chartId, chart] of Object.entries(window.charts)) {
      const set = chart.setCrosshairPosition.bind(chart);
      const clear = chart.clearCrosshairPosition.bind(chart);
      chart.setCrosshairPosition = (price, time, series) => {
        window.__crosshair.push([chartId, 'set', Number.isNaN(price), time, series === window.getSeriesForChart(chartId)]);
        set(price, time, series);
      };
      chart.clearCrosshairPosition = () => { window.__crosshair.push([chartId, 'clear']); clear(); };
      const timeScale = chart.timeScale();
      const setRange = timeScale.setVisibleLogicalRange.bind(timeScale);
      timeScale.setVisibleLogicalRange = (range) => { window.__rangeSets.push(chartId); setRange(range); };
    }
  });
});

function ranges() {
  return Object.fromEntries(Object.entries(window.charts).map(([chartId, chart]) => {
    const range = chart.timeScale().getVisibleLogicalRange();
    return [chartId, range && [Math.round(range.from * 100) / 100, Math.round(range.to * 100) / 100]];
  }));
}

async function zoom(chartId, from, to) {
  await page.run((id, range) => window.charts[id].timeScale().setVisibleLogicalRange(range), chartId, { from, to });
  await page.waitForIdle();
  // A range change reaches the toolkit's listeners in the frame that applies it; a
  // mirrored one is applied in the next frame, and its echo comes in the one after.
  await page.run(async () => {
    for (let frame = 0; frame < 3; frame++) await new Promise((resolve) => requestAnimationFrame(resolve));
  });
}

test('with synchronisation off, zooming one chart leaves the others alone', async () => {
  const before = await page.run(ranges);
  await zoom('chart-0', 10, 50);
  const after = await page.run(ranges);
  assert.deepEqual(after['chart-0'], [10, 50]);
  for (const chartId of ['chart-1', 'chart-2']) assert.deepEqual(after[chartId], before[chartId]);
});

test('with synchronisation on in 2x2, zooming chart 2 moves every other chart to the same bar positions, once', async () => {
  await page.send({ action: 'set_sync', data: { enabled: true } });
  await zoom('chart-2', 20, 80);
  const after = await page.run(ranges);
  for (const chartId of ['chart-0', 'chart-1', 'chart-2']) assert.deepEqual(after[chartId], [20, 80], chartId);
  // One programmatic change per chart: the source's own plus one per target (chart-3, without
  // data, is asked too and keeps no range), and nothing mirrored back.
  const sets = await page.run(() => window.__rangeSets.sort());
  assert.deepEqual(sets, ['chart-0', 'chart-1', 'chart-2', 'chart-3']);
});

test('hidden charts are not moved, but a change on a hidden chart is mirrored to the shown one', async () => {
  await page.send({ action: 'set_sync', data: { enabled: true } }, { action: 'set_layout', layout: 'single' });
  const before = await page.run(ranges);
  await zoom('chart-0', 30, 60);
  let after = await page.run(ranges);
  assert.deepEqual(after['chart-0'], [30, 60]);
  for (const chartId of ['chart-1', 'chart-2']) assert.deepEqual(after[chartId], before[chartId], chartId);

  // A full load on hidden chart 1 fits its view, and that change reaches chart 0.
  await page.send({ action: 'set_series_data', chartId: 'chart-1', id: 's-chart-1', data: bars(50) });
  after = await page.run(ranges);
  assert.deepEqual(after['chart-0'], after['chart-1']);
  assert.notDeepEqual(after['chart-0'], [30, 60]);
  assert.deepEqual(after['chart-2'], before['chart-2']);
});

test('crosshair moves are mirrored by time to shown charts with series, and cleared when the pointer leaves', async () => {
  await page.send({ action: 'set_sync', data: { enabled: true } });
  const [cell0] = await page.driver.findElements({ css: '#chart-cell-0 canvas' });
  const actions = page.driver.actions({ async: true });
  await actions.move({ origin: cell0, x: 50, y: 0 }).perform();
  await page.waitFor(() => window.__crosshair.length >= 2);
  const moved = await page.run(() => window.__crosshair.splice(0));
  const targets = moved.map(([chartId, kind, priceIsNaN, time, firstSeries]) => [chartId, kind, priceIsNaN, typeof time, firstSeries]);
  // chart-3 has no series and is left alone; the source itself is not touched.
  assert.deepEqual(targets.slice(0, 2), [['chart-1', 'set', true, 'number', true], ['chart-2', 'set', true, 'number', true]]);
  assert.ok(!moved.some(([chartId]) => chartId === 'chart-0' || chartId === 'chart-3'), JSON.stringify(moved));
  const times = new Set(moved.map((call) => call[3]));
  assert.equal(times.size, 1);

  const title = await page.driver.findElement({ css: '#titlebar' });
  await page.driver.actions({ async: true }).move({ origin: title }).perform();
  await page.waitFor(() => window.__crosshair.some((call) => call[1] === 'clear'));
  const left = await page.run(() => window.__crosshair.filter((call) => call[1] === 'clear').map((call) => call[0]).sort());
  assert.deepEqual(left, ['chart-1', 'chart-2', 'chart-3']);
});

test('set_sync false clears the crosshair on every chart at once; set_sync needs data.enabled', async () => {
  await page.send({ action: 'set_sync', data: { enabled: true } }, { action: 'set_sync', data: { enabled: false } });
  const cleared = await page.run(() => window.__crosshair.filter((call) => call[1] === 'clear').map((call) => call[0]).sort());
  assert.deepEqual(cleared, ['chart-0', 'chart-1', 'chart-2', 'chart-3']);
  assert.equal(await page.run(() => window.SyncManager.enabled), false);
  await page.send({ action: 'set_sync' }, { action: 'set_sync', data: { enabled: 'yes' } });
  assert.deepEqual((await commandReports(page)).map((record) => record.message), [
    'set_sync on chart-0: data is required',
    'set_sync on chart-0: data.enabled must be true or false, got "yes"',
  ]);
  assert.equal(await page.run(() => window.SyncManager.charts.length), 4);
});
