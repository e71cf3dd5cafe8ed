import { before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { By } from 'selenium-webdriver';
import { openPage } from './harness/page.mjs';
import { pointAtBar, leaveCharts, waitForOverlayGone } from './crosshair-pointer.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());

const T0 = 1704447000;
const at = (i) => T0 + i * 60;

const candles = Array.from({ length: 12 }, (_, i) => (i === 6
  ? { time: at(i), open: 100, high: 103, low: 99, close: 101.5 }
  : { time: at(i), open: 90 + i, high: 92 + i, low: 89 + i, close: 91 + i }));

const setup = [
  { action: 'create_candlestick_series', id: 'price', name: 'BTC', options: { upColor: '#26a69a' } },
  { action: 'set_series_data', id: 'price', data: candles },
  { action: 'create_line_series', id: 'sma', name: '<b>x</b>', options: { color: '#2962ff' } },
  { action: 'set_series_data', id: 'sma', data: candles.map((c) => ({ time: c.time, value: c.close + 0.25 })) },
  {
    action: 'create_line_series', id: 'rsi-main', name: 'rsi', indicator: 'rsi', indicatorTypeName: 'RSI',
    indicatorParams: { length: 14, source: 'close', smooth: true, extra: { a: 1 } },
    options: { color: '#ff0', priceScaleId: 'pane_rsi' },
  },
  { action: 'set_series_data', id: 'rsi-main', data: candles.map((c, i) => ({ time: c.time, value: 40 + i })) },
  {
    action: 'create_line_series', id: 'rsi-signal', name: 'sig', indicator: 'rsi', indicatorTypeName: 'RSI', humanName: '<i>Signal</i>',
    indicatorParams: { length: 14, source: 'close' }, options: { color: '#f0f', priceScaleId: 'pane_rsi' },
  },
  // Only the first three bars: later bars fall back to the nearest earlier one.
  { action: 'set_series_data', id: 'rsi-signal', data: candles.slice(0, 3).map((c, i) => ({ time: c.time, value: 30 + i })) },
  { action: 'create_histogram_series', id: 'macd', name: 'macd', indicator: 'macd', indicatorTypeName: 'MACD', options: { color: '#0ff' } },
  { action: 'create_area_series', id: 'area', name: 'Area', options: { lineColor: '#abc' } },
];

function legendStructure() {
  const content = document.querySelector('#chart-cell-0 .legend-content');
  const text = (el) => el?.textContent ?? null;
  const group = document.getElementById('chart-0-legend-group-rsi');
  const candle = document.getElementById('chart-0-legend-item-price');
  return {
    order: [...content.querySelectorAll('.legend-item, .legend-group')].map((el) => el.id),
    candleClass: candle.className,
    status: [...document.getElementById('chart-0-status-price').children].map((item) => text(item)),
    candleButtons: [...candle.querySelectorAll('.legend-header-actions > *')].map((b) => b.className),
    plainName: text(document.querySelector('#chart-0-legend-item-sma .legend-name')),
    plainHasMarkup: Boolean(document.querySelector('#chart-0-legend-item-sma b')),
    plainButtons: [...document.querySelectorAll('#chart-0-legend-item-sma .legend-header-actions > *')]
      .map((b) => [b.className, b.textContent, b.title]),
    swatch: document.querySelector('#chart-0-legend-item-sma .legend-color').style.background,
    group: { ...group.dataset },
    groupTitle: text(group.querySelector('.legend-group-header .legend-name')),
    groupValueId: group.querySelector('.legend-value.main-val').id,
    subRows: [...group.querySelectorAll('.legend-group-content > .legend-sub-item')]
      .map((row) => [row.id, row.dataset.seriesId, text(row.querySelector('.legend-sub-label')), text(row.querySelector('.legend-value'))]),
    subHasMarkup: Boolean(group.querySelector('i')),
    macdTitle: text(document.querySelector('#chart-0-legend-group-macd .legend-name')),
  };
}

test('legend structure: plain entries newest first, the candlestick status line, indicator groups', async () => {
  await page.load();
  await page.send(...setup);
  const legend = await page.run(legendStructure);
  assert.deepEqual(legend.order, [
    'chart-0-legend-item-area', 'chart-0-legend-item-sma', 'chart-0-legend-item-price',
    'chart-0-legend-group-rsi', 'chart-0-legend-group-macd',
  ]);
  assert.equal(legend.candleClass, 'legend-item candle-item');
  assert.deepEqual(legend.status, ['O--', 'H--', 'L--', 'C--', '-- (--)']);
  assert.deepEqual(legend.candleButtons, ['legend-visibility-btn']);
  assert.equal(legend.plainName, '<b>x</b>');
  assert.equal(legend.plainHasMarkup, false);
  assert.deepEqual(legend.plainButtons, [
    ['legend-visibility-btn', '\u{1F441}\u{FE0F}', 'Toggle Visibility'],
    ['legend-settings-btn', '\u2699\u{FE0F}', 'Settings'],
    ['legend-close', '\u00D7', 'Remove'],
  ]);
  assert.equal(legend.swatch, 'rgb(41, 98, 255)');
  assert.deepEqual(legend.group, { indicator: 'rsi', seriesCount: '2', mainSid: 'rsi-main' });
  assert.equal(legend.groupTitle, 'RSI (14, close)');
  assert.equal(legend.groupValueId, 'chart-0-legend-val-rsi-main');
  assert.deepEqual(legend.subRows, [['chart-0-legend-item-rsi-signal', 'rsi-signal', '<i>Signal</i>:', '--']]);
  assert.equal(legend.subHasMarkup, false);
  assert.equal(legend.macdTitle, 'MACD');

  // A repeated call refreshes: a new label for the sub-row, no second row.
  await page.run(() => window.addLegendItem('chart-0', 'rsi-signal', 'sig', '#f0f', 'line', 'rsi', 'Smoothed', 'RSI'));
  const again = await page.run(legendStructure);
  assert.deepEqual(again.subRows.map((row) => row[2]), ['Smoothed:']);
  assert.equal(again.group.seriesCount, '2');
});

function legendValues() {
  const text = (id) => document.getElementById(id).textContent;
  const status = [...document.querySelectorAll('#chart-0-status-price .status-val')].map((el) => [el.className, el.textContent]);
  return {
    status,
    sma: text('chart-0-legend-val-sma'),
    rsi: text('chart-0-legend-val-rsi-main'),
    signal: text('chart-0-legend-val-rsi-signal'),
  };
}

test('legend values follow the crosshair, fall back to the nearest earlier bar and clear off the chart', async () => {
  await page.load();
  await page.send(...setup);
  await pointAtBar(page, 'chart-0', at(6));
  assert.deepEqual(await page.run(legendValues), {
    status: [
      ['status-val o up', '100.00'], ['status-val h up', '103.00'], ['status-val l up', '99.00'],
      ['status-val c up', '101.50'], ['status-val chg up', '+1.50'], ['status-val pct up', '(+1.50%)'],
    ],
    sma: '101.75',
    rsi: '46.00',
    signal: '32.00', // its last bar, two bars before
  });

  await pointAtBar(page, 'chart-0', at(7));
  const falling = await page.run(legendValues);
  assert.deepEqual(falling.status.slice(4), [['status-val chg up', '+1.00'], ['status-val pct up', '(+1.03%)']]);

  await leaveCharts(page);
  assert.deepEqual(await page.run(legendValues), {
    status: [
      ['status-val o', '--'], ['status-val h', '--'], ['status-val l', '--'],
      ['status-val c', '--'], ['status-val chg', '--'], ['status-val pct', '(--)'],
    ],
    sma: '--', rsi: '--', signal: '--',
  });
});

test('a falling bar colours the status line down', async () => {
  await page.load();
  await page.send(
    { action: 'create_candlestick_series', id: 'c', name: 'C', options: {} },
    { action: 'set_series_data', id: 'c', data: [{ time: at(0), open: 100, high: 101, low: 97, close: 98.5 }, { time: at(1), open: 98, high: 99, low: 97, close: 98 }] },
  );
  await pointAtBar(page, 'chart-0', at(0));
  assert.deepEqual(
    await page.run(() => [...document.querySelectorAll('#chart-0-status-c .status-val')].map((el) => [el.className, el.textContent])),
    [['status-val o down', '100.00'], ['status-val h down', '101.00'], ['status-val l down', '97.00'],
      ['status-val c down', '98.50'], ['status-val chg down', '-1.50'], ['status-val pct down', '(-1.50%)']],
  );
});

test('legend buttons: visibility, settings and remove, and a click never reaches the entry', async () => {
  await page.load();
  await page.send(...setup);
  await page.run(() => {
    window.__entryClicks = 0;
    for (const el of document.querySelectorAll('.legend-item, .legend-group')) el.addEventListener('click', () => { window.__entryClicks += 1; });
  });
  await waitForOverlayGone(page);
  const click = (css) => page.driver.findElement(By.css(css)).click();
  const look = () => page.run(() => {
    const entry = document.getElementById('chart-0-legend-item-sma');
    const group = document.getElementById('chart-0-legend-group-rsi');
    return {
      sma: window.seriesMap.sma?.options().visible ?? null,
      smaEntry: entry && [entry.style.opacity, entry.querySelector('.legend-visibility-btn').style.opacity],
      rsi: ['rsi-main', 'rsi-signal'].map((id) => window.seriesMap[id]?.options().visible),
      group: group && [group.style.opacity, group.querySelector('.legend-visibility-btn').style.opacity],
    };
  });
  const rsiMargins = () => page.run(() => {
    const { top, bottom } = window.charts['chart-0'].priceScale('pane_rsi').options().scaleMargins;
    return [top, bottom].map((m) => Math.round(m * 1e4) / 1e4);
  });

  await click('#chart-0-legend-item-sma .legend-visibility-btn');
  assert.deepEqual((await look()).smaEntry, ['0.6', '0.3']);
  assert.equal((await look()).sma, false);
  await click('#chart-0-legend-item-sma .legend-visibility-btn');
  assert.deepEqual((await look()).smaEntry, ['1', '1']);

  await click('#chart-0-legend-group-rsi .legend-visibility-btn');
  let state = await look();
  assert.deepEqual(state.rsi, [false, false]);
  assert.deepEqual(state.group, ['0.6', '0.3']);
  assert.deepEqual(await rsiMargins(), [1, 0]);
  await click('#chart-0-legend-group-rsi .legend-visibility-btn');
  state = await look();
  assert.deepEqual(state.rsi, [true, true]);
  assert.deepEqual(await rsiMargins(), [0.82, 0]);

  // A plain entry's settings open the indicator registered under the entry's name.
  await page.send({ action: 'register_indicator_metadata', indicator: '<b>x</b>', data: { params: {}, schema: {} } });
  const openedDialog = () => page.run(() => {
    const open = document.getElementById('modal-overlay').classList.contains('active');
    window.closeModal();
    return open && document.getElementById('modal-indicator-name').textContent;
  });
  await click('#chart-0-legend-item-sma .legend-settings-btn');
  assert.equal(await openedDialog(), '<b>x</b> Settings');
  await click('#chart-0-legend-group-rsi .legend-settings-btn');
  assert.equal(await openedDialog(), 'rsi Settings');

  await click('#chart-0-legend-item-sma .legend-close');
  state = await look();
  assert.equal(state.sma, null);
  assert.equal(state.smaEntry, null);
  assert.deepEqual(await page.invokes('emit_to_backend'), []);

  await click('#chart-0-legend-group-rsi .legend-close');
  assert.equal((await look()).group, null);
  assert.deepEqual((await page.invokes('emit_to_backend')).map((call) => call.args), [{ action: 'remove_indicator', data: { indicator: 'rsi' } }]);

  assert.equal(await page.run(() => window.__entryClicks), 0);
});

// Entries come in blocks of 16; those of blocks out of view are built when first shown.
test('a legend of a hundred entries: every entry by its id, each built once it comes into view', async () => {
  await page.load();
  // All in one task: a block that is on top while a frame renders is shown, and built.
  await page.run(() => {
    for (let n = 0; n < 100; n++) {
      window.handleCommand(JSON.stringify({ action: 'create_line_series', id: `s${n}`, name: `S${n}`, options: { color: '#2962ff' } }));
    }
    while (window.CommandQueue.queue.length) window.CommandQueue.process();
    window.toggleSeriesVisibility('s40', 'chart-0');
  });
  const entry = (id) => page.run((id) => {
    const el = document.getElementById(`chart-0-legend-item-${id}`);
    return el && { name: el.querySelector('.legend-name')?.textContent ?? null, opacity: el.style.opacity, button: el.querySelector('.legend-visibility-btn')?.style.opacity ?? null };
  }, id);
  await page.waitFor(() => document.querySelector('#chart-0-legend-item-s99 .legend-name')?.textContent === 'S99');
  assert.equal(await page.run(() => document.querySelectorAll('#chart-cell-0 .legend-item').length), 100);
  assert.equal((await entry('s0')).name, 'S0', 'the first block is built as it fills');
  assert.deepEqual(await entry('s40'), { name: null, opacity: '0.6', button: null });

  // The engine says when the newest block (on top) leaves the view and comes back; the
  // test waits for each, as the engine tells it a frame or more after the scroll.
  await page.run(() => {
    window.__newestSkipped = [];
    document.querySelector('#chart-cell-0 .legend-block').addEventListener(
      'contentvisibilityautostatechange', (event) => window.__newestSkipped.push(event.skipped));
    document.getElementById('chart-0-legend-item-s40').scrollIntoView();
  });
  await page.waitFor(() => document.querySelector('#chart-0-legend-item-s40 .legend-name') !== null
    && window.__newestSkipped.at(-1) === true);
  assert.deepEqual(await entry('s40'), { name: 'S40', opacity: '0.6', button: '0.3' });

  await page.run(() => document.getElementById('chart-0-legend-item-s99').scrollIntoView());
  await page.waitFor(() => window.__newestSkipped.at(-1) === false);
  await page.send({ action: 'remove_series', id: 's41' }, { action: 'create_line_series', id: 's41', name: 'again', options: {} });
  assert.equal((await entry('s41')).name, 'again', 'a new entry on top of the shown newest block is built at once');
  await page.send({ action: 'clear_all_series' });
  assert.equal(await page.run(() => document.querySelector('#chart-cell-0 .legend-content').children.length), 0);
});

test('toggleLegend collapses and set_legend_visibility hides every legend, independently', async () => {
  await page.load();
  const classes = () => page.run(() => [...document.querySelectorAll('.chart-legend')].map((el) => el.className));
  await page.run(() => window.toggleLegend());
  assert.deepEqual(await classes(), Array(4).fill('chart-legend collapsed'));
  await page.send({ action: 'set_legend_visibility', data: { visible: false } });
  assert.deepEqual(await classes(), Array(4).fill('chart-legend collapsed hidden'));
  await page.run(() => window.toggleLegend());
  await page.send({ action: 'set_legend_visibility', data: { visible: true } });
  assert.deepEqual(await classes(), Array(4).fill('chart-legend'));
  await page.send({ action: 'set_legend_visibility', data: {} });
  assert.deepEqual(await classes(), Array(4).fill('chart-legend hidden'));
});
