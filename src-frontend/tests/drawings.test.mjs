import { before, after, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';
import { at, candles, withCandles, scales, showBars, placed, assertNear } from './drawing-fixture.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());
beforeEach(() => page.load());

const drawings = (chartId, n = '') => [
  { action: 'create_box', chartId, id: `box${n}`, data: { start_time: at(20), end_time: at(30), top_price: 125, bottom_price: 115, color: '#ff00ff' } },
  { action: 'create_position', chartId, id: `pos${n}`, data: { type: 'long', entry_price: 120, tp_price: 130, sl_price: 115, start_time: at(20) } },
  { action: 'create_line_tool', chartId, id: `line${n}`, data: { type: 'trendline', start_time: at(20), start_price: 115, end_time: at(30), end_price: 135 } },
];

// Where each drawing lies in its pane: the box's and the zones' left edge, the line's
// first x; null for one that shows nowhere.
async function drawn(n = '') {
  const [box, position, line] = await Promise.all([
    placed(page, 'BoxManager', `box${n}`), placed(page, 'PositionToolManager', `pos${n}`), placed(page, 'LineToolManager', `line${n}`),
  ]);
  return { box: box && box.left, position: position && position.left, line: line && line.line[0] };
}

test('drawings are painted in the chart\'s canvas: the cells hold no elements of their own for them', async () => {
  await page.send(...withCandles(), ...drawings('chart-0'));
  assert.notDeepEqual(await drawn(), { box: null, position: null, line: null });
  const extra = await page.run(() => [...document.getElementById('chart-cell-0').children].map((element) => element.className));
  // The drawing toolbar is the user's, for drawing; it holds no drawing.
  assert.deepEqual(extra, ['chart-legend', 'tv-lightweight-charts', 'floating-tooltip', 'drawing-toolbar hidden']);
});

test('drawings on a chart without series stay hidden and show once a series can place them', async () => {
  await page.send({ action: 'set_layout', layout: '2x2' }, ...drawings('chart-1'));
  assert.deepEqual(await drawn(), { box: null, position: null, line: null });
  await page.send(...withCandles('chart-1'));
  await showBars(page, 'chart-1', 10, 40);
  const { x: X } = await scales(page, 'chart-1', []);
  assertNear(await drawn(), { box: X[20], position: X[20], line: X[20] }, 'placed');
});

test('with a left price scale the drawings stay in line with the bars, as the screenshot shows them', async () => {
  await page.send(...withCandles(), ...drawings('chart-0'));
  await page.send({ action: 'configure_price_scale', data: { scaleId: 'left' } });
  await showBars(page, 'chart-0', 10, 40);
  const { x: X, paneLeft } = await scales(page, 'chart-0', []);
  assert.ok(paneLeft > 0, 'the left scale takes room');
  await page.send({ action: 'take_screenshot' });
  const shots = (await page.invokes('emit_to_backend')).filter((call) => call.args.action === 'screenshot');
  const columns = await page.pixelColumns(shots.at(-1).args.data.base64, [255, 0, 255], 60);
  assert.ok(Math.abs(columns[0] - (X[20] + paneLeft)) <= 1 && Math.abs(columns.at(-1) - (X[30] + paneLeft)) <= 1,
    `box at ${columns[0]}..${columns.at(-1)}, bars at ${X[20] + paneLeft}..${X[30] + paneLeft}`);
});

test('a cell shown again lays out its drawings with its real width', async () => {
  const zoneReachesPaneEdge = async () => {
    const zone = await placed(page, 'PositionToolManager', 'pos');
    const width = await page.run(() => window.charts['chart-1'].timeScale().width());
    return zone !== null && width > 0 && Math.abs(zone.left + zone.width - width) < 0.01;
  };
  await page.send({ action: 'set_layout', layout: '2x1' }, ...withCandles('chart-1'), ...drawings('chart-1'));
  assert.ok(await zoneReachesPaneEdge());
  // New data while the cell is hidden; showing the cell again at its old size gives the
  // chart no size change.
  await page.send({ action: 'set_layout', layout: 'single' });
  await page.send(...withCandles('chart-1'));
  await page.send({ action: 'set_layout', layout: '2x1' });
  assert.ok(await zoneReachesPaneEdge());
});

test('screenshots hold the boxes and line tools as the pane shows them', async () => {
  await page.send(...withCandles(), { action: 'create_box', id: 'cover', data: {
    start_time: at(20), end_time: at(30), top_price: 160, bottom_price: 90, color: '#ff00ff',
  } }, { action: 'take_screenshot' });
  const shot = (await page.invokes('emit_to_backend')).find((call) => call.args.action === 'screenshot');
  const columns = await page.pixelColumns(shot.args.data.base64, [255, 0, 255], 60);
  const { x: X } = await scales(page, 'chart-0', []);
  assert.ok(Math.abs(columns[0] - X[20]) <= 1 && Math.abs(columns[columns.length - 1] - X[30]) <= 1, `${columns[0]}..${columns.at(-1)}`);
});

test('drawings wholly beside the view are left out until it comes back', async () => {
  await page.send(...withCandles(), ...drawings('chart-0'));
  await showBars(page, 'chart-0', 10, 40);
  const before = await drawn();
  await showBars(page, 'chart-0', 14, 44);
  const moved = await drawn();
  assert.ok(moved.box < before.box - 10 && moved.line < before.line - 10 && moved.position < before.position - 10, 'moved left with their bars');

  // The box and the line end at bar 30, far left of this view; the position tool's
  // zones have no end and reach into it.
  await showBars(page, 'chart-0', 40, 49);
  const beside = await drawn();
  assert.deepEqual([beside.box, beside.line, beside.position !== null], [null, null, true]);
  // What a drawing keeps for painting goes with it: thousands beside the view hold only their fields.
  assert.equal(await page.run(() => window.BoxManager.get('box').look), null, 'the box\'s colours let go');
  await showBars(page, 'chart-0', 10, 40);
  const { x: X } = await scales(page, 'chart-0', []);
  assertNear(await drawn(), { box: X[20], position: X[20], line: X[20] }, 'back in place');
});

test('a streamed bar that rescales the price axis moves the drawings with the candles', async () => {
  await page.send(...withCandles(), ...drawings('chart-0'));
  await showBars(page, 'chart-0', 10, 49);
  // A new high far above the others squeezes every price towards the bottom of the pane.
  await page.send({ action: 'update_series_data', id: 'price-chart-0', data: { ...candles[49], high: 400 } });
  await page.waitFor(() => {
    const y = (price) => window.getSeriesForChart('chart-0').priceToCoordinate(price);
    const near = (value, price) => Math.abs(Number(value) - y(price)) < 0.01;
    return near(window.BoxManager.placed('box').top, 125)
      && near(window.PositionToolManager.placed('pos').tp, 130)
      && near(window.LineToolManager.placed('line').line[1], 115);
  });
});
