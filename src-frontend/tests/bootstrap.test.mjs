import { before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());

test('with the bridge present, frontend_ready is the first host call and commands then flow', async () => {
  await page.load();
  const calls = await page.invokes();
  assert.deepEqual(calls[0], { command: 'frontend_ready', args: {} });
  assert.equal(await page.run(() => window.isReady), true);
  await page.send({ action: 'set_layout', layout: '2x2' });
  assert.equal(await page.run(() => window.currentLayout), '2x2');
  await page.waitFor(() => !document.getElementById('loading'));
});

test('a batch handed over in parts arrives whole, a single line too; a part out of turn goes with the rest of its batch', async () => {
  await page.load();
  const echo = (token) => JSON.stringify({ action: 'echo', token });
  const [first, second] = [echo('one'), echo('two')];
  const tokens = await page.run((a, b) => {
    const { deliverPart } = window.lumoraHost;
    const batch = `${a}\n${b}`;
    // Cut inside the first line and inside the second.
    deliverPart('command', batch.slice(0, 9), 0, false);
    deliverPart('command', batch.slice(9, a.length + 5), 1, false);
    deliverPart('command', batch.slice(a.length + 5), 2, true);
    // A batch whose part 0 this page never saw.
    deliverPart('command', a, 1, false);
    deliverPart('command', b, 2, true);
    deliverPart('command', b, 0, true);
    // One long line, said to be one: taken whole.
    deliverPart('command', a.slice(0, 9), 0, false, true);
    deliverPart('command', a.slice(9), 1, true, true);
    return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(
      window.__invokes.filter((call) => call.command === 'emit_to_backend').map((call) => call.args.data.token)))));
  }, first, second);
  assert.deepEqual(tokens, ['one', 'two', 'two', 'one']);
});

// The page parses such a line as its parts arrive (core/streamed-line.js); what runs is
// the command the whole line holds, and a line that is not JSON is reported as one.
test('a long line handed over in parts runs as the one command it holds; a broken one is reported', async () => {
  await page.load();
  await page.run(() => {
    const points = Array.from({ length: 3000 }, (_, k) => ({ time: 1_600_000_000 + 60 * k, value: k % 13 }));
    const line = JSON.stringify({ action: 'set_series_data', chartId: 'chart-0', id: 'long', data: points, name: 'L' });
    window.handleCommand({ action: 'create_line_series', chartId: 'chart-0', id: 'long', options: {} });
    const { deliverPart } = window.lumoraHost;
    const parts = Math.ceil(line.length / 4096);
    for (let k = 0; k < parts; k++) deliverPart('command', line.slice(k * 4096, (k + 1) * 4096), k, k === parts - 1, true);
    deliverPart('command', '{"action":"set_layout","data":[{"a":1},', 0, false, true);
    deliverPart('command', '{"b":2}', 1, true, true);
  });
  await page.waitFor(() => !window.CommandQueue.isProcessing && window.CommandQueue.queue.length === 0);
  const loaded = await page.run(() => {
    const series = window.seriesMap.long;
    return [series.data().length, series.dataByIndex(2999).value];
  });
  assert.deepEqual(loaded, [3000, 2999 % 13]);
  const [report] = await page.waitFor(() => {
    const reports = window.__invokes.filter((call) => call.command === 'emit_to_backend');
    return reports.length ? reports : null;
  });
  assert.equal(report.args.action, 'js_error');
  assert.match(report.args.data.message, /JSON|SyntaxError|Unexpected/);
});

test('a refused frontend_ready is logged and the command subscription is made all the same', async () => {
  await page.load('?reject=frontend_ready');
  const errors = await page.consoleLines('error');
  assert.ok(errors.some((line) => line.includes('frontend_ready')), errors.join('\n'));
  await page.send({ action: 'set_layout', layout: '1x2' });
  assert.equal(await page.run(() => window.currentLayout), '1x2');
});

test('a line that is not JSON reaches the controller as a js_error with the uncaught-error form', async () => {
  await page.load();
  await page.deliver('{"action": "set_layout", ');
  const [report] = await page.waitFor(() => {
    const reports = window.__invokes.filter((call) => call.command === 'emit_to_backend');
    return reports.length ? reports : null;
  });
  assert.equal(report.args.action, 'js_error');
  const { data } = report.args;
  assert.match(data.message, /JSON|SyntaxError|Unexpected/);
  assert.deepEqual(Object.keys(data).sort(), ['col', 'line', 'message', 'stack', 'url']);
  assert.equal(typeof data.line, 'number');
  assert.equal(typeof data.stack, 'string');
  assert.equal(await page.run(() => window.CommandQueue.queue.length), 0);
});

