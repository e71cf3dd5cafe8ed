// A text of any length costs what a short one does once drawn: what is shown is cut,
// and the whole text stays in the element's tooltip or in what the page keeps.
import { before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';
import { commandReports } from './command-reports.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());

const LONG = 'x'.repeat(30000);
const points = Array.from({ length: 10 }, (_, i) => ({ time: 1000 + i * 60, value: 100 + i }));

test('long names, labels, trend rows and notifications are drawn cut and kept whole', async () => {
  await page.load();
  await page.send(
    { action: 'create_line_series', id: 's', name: LONG, options: {} },
    { action: 'set_series_data', id: 's', data: points },
    { action: 'add_marker', id: 's', data: { time: 1060, position: 'aboveBar', shape: 'circle', text: LONG } },
    { action: 'create_price_line', id: 's', line_id: 'p', options: { price: 101, title: LONG } },
    { action: 'update_trend', data: { [LONG]: `up ${LONG}`, short: 'down' } },
    { action: 'show_notification', data: { message: LONG, type: 'info', duration: 60000 } },
    { action: 'set_watermark', data: { text: LONG } },
    { action: 'take_screenshot' },
  );
  assert.deepEqual(await commandReports(page), []);
  const shown = await page.run(() => {
    const seen = (element) => [element.textContent.length, element.title.length];
    const series = window.seriesMap.s;
    const layer = window.MarkerManager._layers.get(series);
    return {
      legendName: seen(document.querySelector('#chart-0-legend .legend-name')),
      trendRows: [...document.querySelectorAll('#trend-content .trend-row')].map((row) => [
        ...seen(row.querySelector('.trend-label')), ...seen(row.querySelector('.trend-val')), row.querySelector('.trend-val').className,
      ]),
      notification: seen(document.querySelector('.notification')),
      drawnMarkerText: layer.markers()[0].text.length,
      keptMarkerText: window.MarkerManager._markers.get('chart-0_s')[0].text.length,
      priceLineTitle: window.PriceLineManager._lines.get('p').lineObj.options().title.length,
    };
  });
  assert.deepEqual(shown, {
    legendName: [120, 30000],
    trendRows: [[120, 30000, 120, 30003, 'trend-val trend-up'], [5, 0, 4, 0, 'trend-val trend-down']],
    notification: [1000, 30000],
    drawnMarkerText: 120,
    keptMarkerText: 30000,
    priceLineTitle: 120,
  });
  const actions = (await page.invokes('emit_to_backend')).map((call) => call.args.action);
  assert.deepEqual(actions, ['screenshot']);
});
