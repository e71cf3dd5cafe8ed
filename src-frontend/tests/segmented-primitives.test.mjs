import { before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';
import { commandReports } from './command-reports.mjs';

let page;
before(async () => {
  page = await openPage();
  await page.load();
});
after(() => page.close());

const T0 = 1000;
const bars = (n) => Array.from({ length: n }, (_, i) => ({ time: T0 + i * 60, value: 100 + i }));

// Paints a primitive's renderer, given pixel points, onto a canvas of its own at a pixel
// ratio, and reads back the painted pixels of some columns: for each asked column, the
// rows painted there with their colours. Runs in the page.
function paint(kind, options, views, ratio, columns, layer = 'draw') {
  const canvas = document.createElement('canvas');
  canvas.width = 500 * ratio;
  canvas.height = 100 * ratio;
  const context = canvas.getContext('2d');
  const primitive = new window[kind](options);
  const view = primitive.paneViews()[0];
  view._views = views;
  view.renderer()[layer]({
    useBitmapCoordinateSpace: (draw) => draw({
      context, bitmapSize: { width: canvas.width, height: canvas.height },
      horizontalPixelRatio: ratio, verticalPixelRatio: ratio,
    }),
  });
  const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
  return columns.map((column) => {
    const painted = [];
    for (let row = 0; row < canvas.height; row++) {
      const at = (row * canvas.width + column * ratio) * 4;
      if (pixels[at + 3] > 0) painted.push([row, pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]]);
    }
    return painted;
  });
}

test('segmented line: joined up to 200 pixels apart, each segment in its later point\'s colour', async () => {
  const views = [
    { x: 10, y: 50, color: '#0000ff' },   // its own colour is never used
    { x: 210, y: 50, color: '#ff0000' },  // exactly 200 apart: joined
    { x: 411, y: 50 },                     // 201 apart: not joined
    { x: 490, y: 50, color: '#00ff00' },
  ];
  const [joined, gap, lastSegment] = await page.run(paint, 'SegmentedLinePrimitive', { color: '#ffff00' }, views, 1, [110, 300, 450]);
  assert.deepEqual(joined.map(([row, r, g, b, a]) => [row, r, g, b, a]), [[49, 255, 0, 0, 255], [50, 255, 0, 0, 255]]);
  assert.deepEqual(gap, []);
  assert.deepEqual(lastSegment.map(([, r, g, b]) => [r, g, b]), [[0, 255, 0], [0, 255, 0]]);

  // The option colour when the later point has none.
  const [optionColour] = await page.run(paint, 'SegmentedLinePrimitive', { color: '#ffff00' }, [views[1], { x: 300, y: 50 }], 1, [250]);
  assert.deepEqual(optionColour.map(([, r, g, b]) => [r, g, b]), [[255, 255, 0], [255, 255, 0]]);
});

test('segmented line: width in whole device pixels at any pixel ratio', async () => {
  const views = [{ x: 10, y: 50 }, { x: 200, y: 50 }];
  for (const [ratio, width, rows] of [[1, 2, [49, 50]], [2, 3, [97, 98, 99, 100, 101, 102]], [2, 0, [98, 99, 100, 101]]]) {
    const [column] = await page.run(paint, 'SegmentedLinePrimitive', { width }, views, ratio, [100]);
    const solid = column.filter(([, , , , alpha]) => alpha === 255).map(([row]) => row);
    assert.deepEqual(solid, rows, `ratio ${ratio}, width ${width}`);
  }
});

test('segmented band: breaks like the line; colours take the band\'s alpha unless they carry one', async () => {
  const views = [
    { x: 10, y1: 20, y2: 60 }, { x: 210, y1: 20, y2: 60, color: '#ff0000' }, { x: 411, y1: 20, y2: 60 },
  ];
  const [joined, gap] = await page.run(paint, 'SegmentedBandPrimitive', { opacity: 0.5 }, views, 1, [110, 300]);
  assert.equal(joined.length, 40);
  assert.deepEqual(joined[0].slice(1), [255, 0, 0, 128]);
  assert.deepEqual(gap, []);

  const colours = await page.run(() => {
    const renderer = new window.SegmentedBandPrimitive().paneViews()[0].renderer();
    return [
      ['#2196F3', 0.2], ['#abc', 0.2], ['rgb(1, 2, 3)', 0.5], ['rgba(1, 2, 3, 0.9)', 0.2],
      ['red', 0.2], ['hsl(120, 100%, 50%)', 0.3], ['#ff000080', 0.2], ['not a colour', 0.2],
    ].map(([colour, alpha]) => renderer.hexToRgba(colour, alpha));
  });
  assert.deepEqual(colours, [
    'rgba(33, 150, 243, 0.2)', 'rgba(170, 187, 204, 0.2)', 'rgba(1, 2, 3, 0.5)', 'rgba(1, 2, 3, 0.9)',
    'rgba(255, 0, 0, 0.2)', 'rgba(0, 255, 0, 0.3)', 'rgba(255, 0, 0, 0.5)', 'rgba(0, 0, 0, 0.2)',
  ]);
});

