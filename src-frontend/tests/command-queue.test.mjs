import { before, after, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());

// Probes stand in for the handler of update_trend, whose data may hold anything: each
// records its call with the pass of the queue it ran in. fit_content's handler fails.
// The page's clock is manual: a probe takes the `costMs` it names, a slow frame its
// 40 ms, and nothing else takes time, so the passes are the same on any machine.
const probe = (n, { costMs = 0, ...envelope } = {}) => ({ action: 'update_trend', data: { n, costMs }, ...envelope });
const boom = (envelope = {}) => ({ action: 'fit_content', ...envelope });

beforeEach(async () => {
  await page.load();
  await page.useManualClock();
  await page.run(() => {
    window.__calls = [];
    window.__pass = 0;
    const process = window.CommandQueue.process;
    window.CommandQueue.process = function pass() {
      window.__pass += 1;
      return process.call(this);
    };
    window.CommandHandlers.update_trend = (chart, { data }, chartId) => {
      window.advanceClock(data.costMs);
      window.__calls.push({ n: data.n, chartId, hasChart: chart !== undefined, pass: window.__pass });
    };
    window.CommandHandlers.fit_content = () => { throw new Error('handler failed'); };
  });
});

// The passes' start and end times, recorded around the queue's own pass.
async function recordPassTimes() {
  await page.run(() => {
    window.__passTimes = [];
    const process = window.CommandQueue.process;
    window.CommandQueue.process = function timedPass() {
      const start = performance.now();
      try {
        return process.call(this);
      } finally {
        window.__passTimes.push({ start, end: performance.now() });
      }
    };
  });
}

test('two hundred commands are spread over frames by the budget and run in order', async () => {
  await recordPassTimes();
  const commands = Array.from({ length: 200 }, (_, n) => probe(n, { costMs: 0.25 }));
  await page.send(...commands);
  const calls = await page.run(() => window.__calls);
  assert.deepEqual(calls.map((call) => call.n), commands.map((command) => command.data.n));
  const times = await page.run(() => window.__passTimes);
  const passes = new Map();
  for (const call of calls) passes.set(call.pass, (passes.get(call.pass) ?? 0) + 1);
  assert.ok(passes.size >= 2, `only ${passes.size} passes`);
  // A pass runs 8 ms of commands, or four times the time since the last pass when that
  // is longer (at most 1 s), and one command more: the budget is checked before each.
  for (const [pass, count] of passes) {
    const gap = pass > 1 ? times[pass - 1].start - times[pass - 2].end : 0;
    const budget = Math.min(Math.max(8, gap * 4), 1000);
    assert.ok(count <= budget / 0.25 + 1, `pass ${pass} ran ${count} commands in a budget of ${budget} ms`);
  }
});

// Each frame also spends `frameMs` elsewhere, as painting many series does, while a
// backlog of 1,000 commands of 0.25 ms runs.
async function backlogWithSlowFrames(frameMs = 40) {
  await page.run((spent) => {
    window.__slowFrames = true;
    const slow = () => {
      window.advanceClock(spent);
      if (window.__slowFrames) requestAnimationFrame(slow);
    };
    requestAnimationFrame(slow);
  }, frameMs);
  await page.send(...Array.from({ length: 1000 }, (_, n) => probe(n, { costMs: 0.25 })));
  await page.run(() => { window.__slowFrames = false; });
}

// A pass gets four times the rest of the frame, but where that rest takes at most 50 ms,
// only what leaves a frame every 100 ms: the charts still paint ten times a second.
test('while frames take 40 ms elsewhere, passes leave room for ten paints a second', async () => {
  await backlogWithSlowFrames(40);
  const perPass = new Map();
  for (const call of await page.run(() => window.__calls)) perPass.set(call.pass, (perPass.get(call.pass) ?? 0) + 1);
  // Commands of 0.25 ms: 60 ms hold at most 241 (four times 40 ms would hold 641), and
  // a pass longer than the 8 ms of a quiet frame more than 33.
  const most = Math.max(...perPass.values());
  assert.ok(most > 33 && most <= 241, `the fullest pass ran ${most} commands`);
});

test('while frames take 70 ms elsewhere, a pass gets four times as long as the rest of the frame', async () => {
  await recordPassTimes();
  await backlogWithSlowFrames(70);
  const times = await page.run(() => window.__passTimes);
  const longest = Math.max(...times.map((pass) => pass.end - pass.start));
  assert.ok(longest >= 200, `the longest pass took ${longest.toFixed(1)} ms`);
});

test('a later burst starts from the frame time of the last backlog, not from 8 ms', async () => {
  const burst = Array.from({ length: 100 }, (_, n) => probe(n, { costMs: 0.25 }));
  const passesOfBurst = async () => {
    await page.run(() => { window.__calls = []; });
    await page.send(...burst);
    return new Set((await page.run(() => window.__calls)).map((call) => call.pass)).size;
  };
  assert.ok(await passesOfBurst() >= 2, 'a first burst of 25 ms is split at 8 ms');
  await backlogWithSlowFrames();
  assert.equal(await passesOfBurst(), 1);
});

test('commands arriving in separate deliveries keep arrival order across charts', async () => {
  await page.deliver(probe(1, { chartId: 'chart-2' }), probe(2));
  await page.deliver(probe(3, { chartId: 'chart-1' }));
  await page.waitForIdle();
  const calls = await page.run(() => window.__calls);
  assert.deepEqual(calls.map((call) => [call.n, call.chartId]), [[1, 'chart-2'], [2, 'chart-0'], [3, 'chart-1']]);
});

