import { before, after, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';
import { commandReports } from './command-reports.mjs';
import { at, between, withCandles, scales, loadCandlesInView } from './overlay-fixture.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());
beforeEach(() => loadCandlesInView(page));

const tool = (id, data, chartId = 'chart-0') => ({ action: 'create_line_tool', chartId, id, data });

// The shapes of a tool's group as plain objects.
function shapes(id) {
  const group = document.getElementById(`line-${id}`);
  return [...group.children].map((element) => {
    const shape = { tag: element.tagName };
    for (const name of element.getAttributeNames()) {
      const value = element.getAttribute(name);
      shape[name] = value !== '' && !Number.isNaN(Number(value)) ? Number(value) : value;
    }
    if (element.tagName === 'text') shape.text = element.textContent;
    if (element.style.filter) shape.filter = element.style.filter;
    return shape;
  });
}

const near = (a, b) => Math.abs(a - b) < 0.01;

test('trend line and ray: geometry, glow, dashes and labels', async () => {
  await page.send(
    tool('t', { type: 'trendline', start_time: at(12), start_price: 115, end_time: at(30), end_price: 135, text: 'Trend', color: '#ff0000', width: 3, style: 1 }),
    tool('r', { type: 'ray', start_time: at(12), start_price: 115, end_time: at(30), end_price: 135, text: 'Ray', style: 7, width: 0 }),
    tool('late', { type: 'trendline', start_time: at(12), start_price: 115, end_time: at(49) + 600, end_price: 135 }),
  );
  const { x: X, y: Y, width: W } = await scales(page, 'chart-0', [115, 135]);
  const [line, label] = await page.run(shapes, 't');
  assert.deepEqual([line.tag, line.stroke, line['stroke-width'], line['stroke-dasharray']], ['line', '#ff0000', 3, '5,5']);
  assert.ok(near(line.x1, X[12]) && near(line.y1, Y[115]) && near(line.x2, X[30]) && near(line.y2, Y[135]));
  assert.match(line.filter, /drop-shadow\(.*3px/);
  assert.equal(label.text, 'Trend');
  assert.ok(near(label.x, (X[12] + X[30]) / 2) && near(label.y, (Y[115] + Y[135]) / 2 - 6));

  // A ray runs on through its second point; its label stays on the segment. 7 is no
  // dash style, and a zero width counts as absent.
  const [ray, rayLabel] = await page.run(shapes, 'r');
  assert.deepEqual([ray.stroke, ray['stroke-width'], ray['stroke-dasharray']], ['#2196F3', 2, undefined]);
  assert.ok(near(ray.x2, X[12] + 10000 * (X[30] - X[12])) && near(ray.y2, Y[115] + 10000 * (Y[135] - Y[115])));
  assert.ok(near(rayLabel.x, (X[12] + X[30]) / 2));

  // A second point after the last bar lies 10000 pixels beyond the layer's edge.
  const [late] = await page.run(shapes, 'late');
  assert.ok(near(late.x2, W + 10000), `${late.x2} vs ${W + 10000}`);
});

test('labels lie along their segment and never read upside down', async () => {
  const ends = [
    ['left to right, rising', { end_time: at(30), end_price: 135 }],
    ['left to right, falling', { end_time: at(30), end_price: 100 }],
    ['right to left, rising', { end_time: at(5), end_price: 135 }],
    ['right to left, falling', { end_time: at(5), end_price: 100 }],
    ['straight up', { end_time: at(12), end_price: 135 }],
  ];
  await page.send(...ends.map(([, end], n) => tool(`t${n}`, { type: 'trendline', start_time: at(12), start_price: 115, text: 'up', ...end })));
  for (const [n, [name]] of ends.entries()) {
    const [line, label] = await page.run(shapes, `t${n}`);
    const [, angle, cx, cy] = /rotate\(([-\d.e]+), ([-\d.e]+), ([-\d.e]+)\)/.exec(label.transform).map(Number);
    const radians = (angle * Math.PI) / 180;
    const segment = Math.atan2(line.y2 - line.y1, line.x2 - line.x1);
    assert.ok(Math.abs(Math.sin(radians - segment)) < 1e-9, `${name}: ${angle} degrees lies along the segment`);
    assert.ok(Math.cos(radians) > -1e-9, `${name}: ${angle} degrees reads left to right`);
    assert.ok(near(cx, (line.x1 + line.x2) / 2) && near(cy, (line.y1 + line.y2) / 2), `${name}: turned about the middle`);
  }
});

test('Fibonacci levels run from the first point to the second', async () => {
  await page.send(
    tool('down', { type: 'fib', start_time: at(12), start_price: 140, end_time: at(30), end_price: 110, style: 2 }),
    tool('up', { type: 'fib', start_time: at(30), start_price: 110, end_time: at(12), end_price: 140, extended: true, color: '#00ff00' }),
    tool('flat', { type: 'fib', start_time: at(12), start_price: 120, end_time: at(30), end_price: 120 }),
  );
  const { x: X, y: Y, width: W } = await scales(page, 'chart-0', [110, 140]);
  const levels = ['0', '0.236', '0.382', '0.5', '0.618', '0.786', '1'];

  const down = await page.run(shapes, 'down');
  assert.deepEqual(down.map((shape) => shape.tag), [...Array(6).fill('rect'), ...Array(7).fill(['line', 'text']).flat()]);
  const downTexts = down.filter((shape) => shape.tag === 'text');
  assert.deepEqual(downTexts.map((shape) => shape.text),
    ['0 (140.00)', '0.236 (132.92)', '0.382 (128.54)', '0.5 (125.00)', '0.618 (121.46)', '0.786 (116.42)', '1 (110.00)']);
  // From a high to a low: level 0 at the top, each next level lower on the screen.
  const downLines = down.filter((shape) => shape.tag === 'line');
  assert.ok(near(downLines[0].y1, Y[140]) && near(downLines[6].y1, Y[110]));
  assert.ok(downLines.every((line, n) => n === 0 || line.y1 > downLines[n - 1].y1));
  assert.ok(downLines.every((line) => near(line.x1, X[12]) && near(line.x2, X[30]) && line['stroke-dasharray'] === '2,2' && !line.filter));
  assert.deepEqual(downLines.map((line) => line.stroke),
    ['#2196F3', ...Array(5).fill('rgba(255,255,255,0.4)'), '#2196F3']);
  assert.deepEqual(down.slice(0, 6).map((rect) => rect.fill), [
    'rgba(244,67,54,0.15)', 'rgba(255,152,0,0.15)', 'rgba(255,235,59,0.15)',
    'rgba(205,220,57,0.15)', 'rgba(76,175,80,0.15)', 'rgba(0,150,136,0.15)',
  ]);
  assert.ok(near(down[0].y, Y[140]) && near(down[0].height, (Y[110] - Y[140]) * 0.236));
  assert.ok(near(downTexts[0].x, X[12] + 4) && near(downTexts[0].y, Y[140] - 4));

  // From a low to a high: level 0 at the bottom; extended to the layer's right edge.
  const up = await page.run(shapes, 'up');
  const upLines = up.filter((shape) => shape.tag === 'line');
  assert.ok(near(upLines[0].y1, Y[110]) && near(upLines[6].y1, Y[140]));
  assert.ok(upLines.every((line, n) => n === 0 || line.y1 < upLines[n - 1].y1));
  assert.ok(near(upLines[0].x1, X[12]) && near(upLines[0].x2, W));
  assert.deepEqual(up.filter((shape) => shape.tag === 'text').map((shape) => shape.text.split(' ')[0]), levels);
  assert.equal(upLines[0].stroke, '#00ff00');

  const flat = await page.run(shapes, 'flat');
  assert.ok(flat.filter((shape) => shape.tag === 'line').every((line) => near(line.y1, flat[6].y1)));
  assert.ok(flat.slice(0, 6).every((rect) => rect.height === 0));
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
    assert.deepEqual(await page.run(shapes, `n${n}`), [], name);
  }
  await page.send({ action: 'update_line_tool', id: 'n1', data: { type: 'trendline' } });
  assert.equal((await page.run(shapes, 'n1')).length, 1);
  await page.send({ action: 'update_line_tool', id: 'n1', data: { visible: false } });
  assert.equal(await page.run(() => document.getElementById('line-n1').style.display), 'none');
  assert.deepEqual(await page.consoleLines('error'), []);
});

test('a reused id replaces the tool; removal reaches every chart', async () => {
  await page.send(...withCandles('chart-2'));
  await page.send(
    tool('t', { type: 'trendline', start_time: at(12), start_price: 115, end_time: at(30), end_price: 135, text: 'first' }),
    tool('t', { type: 'trendline', start_time: at(12), start_price: 115, end_time: at(30), end_price: 135, text: 'second' }),
    tool('u', { type: 'ray', start_time: at(12), start_price: 115, end_time: at(30), end_price: 135 }, 'chart-2'),
  );
  const groups = () => [...document.querySelectorAll('.line-tool-layer > g')].map((group) => `${group.id}:${group.textContent}`);
  assert.deepEqual(await page.run(groups), ['line-t:second', 'line-u:']);
  await page.send({ action: 'remove_line_tool', id: 't' }, { action: 'remove_line_tool', id: 'missing' });
  assert.deepEqual(await page.run(groups), ['line-u:']);
  await page.send({ action: 'remove_all_line_tools' });
  assert.deepEqual(await page.run(groups), []);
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
  assert.equal(await page.run(() => document.querySelectorAll('.line-tool-layer > g').length), 0);
});
