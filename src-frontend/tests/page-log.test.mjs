import { before, after, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';
import { commandReports } from './command-reports.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());
beforeEach(async () => { await page.load(); });

// Delivers the commands as the host does: consecutive input lines from `firstLine` on.
async function deliverLines(firstLine, ...commands) {
  await page.run((text, first) => window.lumoraHost.deliverPart('command', text, 0, true, false, first),
    commands.map((command) => JSON.stringify(command)).join('\n'), firstLine);
  await page.waitForIdle();
}

test('each refused or failed command is one log record naming the action, the chart, the reason and its input line', async () => {
  await deliverLines(7,
    { action: 'set_series_data', id: 'ghost', data: [] },
    { action: 'no_such_action', chartId: 'chart-2' },
    { action: 'fit_content', chartId: 'chart-9' },
    { action: 'configure_price_scale', chartId: 'chart-1', data: { scaleMargins: { top: 0.6, bottom: 0.6 } } },
    { action: 'set_visible_range' },
    { action: 'add_marker', id: 's', data: { time: 1, position: 'above', shape: 'circle' } });
  // A line that the host hands over in parts carries its number with the last part.
  await page.run(() => {
    window.lumoraHost.deliverPart('command', '{"action":"set_tooltip",', 0, false, true);
    window.lumoraHost.deliverPart('command', '"data":{}}', 1, true, true, 20);
  });
  await page.waitForIdle();
  assert.deepEqual(await commandReports(page), [
    { level: 'WARN', line: 7, message: 'set_series_data on chart-0: unknown series "ghost"' },
    { level: 'WARN', line: 8, message: 'no_such_action on chart-2: unknown command action' },
    { level: 'WARN', line: 9, message: 'fit_content on chart-9: dropped: no chart "chart-9"' },
    { level: 'ERROR', line: 10, message: 'configure_price_scale on chart-1: invalid scale margins: top 0.6, bottom 0.6' },
    { level: 'WARN', line: 11, message: 'set_visible_range on chart-0: data is required' },
    { level: 'WARN', line: 12, message: 'add_marker on chart-0: data.position must be one of "aboveBar", "belowBar", "inBar", got "above"' },
    { level: 'WARN', line: 20, message: 'set_tooltip on chart-0: data.enabled is required' },
  ]);
  assert.deepEqual(await page.invokes('emit_to_backend'), [], 'no js_error, no other record');
});

test('a batch whose lines are not consecutive (a restored page\'s replay) names each line\'s number', async () => {
  await page.run((text) => window.lumoraHost.deliverPart('command', text, 0, true, false, '4 9'),
    [{ action: 'set_series_data', id: 'ghost', data: [] }, { action: 'fit_content', chartId: 'chart-9' }]
      .map((command) => JSON.stringify(command)).join('\n'));
  await page.waitForIdle();
  assert.deepEqual((await commandReports(page)).map((report) => report.line), [4, 9]);
});

test('a flood of bad commands gives at most 100 records a second, then one that counts the rest', async () => {
  // The flood in one task on a clock that stands still: its second cannot end part-way
  // however slow the machine.
  await page.useManualClock();
  await page.run(() => {
    for (let n = 0; n < 1000; n++) window.CommandQueue.processCommandSync({ command: { action: 'no_such_action', n } });
  });
  const summary = await page.waitFor(() => window.__invokes.find(
    (call) => call.command === 'page_log' && call.args.message.includes('left out')), 5000);
  const all = await commandReports(page);
  const individual = all.filter((record) => !record.message.includes('left out'));
  assert.equal(individual.length, 100);
  assert.deepEqual(summary.args, { level: 'WARN', message: '900 more page log records left out in the last second' });
});

test('script errors share that budget: a chart that throws at every paint sends at most 100 reports a second', async () => {
  // Errors and refusals in one task on a clock that stands still, so that the second
  // they share cannot end between them however slow the machine.
  await page.useManualClock();
  await page.run(() => {
    for (let n = 0; n < 300; n++) window.dispatchEvent(new ErrorEvent('error', { message: `paint ${n}` }));
    for (let n = 0; n < 5; n++) window.CommandQueue.processCommandSync({ command: { action: 'no_such_action', n } });
  });
  const summary = await page.waitFor(() => window.__invokes.find(
    (call) => call.command === 'page_log' && call.args.message.includes('left out')), 5000);
  const errors = (await page.invokes('emit_to_backend')).filter((call) => call.args.action === 'js_error');
  assert.equal(errors.length, 100);
  assert.deepEqual(errors.slice(0, 2).map((call) => call.args.data.message), ['paint 0', 'paint 1']);
  assert.deepEqual(summary.args, {
    level: 'WARN', message: '5 more page log records and 200 more js_error reports left out in the last second',
  });
});

test('a command object from page code nested deeper than 100 levels is refused; one at 100 runs', async () => {
  // Command text is checked by the host as it reads it; objects that page code hands to
  // the queue are checked here.
  await page.run(() => {
    window.__params = [];
    window.CommandHandlers.update_trend = (chart, { data }) => window.__params.push(data.n);
    const nested = (depth) => {
      let value = [];
      for (let level = 1; level < depth; level++) value = [value];
      return value;
    };
    // The command object is level 1 and its data level 2, so params at 98 more levels
    // reach 100.
    window.handleCommand({ action: 'update_trend', data: { n: 1, params: nested(98) } });
    window.handleCommand({ action: 'update_trend', data: { n: 2, params: nested(99) } });
    window.handleCommand({ action: 'update_trend', data: { n: 3, params: nested(45000) } });
    window.handleCommand({ action: 'update_trend', data: { n: 4, params: [nested(97), { a: nested(96) }] } });
  });
  await page.waitForIdle();
  assert.deepEqual(await page.run(() => window.__params), [1, 4]);
  const refusals = (await commandReports(page)).map((record) => record.message);
  assert.deepEqual(refusals, [
    'update_trend on chart-0: refused: nested deeper than 100 levels',
    'update_trend on chart-0: refused: nested deeper than 100 levels',
  ]);
});