test('unknown, prototype and page-internal actions are dropped with a warning; the next command runs in the same pass', async () => {
  const refused = ['no_such_action', '__proto__', 'constructor', 'hasOwnProperty', 'toString', 'ensurePaneLayout'];
  await page.send(...refused.map((action) => ({ action })), 'null', '42', '[]', probe('after'));
  const warnings = (await page.consoleLines('warn')).filter((line) => line.startsWith('Unknown command action:'));
  assert.equal(warnings.length, refused.length + 3);
  for (const action of refused) assert.ok(warnings.includes(`Unknown command action: ${action}`), action);
  const calls = await page.run(() => window.__calls);
  assert.deepEqual(calls.map((call) => call.n), ['after']);
  assert.equal(calls[0].pass, 1);
});

test('a failing handler is reported once and removed, and the queue goes on in the same pass', async () => {
  await page.send(boom({ chartId: 'chart-1' }), probe(1));
  const errors = (await page.consoleLines('error')).filter((line) => line.startsWith('Error executing'));
  assert.deepEqual(errors, ['Error executing fit_content on chart-1: Error: handler failed']);
  const calls = await page.run(() => window.__calls);
  assert.deepEqual(calls.map((call) => [call.n, call.pass]), [[1, 1]]);
});

test('a failing handler writes "Error: " and its action into the loading text while the overlay exists', async () => {
  await page.navigate('?bridge=0');
  const text = await page.run(() => new Promise((resolve) => {
    window.CommandHandlers.fit_content = () => { throw new Error('x'); };
    window.handleCommand('{"action":"fit_content"}');
    requestAnimationFrame(() => requestAnimationFrame(() => resolve(document.querySelector('.loading-text').textContent)));
  }));
  assert.equal(text, 'Error: fit_content');
});

test('the chart-less actions run for any chart id; chart actions for ids that can never exist are dropped', async () => {
  await page.recordNotifications();
  await page.send(
    { action: 'set_layout', layout: '2x1', chartId: 'chart-7' },
    { action: 'show_notification', chartId: null, data: { message: 'hi' } },
    { action: 'hide_loading', chartId: 'nope' },
    probe('null id', { chartId: null }),
    probe('chart-7', { chartId: 'chart-7' }),
    probe('object id', { chartId: { toString: 1 } }),
    probe('last', { chartId: 'chart-3' }),
  );
  assert.equal(await page.run(() => window.currentLayout), '2x1');
  assert.deepEqual(await page.notifications(), [['notification notification-info', 'hi']]);
  const calls = await page.run(() => window.__calls);
  assert.deepEqual(calls.map((call) => [call.n, call.chartId, call.hasChart]), [['last', 'chart-3', true]]);
  const dropped = (await page.consoleLines('warn')).filter((line) => line.startsWith('Dropped update_trend'));
  assert.equal(dropped.length, 3);
});

test('a command for a known chart that is missing waits at the head, holding the commands behind it', async () => {
  await page.run(() => {
    window.__hiddenChart = window.charts['chart-3'];
    delete window.charts['chart-3'];
  });
  await page.deliver(probe(1, { chartId: 'chart-3' }), probe(2));
  // Each animation frame is a pass of the queue: the commands must outlast several.
  await page.run(async () => {
    for (let pass = 0; pass < 5; pass++) await new Promise((resolve) => requestAnimationFrame(resolve));
  });
  assert.deepEqual(await page.run(() => [window.__calls.length, window.CommandQueue.queue.length]), [0, 2]);
  await page.run(() => { window.charts['chart-3'] = window.__hiddenChart; });
  await page.waitForIdle();
  const calls = await page.run(() => window.__calls);
  assert.deepEqual(calls.map((call) => call.n), [1, 2]);
});

test('a command without chartId addresses chart-0; an explicit null is not given the default', async () => {
  await page.send(probe('default'), probe('null', { chartId: null }));
  const calls = await page.run(() => window.__calls);
  assert.deepEqual(calls.map((call) => [call.n, call.chartId, call.hasChart]), [['default', 'chart-0', true]]);
  const dropped = (await page.consoleLines('warn')).filter((line) => line.startsWith('Dropped update_trend'));
  assert.deepEqual(dropped, ['Dropped update_trend: no chart "null"']);
});

test('echo answers with the caller\'s token only after every command before it has run', async () => {
  await page.run(() => {
    const recordCall = window.CommandHandlers.update_trend;
    window.CommandHandlers.update_trend = (chart, fields, chartId) => {
      recordCall(chart, fields, chartId);
      window.__calls.at(-1).echoesBefore = window.__invokes.filter((call) => call.args?.action === 'echo').length;
    };
  });
  const probes = Array.from({ length: 60 }, (_, n) => probe(n, { costMs: 0.5 }));
  await page.send(...probes, { action: 'echo', token: { run: 7, tag: 'x' } }, { action: 'echo' });
  const calls = await page.run(() => window.__calls);
  assert.equal(calls.length, 60);
  assert.ok(new Set(calls.map((call) => call.pass)).size > 1, 'the probes must span several passes');
  assert.equal(calls.at(-1).echoesBefore, 0);
  const echoes = (await page.invokes('emit_to_backend')).map((call) => call.args).filter((args) => args.action === 'echo');
  assert.deepEqual(echoes, [{ action: 'echo', data: { token: { run: 7, tag: 'x' } } }, { action: 'echo', data: { token: null } }]);
});
