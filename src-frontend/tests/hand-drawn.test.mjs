// The drawings the user draws: placed, selected, dragged, restyled and removed with the
// real pointer and keys, the records each gesture writes, and the controller's commands
// for the same drawings.
import { before, after, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { Key } from 'selenium-webdriver';
import { openPage } from './harness/page.mjs';
import { commandReports } from './command-reports.mjs';
import { waitForOverlayGone } from './crosshair-pointer.mjs';
import { at, loadCandlesInView, screenshotColours, scales } from './drawing-fixture.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());
beforeEach(async () => {
  await loadCandlesInView(page);
  await waitForOverlayGone(page);
});

const drawingRecords = async () => (await page.invokes('emit_to_backend'))
  .map((call) => call.args).filter((record) => record.action === 'drawing').map((record) => record.data);

// Viewport pixels of a chart point (bar i, price) of chart-0.
async function spot(i, price) {
  return page.run((time, value) => {
    const chart = window.charts['chart-0'];
    const box = chart.chartElement().getBoundingClientRect();
    const x = chart.timeScale().timeToCoordinate(time) + chart.priceScale('left').width();
    const y = window.getSeriesForChart('chart-0').priceToCoordinate(value);
    return { x: Math.round(box.left + x), y: Math.round(box.top + y) };
  }, at(i), price);
}

// The price at a viewport y, as the pane reads it.
const priceAt = (y) => page.run((viewportY) => {
  const chart = window.charts['chart-0'];
  return window.getSeriesForChart('chart-0').coordinateToPrice(viewportY - chart.chartElement().getBoundingClientRect().top);
}, y);

const pointer = () => page.driver.actions();
const move = (actions, { x, y }) => actions.move({ origin: 'viewport', x, y });
const frame = () => page.run(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
const press = async (key) => { await page.driver.actions().keyDown(key).keyUp(key).perform(); await frame(); };
const visibleRange = () => page.run(() => window.charts['chart-0'].timeScale().getVisibleLogicalRange());

test('placing, dragging a handle, restyling and deleting write one record each, at the gesture\'s end', async () => {
  await page.send({ action: 'subscribe', chartId: 'chart-0', events: ['drawings'] });
  const first = await spot(15, 118);
  const second = await spot(30, 128);
  const range = await visibleRange();

  // Click, click: the second point follows the pointer in between, with no record.
  await move(pointer(), first).perform();
  await press('t');
  await move(pointer(), first).press().release().perform();
  await move(pointer(), { x: second.x - 40, y: second.y + 30 }).perform();
  await frame();
  assert.deepEqual(await drawingRecords(), [], 'nothing while placing');
  await move(pointer(), second).press().release().perform();
  await frame();
  const [created] = await drawingRecords();
  assert.equal(created.event, 'created');
  assert.equal(created.kind, 'trendline');
  assert.deepEqual(created.points.map((point) => point.time), [at(15), at(30)]);
  const pricePixel = Math.abs((await priceAt(first.y)) - (await priceAt(first.y + 1)));
  assert.ok(Math.abs(created.points[0].price - 118) <= pricePixel && Math.abs(created.points[1].price - 128) <= pricePixel, JSON.stringify(created.points));
  assert.deepEqual(await page.run(() => window.HandDrawnManager.placed('user-1').handles.length), 2, 'selected, with its handles');

  // A handle dragged to bar 35: many moves, one record; the chart did not scroll.
  const target = await spot(35, 124);
  let drag = move(pointer(), second).press();
  for (let step = 1; step <= 5; step++) drag = move(drag, { x: second.x + ((target.x - second.x) * step) / 5, y: second.y + ((target.y - second.y) * step) / 5 });
  await drag.release().perform();
  await frame();
  const records = await drawingRecords();
  assert.deepEqual(records.map((record) => record.event), ['created', 'moved']);
  assert.deepEqual(records[1].points.map((point) => point.time), [at(15), at(35)]);
  assert.deepEqual(await visibleRange(), range, 'the chart did not scroll');

  // A colour from the toolbar, then Delete.
  await press('d');
  await page.run(() => document.querySelector('#chart-cell-0 .drawing-colour[title="Colour #ef5350"]').click());
  await press(Key.DELETE);
  const last = (await drawingRecords()).slice(2);
  assert.deepEqual(last.map((record) => [record.event, record.style.color]), [['restyled', '#ef5350'], ['removed', '#ef5350']]);
  assert.equal(await page.run(() => window.HandDrawnManager.has('user-1')), false);
});

test('a drag places a rectangle; the magnet puts a horizontal line on the bar\'s open, high, low or close; Escape cancels', async () => {
  await page.send({ action: 'subscribe', chartId: 'chart-0', events: ['drawings'] });
  await move(pointer(), await spot(20, 120)).perform();
  await press('b');
  await move(move(move(pointer(), await spot(20, 120)).press(), await spot(25, 122)), await spot(28, 125)).release().perform();
  await press('h');
  // Bar 22 spans 121 to 123, opens at 122 and closes at 122.5.
  await page.driver.actions().keyDown(Key.CONTROL).perform();
  await move(pointer(), await spot(22, 123.4)).press().release().perform();
  await page.driver.actions().keyUp(Key.CONTROL).perform();
  await frame();
  // Armed and cancelled: nothing is drawn, nothing written.
  await press('y');
  await move(pointer(), await spot(12, 112)).press().release().perform();
  await press(Key.ESCAPE);
  const records = await drawingRecords();
  assert.deepEqual(records.map(({ event, kind, points }) => [event, kind, points.map((point) => point.time)]), [
    ['created', 'rectangle', [at(20), at(28)]],
    ['created', 'horizontal', [at(22)]],
  ]);
  assert.equal(records[1].points[0].price, 123);
  assert.deepEqual(await page.run(() => window.HandDrawnManager.onChart('chart-0').map((record) => record.id)), ['user-1', 'user-2']);
});

test('a drawing the controller removes while the user places it ends that gesture; the tool stays armed', async () => {
  await page.send({ action: 'subscribe', chartId: 'chart-0', events: ['drawings'] });
  await move(pointer(), await spot(12, 112)).perform();
  await press('t');
  await move(pointer(), await spot(12, 112)).press().release().perform();
  await page.send({ action: 'remove_all_drawings' });
  await move(pointer(), await spot(20, 118)).press().release().perform();
  await move(pointer(), await spot(26, 121)).press().release().perform();
  await frame();
  const records = await drawingRecords();
  assert.deepEqual(records.map(({ event, id, points }) => [event, id, points.map((point) => point.time)]), [['created', 'user-2', [at(20), at(26)]]]);
  assert.deepEqual(await page.consoleLines('error'), []);
});

test('without the subscription the user draws, and nothing is written', async () => {
  await move(pointer(), await spot(20, 120)).perform();
  await press('h');
  await move(pointer(), await spot(20, 120)).press().release().perform();
  await frame();
  assert.equal(await page.run(() => window.HandDrawnManager.has('user-1')), true);
  assert.deepEqual(await drawingRecords(), []);
});

test('the controller\'s commands: create, update, lock, list, remove; refusals name the fault', async () => {
  await page.send(
    { action: 'subscribe', chartId: 'chart-0', events: ['drawings'] },
    { action: 'create_drawing', id: 'stop', kind: 'horizontal', points: [{ time: at(20), price: 115 }], style: { color: '#00ff00', width: 3 } },
    { action: 'create_drawing', id: 'zone', kind: 'rectangle', points: [{ time: at(12), price: 125 }, { time: at(18), price: 130 }], style: { color: '#0000ff' } },
    { action: 'create_drawing', id: 'bad', kind: 'trendline', points: [{ time: at(12), price: 125 }] },
    { action: 'update_drawing', id: 'zone', points: [{ time: at(14), price: 126 }, { time: at(16), price: 131 }], style: { lineStyle: 1 } },
    { action: 'update_drawing', id: 'stop', locked: true },
    { action: 'update_drawing', id: 'ghost', locked: true },
    { action: 'list_drawings', chartId: 'chart-0' },
    { action: 'list_drawings', chartId: 'chart-1' },
  );
  const lists = (await page.invokes('emit_to_backend')).map((call) => call.args).filter((record) => record.action === 'drawings');
  assert.deepEqual(lists.map((record) => record.data), [
    {
      chartId: 'chart-0',
      drawings: [
        { chartId: 'chart-0', id: 'stop', kind: 'horizontal', points: [{ time: at(20), price: 115 }], style: { color: '#00ff00', width: 3, lineStyle: 0 }, locked: true, origin: 'controller' },
        { chartId: 'chart-0', id: 'zone', kind: 'rectangle', points: [{ time: at(14), price: 126 }, { time: at(16), price: 131 }], style: { color: '#0000ff', width: 2, lineStyle: 1 }, locked: false, origin: 'controller' },
      ],
    },
    { chartId: 'chart-1', drawings: [] },
  ]);
  assert.deepEqual((await commandReports(page)).map((report) => report.message), [
    'create_drawing on chart-0: a trendline drawing takes two points, not 1',
    'update_drawing on chart-0: unknown drawing "ghost"',
  ]);

  // In the screenshot: the level at 115, the rectangle's tinted inside.
  const { x: X, y: Y } = await scales(page, 'chart-0', [115, 128.5]);
  const [level, zone, outside] = await screenshotColours(page, [[X[30], Y[115]], [X[15], Y[128.5]], [X[25], Y[128.5]]]);
  assert.ok(level[1] > 200 && level[0] < 80, `level ${level}`);
  assert.ok(zone[2] > outside[2] + 20, `zone ${zone} beside ${outside}`);

  // A locked drawing cannot be taken: a press on it selects nothing and the chart scrolls.
  const range = await visibleRange();
  const on = await spot(30, 115);
  let scroll = move(pointer(), on).press();
  for (let step = 1; step <= 6; step++) scroll = move(scroll, { x: on.x + 20 * step, y: on.y });
  await scroll.release().perform();
  await frame();
  assert.notDeepEqual(await visibleRange(), range, 'the press reached the chart');
  await press(Key.DELETE);
  assert.equal(await page.run(() => window.HandDrawnManager.has('stop')), true);

  // The controller's changes write no record.
  await page.send({ action: 'remove_drawing', id: 'zone' }, { action: 'remove_all_drawings' });
  assert.equal(await page.run(() => window.HandDrawnManager.onChart('chart-0').length), 0);
  assert.deepEqual(await drawingRecords(), []);
});
