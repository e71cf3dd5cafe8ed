import { before, after, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';
import { at, candles, withCandles, scales, showBars, placement, assertNear } from './overlay-fixture.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());
beforeEach(() => page.load());

const drawings = (chartId, n = '') => [
  { action: 'create_box', chartId, id: `box${n}`, data: { start_time: at(20), end_time: at(30), top_price: 125, bottom_price: 115, color: '#ff00ff' } },
  { action: 'create_position', chartId, id: `pos${n}`, data: { type: 'long', entry_price: 120, tp_price: 130, sl_price: 115, start_time: at(20) } },
  { action: 'create_line_tool', chartId, id: `line${n}`, data: { type: 'trendline', start_time: at(20), start_price: 115, end_time: at(30), end_price: 135 } },
];

// Where each drawing is: the box's and the zone's left edge, the line's first x.
function drawn(n = '') {
  const box = document.getElementById(`box-box${n}`);
  const zone = document.getElementById(`pos-pos${n}`).children[0];
  const line = document.getElementById(`line-line${n}`).querySelector('line');
  return {
    box: box.style.display === 'none' ? null : parseFloat(box.style.left),
    position: zone.parentElement.style.display === 'none' ? null : parseFloat(zone.style.left),
    line: line ? Number(line.getAttribute('x1')) : null,
  };
}

test('each cell has one layer per manager, in their order, letting the pointer through', async () => {
  const layers = await page.run(() => [...document.querySelectorAll('.chart-cell')].map((cell) => {
    const children = [...cell.children];
    return [...cell.querySelectorAll(':scope > .overlay-layer')].map((layer) => {
      const style = getComputedStyle(layer);
      return {
        kind: layer.classList[0], tag: layer.tagName, zIndex: style.zIndex, pointerEvents: style.pointerEvents,
        place: children.indexOf(layer) === 0 ? 'first' : children.indexOf(layer) === children.length - 1 ? 'last' : 'middle',
        coversCell: layer.getBoundingClientRect().width === cell.clientWidth && layer.getBoundingClientRect().height === cell.clientHeight,
      };
    });
  }));
  const expected = [
    { kind: 'line-tool-layer', tag: 'svg', zIndex: '102', pointerEvents: 'none', place: 'first', coversCell: true },
    { kind: 'position-layer', tag: 'DIV', zIndex: '101', pointerEvents: 'none', place: 'middle', coversCell: true },
    { kind: 'box-layer', tag: 'DIV', zIndex: '9999', pointerEvents: 'none', place: 'last', coversCell: true },
  ];
  // Only the shown cell has a size.
  assert.deepEqual(layers[0], expected);
  assert.deepEqual(layers.slice(1).map((cell) => cell.map((layer) => layer.kind)), Array(3).fill(expected.map((layer) => layer.kind)));
});

test('refresh requests are coalesced into one frame that places only the charts that asked', async () => {
  await page.send(...withCandles('chart-0'), ...withCandles('chart-1'));
  await page.send(...drawings('chart-0', 0), ...drawings('chart-1', 1));
  const placed = await page.run(() => {
    const manager = window.BoxManager;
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
  assert.deepEqual(placed, { rounds: [['box1'], ['box0', 'box1']], pending: null });
});

test('drawings on a chart without series stay hidden and show once a series can place them', async () => {
  await page.send({ action: 'set_layout', layout: '2x2' }, ...drawings('chart-1'));
  assert.deepEqual(await page.run(drawn), { box: null, position: null, line: null });
  await page.send(...withCandles('chart-1'));
  await showBars(page, 'chart-1', 10, 40);
  const { x: X } = await scales(page, 'chart-1', []);
  assertNear(await page.run(drawn), { box: X[20], position: X[20], line: X[20] }, 'placed');
});

test('with a left price scale the drawings move right by its width, in line with the bars', async () => {
  await page.send(...withCandles(), ...drawings('chart-0'));
  await page.send({ action: 'configure_price_scale', data: { scaleId: 'left' } });
  await showBars(page, 'chart-0', 10, 40);
  const { x: X, paneLeft } = await scales(page, 'chart-0', []);
  assert.ok(paneLeft > 0, 'the left scale takes room');
  assertNear(await page.run(drawn), { box: X[20] + paneLeft, position: X[20] + paneLeft, line: X[20] + paneLeft }, 'offset');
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

test('screenshots hold the chart only, not the drawings laid over it', async () => {
  await page.send(...withCandles(), { action: 'create_box', id: 'cover', data: {
    start_time: at(0), end_time: at(49), top_price: 160, bottom_price: 90, color: '#ff00ff',
  } }, { action: 'take_screenshot' });
  const shot = (await page.invokes('emit_to_backend')).find((call) => call.args.action === 'screenshot');
  assert.deepEqual(await page.pixelColumns(shot.args.data.base64, [255, 0, 255], 55), []);
  assert.equal(await page.run(() => getComputedStyle(document.getElementById('box-cover')).display), 'block');
});

test('drawings wholly beside the view are hidden until it comes back; moving keeps their elements', async () => {
  await page.send(...withCandles(), ...drawings('chart-0'));
  await showBars(page, 'chart-0', 10, 40);
  const shown = () => ({
    box: document.getElementById('box-box').style.display,
    position: document.getElementById('pos-pos').style.display,
    line: document.getElementById('line-line').style.display,
    sameLine: document.querySelector('#line-line line') === window.__line,
  });
  await page.run(() => { window.__line = document.querySelector('#line-line line'); });
  const x1 = () => Number(window.__line.getAttribute('x1'));
  const before = await page.run(x1);

  await showBars(page, 'chart-0', 14, 44);
  assert.deepEqual(await page.run(shown), { box: 'block', position: 'block', line: 'block', sameLine: true });
  assert.ok(await page.run(x1) < before - 10, 'the line moved left with its bars');

  // The box and the line end at bar 30, far left of this view; the position tool's
  // zones have no end and reach into it.
  await showBars(page, 'chart-0', 40, 49);
  assert.deepEqual(await page.run(shown), { box: 'none', position: 'block', line: 'none', sameLine: true });
  await showBars(page, 'chart-0', 10, 40);
  assert.deepEqual(await page.run(shown), { box: 'block', position: 'block', line: 'block', sameLine: true });
  const { x: X } = await scales(page, 'chart-0', []);
  assertNear(await page.run(drawn), { box: X[20], position: X[20], line: X[20] }, 'back in place');
});

test('a streamed bar that rescales the price axis moves the drawings with the candles', async () => {
  await page.send(...withCandles(), ...drawings('chart-0'));
  await showBars(page, 'chart-0', 10, 49);
  // A new high far above the others squeezes every price towards the bottom of the pane.
  await page.send({ action: 'update_series_data', id: 'price-chart-0', data: { ...candles[49], high: 400 } });
  await page.waitFor(() => {
    const y = (price) => window.getSeriesForChart('chart-0').priceToCoordinate(price);
    const near = (value, price) => Math.abs(Number(value) - y(price)) < 0.01;
    return near(parseFloat(document.getElementById('box-box').style.top), 125)
      && near(parseFloat(document.getElementById('pos-pos').children[0].style.top), 130)
      && near(document.querySelector('#line-line line').getAttribute('y1'), 115);
  });
});
