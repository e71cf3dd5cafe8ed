import { before, after, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';
import { commandReports } from './command-reports.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());

const bars = Array.from({ length: 10 }, (_, i) => ({ time: 1000 + i * 60, value: 100 + i }));

beforeEach(async () => {
  await page.load();
  await page.send(
    { action: 'create_line_series', id: 's1', name: 's1', options: { color: '#fff' } },
    { action: 'set_series_data', id: 's1', data: bars },
    { action: 'create_line_series', chartId: 'chart-1', id: 's2', name: 's2', options: { color: '#fff' } },
  );
});

// The toolkit's own lines of a series: [price, colour, width, style, title].
function linesOf(seriesId) {
  return page.run((id) => window.seriesMap[id].priceLines().map((line) => {
    const { price, color, lineWidth, lineStyle, title } = line.options();
    return [price, color, lineWidth, lineStyle, title];
  }), seriesId);
}

test('moving a line by price alone keeps its look; removing it takes it off the series', async () => {
  const look = { color: '#ff9800', lineWidth: 3, lineStyle: 1, title: 'Stop' };
  await page.send(
    { action: 'create_price_line', id: 's1', line_id: 'stop', options: { price: 104, ...look } },
    { action: 'update_price_line', line_id: 'stop', options: { price: 106.5 } },
  );
  assert.deepEqual(await linesOf('s1'), [[106.5, '#ff9800', 3, 1, 'Stop']]);
  await page.send({ action: 'remove_price_line', line_id: 'stop' });
  assert.deepEqual(await linesOf('s1'), []);
  assert.equal(await page.run(() => window.PriceLineManager._lines.size), 0);
});

test('a line id in use is taken over: the earlier line leaves its series', async () => {
  await page.send(
    { action: 'create_price_line', id: 's1', line_id: 'entry', options: { price: 101 } },
    { action: 'create_price_line', chartId: 'chart-1', id: 's2', line_id: 'entry', options: { price: 102 } },
  );
  assert.deepEqual(await linesOf('s1'), []);
  assert.deepEqual((await linesOf('s2')).map(([price]) => price), [102]);
  // 7 and "7" are two ids.
  await page.send(
    { action: 'create_price_line', id: 's1', line_id: 7, options: { price: 103 } },
    { action: 'create_price_line', id: 's1', line_id: '7', options: { price: 104 } },
  );
  assert.deepEqual((await linesOf('s1')).map(([price]) => price), [103, 104]);
  assert.equal(await page.run(() => window.PriceLineManager._lines.get('entry').seriesId), 's2');
});

test('lines of missing series: nothing is made, and a removed series leaves only its entry to forget', async () => {
  await page.send(
    { action: 'create_price_line', id: 'ghost', line_id: 'g', options: { price: 1 } },
    { action: 'update_price_line', line_id: 'g', options: { price: 2 } },
    { action: 'remove_price_line', line_id: 'g' },
    { action: 'create_price_line', id: 's1', line_id: 'gone-with-series', options: { price: 105 } },
    { action: 'remove_series', id: 's1' },
    { action: 'remove_price_line', line_id: 'gone-with-series' },
  );
  assert.equal(await page.run(() => window.PriceLineManager._lines.size), 0);
  assert.deepEqual(await page.consoleLines('error'), []);
});

test('a command without a line id, options, a numeric price or a known style is refused by name', async () => {
  await page.send({ action: 'create_price_line', id: 's1', line_id: 'kept', options: { price: 101, color: '#f00' } });
  const refusals = [
    [{ action: 'create_price_line', id: 's1', options: { price: 1 } }, 'line_id is required'],
    [{ action: 'create_price_line', id: 's1', line_id: 'kept' }, 'options is required'],
    [{ action: 'create_price_line', id: 's1', line_id: 'kept', options: { color: '#0f0' } }, 'options.price is required'],
    [{ action: 'update_price_line', line_id: 'kept', options: { price: '102' } }, 'options.price must be a number, got "102"'],
    [{ action: 'update_price_line', line_id: 'kept', options: 5 }, 'options must be an object, got 5'],
    [{ action: 'create_price_line', id: 's1', line_id: 'kept', options: { price: 1, lineStyle: 5 } }, 'options.lineStyle must be one of 0, 1, 2, 3, 4, got 5'],
    [{ action: 'update_price_line', line_id: 'kept', options: { lineStyle: 2.5 } }, 'options.lineStyle must be a whole number, got 2.5'],
    [{ action: 'remove_price_line' }, 'line_id is required'],
  ];
  await page.send(...refusals.map(([command]) => command));
  assert.deepEqual((await commandReports(page)).map((record) => record.message),
    refusals.map(([command, reason]) => `${command.action} on chart-0: ${reason}`));
  assert.deepEqual(await linesOf('s1'), [[101, '#f00', 1, 2, '']]);
  // The chart still paints: a screenshot comes back.
  await page.send({ action: 'take_screenshot' });
  assert.equal((await page.invokes('emit_to_backend')).filter((call) => call.args.action === 'screenshot').length, 1);
});