test('js_error forms: an error without an error object, and rejections with text and with an Error', async () => {
  await page.load();
  await page.run(() => {
    window.dispatchEvent(new ErrorEvent('error', { message: 'bare', filename: 'x.js', lineno: 3, colno: 7 }));
    Promise.reject('plain text');
    Promise.reject(new Error('with stack'));
  });
  const reports = await page.waitFor(() => {
    const found = window.__invokes.filter((call) => call.command === 'emit_to_backend');
    return found.length >= 3 ? found.map((call) => call.args) : null;
  });
  const bare = reports.find((r) => r.data.message === 'bare');
  assert.deepEqual(bare, { action: 'js_error', data: { message: 'bare', url: 'x.js', line: 3, col: 7, stack: '' } });
  const text = reports.find((r) => r.data.message === 'Unhandled Rejection: plain text');
  assert.deepEqual(text, { action: 'js_error', data: { message: 'Unhandled Rejection: plain text', stack: '' } });
  const withStack = reports.find((r) => r.data.message === 'Unhandled Rejection: Error: with stack');
  assert.ok(withStack.data.stack.length > 0);
});

test('a rejection whose reason cannot be turned into text is still reported', async () => {
  await page.load();
  await page.run(() => { Promise.reject(Object.create(null)); });
  const report = await page.waitFor(() => window.__invokes.find((call) => call.command === 'emit_to_backend'));
  assert.equal(report.args.data.message, 'Unhandled Rejection: [object Object]');
});

test('a refused js_error report is logged as "Error reporting failed:" and not retried', async () => {
  await page.load();
  await page.run(() => {
    window.__rejectCommands.add('emit_to_backend');
    window.dispatchEvent(new ErrorEvent('error', { message: 'first' }));
  });
  await page.waitFor(() => window.__console.some((line) => line.text.startsWith('Error reporting failed:')));
  assert.equal((await page.invokes('emit_to_backend')).length, 1);
});

test('without a bridge the page warns after about 2.5 s, removes the overlay and keeps its charts', async () => {
  const started = Date.now();
  await page.navigate('?bridge=0');
  // While the overlay is up, an uncaught error shows there as text.
  await page.run(() => setTimeout(() => { throw new Error('<b>bad</b>'); }, 0));
  const block = await page.waitFor(() => {
    const found = document.querySelector('#loading > div[style*="color"]');
    return found && { text: found.innerText.trimEnd(), bold: found.querySelectorAll('b').length };
  });
  assert.match(block.text, /^Error: .*<b>bad<\/b>\nLine: \d+:\d+$/);
  assert.equal(block.bold, 0);

  await page.waitFor(() => !document.getElementById('loading'));
  const elapsed = Date.now() - started;
  assert.ok(elapsed > 2000, `overlay went after ${elapsed} ms`);
  const state = await page.run(() => ({
    isReady: window.isReady,
    charts: Object.keys(window.charts).length,
    bridge: 'lumoraHost' in window,
    warned: window.__console.some((line) => line.level === 'warn' && line.text.includes('standalone')),
  }));
  assert.deepEqual(state, { isReady: false, charts: 4, bridge: false, warned: true });
});

test('right-clicking anywhere opens no context menu', async () => {
  await page.load();
  const prevented = await page.run(() => {
    const results = [];
    for (const target of [document.body, document.getElementById('titlebar'), document.querySelector('.chart-cell')]) {
      const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      target.dispatchEvent(event);
      results.push(event.defaultPrevented);
    }
    return results;
  });
  assert.deepEqual(prevented, [true, true, true]);
});

test('every name the markup and the legend call is published before the first click', async () => {
  await page.load();
  const missing = await page.run(() => [
    'charts', 'seriesMap', 'chartSeriesMap', 'chartTimeZone', 'tooltipEnabled', 'isReady', 'getSeriesForChart',
    'bridgeLog', 'CommandQueue', 'CommandHandlers', 'handleCommand', 'initCharts', 'createLayout', 'changeLayout',
    'scrollToRealTime', 'currentLayout', 'SyncManager', 'indicatorsMetadata', 'addLegendItem', 'toggleLegend',
    'toggleSeriesVisibility', 'toggleIndicatorVisibility', 'showNotification', 'hideLoader', 'positionsUserHidden',
    'showIndicatorSettings', 'closeModal', 'togglePanel', 'executeTrade', 'updatePositionsUI', 'updateHistoryUI',
    'switchTradingTab', 'setupPositionsPanel', 'toggleTrendInfo', '_lastActivePnl', '_lastHistData',
  ].filter((name) => !(name in window)));
  assert.deepEqual(missing, []);
  // Globals and module state are one: a write through the global name is seen by the page.
  const zone = await page.run(() => {
    window.chartTimeZone = 'UTC';
    return window.charts['chart-0'].options().localization.timeFormatter(Date.UTC(2024, 0, 5, 9, 30) / 1000);
  });
  assert.equal(zone, '5 Jan 24 09:30');
});
