import { before, after, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';
import { commandReports } from './command-reports.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());

const bars = (n) => Array.from({ length: n }, (_, i) => ({ time: 1000 + i * 60, value: 100 + i }));
const marker = (id, time, extra = {}) => ({ id, time, position: 'aboveBar', shape: 'arrowDown', color: '#f00', ...extra });
const line = (id, chartId = 'chart-0') => [
  { action: 'create_line_series', chartId, id, name: id, options: { color: '#fff' } },
  { action: 'set_series_data', chartId, id, data: bars(10) },
];

// Every hand-over to the toolkit, as [series id, marker ids], and the layers made.
function recordDraws() {
  return page.run(() => {
    window.__draws = [];
    window.__layers = [];
    const manager = window.MarkerManager;
    const layerOf = manager._layerOf.bind(manager);
    const recorded = new WeakSet();
    manager._layerOf = (series) => {
      const layer = layerOf(series);
      if (recorded.has(layer)) return layer;
      recorded.add(layer);
      const seriesId = Object.keys(window.seriesMap).find((id) => window.seriesMap[id] === series);
      window.__layers.push(seriesId);
      const setMarkers = layer.setMarkers.bind(layer);
      layer.setMarkers = (markers) => {
        window.__draws.push([seriesId, markers.map((m) => m.id)]);
        setMarkers(markers);
      };
      return layer;
    };
  });
}

// The columns of a PNG data URL that hold pure magenta, the colour of the test's markers.
const magentaColumns = (url) => page.pixelColumns(url, [255, 0, 255]);

async function takeDraws() {
  return page.run(() => window.__draws.splice(0));
}

beforeEach(async () => {
  await page.load();
  await page.send(...line('s_1'), ...line('s2', 'chart-1'));
  await recordDraws();
});

test('a burst is drawn once, with the final list sorted by time on a copy', async () => {
  await page.send(
    { action: 'add_marker', id: 's_1', data: marker('late', 1300) },
    { action: 'add_marker', id: 's_1', data: marker('early-a', 1060) },
    { action: 'add_marker', id: 's_1', data: marker('gone', 1120) },
    { action: 'add_marker', id: 's_1', data: marker('early-b', 1060) },
    { action: 'remove_marker', id: 's_1', marker_id: 'gone' },
    { action: 'add_marker', id: 's_1', series_id: 's2', data: marker('middle', 1180) },
  );
  assert.deepEqual(await takeDraws(), [['s_1', ['early-a', 'early-b', 'middle', 'late']]]);
  const stored = await page.run(() => window.MarkerManager._markers.get('chart-0_s_1').map((m) => m.id));
  assert.deepEqual(stored, ['late', 'early-a', 'early-b', 'middle']);
});

test('a burst that takes several frames to run is drawn once, after its last command', async () => {
  // Each marker command takes 5 ms of the page's manual clock, so the queue's budget
  // spreads them over frames; the whole burst stays well under the longest wait for its
  // end (500 ms).
  await page.useManualClock();
  await page.run(() => {
    const manager = window.MarkerManager;
    const addMarker = manager.addMarker.bind(manager);
    manager.addMarker = (...args) => {
      window.advanceClock(5);
      addMarker(...args);
    };
    window.__frames = 0;
    const count = () => { window.__frames++; window.__counting = requestAnimationFrame(count); };
    window.__counting = requestAnimationFrame(count);
  });
  const burst = Array.from({ length: 20 }, (_, i) => ({ action: 'add_marker', id: 's_1', data: marker(i, 1000 + i * 60) }));
  await page.send(...burst);
  const frames = await page.run(() => { cancelAnimationFrame(window.__counting); return window.__frames; });
  assert.ok(frames >= 2, `the burst ran in ${frames} frames`);
  assert.deepEqual(await takeDraws(), [['s_1', burst.map((command) => command.data.id)]]);

  // A queue busy for longer does not hold the markers back for good.
  await page.run(() => {
    const manager = window.MarkerManager;
    const addMarker = manager.addMarker;
    manager.addMarker = (...args) => {
      window.advanceClock(15);
      addMarker(...args);
    };
  });
  const longer = Array.from({ length: 60 }, (_, i) => ({ action: 'add_marker', id: 's_1', data: marker(100 + i, 3000 + i * 60) }));
  await page.send(...longer);
  const draws = await takeDraws();
  assert.ok(draws.length >= 2, `${draws.length} draws in a burst of over a second`);
  assert.equal(draws.at(-1)[1].length, 80);
});

test('markers with one id: update changes the first, remove takes all; ids compare strictly', async () => {
  await page.send(
    { action: 'add_marker', id: 's_1', data: marker(5, 1000, { text: 'one' }) },
    { action: 'add_marker', id: 's_1', data: marker(5, 1060, { text: 'two' }) },
    { action: 'add_marker', id: 's_1', data: marker('5', 1120, { text: 'three' }) },
  );
  await page.send({ action: 'update_marker', id: 's_1', marker_id: 5, data: { text: 'changed', color: '#0f0' } });
  const texts = await page.run(() => window.MarkerManager._markers.get('chart-0_s_1').map((m) => [m.text, m.color]));
  assert.deepEqual(texts, [['changed', '#0f0'], ['two', '#f00'], ['three', '#f00']]);
  await takeDraws();
  await page.send({ action: 'remove_marker', id: 's_1', marker_id: 5 });
  assert.deepEqual(await takeDraws(), [['s_1', ['5']]]);
});

test('a bulk load replaces the list; changes that match nothing request no draw', async () => {
  await page.send(
    { action: 'add_marker', id: 's_1', data: marker('old', 1000) },
    { action: 'add_markers_bulk', id: 's_1', data: [marker('b', 1120), marker('a', 1060)] },
  );
  assert.deepEqual(await takeDraws(), [['s_1', ['a', 'b']]]);
  await page.send(
    { action: 'update_marker', id: 's_1', marker_id: 'nobody', data: { text: 'x' } },
    { action: 'remove_marker', id: 's2', marker_id: 'a' },
    { action: 'update_marker', id: 's2', marker_id: 'a', data: { text: 'x' } },
  );
  assert.deepEqual(await takeDraws(), []);
  assert.equal(await page.run(() => window.MarkerManager._markers.has('chart-0_s2')), false);
});

test('markers of a series that does not exist yet are kept and drawn with the next change', async () => {
  await page.send({ action: 'add_marker', id: 'later', data: marker('m1', 1000) });
  await page.send(...line('later'));
  assert.deepEqual(await takeDraws(), []);
  await page.send({ action: 'add_marker', id: 'later', data: marker('m2', 1060) });
  assert.deepEqual(await takeDraws(), [['later', ['m1', 'm2']]]);
});

test('a series created again gets a layer of its own; clearing all empties every series shown', async () => {
  await page.send(
    { action: 'add_marker', id: 's_1', data: marker('m1', 1000) },
    { action: 'add_marker', chartId: 'chart-1', id: 's2', data: marker('m2', 1000) },
  );
  await page.send({ action: 'remove_series', id: 's_1' }, ...line('s_1'));
  await page.send({ action: 'add_marker', id: 's_1', data: marker('m3', 1060) });
  assert.deepEqual(await page.run(() => window.__layers), ['s_1', 's2', 's_1']);
  await takeDraws();

  await page.send({ action: 'remove_all_markers' });
  assert.deepEqual(await takeDraws(), [['s_1', []], ['s2', []]]);
  await page.send({ action: 'add_marker', id: 's_1', data: marker('fresh', 1000) });
  assert.deepEqual(await takeDraws(), [['s_1', ['fresh']]]);
});

test('a marker that cannot be drawn is refused by name and changes nothing', async () => {
  await page.send({ action: 'add_marker', id: 's_1', data: marker('kept', 1000, { text: 'K' }) });
  await takeDraws();
  const refusals = [
    [{ action: 'add_marker', id: 's_1' }, 'data is required'],
    [{ action: 'add_marker', id: 's_1', data: [marker('x', 1000)] }, 'data must be an object, got [{"id":"x","time":1000,"position":"above…'],
    [{ action: 'add_marker', id: 's_1', data: marker('x', '2024-01-01') }, 'data.time must be a number, got "2024-01-01"'],
    [{ action: 'add_marker', id: 's_1', data: marker('x', 1000, { text: 5 }) }, 'data.text must be text, got 5'],
    [{ action: 'add_marker', id: 's_1', data: marker('x', 1000, { position: 'above' }) }, 'data.position must be one of "aboveBar", "belowBar", "inBar", got "above"'],
    [{ action: 'add_marker', id: 's_1', data: marker('x', 1000, { shape: undefined }) }, 'data.shape is required'],
    [{ action: 'add_markers_bulk', id: 's_1', data: { 0: marker('x', 1) } }, 'data must be a list, got {"0":{"id":"x","time":1,"position":"abov…'],
    [{ action: 'add_markers_bulk', id: 's_1', data: [marker('x', 1000), marker('y')] }, 'data[1].time is required'],
    [{ action: 'update_marker', id: 's_1', marker_id: 'kept', data: { time: 'soon' } }, 'data.time must be a number, got "soon"'],
    [{ action: 'update_marker', id: 's_1', marker_id: 'kept' }, 'data is required'],
    [{ action: 'update_marker', id: 's_1', data: { text: 'x' } }, 'marker_id is required'],
    [{ action: 'remove_marker', id: 's_1' }, 'marker_id is required'],
  ];
  await page.send(...refusals.map(([command]) => command));
  assert.deepEqual(await commandReports(page), refusals.map(([command, reason]) => (
    { level: 'WARN', message: `${command.action} on chart-0: ${reason}` })));
  assert.deepEqual(await takeDraws(), []);
  const stored = await page.run(() => window.MarkerManager._markers.get('chart-0_s_1'));
  assert.deepEqual(stored, [marker('kept', 1000, { text: 'K' })]);

  // The series' markers keep drawing.
  await page.run(() => { window.__console.length = 0; });
  await page.send({ action: 'add_marker', id: 's_1', data: marker('next', 1060, { text: '' }) });
  assert.deepEqual(await takeDraws(), [['s_1', ['kept', 'next']]]);
  assert.deepEqual(await page.consoleLines('error'), []);
});

test('a screenshot asked for in the same pass as marker commands shows the markers', async () => {
  await page.send(
    { action: 'add_marker', id: 's_1', data: marker('m', 1300, { color: '#ff00ff', shape: 'square', position: 'inBar' }) },
    { action: 'take_screenshot' },
  );
  const [shot] = await page.invokes('emit_to_backend');
  const magenta = await magentaColumns(shot.args.data.base64);
  assert.ok(magenta.length >= 4, `marker drawn in columns ${magenta}`);
});

test('streamed points re-index the markers once per paint, not once per point', async () => {
  await page.run(() => {
    const prototype = Object.getPrototypeOf(window.seriesMap.s_1);
    const attachPrimitive = prototype.attachPrimitive;
    window.__reindexed = 0;
    prototype.attachPrimitive = function attachCounted(primitive) {
      const updateAllViews = primitive.updateAllViews.bind(primitive);
      primitive.updateAllViews = () => { window.__reindexed++; updateAllViews(); };
      return attachPrimitive.call(this, primitive);
    };
  });
  // On a bar that the stream brings: until then it sits on the last bar.
  const time = 1600 + 195 * 60;
  await page.send({ action: 'add_marker', id: 's_1', data: marker('m', time, { color: '#ff00ff', shape: 'square', position: 'inBar' }) });
  await page.run(() => {
    window.__reindexed = 0;
    window.__frames = 0;
    const count = () => { window.__frames++; window.__counting = requestAnimationFrame(count); };
    window.__counting = requestAnimationFrame(count);
  });
  // Each point takes 0.5 ms of the page's manual clock: the stream spans a dozen passes
  // of the queue on any machine.
  await page.useManualClock();
  await page.run(() => {
    const update = window.CommandHandlers.update_series_data;
    window.CommandHandlers.update_series_data = (...args) => {
      window.advanceClock(0.5);
      return update(...args);
    };
  });
  const stream = Array.from({ length: 200 }, (_, i) => ({ action: 'update_series_data', id: 's_1', data: { time: 1600 + i * 60, value: 120 + i } }));
  await page.send(...stream, { action: 'take_screenshot' });
  const { reindexed, frames, bars } = await page.run(() => {
    cancelAnimationFrame(window.__counting);
    return { reindexed: window.__reindexed, frames: window.__frames, bars: window.seriesMap.s_1.data().length };
  });
  assert.equal(bars, 210);
  // At most one per frame, and one for the screenshot.
  assert.ok(reindexed >= 1 && reindexed <= frames + 1, `${reindexed} re-indexings in ${frames} frames`);
  assert.ok(reindexed < 50, `${reindexed} re-indexings for 200 points`);

  const [shot] = await page.invokes('emit_to_backend');
  const columns = await magentaColumns(shot.args.data.base64);
  const x = await page.run((t) => window.charts['chart-0'].timeScale().timeToCoordinate(t), time);
  assert.ok(columns.length > 0 && Math.abs((columns[0] + columns[columns.length - 1]) / 2 - x) <= 2,
    `marker in columns ${columns}, its bar at ${x}`);
});
