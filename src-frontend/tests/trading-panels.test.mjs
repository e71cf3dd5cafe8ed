import { before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';
import { commandReports } from './command-reports.mjs';
import { waitForOverlayGone } from './crosshair-pointer.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());

const notifications = async () => (await page.notifications())
  .map(([className, text]) => [className.replace('notification notification-', ''), text]);
const notificationsShown = (type, count) => page.waitFor((wanted, n) => window.__notifications
  .filter(([className]) => className === `notification notification-${wanted}`).length === n, undefined, type, count);
const isHidden = (id) => page.run((elementId) => document.getElementById(elementId).classList.contains('hidden'), id);

async function typeInto(id, text) {
  const field = await page.driver.findElement({ id });
  await field.clear();
  if (text !== '') await field.sendKeys(text);
}

async function clickButton(id) {
  await (await page.driver.findElement({ id })).click();
}

test('BUY and SELL send the typed values, empty fields as null, and say so in the notification', async () => {
  await page.load();
  await page.send({ action: 'set_trading_visibility', data: { visible: true } });
  await waitForOverlayGone(page);
  await page.recordNotifications();

  await clickButton('buy-btn');
  await notificationsShown('success', 1);
  await typeInto('trade-qty', '2.5');
  await typeInto('trade-tp', '105.25');
  await typeInto('trade-sl', '0');
  await clickButton('sell-btn');
  await notificationsShown('success', 2);
  // An empty quantity is sent as it reads, and the notification writes it as the number it is.
  await typeInto('trade-qty', '');
  await clickButton('buy-btn');
  await notificationsShown('success', 3);

  const sent = (await page.invokes('emit_to_backend')).map((call) => call.args);
  assert.deepEqual(sent, [
    { action: 'trade', data: { side: 'buy', qty: 1, tp: null, sl: null } },
    { action: 'trade', data: { side: 'sell', qty: 2.5, tp: 105.25, sl: 0 } },
    { action: 'trade', data: { side: 'buy', qty: null, tp: 105.25, sl: 0 } },
  ]);
  assert.deepEqual(await notifications(), [
    ['success', 'Position: BUY 1 | TP: - SL: -'],
    ['success', 'Position: SELL 2.5 | TP: 105.25 SL: -'],
    ['success', 'Position: BUY NaN | TP: 105.25 SL: -'],
  ]);
  // The fields keep their values after a request.
  assert.deepEqual(await page.run(() => ['trade-qty', 'trade-tp'].map((id) => document.getElementById(id).value)), ['', '105.25']);
});

test('a refused trade request is logged and shown as an error; without a bridge nothing happens', async () => {
  await page.load('?reject=emit_to_backend');
  await page.recordNotifications();
  await page.run(() => window.executeTrade('buy'));
  await notificationsShown('error', 1);
  assert.deepEqual(await notifications(), [['error', 'Execution Failed: emit_to_backend refused by the test']]);
  assert.ok((await page.consoleLines('error')).some((line) => line.startsWith('Trade execution failed:')));

  await page.navigate('?bridge=0');
  await page.recordNotifications();
  await page.run(() => window.executeTrade('sell'));
  assert.deepEqual(await notifications(), []);
});

const positions = [
  { side: 'buy', qty: 1, entry: 100, price: 101.234, tp: 0, sl: 95.5, pnl: 1.234 },
  { side: '<b>sell</b>', qty: 0.5, entry: 200, price: 210, pnl: -5 },
];

function tableRows(bodyId) {
  return [...document.getElementById(bodyId).rows].map((tr) => [...tr.cells].map((td) => {
    const span = td.querySelector('span');
    const className = span ? span.className : td.className;
    return className ? `${td.textContent}|${className}` : td.textContent;
  }));
}

test('open positions: two decimals, "-" for a missing or zero level, sides and P/L coloured, markup as text', async () => {
  await page.load();
  await page.send(
    { action: 'set_trading_visibility', data: { visible: true } },
    { action: 'update_positions', data: positions },
  );
  assert.deepEqual(await page.run(tableRows, 'positions-body'), [
    ['BUY|side-buy', '1', '100.00', '101.23', '-', '95.50', '1.23|pnl-up'],
    ['<B>SELL</B>|side-sell', '0.5', '200.00', '210.00', '-', '-', '-5.00|pnl-down'],
  ]);
  assert.deepEqual(await page.run(() => [
    document.getElementById('total-pnl').textContent, document.getElementById('total-pnl').className,
    document.getElementById('win-rate').textContent, window._lastActivePnl,
  ]), ['P/L: -3.77', 'pnl-down', 'WR: 0%', -3.766]);
});

test('history: a zero trade is no win, P/L and win rate join the open positions in the summary', async () => {
  await page.load();
  await page.send({ action: 'update_history', data: [
    { side: 'buy', qty: 1, entry: 100, exit: 110, pnl: 10 },
    { side: 'sell', qty: 2, entry: 50, exit: 52.5, pnl: -5 },
    { side: 'buy', qty: 1, entry: 10, exit: 10, pnl: 0 },
  ] });
  const summary = () => page.run(() => [
    document.getElementById('total-pnl').textContent, document.getElementById('total-pnl').className,
    document.getElementById('win-rate').textContent,
  ]);
  assert.deepEqual(await page.run(tableRows, 'history-body'), [
    ['BUY|side-buy', '1', '100.00', '110.00', '10.00|pnl-up'],
    ['SELL|side-sell', '2', '50.00', '52.50', '-5.00|pnl-down'],
    ['BUY|side-buy', '1', '10.00', '10.00', '0.00|pnl-up'],
  ]);
  assert.deepEqual(await summary(), ['P/L: 5.00', 'pnl-up', 'WR: 33.3%']);
  assert.deepEqual(await page.run(() => window._lastHistData), { pnl: 5, wr: '33.3' });

  // Open positions add to the history's P/L.
  await page.send(
    { action: 'set_trading_visibility', data: { visible: true } },
    { action: 'update_positions', data: [{ side: 'buy', qty: 1, entry: 1, price: 1, pnl: -7.5 }] },
  );
  assert.deepEqual(await summary(), ['P/L: -2.50', 'pnl-down', 'WR: 33.3%']);

  // Losers only give 0.0%, an empty or missing list 0%.
  await page.send({ action: 'update_history', data: [{ side: 'sell', qty: 1, entry: 1, exit: 2, pnl: -1 }] });
  assert.deepEqual(await summary(), ['P/L: -8.50', 'pnl-down', 'WR: 0.0%']);
  await page.send({ action: 'update_history', data: [] });
  assert.deepEqual(await summary(), ['P/L: -7.50', 'pnl-down', 'WR: 0%']);
  await page.send({ action: 'update_history' });
  assert.deepEqual(await page.run(tableRows, 'history-body'), []);
});

test('positionsUserHidden: start, controller, user and position updates', async () => {
  await page.load();
  const state = () => page.run(() => [
    document.getElementById('trade-panel').classList.contains('hidden'),
    document.getElementById('positions-panel').classList.contains('hidden'),
    window.positionsUserHidden,
  ]);
  const one = [{ side: 'buy', qty: 1, entry: 1, price: 2, pnl: 1 }];
  // [step, expected trade panel hidden, positions panel hidden, flag]
  const steps = [
    [null, true, true, true],
    [{ action: 'update_positions', data: one }, true, true, true],
    [{ action: 'set_trading_visibility', data: { visible: true } }, false, false, false],
    [() => window.togglePanel('positions-panel'), false, true, true],
    [{ action: 'update_positions', data: one }, false, true, true],
    [() => window.togglePanel('positions-panel'), false, false, false],
    [() => window.togglePanel('trade-panel'), true, false, false],
    [() => document.getElementById('positions-panel').classList.add('hidden'), true, true, false],
    [{ action: 'update_positions', data: [] }, true, true, false],
    [{ action: 'update_positions', data: one }, true, false, false],
    [{ action: 'update_history', data: [] }, true, false, false],
    [{ action: 'set_trading_visibility', data: { visible: false } }, true, true, true],
    [{ action: 'set_trading_visibility' }, true, true, true],
  ];
  for (const [step, ...expected] of steps) {
    if (typeof step === 'function') await page.run(step);
    else if (step) await page.send(step);
    assert.deepEqual(await state(), expected, String(step && (step.action ?? step)));
  }
});

test('while the panel is kept hidden, position updates leave the rows and the active P/L alone', async () => {
  await page.load();
  await page.send(
    { action: 'set_trading_visibility', data: { visible: true } },
    { action: 'update_positions', data: [{ side: 'buy', qty: 1, entry: 1, price: 2, pnl: 4 }] },
    { action: 'set_trading_visibility', data: { visible: false } },
    { action: 'update_positions', data: [{ side: 'sell', qty: 3, entry: 1, price: 2, pnl: -9 }] },
    // A command that is not one is refused all the same.
    { action: 'update_positions', data: 'not a list' },
  );
  assert.deepEqual(await page.run(() => [
    document.getElementById('positions-body').rows.length, window._lastActivePnl, document.getElementById('total-pnl').textContent,
  ]), [1, 4, 'P/L: 4.00']);
  assert.equal(await isHidden('positions-panel'), true);
  assert.deepEqual((await commandReports(page)).map((record) => record.message),
    ['update_positions on chart-0: data must be a list, got "not a list"']);
});

test('a record that cannot be drawn refuses the whole command, naming the field', async () => {
  await page.load();
  await page.send(
    { action: 'set_trading_visibility', data: { visible: true } },
    { action: 'update_positions', data: [{ side: 'buy', qty: 1, entry: 1, price: 2, pnl: 4 }] },
  );
  const refusals = [
    [{ action: 'update_positions', data: [{ side: 'buy', qty: 1, entry: 1, price: 2, pnl: 1 }, { side: 'buy', qty: 1, entry: '1', price: 2, pnl: 1 }] },
      'data[1].entry must be a number, got "1"'],
    [{ action: 'update_positions', data: [{ side: 'buy', qty: 1, entry: 1, price: 2, pnl: 1, tp: 'x' }] }, 'data[0].tp must be a number, got "x"'],
    [{ action: 'update_positions', data: { side: 'buy' } }, 'data must be a list, got {"side":"buy"}'],
    [{ action: 'update_positions', data: [null] }, 'data[0] must be an object, got null'],
    [{ action: 'update_history', data: [{ side: 7, qty: 1, entry: 1, exit: 2, pnl: 1 }] }, 'data[0].side must be text, got 7'],
    [{ action: 'update_history', data: [{ side: 'buy', qty: 1, entry: 1, pnl: 1 }] }, 'data[0].exit is required'],
  ];
  await page.send(...refusals.map(([command]) => command));
  assert.deepEqual((await commandReports(page)).map((record) => record.message),
    refusals.map(([command, reason]) => `${command.action} on chart-0: ${reason}`));
  assert.deepEqual(await page.run(() => [
    document.getElementById('positions-body').rows.length, document.getElementById('history-body').rows.length,
    document.getElementById('total-pnl').textContent,
  ]), [1, 0, 'P/L: 4.00']);
});

test('tabs: one click, one switch and one notification, also when set up twice', async () => {
  await page.load();
  await page.send({ action: 'set_trading_visibility', data: { visible: true } });
  await waitForOverlayGone(page);
  await page.recordNotifications();
  await page.run(() => window.setupPositionsPanel());
  await page.run(() => { window.__documentClicks = 0; document.addEventListener('click', () => { window.__documentClicks += 1; }); });
  const tabs = () => page.run(() => ['tab-active', 'tab-history', 'active-content', 'history-content']
    .map((id) => document.getElementById(id).className));

  await clickButton('tab-history');
  assert.deepEqual(await tabs(), ['trading-tab', 'trading-tab active', 'hidden', '']);
  await clickButton('tab-history');
  await clickButton('tab-active');
  assert.deepEqual(await tabs(), ['trading-tab active', 'trading-tab', '', 'hidden']);
  assert.deepEqual((await notifications()).map(([, text]) => text),
    ['Viewing Trade History', 'Viewing Trade History', 'Viewing Active Positions']);
  // The tab's click stops there.
  assert.equal(await page.run(() => window.__documentClicks), 0);

  await page.run(() => document.getElementById('history-content').remove());
  await page.run(() => window.switchTradingTab('history'));
  assert.ok((await page.consoleLines('warn')).includes('Positions UI elements missing for switchTradingTab'));
});

test('the execution panel follows its header when dragged, and only its header', async () => {
  await page.load();
  await page.send({ action: 'set_trading_visibility', data: { visible: true } });
  await waitForOverlayGone(page);
  const where = () => page.run(() => {
    const panel = document.getElementById('trade-panel');
    const box = panel.getBoundingClientRect();
    return [Math.round(box.left), Math.round(box.top), panel.style.right, panel.style.bottom];
  });
  const [left, top] = await where();
  const header = await page.driver.findElement({ css: '.trade-header' });
  await page.driver.actions().move({ origin: header }).press().move({ origin: header, x: 150, y: 90 }).release().perform();
  assert.deepEqual(await where(), [left + 150, top + 90, 'auto', 'auto']);

  const field = await page.driver.findElement({ id: 'trade-qty' });
  await page.driver.actions().move({ origin: field }).press().move({ origin: field, x: 60, y: 60 }).release().perform();
  assert.deepEqual((await where()).slice(0, 2), [left + 150, top + 90]);
});

test('lists of 100,000 build only the rows in view; wherever the list is scrolled, the rows there show', async () => {
  await page.load();
  await page.send({ action: 'set_trading_visibility', data: { visible: true } });
  const count = 100_000;
  await page.run((n) => {
    const positions = Array.from({ length: n }, (_, k) => ({ side: 'buy', qty: k, entry: 1, price: 2, pnl: 0.5 }));
    const trades = Array.from({ length: n }, (_, k) => ({ side: 'sell', qty: k, entry: 1, exit: 2, pnl: k % 2 ? 1 : -1 }));
    window.handleCommand(JSON.stringify({ action: 'update_positions', data: positions }));
    window.handleCommand(JSON.stringify({ action: 'update_history', data: trades }));
  }, count);
  await page.waitForIdle(30000);
  assert.deepEqual(await page.run(() => [document.getElementById('total-pnl').textContent,
    document.getElementById('win-rate').textContent]), ['P/L: 50000.00', 'WR: 50.0%']);

  // At a scroll position: the rows built, and the record shown at the box's top, middle
  // and bottom edge (its quantity is its index), each where a full list would have it:
  // as many rows below the table's top as its index. The rows' pitch is read at the top
  // of the list, where the page's coordinates are exact.
  const pitch = await page.run(() => {
    const [first, second] = document.getElementById('positions-body').rows;
    return second.getBoundingClientRect().top - first.getBoundingClientRect().top;
  });
  const view = (bodyId, fraction) => page.run(async (id, at, rowHeight) => {
    const box = document.getElementById('positions-container');
    box.scrollTop = at * (box.scrollHeight - box.clientHeight);
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const body = document.getElementById(id);
    const { top, left, height } = box.getBoundingClientRect();
    const head = body.parentElement.tHead.getBoundingClientRect().height;
    const indexAt = (y) => {
      const tr = document.elementFromPoint(left + 40, y)?.closest('tr');
      const offset = tr.getBoundingClientRect().top - body.getBoundingClientRect().top;
      return { shown: Number(tr.cells[1].textContent), placed: Math.round(offset / rowHeight) };
    };
    return {
      built: [...body.rows].filter((tr) => tr.className !== 'row-spacer').length,
      shown: [indexAt(top + head + 2), indexAt(top + height / 2), indexAt(top + height - 2)],
    };
  }, bodyId, fraction, pitch);
  const check = async (bodyId, fraction) => {
    const { built, shown } = await view(bodyId, fraction);
    assert.ok(built < 60, `${bodyId} at ${fraction}: ${built} rows built`);
    for (const { shown: index, placed } of shown) assert.equal(index, placed, `${bodyId} at ${fraction}`);
    return shown.map(({ shown: index }) => index);
  };
  assert.equal((await check('positions-body', 0))[0], 0);
  await check('positions-body', 0.37);
  assert.equal((await check('positions-body', 1)).at(-1), count - 1);
  await clickButton('tab-history');
  await check('history-body', 0.5);
  assert.equal((await check('history-body', 1)).at(-1), count - 1);
});
