import { before, after, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';
import { commandReports } from './command-reports.mjs';
import { pointAtBar } from './crosshair-pointer.mjs';
import { at, between, withCandles, scales, placed, screenshotColours, loadCandlesInView } from './drawing-fixture.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());
beforeEach(() => loadCandlesInView(page));

const tool = (id, data, chartId = 'chart-0') => ({ action: 'create_line_tool', chartId, id, data });
const near = (a, b) => Math.abs(a - b) < 0.01;
const nearAll = (actual, expected) => actual.length === expected.length && actual.every((value, n) => near(value, expected[n]));

test('trend line and ray: geometry, dashes and widths', async () => {
  await page.send(
    tool('t', { type: 'trendline', start_time: at(12), start_price: 115, end_time: at(30), end_price: 135, text: 'Trend', color: '#ff0000', width: 3, style: 1 }),
    tool('r', { type: 'ray', start_time: at(12), start_price: 115, end_time: at(30), end_price: 135, text: 'Ray', style: 7, width: 0 }),
    tool('late', { type: 'trendline', start_time: at(12), start_price: 115, end_time: at(49) + 600, end_price: 135 }),
  );
  const { x: X, y: Y, paneWidth: W } = await scales(page, 'chart-0', [115, 135]);
  const line = await placed(page, 'LineToolManager', 't');
  assert.deepEqual([line.colour, line.width, line.dash], ['#ff0000', 3, [5, 5]]);
  assert.ok(nearAll(line.line, [X[12], Y[115], X[30], Y[135]]), `${line.line}`);

  // A ray runs on through its second point; its label stays on the segment. 7 is no
  // dash style, and a zero width counts as absent.
  const ray = await placed(page, 'LineToolManager', 'r');
  assert.deepEqual([ray.colour, ray.width, ray.dash], ['#2196F3', 2, []]);
  assert.ok(nearAll(ray.line, [X[12], Y[115], X[12] + 10000 * (X[30] - X[12]), Y[115] + 10000 * (Y[135] - Y[115])]));
  assert.ok(nearAll(ray.segment, [X[12], Y[115], X[30], Y[135]]));

  // A second point after the last bar lies 10000 pixels beyond the pane's edge.
  assert.ok(near((await placed(page, 'LineToolManager', 'late')).line[2], W + 10000));
});

test('lines and their labels as the screenshot shows them: a ray runs to the pane\'s edge', async () => {
  await page.send(
    tool('t', { type: 'trendline', start_time: at(12), start_price: 120, end_time: at(20), end_price: 120, color: 'rgb(255, 0, 0)', width: 3 }),
    tool('r', { type: 'ray', start_time: at(12), start_price: 130, end_time: at(14), end_price: 130, color: 'rgb(0, 255, 0)', width: 3, text: 'Resistance' }),
  );
  const { x: X, y: Y, paneWidth: W } = await scales(page, 'chart-0', [120, 130]);
  const labelRow = Array.from({ length: 40 }, (_, n) => [X[13] - 20 + n, Y[130] - 9]);
  const colours = await screenshotColours(page, [[X[16], Y[120]], [X[22], Y[120]], [W - 3, Y[130]], [X[10], Y[130]], ...labelRow]);
  const red = ([r, g, b]) => r > 200 && g < 80 && b < 80;
  const green = ([r, g, b]) => g > 200 && r < 80 && b < 80;
  assert.deepEqual([red(colours[0]), red(colours[1])], [true, false], 'the trend line ends at its second point');
  assert.deepEqual([green(colours[2]), green(colours[3])], [true, false], 'the ray runs right to the edge, not left of its start');
  assert.ok(colours.slice(4).some(green), 'the label lies above the segment');
});

test('Fibonacci levels run from the first point to the second', async () => {
  await page.send(
    tool('down', { type: 'fib', start_time: at(12), start_price: 140, end_time: at(30), end_price: 110, style: 2 }),
    tool('up', { type: 'fib', start_time: at(30), start_price: 110, end_time: at(12), end_price: 140, extended: true, color: '#00ff00' }),
    tool('flat', { type: 'fib', start_time: at(12), start_price: 120, end_time: at(30), end_price: 120 }),
  );
  const { x: X, y: Y, paneWidth: W } = await scales(page, 'chart-0', [110, 140]);
  const down = await placed(page, 'LineToolManager', 'down');
  assert.deepEqual(down.levels.map((level) => level.text),
    ['0 (140.00)', '0.236 (132.92)', '0.382 (128.54)', '0.5 (125.00)', '0.618 (121.46)', '0.786 (116.42)', '1 (110.00)']);
  // From a high to a low: level 0 at the top, each next level lower on the screen.
  assert.ok(near(down.levels[0].y, Y[140]) && near(down.levels[6].y, Y[110]));
  assert.ok(down.levels.every((level, n) => n === 0 || level.y > down.levels[n - 1].y));
  assert.ok(near(down.levels[1].y - down.levels[0].y, (Y[110] - Y[140]) * 0.236));
  assert.deepEqual([down.left, down.right, down.dash], [X[12], X[30], [2, 2]]);
  assert.deepEqual(down.levels.map((level) => level.colour), ['#2196F3', ...Array(5).fill('rgba(255,255,255,0.4)'), '#2196F3']);

  // From a low to a high: level 0 at the bottom; extended to the pane's right edge.
  const up = await placed(page, 'LineToolManager', 'up');
  assert.ok(near(up.levels[0].y, Y[110]) && near(up.levels[6].y, Y[140]));
  assert.deepEqual([up.left, up.right, up.levels[0].colour], [X[12], W, '#00ff00']);

  const flat = await placed(page, 'LineToolManager', 'flat');
  assert.ok(flat.levels.every((level) => level.y === flat.levels[0].y));
});

test('a ray from left of the view has a place only where it or its label runs into the pane', async () => {
  // Bars 10 to 40 are in view, their prices about 109 to 141.
  await page.send(
    tool('steep', { type: 'ray', start_time: at(0), start_price: 100, end_time: at(2), end_price: 130, text: 'Steep' }),
    tool('enters', { type: 'ray', start_time: at(0), start_price: 100, end_time: at(5), end_price: 110, text: 'Enters' }),
  );
  assert.equal(await placed(page, 'LineToolManager', 'steep'), null, 'above the pane before the first bar in view');
  assert.notEqual(await placed(page, 'LineToolManager', 'enters'), null);
});

test('tools without a place draw nothing until a refresh or an update can place them', async () => {
  const points = { start_time: at(12), start_price: 115, end_time: at(30), end_price: 135 };
  const cases = [
    ['ray with two identical points', { ...points, type: 'ray', end_time: at(12), end_price: 115, text: 'x' }],
    ['no kind', { ...points }],
    ['first point between two bars', { ...points, type: 'trendline', start_time: between(20) }],
    ['second point between two bars', { ...points, type: 'trendline', end_time: between(20) }],
    ['no price', { ...points, type: 'fib', start_price: undefined }],
  ];
  await page.send(...cases.map(([, data], n) => tool(`n${n}`, data)));
  for (const [n, [name]] of cases.entries()) {
    assert.equal(await placed(page, 'LineToolManager', `n${n}`), null, name);
  }
  await page.send({ action: 'update_line_tool', id: 'n1', data: { type: 'trendline' } });
  assert.notEqual(await placed(page, 'LineToolManager', 'n1'), null);
  await page.send({ action: 'update_line_tool', id: 'n1', data: { visible: false } });
  assert.equal(await placed(page, 'LineToolManager', 'n1'), null);
  assert.deepEqual(await page.consoleLines('error'), []);
});

test('a reused id replaces the tool; removal reaches every chart', async () => {
  await page.send(...withCandles('chart-2'));
  await page.send(
    tool('t', { type: 'trendline', start_time: at(12), start_price: 115, end_time: at(30), end_price: 135, color: '#ff0000' }),
    tool('t', { type: 'trendline', start_time: at(12), start_price: 115, end_time: at(30), end_price: 135, color: '#00ff00' }),
    tool('u', { type: 'ray', start_time: at(12), start_price: 115, end_time: at(30), end_price: 135 }, 'chart-2'),
  );
  const shown = () => Promise.all(['t', 'u'].map(async (id) => (await placed(page, 'LineToolManager', id))?.colour ?? null));
  assert.deepEqual(await shown(), ['#00ff00', '#2196F3']);
  await page.send({ action: 'remove_line_tool', id: 't' }, { action: 'remove_line_tool', id: 'missing' });
  assert.deepEqual(await shown(), [null, '#2196F3']);
  await page.send({ action: 'remove_all_line_tools' });
  assert.deepEqual(await shown(), [null, null]);
});

test('one tool that cannot be drawn is reported once and left out; the others paint and follow scrolls', async () => {
  const points = { type: 'trendline', start_time: at(12), start_price: 115, end_time: at(30), end_price: 135 };
  await page.send(tool('a', points), tool('bad', { ...points, color: 'not a colour' }), tool('c', { ...points, start_time: at(14) }));
  const { x: before } = await scales(page, 'chart-0', []);
  await page.send({ action: 'set_visible_range', data: { from: at(5), to: at(45) } });
  await page.send({ action: 'set_visible_range', data: { from: at(8), to: at(40) } });
  const { x: X } = await scales(page, 'chart-0', []);
  assert.notEqual(X[12], before[12], 'the view moved');
  assert.equal(await placed(page, 'LineToolManager', 'bad'), null);
  assert.ok(near((await placed(page, 'LineToolManager', 'c')).line[0], X[14]), 'a tool made after it follows the scroll');
  const errors = (await commandReports(page)).filter((record) => record.level === 'ERROR');
  assert.deepEqual(errors.map((record) => record.message),
    ['create_line_tool on chart-0: line tool "bad" cannot be drawn (color "not a colour" is no colour); it is left out until it changes']);

  // Mended, it paints again.
  await page.send({ action: 'update_line_tool', id: 'bad', data: { color: '#ffffff' } });
  assert.notEqual(await placed(page, 'LineToolManager', 'bad'), null);
});

test('a label 30,000 characters long paints what fits and reads whole while the pointer lies on its line', async () => {
  const long = `${'Breakout retest '.repeat(1875)}`;
  await page.send(tool('t', { type: 'trendline', start_time: at(12), start_price: 125, end_time: at(30), end_price: 125, text: long }));
  const { y: Y } = await scales(page, 'chart-0', [125]);
  await page.run((y) => { window.__y = y; }, Y[125]);
  const fraction = await page.run(() => {
    const rect = window.charts['chart-0'].chartElement().getBoundingClientRect();
    return window.__y / rect.height;
  });
  await pointAtBar(page, 'chart-0', at(20), fraction);
  assert.equal(await page.run(() => document.getElementById('chart-cell-0').getAttribute('title')), long);
});

test('a tool of no known kind, with a time that is no time or a style in words is refused and drawn nowhere', async () => {
  const points = { start_time: at(12), start_price: 115, end_time: at(30), end_price: 135 };
  const refused = [
    [tool('k', { ...points, type: 'arrow' }), 'data.type must be one of "trendline", "ray", "fib", got "arrow"'],
    [tool('s', { ...points, type: 'trendline', end_time: 'soon' }),
      'data.end_time must be UNIX seconds, "yyyy-mm-dd" or {"year", "month", "day"}, got "soon"'],
    [tool('d', { ...points, type: 'ray', style: '1' }), 'data.style must be a whole number, got "1"'],
  ];
  await page.send(...refused.map(([command]) => command));
  assert.deepEqual((await commandReports(page)).map((record) => record.message),
    refused.map(([, reason]) => `create_line_tool on chart-0: ${reason}`));
  assert.deepEqual(await Promise.all(['k', 's', 'd'].map((id) => placed(page, 'LineToolManager', id))), [null, null, null]);
});
