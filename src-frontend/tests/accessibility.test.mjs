// What assistive tools read of the window: the engine's accessible names and roles, as
// WebDriver computes them.
import { before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { By } from 'selenium-webdriver';
import { openPage } from './harness/page.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());

async function accessible(selector) {
  const element = await page.driver.findElement(By.css(selector));
  return [await element.getAriaRole(), await element.getAccessibleName()];
}

const points = Array.from({ length: 10 }, (_, i) => ({ time: 1000 + i * 60, value: 100 + i }));

test('trend rows, P/L and win rate, legend rows and the position card are named groups', async () => {
  await page.load();
  await page.send(
    { action: 'set_trading_visibility', data: { visible: true } },
    { action: 'update_trend', data: { M15: 'up' } },
    { action: 'create_line_series', id: 'sma', name: 'SMA 20', options: {} },
    { action: 'set_series_data', id: 'sma', data: points },
    { action: 'create_position', id: 'p', data: { type: 'long', entry_price: 100, tp_price: 104, sl_price: 98, start_time: 1060 } },
    { action: 'update_trend', data: { M15: 'down' } },
  );
  assert.deepEqual(await accessible('.trend-row'), ['group', 'M15: down']);
  assert.deepEqual(await accessible('#performance-summary'), ['group', 'P/L: 0.00 WR: 0%']);
  const [role, name] = await accessible('#chart-0-legend-item-sma .legend-header-main');
  assert.equal(role, 'group');
  assert.match(name, /^SMA 20 \S+/);
  assert.deepEqual(await accessible('.position-card'), [
    'group', 'LONG, Qty: 1, Entry: 100.00, TP: 104.00, SL: 98.00, Ratio: 2.00, Reward: $4.00, Risk: $2.00',
  ]);
});

test('the settings dialog is a dialog while open, and leaves the accessibility tree once closed', async () => {
  await page.load();
  await page.send({ action: 'register_indicator_metadata', indicator: 'rsi', data: { params: {}, schema: {} } });
  await page.send({ action: 'open_indicator_settings', indicator: 'rsi' });
  assert.deepEqual(await accessible('#settings-modal'), ['dialog', 'rsi Settings']);
  assert.deepEqual(await accessible('#settings-modal .cancel-btn'), ['button', 'Cancel']);
  // WebDriver computes the role and name of hidden elements as of visible ones, so the
  // closed dialog is checked by what takes it out of the tree: it is hidden, not only
  // transparent, once its fade is over.
  await page.run(() => window.closeModal());
  await page.waitFor(() => getComputedStyle(document.getElementById('modal-overlay')).visibility === 'hidden');
  await page.send({ action: 'open_indicator_settings', indicator: 'rsi' });
  assert.equal(await page.run(() => getComputedStyle(document.getElementById('modal-overlay')).visibility), 'visible');
});
