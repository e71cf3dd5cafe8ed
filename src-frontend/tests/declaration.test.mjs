// The declaration of the commands against the page that runs them and the toolkit that
// draws them.
import { before, after, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import declaration from '../core/protocol/commands.json' with { type: 'json' };
import { openPage } from './harness/page.mjs';
import { commandReports } from './command-reports.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());
beforeEach(async () => { await page.load(); });

function expandedOptionSet(name) {
  return declaration.optionSets[name].flatMap((entry) => (entry.startsWith('...') ? expandedOptionSet(entry.slice(3)) : [entry]));
}

test('every declared command has a handler, and the table holds no other action', async () => {
  const handled = await page.run(() => Object.keys(window.CommandHandlers));
  // Published with the table for page code; the declaration does not name it.
  const pageCode = ['ensurePaneLayout'];
  assert.deepEqual(handled.filter((name) => !pageCode.includes(name)).sort(), Object.keys(declaration.commands).sort());
});

test('every example of the declaration runs in the page without a refusal or an error', async () => {
  await page.send(...Object.values(declaration.commands).map((entry) => entry.example));
  assert.deepEqual(await commandReports(page), []);
  assert.deepEqual(await page.consoleLines('error'), []);
  const answers = (await page.invokes('emit_to_backend')).map((call) => call.args.action);
  assert.deepEqual(answers, ['screenshot', 'drawings', 'update_indicator', 'echo']);
});

// Options the toolkit takes but gives no default, so that they are missing from the
// options of a series made without them.
const WITHOUT_DEFAULT = ['priceScaleId', 'pointMarkersRadius'];

test("the declared option sets are the toolkit's own options of each kind of series and of a chart", async () => {
  const toolkit = await page.run(() => {
    const chart = window.charts['chart-3'];
    const kinds = { line: 'LineSeries', area: 'AreaSeries', candlestick: 'CandlestickSeries', histogram: 'HistogramSeries' };
    const options = { chart: Object.keys(chart.options()) };
    for (const [kind, toolkitKind] of Object.entries(kinds)) {
      const series = chart.addSeries(window.LightweightCharts[toolkitKind], {});
      options[kind] = Object.keys(series.options());
      chart.removeSeries(series);
    }
    return options;
  });
  for (const [name, names] of Object.entries(toolkit)) {
    const declared = expandedOptionSet(name);
    assert.deepEqual(declared.filter((option) => !WITHOUT_DEFAULT.includes(option)).sort(), names.filter((option) => !WITHOUT_DEFAULT.includes(option)).sort(), name);
  }
});
