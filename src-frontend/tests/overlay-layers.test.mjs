import { before, after, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';
import { at, candles, withCandles, scales, showBars, placed, assertNear } from './overlay-fixture.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());
beforeEach(() => page.load());

const drawings = (chartId, n = '') => [
  { action: 'create_box', chartId, id: `box${n}`, data: { start_time: at(20), end_time: at(30), top_price: 125, bottom_price: 115, color: '#ff00ff' } },
  { action: 'create_position', chartId, id: `pos${n}`, data: { type: 'long', entry_price: 120, tp_price: 130, sl_price: 115, start_time: at(20) } },
  { action: 'create_line_tool', chartId, id: `line${n}`, data: { type: 'trendline', start_time: at(20), start_price: 115, end_time: at(30), end_price: 135 } },
];

// Where each drawing is: the box's and the zone's left edge, the line's first x; the box
// and the line in the pane, the zone in its layer over the cell.
async function drawn(n = '') {
  const position = await page.run((id) => {
    const zone = document.getElementById(`pos-pos${id}`).children[0];
    return zone.parentElement.style.display === 'none' ? null : parseFloat(zone.style.left);
  }, n);
  const box = await placed(page, 'BoxManager', `box${n}`);
  const line = await placed(page, 'LineToolManager', `line${n}`);
  return { box: box && box.left, position, line: line && line.line[0] };
}

test('each cell has the position tools\' layer, letting the pointer through; boxes and line tools paint in the canvas', async () => {
  const layers = await page.run(() => [...document.querySelectorAll('.chart-cell')].map((cell) => {
    const children = [...cell.children];
    return [...cell.querySelectorAll(':scope > .overlay-layer')].map((layer) => {
      const style = getComputedStyle(layer);
      return {
        kind: layer.classList[0], zIndex: style.zIndex, pointerEvents: style.pointerEvents, first: children.indexOf(layer) === 0,
        coversCell: layer.getBoundingClientRect().width === cell.clientWidth && layer.getBoundingClientRect().height === cell.clientHeight,
      };
    });
  }));
  const expected = [{ kind: 'position-layer', zIndex: '101', pointerEvents: 'none', first: true, coversCell: true }];
  // Only the shown cell has a size.
  assert.deepEqual(layers[0], expected);
  assert.deepEqual(layers.slice(1).map((cell) => cell.map((layer) => layer.kind)), Array(3).fill(['position-layer']));
});

test('refresh requests are coalesced into one frame that places only the charts that asked', async () => {
  await page.send(...withCandles('chart-0'), ...withCandles('chart-1'));
  await page.send(...drawings('chart-0', 0), ...drawings('chart-1', 1));
  const rounds = await page.run(() => {
    const manager = window.PositionToolManager;
    const place = manager._place;
    const log = [];
    manager._place = function spy(record, view) { log.push(record.id); return place.call(this, record, view); };
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const rounds = [];
    manager.updatePositions('chart-1');
    manager.updatePositions('chart-1');
    manager.updatePositions();
    return frame().then(() => {
      rounds.push(log.splice(0));
      manager.updatePositions();
      return frame();
    }).then(() => {
      rounds.push(log.splice(0));
      delete manager._place;
      return { rounds, pending: manager._rafId };
    });
  });
  // With a chart marked, a request without a chart id refreshes only that chart.
  assert.deepEqual(rounds, { rounds: [['pos1'], ['pos0', 'pos1']], pending: null });
});

test('drawings on a chart without series stay hidden and show once a series can place them', async () => {
  await page.send({ action: 'set_layout', layout: '2x2' }, ...drawings('chart-1'));
  assert.deepEqual(await drawn(), { box: null, position: null, line: null });
  await page.send(...withCandles('chart-1'));
  await showBars(page, 'chart-1', 10, 40);
  const { x: X } = await scales(page, 'chart-1', []);
  assertNear(await drawn(), { box: X[20], position: X[20], line: X[20] }, 'placed');
});

test('with a left price scale the drawings move right by its width, in line with the bars', async () => {
  await page.send(...withCandles(), ...drawings('chart-0'));
  await page.send({ action: 'configure_price_scale', data: { scaleId: 'left' } });
  await showBars(page, 'chart-0', 10, 40);
  const { x: X, paneLeft } = await scales(page, 'chart-0', []);
  assert.ok(paneLeft > 0, 'the left scale takes room');
  // Boxes and lines lie in the pane; the position tools' layer covers the cell.
  assertNear(await drawn(), { box: X[20], position: X[20] + paneLeft, line: X[20] }, 'offset');
  // The pane's own left edge, seen from the layer, is the scale's width.
  const paneEdge = await page.run(() => {
    const cell = document.getElementById('chart-cell-0');
    const pane = [...cell.querySelectorAll('td')].find((td) => td.querySelector('canvas') && td.getBoundingClientRect().width > 300);
    return pane.getBoundingClientRect().left - cell.getBoundingClientRect().left - cell.clientLeft;
  });
  assert.ok(Math.abs(paneEdge - paneLeft) < 1, `pane starts at ${paneEdge}, scale is ${paneLeft} wide`);
});

test('a cell shown again places its drawings with its real width', async () => {
  const zoneReachesLayerEdge = () => {
    const zone = document.getElementById('pos-pos').children[0];
    const layer = zone.closest('.overlay-layer');
    return layer.clientWidth > 0 && Math.abs(parseFloat(zone.style.left) + parseFloat(zone.style.width) - layer.clientWidth) < 0.01;
  };
  await page.send({ action: 'set_layout', layout: '2x1' }, ...withCandles('chart-1'), ...drawings('chart-1'));
  assert.ok(await page.run(zoneReachesLayerEdge));
  // New data while the cell is hidden places the drawings in a layer without width;
  // showing the cell again at its old size gives the chart no size change.
  await page.send({ action: 'set_layout', layout: 'single' });
  await page.send(...withCandles('chart-1'));
  await page.send({ action: 'set_layout', layout: '2x1' });
  await page.waitFor(zoneReachesLayerEdge);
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
      && near(parseFloat(document.getElementById('pos-pos').children[0].style.top), 130)
      && near(window.LineToolManager.placed('line').line[1], 115);
  });
});
