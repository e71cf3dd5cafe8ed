import { before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';
import { pointAtBar, leaveCharts } from './crosshair-pointer.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());

const T0 = 1704447000; // 5 Jan 24, 09:30 UTC
const at = (i) => T0 + i * 60;

function tooltip(chartId = 'chart-0') {
  const el = document.querySelector(`#${chartId.replace('chart-', 'chart-cell-')} .floating-tooltip`);
  return {
    opacity: el.style.opacity,
    header: el.querySelector('.tooltip-header')?.textContent ?? null,
    rows: [...el.querySelectorAll('.tooltip-row')].map((row) => [
      row.querySelector('.tooltip-label').textContent,
      row.querySelector('.tooltip-value').className,
      row.querySelector('.tooltip-value').textContent,
      getComputedStyle(row.querySelector('.tooltip-value')).color,
    ]),
  };
}

const RED = 'rgb(255, 82, 82)';
const GREEN = 'rgb(0, 230, 118)';

test('the tooltip shows the first series\' bar under the crosshair, with its name and direction', async () => {
  await page.load();
  await page.send(
    { action: 'create_candlestick_series', id: 'price', name: '<i>BTC</i>', options: {} },
    {
      action: 'set_series_data', id: 'price', data: [
        { time: at(0), open: 100, high: 101, low: 97, close: 98.5 },
        { time: at(1), open: 0, high: 3, low: 0, close: 2 },
        { time: at(2), open: 2, high: 3, low: 1, close: 2.5 },
        { time: at(4), open: 2.5, high: 3, low: 1, close: 2 },
      ],
    },
    // A later series whose bar at(3) is where the first series has none.
    { action: 'create_line_series', id: 'other', name: 'other', options: { color: '#fff' } },
    { action: 'set_series_data', id: 'other', data: [0, 1, 2, 3, 4].map((i) => ({ time: at(i), value: 10 + i })) },
    { action: 'set_tooltip', data: { enabled: true } },
  );

  await pointAtBar(page, 'chart-0', at(0));
  assert.deepEqual(await page.run(tooltip), {
    opacity: '1',
    header: '<i>BTC</i> \u2022 5 Jan, 15:00',
    rows: [
      ['Open', 'tooltip-value down', '100.00', RED],
      ['High', 'tooltip-value down', '101.00', RED],
      ['Low', 'tooltip-value down', '97.00', RED],
      ['Close', 'tooltip-value down', '98.50', RED],
    ],
  });

  await pointAtBar(page, 'chart-0', at(1));
  const zeroOpen = await page.run(tooltip);
  assert.deepEqual(zeroOpen.rows.map((row) => row.slice(1, 3)), [
    ['tooltip-value up', '0.00'], ['tooltip-value up', '3.00'], ['tooltip-value up', '0.00'], ['tooltip-value up', '2.00'],
  ]);
  assert.equal(zeroOpen.rows[0][3], GREEN);

  // No bar of the first series here: the tooltip hides, the legend keeps the earlier values.
  await pointAtBar(page, 'chart-0', at(3));
  assert.equal((await page.run(tooltip)).opacity, '0');
  assert.equal(await page.run(() => document.querySelector('#chart-0-status-price .status-val.c').textContent), '2.50');

  await pointAtBar(page, 'chart-0', at(2));
  assert.equal((await page.run(tooltip)).opacity, '1');
  await leaveCharts(page);
  assert.equal((await page.run(tooltip)).opacity, '0');
});

test('a line series heads its tooltip "Chart" and fills all four rows with its value', async () => {
  await page.load();
  await page.send(
    { action: 'set_timezone', data: { timezone: 'UTC' } },
    { action: 'create_line_series', id: 'l', name: 'Line', options: { color: '#fff' } },
    { action: 'set_series_data', id: 'l', data: [{ time: at(0), value: 7.125 }, { time: at(1), value: 8 }] },
    { action: 'set_tooltip', data: { enabled: true } },
  );
  await pointAtBar(page, 'chart-0', at(0));
  const shown = await page.run(tooltip);
  assert.equal(shown.header, 'Chart \u2022 5 Jan, 09:30');
  assert.deepEqual(shown.rows.map((row) => row.slice(0, 3)), [
    ['Open', 'tooltip-value up', '7.13'], ['High', 'tooltip-value up', '7.13'],
    ['Low', 'tooltip-value up', '7.13'], ['Close', 'tooltip-value up', '7.13'],
  ]);
});

test('with the tooltip off no tooltip shows, but the legend still follows; switching off hides one at once', async () => {
  await page.load();
  await page.send(
    { action: 'create_line_series', id: 'l', name: 'Line', options: { color: '#fff' } },
    { action: 'set_series_data', id: 'l', data: [{ time: at(0), value: 1 }, { time: at(1), value: 2 }] },
  );
  await pointAtBar(page, 'chart-0', at(1));
  assert.equal((await page.run(tooltip)).opacity, '0');
  assert.equal(await page.run(() => document.getElementById('chart-0-legend-val-l').textContent), '2.00');

  await page.send({ action: 'set_tooltip', data: { enabled: true } });
  await pointAtBar(page, 'chart-0', at(0));
  assert.equal((await page.run(tooltip)).opacity, '1');
  await page.send({ action: 'set_tooltip', data: { enabled: false } });
  assert.equal((await page.run(tooltip)).opacity, '0');
});
