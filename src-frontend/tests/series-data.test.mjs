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
    { action: 'create_line_series', id: 'line', name: 'Line', options: { color: '#fff' } },
    { action: 'create_candlestick_series', id: 'candle', name: 'Candle', options: { upColor: '#0f0' } },
  );
});

const points = (n, from = 0) => Array.from({ length: n }, (_, i) => ({ time: 1000 + (from + i) * 60, value: from + i }));

test('a full load maps close to value and drops points without a numeric value', async () => {
  const data = [
    { time: 1, value: 1 },
    { time: 2, close: 2 },
    { time: 3, value: null, close: 3 },
    { time: 4, value: 'high' },
    { time: 5 },
    null,
    { time: 6, value: 6, close: 60, color: '#123456' },
    { time: 7, value: null },
  ];
  await page.send({ action: 'set_series_data', id: 'line', data });
  const loaded = await page.run(() => window.seriesMap.line.data());
  assert.deepEqual(loaded, [{ time: 1, value: 1 }, { time: 2, value: 2 }, { time: 6, value: 6, color: '#123456' }]);
  assert.deepEqual((await page.consoleLines('error')), []);
});

test('candlestick points keep their prices and are dropped without value or close', async () => {
  await page.send({ action: 'set_series_data', id: 'candle', data: [
    { time: 1, open: 1, high: 3, low: 0.5, close: 2 },
    { time: 2, open: 2, high: 3, low: 1 },
  ] });
  assert.deepEqual(await page.run(() => window.seriesMap.candle.data()), [{ time: 1, open: 1, high: 3, low: 0.5, close: 2 }]);
});

test('the whole list reaches the toolkit in one call', async () => {
  const calls = await page.run((data) => {
    const series = window.seriesMap.line;
    const lengths = [];
    const setData = series.setData.bind(series);
    series.setData = (list) => { lengths.push(list.length); return setData(list); };
    window.handleCommand({ action: 'set_series_data', id: 'line', data });
    return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(lengths))));
  }, points(1000));
  assert.deepEqual(calls, [1000]);
});

test('more than 5 points fit the view; 5 or fewer, or an empty list, leave it alone', async () => {
  await page.run(() => {
    const timeScale = window.charts['chart-0'].timeScale();
    const fitContent = timeScale.fitContent.bind(timeScale);
    window.__fits = 0;
    timeScale.fitContent = () => { window.__fits += 1; fitContent(); };
  });
  const cases = [[points(6), 1], [points(5, 10), 0], [[], 0], [points(7, 20), 1]];
  for (const [data, fits] of cases) {
    await page.run(() => { window.__fits = 0; });
    await page.send({ action: 'set_series_data', id: 'line', data });
    assert.equal(await page.run(() => window.__fits), fits, `${data.length} points`);
  }
  const shown = await page.run(() => window.charts['chart-0'].timeScale().getVisibleLogicalRange());
  assert.ok(Math.abs(shown.from) < 1 && Math.abs(shown.to - 6) < 1, JSON.stringify(shown));
});

test('data that is not a list is refused and leaves the series as it was', async () => {
  await page.send({ action: 'set_series_data', id: 'line', data: points(3) });
  await page.send(
    { action: 'set_series_data', id: 'line', data: 'abc' },
    { action: 'set_series_data', id: 'line', data: { time: 1, value: 2 } },
  );
  assert.deepEqual((await commandReports(page)).map((record) => record.message), [
    'set_series_data on chart-0: data must be a list, got "abc"',
    'set_series_data on chart-0: data must be a list, got {"time":1,"value":2}',
  ]);
  assert.equal(await page.run(() => window.seriesMap.line.data().length), 3);
});

test('set_series_data for an unknown series warns and changes nothing', async () => {
  await page.send({ action: 'set_series_data', id: 'ghost', data: points(3) });
  const warnings = await page.consoleLines('warn');
  assert.ok(warnings.includes('[JS] set_series_data: Series NOT found: ghost'), warnings.join('\n'));
  assert.equal(await page.run(() => 'ghost' in window.seriesMap), false);
});

test('streaming: same time replaces, later time appends, earlier time is ignored silently', async () => {
  await page.send(
    { action: 'set_series_data', id: 'line', data: points(3) },
    { action: 'update_series_data', id: 'line', data: { time: 1120, value: 20 } },
    { action: 'update_series_data', id: 'line', data: { time: 1180, value: 30 } },
    { action: 'update_series_data', id: 'line', data: { time: 1000, value: 99 } },
    { action: 'update_series_data', id: 'ghost', data: { time: 1000, value: 99 } },
  );
  const values = await page.run(() => window.seriesMap.line.data().map((point) => [point.time, point.value]));
  assert.deepEqual(values, [[1000, 0], [1060, 1], [1120, 20], [1180, 30]]);
  assert.deepEqual((await page.consoleLines('error')), []);
});

