import { before, after, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';
import { commandReports } from './command-reports.mjs';
import { at, between, withCandles, scales, placed, screenshotColours, assertNear, loadCandlesInView } from './drawing-fixture.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());
beforeEach(() => loadCandlesInView(page));

const position = (id, data, chartId = 'chart-0') => ({ action: 'create_position', chartId, id, data });

// The card as the user reads it: the header's two ends, then label and value pairs.
async function card(id) {
  const [side, quantity, ...pairs] = (await placed(page, 'PositionToolManager', id)).card.texts;
  const shown = { side: side.text, sideColour: side.colour, quantity: quantity.text };
  for (let n = 0; n < pairs.length; n += 2) shown[pairs[n].text] = pairs[n + 1].text;
  return shown;
}

test('the card\'s figures: side, quantity, prices, ratio, reward and risk', async () => {
  const cases = [
    ['short, quantity 2', { type: 'short', entry_price: 100, tp_price: 90, sl_price: 105, quantity: 2 },
      { side: 'SHORT', sideColour: '#F44336', quantity: 'Qty: 2', 'Entry:': '100.00', 'TP:': '90.00', 'SL:': '105.00',
        'Ratio:': '2.00', 'Reward:': '$20.00', 'Risk:': '$10.00' }],
    ['stop-loss at the entry', { type: 'long', entry_price: 100, tp_price: 110, sl_price: 100 },
      { side: 'LONG', sideColour: '#4CAF50', 'Ratio:': '\u221E', 'Risk:': '$0.00', 'Reward:': '$10.00' }],
    ['long with the take-profit below the entry', { type: 'long', entry_price: 100, tp_price: 90, sl_price: 95, quantity: 1 },
      { 'Reward:': '$-10.00', 'Risk:': '$5.00', 'Ratio:': '2.00' }],
    ['quantity 0 counts as 1', { type: 'long', entry_price: 100.126, tp_price: 103, sl_price: 99, quantity: 0 },
      { quantity: 'Qty: 1', 'Entry:': '100.13', 'Reward:': '$2.87' }],
    ['no quantity, no type: a short of 1', { entry_price: 100, tp_price: 97, sl_price: 101.5 },
      { side: 'SHORT', quantity: 'Qty: 1', 'Ratio:': '2.00', 'Reward:': '$3.00', 'Risk:': '$1.50' }],
  ];
  await page.send(...cases.map(([, data], n) => position(`p${n}`, { start_time: at(20), ...data })));
  for (const [n, [name, , expected]] of cases.entries()) {
    const shown = await card(`p${n}`);
    for (const [key, value] of Object.entries(expected)) assert.equal(shown[key], value, `${name}: ${key}`);
  }
});

test('a tool reaches at least as far as its card, whatever its figures', async () => {
  // Kerning pairs, wide and narrow digits, a long quantity and the infinity sign.
  const figures = [
    { type: 'long', entry_price: 111.11, tp_price: 117.71, sl_price: 101.01, quantity: 1 },
    { type: 'short', entry_price: 98765.43, tp_price: 80000.08, sl_price: 99999.99, quantity: 123456 },
    { type: 'long', entry_price: 100, tp_price: 107.4, sl_price: 100, quantity: 7 },
    { type: 'long', entry_price: 0.04, tp_price: 0.01, sl_price: 0.07, quantity: 1e9 },
  ];
  await page.send(...figures.map((data, n) => position(`p${n}`, { start_time: at(30), ...data })));
  for (const n of figures.keys()) {
    const { card: laidOut } = await placed(page, 'PositionToolManager', `p${n}`);
    const reach = await page.run((id) => window.PositionToolManager.get(id).reach, `p${n}`);
    assert.ok(reach >= laidOut.width + 8, `p${n}: reach ${reach}, card ${laidOut.width} wide`);
  }
});

test('zones, entry line and card follow the prices and the time rules', async () => {
  const prices = { type: 'long', entry_price: 120, tp_price: 130, sl_price: 115 };
  const cases = [
    // [name, times, expected zone left and width from X (x of bar i), the pane's left edge and W]
    ['bar times', { start_time: at(20), end_time: at(30) }, ({ X }) => ({ left: X[20], width: X[30] - X[20] })],
    ['start before the view that is no bar', { start_time: at(0) - 30, end_time: at(30) }, ({ X, paneLeft }) => ({ left: paneLeft, width: X[30] - paneLeft })],
    ['start scrolled out of view', { start_time: at(5), end_time: at(30) }, ({ X }) => ({ left: X[5], width: X[30] - X[5] })],
    ['no end', { start_time: at(20) }, ({ X, W }) => ({ left: X[20], width: W - X[20] })],
    ['an end that is no bar, after the view', { start_time: at(20), end_time: at(49) + 600 }, ({ X, W }) => ({ left: X[20], width: W - X[20] })],
    ['an end that is no bar, before the view', { start_time: at(20), end_time: at(0) - 600 }, ({ X, W }) => ({ left: X[20], width: W - X[20] })],
    ['end before start', { start_time: at(30), end_time: at(20) }, ({ X }) => ({ left: X[20], width: X[30] - X[20] })],
  ];
  await page.send(...cases.map(([, times], n) => position(`p${n}`, { ...prices, ...times })));
  const { x: X, y: Y, paneWidth: W } = await scales(page, 'chart-0', [115, 120, 130]);
  for (const [n, [name, , expected]] of cases.entries()) {
    const geometry = await placed(page, 'PositionToolManager', `p${n}`);
    assertNear(geometry, { ...expected({ X, W, paneLeft: 0 }), entry: Y[120], tp: Y[130], sl: Y[115] }, name);
    assertNear(geometry.card, { left: geometry.left - 8 - geometry.card.width, top: (Y[130] + Y[115]) / 2 - geometry.card.height / 2 }, `${name}: card`);
  }
});

test('zones, entry line and card as the screenshot shows them', async () => {
  await page.send(position('p', { type: 'short', entry_price: 120, tp_price: 110, sl_price: 125, start_time: at(30), end_time: at(35) }));
  const { x: X, y: Y } = await scales(page, 'chart-0', [110, 115, 120, 122.5]);
  const { card: box } = await placed(page, 'PositionToolManager', 'p');
  const [profit, loss, entry, inCard, beside] = await screenshotColours(page, [
    [(X[30] + X[35]) / 2, Y[115] - 3], [(X[30] + X[35]) / 2, Y[122.5]], [X[33], Y[120]],
    [box.left + box.width - 3, box.top + 3], [box.left + box.width + 3, box.top + box.height + 12],
  ]);
  assert.ok(profit[1] > profit[0] && profit[1] > profit[2], `profit zone green: ${profit}`);
  assert.ok(loss[0] > loss[1] && loss[0] > loss[2], `loss zone red: ${loss}`);
  assert.ok(entry.every((channel) => channel > 150), `entry line light: ${entry}`);
  assert.ok(inCard.every((channel) => channel > 20 && channel < 45), `card grey: ${inCard}`);
  assert.ok(box.left + box.width < X[30] - 7.5, 'the card ends left of the zones');
  assert.notDeepEqual(inCard, beside);
});

test('a card that would lie under the legend moves below it; one clear of it stays centred', async () => {
  await page.send(
    position('high', { type: 'long', entry_price: 144, tp_price: 147, sl_price: 142, start_time: at(20) }),
    position('low', { type: 'long', entry_price: 112, tp_price: 114, sl_price: 111, start_time: at(35) }),
  );
  const legend = await page.run(() => {
    const box = document.getElementById('chart-0-legend');
    return { right: box.offsetLeft + box.offsetWidth, bottom: box.offsetTop + box.offsetHeight };
  });
  const { y: Y } = await scales(page, 'chart-0', [111, 114, 142, 147]);
  const high = (await placed(page, 'PositionToolManager', 'high')).card;
  const low = (await placed(page, 'PositionToolManager', 'low')).card;
  assert.ok(high.left < legend.right && (Y[147] + Y[142]) / 2 - high.height / 2 < legend.bottom, 'the fixture puts the card under the legend');
  assert.ok(high.top >= legend.bottom, `card top ${high.top} below the legend's bottom ${legend.bottom}`);
  assertNear(low, { top: (Y[114] + Y[111]) / 2 - low.height / 2 }, 'clear of the legend');
});

test('tools without a place are hidden until the view can place them', async () => {
  const prices = { type: 'long', entry_price: 120, tp_price: 130, sl_price: 115 };
  const cases = [
    ['start after the last bar', { start_time: at(49) + 600 }],
    ['start between two bars in view', { start_time: between(20) }],
    ['no start', {}],
    ['visible false', { start_time: at(20), visible: false }],
  ];
  await page.send(...cases.map(([, times], n) => position(`p${n}`, { ...prices, ...times })));
  for (const [n, [name]] of cases.entries()) {
    assert.equal(await placed(page, 'PositionToolManager', `p${n}`), null, name);
  }
  await page.send({ action: 'update_position', id: 'p3', data: { visible: true } });
  assert.notEqual(await placed(page, 'PositionToolManager', 'p3'), null);
  assert.deepEqual(await page.consoleLines('error'), []);
});

test('prices that are missing or no number and times that are no time are refused, naming the field; a reused id is refused', async () => {
  const valid = { type: 'long', entry_price: 120, tp_price: 130, sl_price: 115, start_time: at(20) };
  await page.send(
    position('a', { ...valid, entry_price: undefined }),
    position('b', { ...valid, tp_price: '130' }),
    position('c', { ...valid, sl_price: null }),
    position('d', { ...valid, quantity: -1 }),
    position('e', { ...valid, start_time: 'today' }),
    position('ok', valid),
    position('ok', { ...valid, entry_price: 125, tp_price: 140 }),
    { action: 'update_position', id: 'ok', data: { sl_price: 'low' } },
    { action: 'update_position', id: 'ok', data: { tp_price: null } },
    { action: 'remove_position', id: 'missing' },
  );
  assert.deepEqual((await commandReports(page)).map(({ level, message }) => `${level} ${message}`), [
    'WARN create_position on chart-0: data.entry_price is required',
    'WARN create_position on chart-0: data.tp_price must be a number, got "130"',
    'WARN create_position on chart-0: data.sl_price is required',
    'WARN create_position on chart-0: data.quantity must be at least 0, got -1',
    'WARN create_position on chart-0: data.start_time must be UNIX seconds, "yyyy-mm-dd" or {"year", "month", "day"}, got "today"',
    'WARN create_position on chart-0: position tool "ok" exists already: update_position changes it',
    'WARN update_position on chart-0: data.sl_price must be a number, got "low"',
    'WARN remove_position on chart-0: unknown position tool "missing"',
  ]);
  assert.deepEqual(await Promise.all(['a', 'b', 'c', 'd', 'e'].map((id) => placed(page, 'PositionToolManager', id))), Array(5).fill(null));
  // A price given as null in a change is no change.
  const shown = await card('ok');
  assert.deepEqual([shown['Entry:'], shown['TP:'], shown['SL:']], ['120.00', '130.00', '115.00']);
});

test('update_position moves and refills the tool; removal reaches every chart', async () => {
  await page.send(...withCandles('chart-1'));
  await page.send(
    position('p', { type: 'long', entry_price: 120, tp_price: 130, sl_price: 115, start_time: at(20) }),
    position('q', { type: 'long', entry_price: 120, tp_price: 130, sl_price: 115, start_time: at(20) }, 'chart-1'),
    { action: 'update_position', id: 'p', data: { type: 'short', tp_price: 110, sl_price: 125, quantity: 3 } },
  );
  const shown = await card('p');
  assert.deepEqual([shown.side, shown.quantity, shown['Reward:'], shown['Risk:']], ['SHORT', 'Qty: 3', '$30.00', '$15.00']);
  const { y: Y } = await scales(page, 'chart-0', [110, 120]);
  assertNear(await placed(page, 'PositionToolManager', 'p'), { entry: Y[120], tp: Y[110] }, 'the profit zone now lies below the entry');
  assert.notEqual(await placed(page, 'PositionToolManager', 'q'), null);

  await page.send({ action: 'remove_all_positions', chartId: 'chart-3' });
  assert.deepEqual([await placed(page, 'PositionToolManager', 'p'), await placed(page, 'PositionToolManager', 'q')], [null, null]);
});
