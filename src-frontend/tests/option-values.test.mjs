// Option values the toolkit would throw on at every paint are refused with the command,
// naming the option; a paint that throws anyway is reported once and the other charts
// keep drawing.
import { before, after, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';
import { commandReports } from './command-reports.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());

const points = Array.from({ length: 30 }, (_, i) => ({ time: 1000 + i * 60, value: 100 + (i % 5) }));

beforeEach(async () => {
  await page.load();
  await page.send(
    { action: 'set_layout', layout: '2x2' },
    { action: 'create_line_series', id: 's', options: { color: '#ff00ff' } },
    { action: 'set_series_data', id: 's', data: points },
    { action: 'create_line_series', chartId: 'chart-1', id: 'other', options: { color: '#ff00ff' } },
    { action: 'set_series_data', chartId: 'chart-1', id: 'other', data: points },
  );
});

const series = (options) => ({ action: 'update_series_options', id: 's', options });
const chart = (data) => ({ action: 'configure_chart', data });
const LINE_STYLE = 'must be a line style from 0 to 4';

// [command, reason]; none of them may reach the toolkit.
const REFUSED = [
  [series({ priceLineStyle: 9 }), `options.priceLineStyle ${LINE_STYLE}, got 9`],
  [series({ lineStyle: 1.5 }), `options.lineStyle ${LINE_STYLE}, got 1.5`],
  [series({ lineWidth: 1e6 }), 'options.lineWidth must be a width from 0 to 50 pixels, got 1000000'],
  [series({ priceFormat: { type: 'price', precision: 200 } }), 'options.priceFormat.precision must be a whole number from 0 to 15, got 200'],
  [series({ priceFormat: { type: 'price', minMove: 0 } }), 'options.priceFormat.minMove must be a number above 0, got 0'],
  [series({ priceFormat: { type: 'price', minMove: -1 } }), 'options.priceFormat.minMove must be a number above 0, got -1'],
  [series({ color: { toString: 0 } }), 'options.color must be a CSS colour as text, got {"toString":0}'],
  [chart({ grid: { vertLines: { style: 9 } } }), `data.grid.vertLines.style ${LINE_STYLE}, got 9`],
  [chart({ layout: { fontSize: 1000000 } }), 'data.layout.fontSize must be a size from 1 to 200 pixels, got 1000000'],
  [chart({ layout: { background: { color: null } } }), 'data.layout.background.color must be a CSS colour as text, got null'],
  [chart({ crosshair: { vertLine: { width: 0.5, style: -1 } } }), `data.crosshair.vertLine.style ${LINE_STYLE}, got -1`],
  [{ action: 'create_price_line', id: 's', line_id: 'p', options: { price: 100, lineWidth: 900 } },
    'options.lineWidth must be a width from 0 to 50 pixels, got 900'],
  [{ action: 'create_line_series', id: 'new', options: { priceLineStyle: 9 } }, `options.priceLineStyle ${LINE_STYLE}, got 9`],
  // A list of points keeps the good ones and names the others.
  [{ action: 'create_segmented_line', id: 'other', data: [points[0], { ...points[1], color: { toString: 0 } }] },
    'left out data[1].color must be a CSS colour, such as "#26a69a" or "rgba(38, 166, 154, 0.5)", got {"toString":0}'],
];

test('option values the toolkit cannot draw are refused by name, and the charts keep drawing without errors', async () => {
  await page.send(...REFUSED.map(([command]) => command));
  assert.deepEqual(await commandReports(page), REFUSED.map(([command, reason]) => (
    { level: 'WARN', message: `${command.action} on chart-0: ${reason}` })));
  const options = await page.run(() => {
    const { priceLineStyle, lineWidth, priceFormat } = window.seriesMap.s.options();
    return { priceLineStyle, lineWidth, precision: priceFormat.precision, fontSize: window.charts['chart-0'].options().layout.fontSize };
  });
  assert.deepEqual(options, { priceLineStyle: 2, lineWidth: 3, precision: 2, fontSize: 12 });
  assert.equal(await page.run(() => 'new' in window.seriesMap), false);
  assert.deepEqual(await page.invokes('emit_to_backend'), []);
});

test('values at the edges of what the toolkit draws are taken', async () => {
  await page.send(
    series({ priceLineStyle: 4, lineWidth: 0, priceFormat: { type: 'price', precision: 15, minMove: 1e-15 } }),
    chart({ width: 2000, layout: { fontSize: 200 }, grid: { vertLines: { style: 0, color: 'red' } } }),
    { action: 'take_screenshot' },
  );
  assert.deepEqual(await commandReports(page), []);
  const actions = (await page.invokes('emit_to_backend')).map((call) => call.args.action);
  assert.deepEqual(actions, ['screenshot']);
});

test('a paint that throws at every frame is reported once, and the other charts keep drawing', async () => {
  await page.run(() => {
    // A drawing that throws whenever chart-0 paints, as a bad option would.
    window.seriesMap.s.attachPrimitive({
      paneViews: () => [{ renderer: () => ({ draw() { throw new Error('paint failed'); } }) }],
    });
  });
  // Twenty frames of chart-0 in a row, each painting a new point and throwing.
  await page.run(async () => {
    for (let n = 0; n < 20; n++) {
      window.seriesMap.s.update({ time: 1000 + (30 + n) * 60, value: 100 });
      await new Promise((resolve) => requestAnimationFrame(resolve));
    }
  });
  const before = await page.run(() => window.charts['chart-1'].takeScreenshot().toDataURL());
  await page.send({ action: 'set_series_data', chartId: 'chart-1', id: 'other', data: points.slice(0, 3) });
  const after = await page.run(() => window.charts['chart-1'].takeScreenshot().toDataURL());
  assert.notEqual(after, before, 'chart-1 paints the new data');
  const errors = (await page.invokes('emit_to_backend')).filter((call) => call.args.action === 'js_error');
  assert.equal(errors.length, 1, JSON.stringify(errors.map((call) => call.args.data.message)));
  assert.match(errors[0].args.data.message, /paint failed/);
});