test('on a carrier: unmapped points are skipped, and the carrier draws nothing of its own', async () => {
  await page.send(
    { action: 'create_line_series', id: 'carrier', name: 'Carrier', options: { color: '#fff', lineWidth: 3 } },
    { action: 'set_series_data', id: 'carrier', data: bars(10) },
    { action: 'create_segmented_line', id: 'carrier', options: { color: '#f0f', width: 3 }, data: [
      { time: T0, value: 100 },
      { time: T0 + 60, value: null },   // skipped: its neighbours are joined
      { time: T0 + 90, value: 101 },    // not a bar time: skipped
      { time: T0 + 120, value: 102 },
      { time: T0 + 180 },               // no value: skipped
      { time: T0 + 240, value: 104, color: '#0ff' },
    ] },
    { action: 'create_area_series', id: 'band-carrier', name: 'Band', options: { lineColor: '#fff' } },
    { action: 'create_segmented_band', id: 'band-carrier', data: [] },
  );
  const state = await page.run(() => {
    const series = window.seriesMap.carrier;
    const { lineWidth, priceLineVisible, lastValueVisible, crosshairMarkerVisible } = series.options();
    const timeScale = window.charts['chart-0'].timeScale();
    return {
      carrier: [lineWidth, priceLineVisible, lastValueVisible, crosshairMarkerVisible],
      xs: series._segmentedPlugin.paneViews()[0]._views.map((view) => Math.round(view.x)),
      expected: [0, 2, 4].map((i) => Math.round(timeScale.timeToCoordinate(1000 + i * 60))),
      band: Object.entries(window.seriesMap['band-carrier'].options()).filter(([name]) => [
        'lineWidth', 'priceLineVisible', 'lastValueVisible', 'lineVisible', 'areaVisible', 'crosshairMarkerVisible',
      ].includes(name)).sort(),
    };
  });
  assert.deepEqual(state.carrier, [0, false, false, false]);
  assert.deepEqual(state.band, [
    ['areaVisible', false], ['crosshairMarkerVisible', false], ['lastValueVisible', false],
    ['lineVisible', false], ['lineWidth', 0], ['priceLineVisible', false],
  ]);
  assert.deepEqual(state.xs, state.expected);
});

test('a carrier\'s full load reaches its segmented line; streaming and later options do not', async () => {
  await page.send(
    { action: 'create_line_series', id: 'relay', name: 'Relay', options: { color: '#fff' } },
    { action: 'create_segmented_line', id: 'relay', options: { color: '#f00' }, data: [] },
    { action: 'update_series_options', id: 'relay', options: { lineWidth: 2 } },
    { action: 'set_series_data', id: 'relay', data: bars(6) },
    { action: 'update_series_data', id: 'relay', data: { time: T0 + 360, value: 120 } },
    { action: 'create_segmented_line', id: 'relay', options: { color: '#0f0', width: 5 }, data: bars(3) },
  );
  const state = await page.run(() => {
    const series = window.seriesMap.relay;
    return { options: series._segmentedPlugin.options, points: series._segmentedPlugin.data.length, lineWidth: series.options().lineWidth };
  });
  assert.deepEqual(state, { options: { color: '#f00' }, points: 3, lineWidth: 2 });

  await page.send({ action: 'set_series_data', id: 'relay', data: bars(7) });
  assert.equal(await page.run(() => window.seriesMap.relay._segmentedPlugin.data.length), 7);
});

test('data that is not a list is refused', async () => {
  await page.send(
    { action: 'create_line_series', id: 'plain', name: 'Plain', options: { color: '#fff' } },
    { action: 'create_segmented_band', id: 'plain', data: { time: T0, top: 1, bottom: 0 } },
  );
  assert.deepEqual((await commandReports(page)).map((record) => record.message),
    [`create_segmented_band on chart-0: data must be a list, got {"time":${T0},"top":1,"bottom":0}`]);
  assert.equal(await page.run(() => window.seriesMap.plain._segmentedBandPlugin), null);
});