test('revisions of one bar arriving together reach the toolkit once, with the same end result', async () => {
  const bar = (time, close, id = 'candle', extra = {}) => ({
    action: 'update_series_data', id, ...extra, data: { time, open: 1, high: 9, low: 0, close },
  });
  await page.send(
    { action: 'set_series_data', id: 'candle', data: [{ time: 100, open: 1, high: 9, low: 0, close: 1 }] },
    { action: 'set_series_data', id: 'line', data: points(2) },
  );
  await page.run(() => {
    window.__updates = [];
    for (const id of ['candle', 'line']) {
      const series = window.seriesMap[id];
      const update = series.update.bind(series);
      series.update = (point) => { window.__updates.push([id, point.time, point.close ?? point.value]); return update(point); };
      const updateEach = series.updateEach.bind(series);
      series.updateEach = (list) => {
        window.__updates.push(...list.map((point) => [id, point.time, point.close ?? point.value]));
        return updateEach(list);
      };
    }
  });
  await page.send(
    bar(100, 2), bar(100, 3),                       // revisions of the last bar: only the final one counts
    bar(160, 4), bar(160, 5), bar(160, 6),          // a new bar and its revisions
    bar(50, 7), bar(50, 8),                         // older than the last bar: ignored either way
    // another series' update in between does not hide the later revision
    bar(160, 9), { action: 'update_series_data', id: 'line', data: { time: 1120, value: 1 } }, bar(160, 10),
    bar(160, 11), bar(160, 12, 'candle', { chartId: 'chart-1' }),  // the next one names another chart
  );
  const updates = await page.run(() => window.__updates);
  // The last point of a run goes with it even when a point after another series' revises it.
  assert.deepEqual(updates, [
    ['candle', 100, 3], ['candle', 160, 6], ['candle', 50, 8], ['candle', 160, 9], ['line', 1120, 1],
    ['candle', 160, 11], ['candle', 160, 12],
  ]);
  const data = await page.run(() => window.seriesMap.candle.data().map((point) => [point.time, point.close]));
  assert.deepEqual(data, [[100, 3], [160, 12]]);
  assert.deepEqual((await page.consoleLines('error')), []);
});

test('a run of streamed points: each refused point is reported in its turn, its neighbours are taken', async () => {
  await page.send({ action: 'set_series_data', id: 'line', data: points(3) });
  const earlier = (await page.invokes('page_log')).length;
  const point = (time, value) => ({ action: 'update_series_data', id: 'line', data: { time, value } });
  await page.send(
    point(1180, 1), point(1240, 2),
    point('not a time', 3),                       // refused with an error
    point(1000, 4),                               // older than the last bar: ignored
    point(1300, 5),
    { action: 'no_such_action' },                 // ends the run, warned about after the error
    point(1360, 6), point(1360, 7), { ...point(1420, 8), chartId: 'chart-9' },
  );
  const values = await page.run(() => window.seriesMap.line.data().map((each) => [each.time, each.value]));
  assert.deepEqual(values, [[1000, 0], [1060, 1], [1120, 2], [1180, 1], [1240, 2], [1300, 5], [1360, 7]]);
  const records = (await page.invokes('page_log')).slice(earlier).map((call) => [call.args.level, call.args.message]);
  assert.equal(records.length, 3, JSON.stringify(records));
  assert.equal(records[0][0], 'ERROR');
  assert.match(records[0][1], /^update_series_data on chart-0: /);
  assert.deepEqual(records.slice(1), [
    ['WARN', 'no_such_action on chart-0: unknown command action'],
    ['WARN', 'update_series_data on chart-9: dropped: no chart "chart-9"'],
  ]);
  const errors = await page.consoleLines('error');
  assert.equal(errors.filter((line) => line.startsWith('Update failed for line:')).length, 1, errors.join('\n'));
});

test('any other refusal of a streamed point is logged and reported', async () => {
  await page.send({ action: 'update_series_data', seriesId: 'line', data: { time: 'not a time', value: 1 } });
  const errors = await page.consoleLines('error');
  assert.ok(errors.some((line) => line.startsWith('Update failed for line:')), errors.join('\n'));
  assert.ok(errors.some((line) => line.startsWith('Error executing update_series_data on chart-0')), errors.join('\n'));
});

test('data commands carrying indicator naming refresh the legend', async () => {
  await page.send(
    { action: 'set_series_data', id: 'line', indicator: 'ind-1', indicatorType: 'RSI', data: [] },
    { action: 'update_series_data', id: 'candle', humanName: 'Main', extra: {}, indicatorType: 'EMA', data: { time: 1, open: 1, high: 1, low: 1, close: 1 } },
  );
  const legend = await page.run(() => ({
    group: document.getElementById('chart-0-legend-group-ind-1')?.querySelector('.legend-group-header .legend-name')?.textContent,
    candleEntry: document.getElementById('chart-0-legend-item-candle')?.className,
  }));
  assert.match(legend.group, /^RSI/);
  // Without a kind the entry is rebuilt as a plain one.
  assert.equal(legend.candleEntry, 'legend-item');
});

