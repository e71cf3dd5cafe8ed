import { before, after, test } from 'node:test';
import { openPage } from './harness/page.mjs';
let page;
before(async () => { page = await openPage(); });
after(() => page.close());
test('cost', async () => {
  await page.load();
  const r = await page.run(() => {
    const bars = Array.from({ length: 10500 }, (_, i) => ({ time: 1e9 + i * 60, open: 100, high: 101, low: 99, close: 100 + (i % 7) * 0.1 }));
    window.CommandHandlers.create_candlestick_series(window.charts['chart-0'], { id: 'b', name: 'B', options: {} }, 'chart-0');
    window.CommandHandlers.set_series_data(window.charts['chart-0'], { id: 'b', data: bars }, 'chart-0');
    const s = window.seriesMap.b;
    const out = {};
    for (let round = 0; round < 3; round++) {
      let t = performance.now(); for (let k = 0; k < 100; k++) s.data(); out[`data x100 r${round}`] = performance.now() - t;
      t = performance.now(); for (let k = 0; k < 100; k++) window.charts['chart-0'].takeScreenshot(); out[`shot x100 r${round}`] = performance.now() - t;
      t = performance.now(); let x = 0; for (let k = 0; k < 1e6; k++) x += k % 3; out[`loop1e6 r${round}`] = performance.now() - t;
    }
    return out;
  });
  console.log(JSON.stringify(r));
});
