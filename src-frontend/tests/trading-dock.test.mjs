import { before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());

const CHARTS = ['chart-0', 'chart-1', 'chart-2', 'chart-3'];
const bars = Array.from({ length: 200 }, (_, i) => ({ time: 1e9 + i * 60, open: 10, high: 12, low: 8, close: i % 2 ? 11 : 9 }));

// Rectangles of the page's parts, in window pixels.
function rectangles(chartIds) {
  const rect = (element) => {
    const { left, top, right, bottom } = element.getBoundingClientRect();
    return { left, top, right, bottom };
  };
  const shown = (id) => !document.getElementById(id).classList.contains('hidden');
  return {
    cells: chartIds.map((id) => rect(document.getElementById(id.replace('chart-', 'chart-cell-')))),
    panels: ['trade-panel', 'positions-panel', 'trend-info'].filter(shown).map((id) => rect(document.getElementById(id))),
    notifications: [...document.querySelectorAll('.notification')].map(rect),
    window: { width: innerWidth, height: innerHeight },
    // Whether each chart drew its candles after the resize: non-blank pixels in its own rendering.
    drawn: chartIds.map((id) => {
      const canvas = window.charts[id].takeScreenshot();
      const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let lit = 0;
      for (let k = 0; k < pixels.length; k += 4) if (pixels[k] + pixels[k + 1] + pixels[k + 2] > 150) lit++;
      return lit > 100;
    }),
  };
}

const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

test('the trading panels sit in a dock below the charts, which still draw, and notifications clear of them', async () => {
  await page.load();
  await page.send({ action: 'set_layout', layout: '2x2' });
  for (const chartId of CHARTS) {
    await page.send(
      { action: 'create_candlestick_series', chartId, id: `p-${chartId}`, name: 'P', options: {} },
      { action: 'set_series_data', chartId, id: `p-${chartId}`, data: bars },
    );
  }
  const alone = await page.run(rectangles, CHARTS);
  await page.send(
    { action: 'set_trading_visibility', data: { visible: true } },
    { action: 'update_trend', data: { 'LUMA/USD': 'up', 'QRV/EUR': 'down' } },
    { action: 'show_notification', data: { message: 'Filled', type: 'info', duration: 60000 } },
  );
  await page.waitFor(() => document.querySelector('.notification'));
  const docked = await page.run(rectangles, CHARTS);
  assert.ok(docked.cells[2].bottom < alone.cells[2].bottom - 100, JSON.stringify([alone.cells, docked.cells]));
  assert.deepEqual(docked.drawn, [true, true, true, true]);
  assert.equal(docked.panels.length, 3);
  for (const panel of docked.panels) {
    assert.ok(panel.bottom <= docked.window.height && panel.right <= docked.window.width, JSON.stringify(panel));
    for (const cell of docked.cells) assert.ok(!overlaps(panel, cell), JSON.stringify({ panel, cell }));
    for (const toast of docked.notifications) assert.ok(!overlaps(panel, toast), JSON.stringify({ panel, toast }));
  }
  for (const [a, b] of [[0, 1], [1, 2], [0, 2]]) assert.ok(!overlaps(docked.panels[a], docked.panels[b]));

  await page.send({ action: 'set_trading_visibility', data: { visible: false } });
  const undocked = await page.run(rectangles, CHARTS);
  assert.deepEqual(undocked.cells, alone.cells);
});
