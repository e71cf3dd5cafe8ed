import { before, after, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());
beforeEach(async () => { await page.load(); });

async function records() {
  return (await page.invokes('page_log')).map((call) => call.args);
}

test('each refused or failed command is one log record naming the action, the chart and the reason', async () => {
  await page.run(() => { window.CommandHandlers.boom = () => { throw new Error('margins out of range'); }; });
  await page.send(
    { action: 'set_series_data', id: 'ghost', data: [] },
    { action: 'no_such_action', chartId: 'chart-2' },
    { action: 'fit_content', chartId: 'chart-9' },
    { action: 'boom', chartId: 'chart-1' },
  );
  assert.deepEqual(await records(), [
    { level: 'WARN', message: 'set_series_data on chart-0: unknown series "ghost"' },
    { level: 'WARN', message: 'no_such_action on chart-2: unknown command action' },
    { level: 'WARN', message: 'fit_content on chart-9: dropped: no chart "chart-9"' },
    { level: 'ERROR', message: 'boom on chart-1: margins out of range' },
  ]);
  assert.deepEqual(await page.invokes('emit_to_backend'), [], 'no js_error, no other record');
});

test('a flood of bad commands gives at most 100 records a second, then one that counts the rest', async () => {
  const flood = Array.from({ length: 1000 }, (_, n) => ({ action: 'no_such_action', n }));
  await page.send(...flood);
  const summary = await page.waitFor(() => window.__invokes.find(
    (call) => call.command === 'page_log' && call.args.message.includes('left out')), 5000);
  const all = await records();
  const individual = all.filter((record) => !record.message.includes('left out'));
  assert.equal(individual.length, 100);
  assert.deepEqual(summary.args, { level: 'WARN', message: '900 more page log records left out in the last second' });
});

test('script errors share that budget: a chart that throws at every paint sends at most 100 reports a second', async () => {
  await page.run(() => {
    for (let n = 0; n < 300; n++) window.dispatchEvent(new ErrorEvent('error', { message: `paint ${n}` }));
  });
  await page.send(...Array.from({ length: 5 }, (_, n) => ({ action: 'no_such_action', n })));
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
    window.CommandHandlers.probe = (chart, cmd) => window.__params.push(cmd.n);
    const nested = (depth) => {
      let value = [];
      for (let level = 1; level < depth; level++) value = [value];
      return value;
    };
    // The command object is level 1, so params at 99 more levels reach 100.
    window.handleCommand({ action: 'probe', n: 1, params: nested(99) });
    window.handleCommand({ action: 'probe', n: 2, params: nested(100) });
    window.handleCommand({ action: 'probe', n: 3, params: nested(45000) });
    window.handleCommand({ action: 'probe', n: 4, params: [nested(98), { a: nested(97) }] });
  });
  await page.waitForIdle();
  assert.deepEqual(await page.run(() => window.__params), [1, 4]);
  const refusals = (await records()).map((record) => record.message);
  assert.deepEqual(refusals, [
    'probe on chart-0: refused: nested deeper than 100 levels',
    'probe on chart-0: refused: nested deeper than 100 levels',
  ]);
});
