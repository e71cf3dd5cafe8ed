import { before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';
import { commandReports } from './command-reports.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());

const emitted = async () => (await page.invokes('emit_to_backend')).map((call) => call.args);

const rsiLine = (id, chartId = 'chart-0', extra = {}) => ({
  action: 'create_line_series', chartId, id, name: id, indicator: 'rsi', indicatorTypeName: 'RSI',
  indicatorParams: { length: 14 }, owner_id: 7, ind_type: 'rsi_type',
  options: { color: '#ff0', priceScaleId: 'pane_rsi' }, ...extra,
});

test('register_indicator_metadata replaces the record whole, and update_indicator echoes it once', async () => {
  await page.load();
  await page.send(rsiLine('rsi-main'));
  assert.equal(await page.run(() => window.indicatorsMetadata.rsi.sid), 'rsi-main');

  await page.send({
    action: 'register_indicator_metadata', indicator: 'rsi',
    data: { params: { length: 14, source: 'close' }, schema: { length: { type: 'int', default: 14 } }, owner_id: { desk: 3 }, ind_type: 'RSI' },
  });
  assert.deepEqual(await page.run(() => window.indicatorsMetadata.rsi), {
    params: { length: 14, source: 'close' }, metadata: { length: { type: 'int', default: 14 } }, ownerId: { desk: 3 }, indType: 'RSI',
  });

  await page.send({ action: 'update_indicator', indicator: 'rsi', params: { length: 21, source: 'open' } });
  assert.deepEqual(await emitted(), [{
    action: 'update_indicator',
    data: { indicator: 'rsi', ind_type: 'RSI', owner_id: { desk: 3 }, params: { length: 21, source: 'open' } },
  }]);
  assert.deepEqual(await page.run(() => window.indicatorsMetadata.rsi.params), { length: 21, source: 'open' });

  // An empty parameter set is still reported.
  await page.send({ action: 'update_indicator', indicator: 'rsi', params: {} });
  assert.deepEqual((await emitted()).at(-1).data.params, {});

  // A later series of the indicator replaces the registered schema with its own.
  await page.send(rsiLine('rsi-signal'));
  assert.deepEqual(await page.run(() => window.indicatorsMetadata.rsi.metadata), {});
});

test('update_indicator does nothing for an unregistered indicator, and is refused without one or without parameters', async () => {
  await page.load();
  await page.send(
    { action: 'update_indicator', indicator: 'nobody', params: { a: 1 } },
    { action: 'register_indicator_metadata', indicator: 'x', data: { params: {}, schema: {} } },
    { action: 'update_indicator', indicator: 'x' },
    { action: 'update_indicator', params: { a: 1 } },
  );
  assert.deepEqual(await emitted(), []);
  assert.deepEqual((await commandReports(page)).map((record) => record.message), [
    'update_indicator on chart-0: params is required',
    'update_indicator on chart-0: indicator is required',
  ]);
});

test('remove_indicator removes the group and its series from every registry and reports it', async () => {
  await page.load();
  await page.send(
    { action: 'set_layout', layout: '2x2' },
    { action: 'create_candlestick_series', chartId: 'chart-1', id: 'price', name: 'P', options: {} },
    rsiLine('rsi-main', 'chart-1'),
    rsiLine('rsi-signal', 'chart-1', { humanName: 'Signal' }),
    { action: 'remove_indicator', chartId: 'chart-0', indicator: 'rsi' }, // not shown there
  );
  assert.deepEqual(await emitted(), []);
  assert.deepEqual(await page.run(() => window.charts['chart-1'].priceScale('right').options().scaleMargins), { top: 0.1, bottom: 0.25 });

  await page.send({ action: 'remove_indicator', chartId: 'chart-1', indicator: 'rsi' });
  assert.deepEqual(await emitted(), [{ action: 'remove_indicator', data: { indicator: 'rsi' } }]);
  assert.deepEqual(await page.run(() => ({
    series: Object.keys(window.seriesMap),
    set: [...window.chartSeriesMap['chart-1']],
    group: Boolean(document.getElementById('chart-1-legend-group-rsi')),
    drawn: window.charts['chart-1'].panes()[0].getSeries().length,
    mainMargins: window.charts['chart-1'].priceScale('right').options().scaleMargins,
    record: Boolean(window.indicatorsMetadata.rsi),
  })), { series: ['price'], set: ['price'], group: false, drawn: 1, mainMargins: { top: 0.1, bottom: 0.1 }, record: true });

  // The group is gone now, so a second removal sends nothing.
  await page.send({ action: 'remove_indicator', chartId: 'chart-1', indicator: 'rsi' });
  assert.equal((await emitted()).length, 1);
});

test('ids such as __proto__ and constructor are ordinary indicator ids', async () => {
  await page.load();
  for (const id of ['__proto__', 'constructor']) {
    await page.send(
      { action: 'register_indicator_metadata', indicator: id, data: { params: { n: 1 }, schema: {}, owner_id: id, ind_type: 't' } },
      { action: 'update_indicator', indicator: id, params: { n: 2 } },
      { action: 'create_line_series', id: `line-${id}`, name: id, indicator: id, options: { color: '#fff' } },
      { action: 'remove_indicator', indicator: id },
    );
  }
  assert.deepEqual((await emitted()).map(({ action, data }) => [action, data.indicator, data.params?.n]), [
    ['update_indicator', '__proto__', 2], ['remove_indicator', '__proto__', undefined],
    ['update_indicator', 'constructor', 2], ['remove_indicator', 'constructor', undefined],
  ]);
  assert.deepEqual(await page.run(() => ({
    keys: Object.keys(window.indicatorsMetadata),
    prototypeUntouched: Object.getPrototypeOf({}) === Object.prototype && !('n' in Object.prototype),
  })), { keys: ['__proto__', 'constructor'], prototypeUntouched: true });
  assert.deepEqual(await page.consoleLines('error'), []);
});

test('open_indicator_settings opens the dialog of a registered indicator only', async () => {
  await page.load();
  const dialogTitle = () => page.run(() => document.getElementById('modal-overlay').classList.contains('active')
    && document.getElementById('modal-indicator-name').textContent);
  await page.send({ action: 'open_indicator_settings', indicator: 'rsi' }, { action: 'open_indicator_settings' });
  assert.equal(await dialogTitle(), false);
  await page.send(
    { action: 'register_indicator_metadata', indicator: 'macd', data: { params: {}, schema: {} } },
    { action: 'open_indicator_settings', indicator: 'macd' },
  );
  assert.equal(await dialogTitle(), 'macd Settings');
  assert.deepEqual(await page.consoleLines('error'), []);
});

test('register_indicator_metadata without data is refused and changes nothing', async () => {
  await page.load();
  await page.send({ action: 'register_indicator_metadata', indicator: 'rsi' });
  assert.equal(await page.run(() => 'rsi' in window.indicatorsMetadata), false);
  assert.deepEqual((await commandReports(page)).map((record) => record.message),
    ['register_indicator_metadata on chart-0: data is required']);
});
