import { before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';
import { waitForOverlayGone } from './crosshair-pointer.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());

const register = (indicator, params, schema, extra = {}) => ({
  action: 'register_indicator_metadata', indicator,
  data: { params, schema, owner_id: 'owner-1', ind_type: 'RSI', ...extra },
});
const rsiSchema = {
  length: { type: 'int', default: 14, min: 1, max: 500, step: 1 },
  level: { type: 'float', default: 70.5 },
  source: { type: 'int', default: 3 },
};

function dialog() {
  const overlay = document.getElementById('modal-overlay');
  return {
    open: overlay.classList.contains('active'),
    title: document.getElementById('modal-indicator-name').textContent,
    fields: [...document.querySelectorAll('#modal-body .param-group')].map((group) => {
      const input = group.querySelector('input');
      return [group.querySelector('label').textContent, input.type, input.value, input.min, input.max, input.step,
        input.dataset.key, input.dataset.type];
    }),
  };
}

const updates = async () => (await page.invokes('emit_to_backend'))
  .map((call) => call.args).filter((args) => args.action === 'update_indicator');

async function setField(key, text) {
  const input = await page.driver.findElement({ css: `#modal-body input[data-key="${key}"]` });
  await input.clear();
  if (text !== '') await input.sendKeys(text);
}

test('the legend\'s settings button opens the fields of the schema in key order; Save reads int and decimal fields', async () => {
  await page.load();
  await page.send(
    { action: 'create_line_series', id: 'rsi-line', name: 'rsi', indicator: 'rsi', indicatorTypeName: 'RSI', options: { color: '#ff0' } },
    register('rsi', { source: 'close', length: 21, unlisted: 5 }, rsiSchema),
  );
  await waitForOverlayGone(page);
  const header = await page.driver.findElement({ css: '#chart-0-legend-group-rsi .legend-group-header' });
  await page.driver.actions().move({ origin: header }).perform();
  await (await page.driver.findElement({ css: '#chart-0-legend-group-rsi .legend-settings-btn' })).click();
  await page.waitFor(() => getComputedStyle(document.getElementById('modal-overlay')).opacity === '1');

  assert.deepEqual(await page.run(dialog), {
    open: true,
    title: 'rsi Settings',
    fields: [
      ['length', 'number', '21', '1', '500', '1', 'length', 'int'],
      ['level', 'number', '70.5', '', '', '', 'level', 'float'],
      // A text value cannot stand in a number field.
      ['source', 'number', '', '', '', '', 'source', 'int'],
    ],
  });

  await setField('length', '14.7');
  await setField('level', '14.7');
  await (await page.driver.findElement({ id: 'modal-save-btn' })).click();
  const expected = { length: 14, level: 14.7, source: null };
  assert.deepEqual(await updates(), [{
    action: 'update_indicator', data: { indicator: 'rsi', ind_type: 'RSI', owner_id: 'owner-1', params: expected },
  }]);
  assert.deepEqual(await page.run(() => [window.indicatorsMetadata.rsi.params.length, window.indicatorsMetadata.rsi.params.level,
    Number.isNaN(window.indicatorsMetadata.rsi.params.source), 'unlisted' in window.indicatorsMetadata.rsi.params]),
  [14, 14.7, true, false]);
  assert.equal((await page.run(dialog)).open, false);

  // Opened again, the dialog shows the stored values, and Save is bound once.
  await page.send({ action: 'open_indicator_settings', indicator: 'rsi' });
  await page.run(() => window.showIndicatorSettings('rsi'));
  assert.deepEqual((await page.run(dialog)).fields.map((field) => field[2]), ['14', '14.7', '']);
  await (await page.driver.findElement({ id: 'modal-save-btn' })).click();
  assert.equal((await updates()).length, 2);
});

test('Cancel closes the dialog and leaves the record and the controller untouched', async () => {
  await page.load();
  await page.send(register('sma', { length: 20 }, { length: { type: 'int', default: 20 } }));
  await waitForOverlayGone(page);
  await page.send({ action: 'open_indicator_settings', indicator: 'sma' });
  await page.waitFor(() => getComputedStyle(document.getElementById('modal-overlay')).opacity === '1');
  await setField('length', '99');
  await (await page.driver.findElement({ css: '.cancel-btn' })).click();
  assert.equal((await page.run(dialog)).open, false);
  assert.deepEqual(await page.run(() => window.indicatorsMetadata.sma.params), { length: 20 });
  assert.deepEqual(await updates(), []);
  // Neither Escape nor a click beside the box closes it.
  await page.run(() => window.showIndicatorSettings('sma'));
  await page.driver.actions().sendKeys('\uE00C').perform();
  await page.run(() => document.getElementById('modal-overlay').click());
  assert.equal((await page.run(dialog)).open, true);
});

test('unregistered or schemaless indicators open nothing; an empty schema opens a dialog that saves {}', async () => {
  await page.load();
  await page.send(
    register('noschema', { a: 1 }, undefined),
    register('empty', { old: 1 }, {}),
    register('<b>x</b>', {}, { '<i>k</i>': { type: 'int', default: 2 } }),
  );
  await page.send({ action: 'open_indicator_settings', indicator: 'nobody' });
  await page.run(() => window.showIndicatorSettings('noschema'));
  assert.equal((await page.run(dialog)).open, false);

  await page.send({ action: 'open_indicator_settings', indicator: '<b>x</b>' });
  const markup = await page.run(dialog);
  assert.deepEqual([markup.title, markup.fields[0][0]], ['<b>x</b> Settings', '<i>k</i>']);
  assert.equal(await page.run(() => document.querySelector('#settings-modal b, #settings-modal i')), null);

  await page.send({ action: 'open_indicator_settings', indicator: 'empty' });
  assert.deepEqual(await page.run(dialog), { open: true, title: 'empty Settings', fields: [] });
  await page.run(() => document.getElementById('modal-save-btn').click());
  assert.deepEqual((await updates()).map((update) => update.data.params), [{}]);
  assert.deepEqual(await page.run(() => window.indicatorsMetadata.empty.params), {});
});
