import { before, after, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';
import { commandReports } from './command-reports.mjs';
import { pointAtBar } from './crosshair-pointer.mjs';
import {
  at, between, withCandles, scales, showBars, placed, screenshotColours, assertNear, loadCandlesInView,
} from './drawing-fixture.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());
beforeEach(() => loadCandlesInView(page));

const box = (id, data, chartId = 'chart-0') => ({ action: 'create_box', chartId, id, data });

test('box edges: bar times in either order, fallbacks for times that are no bar, open ends', async () => {
  const base = { start_time: at(12), end_time: at(20), top_price: 125, bottom_price: 115 };
  const cases = [
    // [name, fields, expected from the toolkit's x of bar i (X), y of a price (Y) and the pane width W]
    ['bar times', base, ({ X, Y }) => ({ left: X[12], width: X[20] - X[12], top: Y[125], height: Y[115] - Y[125] })],
    ['edges in reverse order', { start_time: at(20), end_time: at(12), top_price: 115, bottom_price: 125 },
      ({ X, Y }) => ({ left: X[12], width: X[20] - X[12], top: Y[125], height: Y[115] - Y[125] })],
    ['start scrolled out of view keeps its true x', { ...base, start_time: at(5) },
      ({ X }) => ({ left: X[5], width: X[20] - X[5] })],
    ['start before the view that is no bar', { ...base, start_time: at(0) - 30 },
      ({ X }) => ({ left: -10000, width: X[20] + 10000 })],
    ['end after the last bar', { ...base, end_time: at(49) + 600 }, ({ X, W }) => ({ left: X[12], width: W + 10000 - X[12] })],
    ['no end', { ...base, end_time: undefined }, ({ X, W }) => ({ left: X[12], width: W + 9999 - X[12] })],
    ['end between two bars in view', { ...base, end_time: between(30) }, ({ X, W }) => ({ width: W + 9999 - X[12] })],
    ['no second price: zero height', { ...base, bottom_price: undefined }, ({ Y }) => ({ top: Y[125], height: 0 })],
    ['top and bottom prices win over start and end prices', { ...base, start_price: 200, end_price: 50 },
      ({ Y }) => ({ top: Y[125], height: Y[115] - Y[125] })],
    ['start and end prices stand in', { start_time: at(12), end_time: at(20), start_price: 125, end_price: 115 },
      ({ Y }) => ({ top: Y[125], height: Y[115] - Y[125] })],
  ];
  await page.send(...cases.map(([, data], n) => box(`b${n}`, data)));
  const { x: X, y: Y, paneWidth: W } = await scales(page, 'chart-0', [115, 125]);
  for (const [n, [name, , expected]] of cases.entries()) {
    assertNear(await placed(page, 'BoxManager', `b${n}`), expected({ X, Y, W }), name);
  }
});

test('boxes without a place are hidden', async () => {
  const base = { start_time: at(12), end_time: at(20), top_price: 125, bottom_price: 115 };
  const cases = [
    ['start between two bars in view', { ...base, start_time: between(20) }],
    ['no start', { ...base, start_time: undefined }],
    ['no top price', { start_time: at(12), end_time: at(20) }],
    ['visible false', { ...base, visible: false }],
  ];
  await page.send(...cases.map(([, data], n) => box(`h${n}`, data)));
  for (const [n, [name]] of cases.entries()) {
    assert.equal(await placed(page, 'BoxManager', `h${n}`), null, name);
  }
  assert.deepEqual(await page.consoleLines('error'), []);
});

test('scrolling wholly past the reference series\' last bar hides a box until its bars come back', async () => {
  // A longer second series lets the view run past the end of the first one.
  await page.send(
    { action: 'create_line_series', id: 'longer', options: {} },
    { action: 'set_series_data', id: 'longer', data: Array.from({ length: 100 }, (_, i) => ({ time: at(i), value: 100 })) },
    box('b', { start_time: at(12), end_time: at(20), top_price: 125, bottom_price: 115, text: 'Zone' }),
  );
  await showBars(page, 'chart-0', 60, 90);
  assert.equal(await placed(page, 'BoxManager', 'b'), null);
  await showBars(page, 'chart-0', 5, 35);
  const { x: X } = await scales(page, 'chart-0', []);
  assertNear(await placed(page, 'BoxManager', 'b'), { left: X[12], width: X[20] - X[12] }, 'back in view');
});

test('update_box: fill, border, visibility and place, as the screenshot shows them', async () => {
  await page.send(box('b', { start_time: at(12), end_time: at(20), top_price: 125, bottom_price: 115, color: 'rgb(0, 0, 255)', border_width: 4 }));
  const { x: X, y: Y } = await scales(page, 'chart-0', [115, 125]);
  // The middle of the box and a point on its left border, in the screenshot.
  const middle = [(X[12] + X[20]) / 2, (Y[115] + Y[125]) / 2];
  const border = [X[12] + 2, middle[1]];
  const outside = [X[25], middle[1]];
  const background = (await screenshotColours(page, [outside]))[0];
  // At 80% opacity over the chart's dark background.
  const looks = async () => (await screenshotColours(page, [middle, border])).map(([r, g, b]) => [r > 150, g > 150, b > 150]);
  assert.deepEqual(await looks(), [[false, false, true], [false, false, true]], 'the border takes the fill colour');

  // A new fill alone leaves the border, though it took its colour from the fill.
  await page.send({ action: 'update_box', id: 'b', data: { color: 'rgb(255, 0, 0)' } });
  assert.deepEqual(await looks(), [[true, false, false], [false, false, true]]);
  await page.send({ action: 'update_box', id: 'b', data: { border_color: 'rgb(0, 255, 0)' } });
  assert.deepEqual(await looks(), [[true, false, false], [false, true, false]]);
  await page.send({ action: 'update_box', id: 'b', data: { border_width: 0 } });
  assert.deepEqual(await looks(), [[true, false, false], [true, false, false]]);

  await page.send({ action: 'update_box', id: 'b', data: { visible: false } });
  assert.equal(await placed(page, 'BoxManager', 'b'), null);
  assert.deepEqual((await screenshotColours(page, [middle]))[0], background);
  // Shown again, but its new start has no place: it stays hidden.
  await page.send({ action: 'update_box', id: 'b', data: { visible: true, start_time: between(15) } });
  assert.equal(await placed(page, 'BoxManager', 'b'), null);
  await page.send({ action: 'update_box', id: 'b', data: { start_time: at(15) } });
  assertNear(await placed(page, 'BoxManager', 'b'), { left: X[15], width: X[20] - X[15] }, 'moved');
});

test('a label is centred and cut at the border; a long one paints what fits and reads whole on hover', async () => {
  const long = `${'Supply zone '.repeat(2500)}end`; // 30,003 characters
  await page.send(
    box('short', { start_time: at(12), end_time: at(20), top_price: 200, bottom_price: 50, text: 'Zone', text_color: 'rgb(255, 255, 0)', border_color: 'rgb(0, 0, 255)' }),
    box('long', { start_time: at(22), end_time: at(30), top_price: 200, bottom_price: 50, text: long }),
  );
  const { x: X, y: Y } = await scales(page, 'chart-0', [125]);
  // Yellow label pixels lie only around the short box's middle.
  const from = Math.floor(X[12]) - 20;
  const row = Array.from({ length: Math.ceil(X[20] - X[12]) + 40 }, (_, n) => [from + n, Y[125] + 1]);
  const yellow = (await screenshotColours(page, row)).map(([r, g, b]) => r > 150 && g > 150 && b < 100);
  const middle = (X[12] + X[20]) / 2 - from;
  const [first, last] = [yellow.indexOf(true), yellow.lastIndexOf(true)];
  assert.ok(first > middle - 25 && first < middle - 5 && last > middle + 5 && last < middle + 25, `label at ${first}..${last}, middle ${middle}`);

  const hover = async (time) => {
    await pointAtBar(page, 'chart-0', time, 0.5);
    return page.run(() => document.getElementById('chart-cell-0').getAttribute('title'));
  };
  // Both boxes span the middle of the pane's height.
  assert.equal(await hover(at(26)), long);
  assert.equal(await hover(at(16)), null, 'a label that fits has no tooltip');
});

test('a reused id replaces the box; removal reaches the boxes of every chart', async () => {
  await page.send(...withCandles('chart-1'));
  await page.send(
    box('b', { start_time: at(12), top_price: 125, text: 'first' }),
    box('b', { start_time: at(14), top_price: 120, text: 'second' }),
    box('c', { start_time: at(14), top_price: 120 }, 'chart-1'),
    box('d', { start_time: at(14), top_price: 120 }, 'chart-1'),
  );
  const shown = () => Promise.all(['b', 'c', 'd'].map(async (id) => (await placed(page, 'BoxManager', id)) !== null));
  const { x: X } = await scales(page, 'chart-0', []);
  assert.equal((await placed(page, 'BoxManager', 'b')).left, X[14]);
  assert.deepEqual(await shown(), [true, true, true]);

  await page.send({ action: 'remove_box', id: 'c' }, { action: 'remove_box', id: 'missing' }, { action: 'update_box', id: 'missing', data: {} });
  assert.deepEqual(await shown(), [true, false, true]);
  await page.send({ action: 'remove_all_boxes', chartId: 'chart-2' });
  assert.deepEqual(await shown(), [false, false, false]);
  assert.deepEqual(await page.consoleLines('error'), []);
});

test('a box without data, or with a time that is no time, is refused and drawn nowhere', async () => {
  const base = { start_time: at(12), end_time: at(20), top_price: 125, bottom_price: 115 };
  const time = 'UNIX seconds, "yyyy-mm-dd" or {"year", "month", "day"}';
  const refused = [
    [{ action: 'create_box', id: 'b' }, 'data is required'],
    [{ action: 'update_box', id: 'b', data: 'wide' }, 'data must be an object, got "wide"'],
    // The toolkit would take `true` for its first bar.
    [box('t', { ...base, start_time: true }), `data.start_time must be ${time}, got true`],
    [box('n', { ...base, start_time: 'noon' }), `data.start_time must be ${time}, got "noon"`],
    [box('e', { ...base, end_time: { hour: 3 } }), `data.end_time must be ${time}, got {"hour":3}`],
  ];
  await page.send(...refused.map(([command]) => command));
  assert.deepEqual((await commandReports(page)).map((record) => record.message),
    refused.map(([command, reason]) => `${command.action} on chart-0: ${reason}`));
  assert.deepEqual(await Promise.all(['t', 'n', 'e'].map((id) => placed(page, 'BoxManager', id))), [null, null, null]);
});