test('volume: created once under "volume-" + id with its legend entry, colours, and scale margins', async () => {
  const bars = [
    { time: 1, volume: 10, open: 1, close: 2 },
    { time: 2, volume: 20, open: 2, close: 2 },
    { time: 3, volume: 30, open: 3, close: 1 },
    { time: 4, volume: 40, close: 1 },
  ];
  await page.send({ action: 'set_volume_data', chartId: 'chart-0', id: 'candle', data: bars });
  const state = await page.run(() => {
    const volume = window.seriesMap['volume-candle'];
    const options = volume.options();
    return {
      inSet: window.chartSeriesMap['chart-0'].has('volume-candle'),
      options: [options.color, options.priceFormat.type, options.priceScaleId],
      margins: window.charts['chart-0'].priceScale('volume').options().scaleMargins,
      bars: volume.data().map((bar) => [bar.time, bar.value, bar.color]),
      legend: document.getElementById('chart-0-legend-item-volume-candle')?.textContent,
    };
  });
  const up = 'rgba(38, 166, 154, 0.5)';
  const down = 'rgba(239, 83, 80, 0.5)';
  assert.deepEqual(state.options, ['#26a69a', 'volume', 'volume']);
  assert.deepEqual(state.margins, { top: 0.8, bottom: 0 });
  assert.deepEqual(state.bars, [[1, 10, up], [2, 20, up], [3, 30, down], [4, 40, down]]);
  assert.equal(state.inSet, true);
  assert.match(state.legend, /Volume/);

  await page.run(() => { window.__volume = window.seriesMap['volume-candle']; });
  await page.send(
    { action: 'set_volume_data', chartId: 'chart-0', id: 'candle', data: [{ time: 5, volume: 1, open: 1, close: 1 }] },
    { action: 'update_volume_data', chartId: 'chart-0', id: 'candle', data: { time: 6, volume: 2, open: 2, close: 1 } },
  );
  const after = await page.run(() => ({
    same: window.__volume === window.seriesMap['volume-candle'],
    bars: window.seriesMap['volume-candle'].data().map((bar) => [bar.time, bar.value, bar.color]),
    entries: document.querySelectorAll('[id="chart-0-legend-item-volume-candle"]').length,
  }));
  assert.deepEqual(after, { same: true, bars: [[5, 1, up], [6, 2, down]], entries: 1 });
});

test('volume failures: no data refused before anything is created, older streamed bar reported, missing histogram ignored', async () => {
  await page.send(
    { action: 'update_volume_data', id: 'line', data: { time: 1, volume: 1 } },
    { action: 'set_volume_data', id: 'line' },
    { action: 'set_volume_data', id: 'candle', data: [{ time: 10, volume: 1, open: 1, close: 2 }] },
    { action: 'update_volume_data', id: 'candle', data: { time: 5, volume: 1, open: 1, close: 2 } },
    { action: 'update_volume_data', id: 'candle' },
  );
  const reports = (await commandReports(page)).map(({ level, message }) => `${level} ${message}`);
  assert.equal(reports.length, 3, reports.join('\n'));
  assert.equal(reports[0], 'WARN set_volume_data on chart-0: data is required');
  assert.match(reports[1], /^ERROR update_volume_data on chart-0: /);
  assert.equal(reports[2], 'WARN update_volume_data on chart-0: data is required');
  const state = await page.run(() => ({
    lineVolume: 'volume-line' in window.seriesMap,
    lineLegend: Boolean(document.getElementById('chart-0-legend-item-volume-line')),
    candleBars: window.seriesMap['volume-candle'].data().length,
  }));
  assert.deepEqual(state, { lineVolume: false, lineLegend: false, candleBars: 1 });
});

// A long load the host hands over in parts may reach the handler as rows made for the
// toolkit (core/load-rows.js): the series ends up as a load of the same points sent whole.
test('a load handed over in parts gives each kind of series what a whole one does', async () => {
  const differences = await page.run(async () => {
    const candles = Array.from({ length: 2000 }, (_, k) => ({ time: 1000 + 60 * k, open: k, high: k + 2, low: k - 1, close: k + 1 }));
    const values = candles.map(({ time, close }) => ({ time, value: close }));
    const inParts = (command) => {
      const line = JSON.stringify(command);
      const parts = Math.ceil(line.length / 2048);
      for (let k = 0; k < parts; k++) {
        window.lumoraHost.deliverPart('command', line.slice(k * 2048, (k + 1) * 2048), k, k === parts - 1, true);
      }
    };
    const idle = async () => {
      while (window.CommandQueue.isProcessing) await new Promise((resolve) => setTimeout(resolve, 5));
    };
    const found = [];
    for (const [id, data] of [['candle', candles], ['line', candles], ['line', values], ['candle', values]]) {
      window.handleCommand({ action: 'set_series_data', id, data });
      await idle();
      const whole = JSON.stringify(window.seriesMap[id].data());
      window.handleCommand({ action: 'set_series_data', id, data: [] });
      inParts({ action: 'set_series_data', id, data });
      await idle();
      if (JSON.stringify(window.seriesMap[id].data()) !== whole) found.push(`${id} from ${data === values ? 'values' : 'candles'}`);
    }
    return found;
  });
  assert.deepEqual(differences, []);
});
