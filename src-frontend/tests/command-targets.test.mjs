// Commands that name something that does not exist do nothing and say so, once each,
// with their input line; the same commands on things that exist say nothing.
import { before, after, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import declaration from '../core/protocol/commands.json' with { type: 'json' };
import { openPage } from './harness/page.mjs';
import { commandReports } from './command-reports.mjs';
import { placed } from './drawing-fixture.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());
beforeEach(async () => { await page.load(); });

const bar = (time) => ({ time, open: 100, high: 102, low: 99, close: 101, volume: 5 });
const bars = [1000, 1060, 1120].map(bar);
const point = { time: 1120, value: 3 };
const marker = { time: 1060, position: 'aboveBar', shape: 'circle', id: 'm' };
const box = { start_time: 1000, end_time: 1120, top_price: 102, bottom_price: 99 };
const tool = { type: 'trendline', start_time: 1000, start_price: 99, end_time: 1120, end_price: 102 };
const position = { type: 'long', entry_price: 100, tp_price: 102, sl_price: 99, start_time: 1000 };

// Something of every kind that a command can name.
const FIXTURE = [
  { action: 'create_candlestick_series', id: 's', name: 'S', options: {} },
  { action: 'set_series_data', id: 's', data: bars },
  { action: 'set_volume_data', id: 's', data: bars },
  { action: 'create_line_series', id: 'rsi-line', indicator: 'rsi', name: 'RSI', options: { priceScaleId: 'pane_rsi' } },
  { action: 'set_series_data', id: 'rsi-line', data: [point] },
  { action: 'create_line_series', id: 'carrier', options: {} },
  { action: 'add_marker', id: 's', data: marker },
  { action: 'create_price_line', id: 's', line_id: 'pl', options: { price: 100 } },
  { action: 'create_box', id: 'b', data: box },
  { action: 'create_position', id: 'p', data: position },
  { action: 'create_line_tool', id: 't', data: tool },
];

// [command on something that exists, the field that names it, the reason when it names
// "ghost" instead]. Removals come last: the commands on existing things run in order.
const CASES = [
  [{ action: 'update_series_options', id: 's', options: { visible: true } }, 'id', 'unknown series "ghost"'],
  [{ action: 'set_series_data', id: 's', data: bars }, 'id', 'unknown series "ghost"'],
  [{ action: 'update_series_data', id: 's', data: bar(1180) }, 'id', 'unknown series "ghost"'],
  [{ action: 'update_volume_data', id: 's', data: bar(1180) }, 'id', 'unknown volume "ghost"'],
  [{ action: 'add_marker', id: 's', data: { ...marker, id: 'm2' } }, 'id', 'unknown series "ghost": its markers are kept until it exists'],
  [{ action: 'add_markers_bulk', id: 's', data: [marker] }, 'id', 'unknown series "ghost": its markers are kept until it exists'],
  [{ action: 'update_marker', id: 's', marker_id: 'm', data: { text: 'x' } }, 'marker_id', 'unknown marker "ghost"'],
  [{ action: 'update_marker', id: 's', marker_id: 'm', data: { text: 'x' } }, 'id', 'unknown series "ghost"'],
  [{ action: 'create_price_line', id: 's', line_id: 'pl2', options: { price: 101 } }, 'id', 'unknown series "ghost"'],
  [{ action: 'update_price_line', line_id: 'pl', options: { price: 101 } }, 'line_id', 'unknown price line "ghost"'],
  [{ action: 'create_segmented_line', id: 'carrier', data: [point] }, 'id', 'unknown series "ghost"'],
  [{ action: 'create_segmented_band', id: 'carrier', data: [] }, 'id', 'unknown series "ghost"'],
  [{ action: 'update_box', id: 'b', data: { text: 'x' } }, 'id', 'unknown box "ghost"'],
  [{ action: 'update_position', id: 'p', data: { tp_price: 103 } }, 'id', 'unknown position tool "ghost"'],
  [{ action: 'update_line_tool', id: 't', data: { text: 'x' } }, 'id', 'unknown line tool "ghost"'],
  [{ action: 'update_indicator', indicator: 'rsi', params: { period: 9 } }, 'indicator', 'unknown indicator "ghost"'],
  [{ action: 'open_indicator_settings', indicator: 'rsi' }, 'indicator', 'unknown indicator "ghost"'],
  [{ action: 'remove_marker', id: 's', marker_id: 'm' }, 'marker_id', 'unknown marker "ghost"'],
  [{ action: 'remove_price_line', line_id: 'pl' }, 'line_id', 'unknown price line "ghost"'],
  [{ action: 'remove_box', id: 'b' }, 'id', 'unknown box "ghost"'],
  [{ action: 'remove_position', id: 'p' }, 'id', 'unknown position tool "ghost"'],
  [{ action: 'remove_line_tool', id: 't' }, 'id', 'unknown line tool "ghost"'],
  [{ action: 'remove_indicator', indicator: 'rsi' }, 'indicator', 'unknown indicator "ghost"'],
  [{ action: 'remove_series', id: 's' }, 'id', 'unknown series "ghost"'],
];

test('a command naming nothing that exists gives one WARN record with its line; on things that exist, none', async () => {
  await page.send(...FIXTURE);
  assert.deepEqual(await commandReports(page), [], 'the fixture is built without a word');
  const ghosts = CASES.map(([command, field]) => ({ ...command, [field]: 'ghost' }));
  await page.run((text) => window.lumoraHost.deliverPart('command', text, 0, true, false, 1),
    ghosts.map((command) => JSON.stringify(command)).join('\n'));
  await page.waitForIdle();
  assert.deepEqual(await commandReports(page), CASES.map(([command, , reason], n) => (
    { level: 'WARN', line: n + 1, message: `${command.action} on chart-0: ${reason}` })));

  const before = (await commandReports(page)).length;
  await page.send(...CASES.map(([command]) => command));
  assert.deepEqual((await commandReports(page)).slice(before), []);
  const left = await page.run(() => [Object.keys(window.seriesMap), window.BoxManager.has('b'), window.PriceLineManager.has('pl')]);
  assert.deepEqual(left, [['volume-s', 'carrier'], false, false], 'the commands on existing things ran');
});

test('every kind of thing a command can name has a lookup', async () => {
  const kinds = new Set(Object.values(declaration.commands).flatMap((entry) => Object.values(entry.targets ?? {})));
  const lookups = await page.run(() => Object.keys(window.CommandQueue.targetLookups));
  assert.deepEqual([...kinds].filter((kind) => !lookups.includes(kind)), []);
});

test('a drawing on a chart without a series is kept and named; a second position tool under one id is refused', async () => {
  await page.send(
    { action: 'create_box', chartId: 'chart-1', id: 'early', data: box },
    { action: 'create_position', id: 'p', data: position },
    { action: 'create_candlestick_series', id: 's', options: {} },
    { action: 'set_series_data', id: 's', data: bars },
    { action: 'create_position', id: 'p', data: { ...position, entry_price: 101 } },
  );
  assert.deepEqual((await commandReports(page)).map((record) => record.message), [
    'create_box on chart-1: no series to place "early" on yet',
    'create_position on chart-0: no series to place "p" on yet',
    'create_position on chart-0: position tool "p" exists already: update_position changes it',
  ]);
  const { card } = await placed(page, 'PositionToolManager', 'p');
  assert.ok(card.texts.some(({ text }) => text === '100.00'), 'the first tool keeps its entry price');
  assert.ok(!card.texts.some(({ text }) => text === '101.00'));
  assert.ok(await page.run(() => window.BoxManager.has('early')));
});
