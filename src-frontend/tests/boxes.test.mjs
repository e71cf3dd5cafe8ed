import { before, after, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';
import { commandReports } from './command-reports.mjs';
import { at, between, withCandles, scales, showBars, placement, assertNear, loadCandlesInView } from './overlay-fixture.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());
beforeEach(() => loadCandlesInView(page));

const box = (id, data, chartId = 'chart-0') => ({ action: 'create_box', chartId, id, data });

test('box edges: bar times in either order, fallbacks for times that are no bar, open ends', async () => {
  const base = { start_time: at(12), end_time: at(20), top_price: 125, bottom_price: 115 };
  const cases = [
    // [name, fields, expected from the toolkit's x of bar i (X), y of a price (Y) and the layer width W]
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
    ['a label centres as a flex box', { ...base, text: 'Zone' }, () => ({ display: 'flex' })],
  ];
  await page.send(...cases.map(([, data], n) => box(`b${n}`, data)));
  const { x: X, y: Y, width: W } = await scales(page, 'chart-0', [115, 125]);
  for (const [n, [name, , expected]] of cases.entries()) {
    assertNear(await placement(page, `box-b${n}`), { display: 'block', ...expected({ X, Y, W }) }, name);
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
    assert.equal((await placement(page, `box-h${n}`)).display, 'none', name);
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
  assert.equal((await placement(page, 'box-b')).display, 'none');
  await showBars(page, 'chart-0', 5, 35);
  const { x: X } = await scales(page, 'chart-0', []);
  assertNear(await placement(page, 'box-b'), { display: 'flex', left: X[12], width: X[20] - X[12] }, 'back in view');
});

test('update_box: fill, border, label and visibility', async () => {
  await page.send(box('b', { start_time: at(12), end_time: at(20), top_price: 125, bottom_price: 115, color: 'rgb(0, 0, 255)' }));
  const look = () => {
    const element = document.getElementById('box-b');
    const style = getComputedStyle(element);
    return {
      background: style.backgroundColor, border: `${style.borderTopWidth} ${style.borderTopStyle} ${style.borderTopColor}`,
      text: element.textContent, display: style.display, color: style.color,
    };
  };
  assert.deepEqual({ ...await page.run(look), color: undefined }, {
    background: 'rgb(0, 0, 255)', border: '1px solid rgb(0, 0, 255)', text: '', display: 'block', color: undefined,
  });

  // A new fill alone leaves the border, though it took its colour from the fill.
  await page.send({ action: 'update_box', id: 'b', data: { color: 'rgb(255, 0, 0)' } });
  assert.match((await page.run(look)).border, /^1px solid rgb\(0, 0, 255\)$/);
  await page.send({ action: 'update_box', id: 'b', data: { border_width: 3, border_style: 'dashed' } });
  assert.equal((await page.run(look)).border, '3px dashed rgb(255, 0, 0)');
  await page.send({ action: 'update_box', id: 'b', data: { border_width: 0 } });
  assert.equal((await page.run(look)).border, '0px dashed rgb(255, 0, 0)');

  await page.send({ action: 'update_box', id: 'b', data: { text: 'Supply', text_color: 'rgb(1, 2, 3)' } });
  assert.deepEqual(await page.run(look), {
    background: 'rgb(255, 0, 0)', border: '0px dashed rgb(255, 0, 0)', text: 'Supply', display: 'flex', color: 'rgb(1, 2, 3)',
  });
  await page.send({ action: 'update_box', id: 'b', data: { visible: false } });
  assert.equal((await page.run(look)).display, 'none');
  await page.send({ action: 'update_box', id: 'b', data: { visible: true, text: '' } });
  const cleared = await page.run(look);
  assert.deepEqual([cleared.display, cleared.text], ['block', '']);

  // Shown again, but its new start has no place: it stays hidden.
  await page.send({ action: 'update_box', id: 'b', data: { visible: true, start_time: between(15) } });
  assert.equal((await page.run(look)).display, 'none');
  await page.send({ action: 'update_box', id: 'b', data: { start_time: at(15) } });
  assert.equal((await page.run(look)).display, 'block');
});

test('a reused id replaces the box; removal reaches the boxes of every chart', async () => {
  await page.send(...withCandles('chart-1'));
  await page.send(
    box('b', { start_time: at(12), top_price: 125, text: 'first' }),
    box('b', { start_time: at(14), top_price: 120, text: 'second' }),
    box('c', { start_time: at(14), top_price: 120 }, 'chart-1'),
    box('d', { start_time: at(14), top_price: 120 }, 'chart-1'),
  );
  const boxes = () => [...document.querySelectorAll('.box-layer > *')].map((element) => `${element.id}:${element.textContent}`);
  assert.deepEqual(await page.run(boxes), ['box-b:second', 'box-c:', 'box-d:']);

  await page.send({ action: 'remove_box', id: 'c' }, { action: 'remove_box', id: 'missing' }, { action: 'update_box', id: 'missing', data: {} });
  assert.deepEqual(await page.run(boxes), ['box-b:second', 'box-d:']);
  await page.send({ action: 'remove_all_boxes', chartId: 'chart-2' });
  assert.deepEqual(await page.run(boxes), []);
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
  assert.equal(await page.run(() => document.querySelectorAll('.box-layer > *').length), 0);
});
