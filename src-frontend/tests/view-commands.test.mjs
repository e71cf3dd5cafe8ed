import { before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';
import { commandReports } from './command-reports.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());

const T0 = 1704447000; // 5 Jan 24, 09:30 UTC
const bars = Array.from({ length: 40 }, (_, i) => ({ time: T0 + i * 60, open: 100, high: 104, low: 96, close: i % 2 ? 102 : 98 }));
const withCandles = (chartId = 'chart-0') => [
  { action: 'create_candlestick_series', chartId, id: `price-${chartId}`, name: 'P', options: {} },
  { action: 'set_series_data', chartId, id: `price-${chartId}`, data: bars },
];

const errorsFor = async (action) => (await page.consoleLines('error')).filter((line) => line.startsWith(`Error executing ${action} `));

function scale(id) {
  const { visible, mode, autoScale, invertScale, scaleMargins: { top, bottom } } = window.charts['chart-0'].priceScale(id).options();
  return { visible, mode, autoScale, invertScale, top, bottom };
}

test('configure_price_scale sets all five options, resetting what the command leaves out', async () => {
  await page.load();
  await page.send(...withCandles(), {
    action: 'configure_price_scale',
    data: { mode: 0, autoScale: false, invertScale: true, scaleMargins: { top: 0.3, bottom: 0.2 } },
  });
  assert.deepEqual(await page.run(scale, 'right'), { visible: true, mode: 0, autoScale: false, invertScale: true, top: 0.3, bottom: 0.2 });

  await page.send({ action: 'configure_price_scale', data: { mode: 1 } });
  const logarithmic = { visible: true, mode: 1, autoScale: true, invertScale: false, top: 0.1, bottom: 0.1 };
  assert.deepEqual(await page.run(scale, 'right'), logarithmic);

  // Refused margins leave every option of the scale as it was.
  await page.send({ action: 'configure_price_scale', data: { mode: 3, scaleMargins: { top: 0.6, bottom: 0.6 } } });
  assert.deepEqual(await page.run(scale, 'right'), logarithmic);
  assert.equal((await errorsFor('configure_price_scale')).length, 1);

  await page.send({ action: 'configure_price_scale', data: { scaleId: 'left' } });
  assert.equal((await page.run(scale, 'left')).visible, true);

  // An overlay scale that no series uses: nothing happens, nothing fails.
  await page.send({ action: 'configure_price_scale', data: { scaleId: 'unused', scaleMargins: { top: 2, bottom: 0 } } });
  assert.equal((await errorsFor('configure_price_scale')).length, 1);

  await page.send(
    { action: 'set_volume_data', id: 'price-chart-0', data: bars.map((b) => ({ ...b, volume: 10 })) },
    { action: 'configure_price_scale', data: { scaleId: 'volume', scaleMargins: { top: 0.7, bottom: 0 } } },
  );
  assert.deepEqual(await page.run(scale, 'volume'), { visible: true, mode: 0, autoScale: true, invertScale: false, top: 0.7, bottom: 0 });
});

test('chart options, crosshair mode, visible range and fitting', async () => {
  await page.load();
  await page.send(
    ...withCandles(),
    { action: 'configure_chart', data: { layout: { textColor: '#ff0000' } } },
    { action: 'set_crosshair_mode', data: { mode: 1 } },
    { action: 'set_visible_range', data: { from: T0 + 10 * 60, to: T0 + 20 * 60 } },
  );
  const view = () => page.run(() => {
    const chart = window.charts['chart-0'];
    return {
      textColor: chart.options().layout.textColor,
      crosshair: chart.options().crosshair.mode,
      range: chart.timeScale().getVisibleRange(),
      logical: chart.timeScale().getVisibleLogicalRange(),
    };
  });
  const shown = await view();
  assert.equal(shown.textColor, '#ff0000');
  assert.equal(shown.crosshair, 1);
  assert.deepEqual(shown.range, { from: T0 + 10 * 60, to: T0 + 20 * 60 });

  await page.send({ action: 'fit_content' });
  const fitted = (await view()).logical;
  assert.ok(fitted.from <= 0 && fitted.to >= bars.length - 1, JSON.stringify(fitted));
});

test('every chart formats dates in en-GB; configure_chart refuses a locale the engine cannot use', async () => {
  await page.load();
  const locales = () => Object.values(window.charts).map((chart) => chart.options().localization.locale);
  // The engine's own locale here may be "C" (LANG=C.UTF-8), which its date formatting refuses.
  assert.deepEqual(await page.run(locales), ['en-GB', 'en-GB', 'en-GB', 'en-GB']);
  await page.send(...withCandles(), { action: 'configure_chart', data: { localization: { locale: 'C' }, layout: { textColor: '#ff0000' } } });
  const chart0 = () => ({ locale: window.charts['chart-0'].options().localization.locale, text: window.charts['chart-0'].options().layout.textColor });
  assert.deepEqual(await page.run(chart0), { locale: 'en-GB', text: '#ff0000' });
  const warnings = (await page.invokes('page_log')).map((call) => call.args.message);
  assert.deepEqual(warnings, ['configure_chart on chart-0: unusable locale "C"']);
  await page.send({ action: 'configure_chart', data: { localization: { locale: 'de-DE' } } });
  assert.equal((await page.run(chart0)).locale, 'de-DE');
  assert.deepEqual(await page.consoleLines('error'), []);
});

test('commands without their required data are refused one by one and the queue goes on', async () => {
  await page.load();
  const actions = ['configure_chart', 'configure_price_scale', 'set_visible_range', 'set_crosshair_mode', 'set_timezone', 'set_tooltip'];
  await page.send(...actions.map((action) => ({ action })), { action: 'set_visible_range', data: { from: T0 } }, { action: 'fit_content' });
  assert.deepEqual((await commandReports(page)).map((record) => record.message), [
    ...actions.map((action) => `${action} on chart-0: data is required`),
    'set_visible_range on chart-0: data.to is required',
  ]);
  assert.deepEqual(await page.consoleLines('error'), []);
});

function labels() {
  const { localization, timeScale } = window.charts['chart-3'].options();
  return {
    zone: window.chartTimeZone,
    label: localization.timeFormatter(1704447000),
    text: localization.timeFormatter('2024-01-05'),
    tick: timeScale.tickMarkFormatter(1704447000),
  };
}

test('set_timezone re-installs the time formatters of every chart in the new zone', async () => {
  await page.load();
  await page.send({ action: 'set_timezone', data: { timezone: 'America/New_York' } });
  assert.deepEqual(await page.run(labels), { zone: 'America/New_York', label: '5 Jan 24 04:30', text: '2024-01-05', tick: '5 Jan' });

  await page.send({ action: 'set_timezone', data: { timezone: '' } });
  assert.deepEqual(await page.run(labels), { zone: 'UTC', label: '5 Jan 24 09:30', text: '2024-01-05', tick: '5 Jan' });

  // An unknown zone is refused with a warning; the previous one stays and labels still draw.
  await page.send(...withCandles(), { action: 'set_timezone', data: { timezone: 'Mars/Olympus_Mons' } });
  assert.deepEqual(await page.run(labels), { zone: 'UTC', label: '5 Jan 24 09:30', text: '2024-01-05', tick: '5 Jan' });
  assert.ok((await page.consoleLines('warn')).some((line) => line.includes('Mars/Olympus_Mons')));
  assert.deepEqual(await page.consoleLines('error'), []);
});

test('tick marks show dates until the controller asks for times of day, and seconds where asked', async () => {
  await page.load();
  await page.send({ action: 'set_timezone', data: { timezone: 'UTC' } });
  const TIME = 3;
  const TIME_WITH_SECONDS = 4;
  const midnight = Date.UTC(2024, 0, 6) / 1000;
  const read = (chartId, [t, type, m]) => {
    const { localization, timeScale } = window.charts[chartId].options();
    return [timeScale.tickMarkFormatter(t + 5, type), timeScale.tickMarkFormatter(m, type), localization.timeFormatter(t + 5)];
  };
  const ticks = (chartId, type) => page.run(read, chartId, [T0, type, midnight]);
  const steps = [ // command data for chart-1 -> chart-1's ticks of [09:30:05, midnight] and its crosshair label
    [null, TIME, ['5 Jan', '6 Jan', '5 Jan 24 09:30']],
    [{ timeScale: { timeVisible: true } }, TIME, ['09:30', '6 Jan', '5 Jan 24 09:30']],
    [{ timeScale: { secondsVisible: true } }, TIME_WITH_SECONDS, ['09:30:05', '6 Jan', '5 Jan 24 09:30:05']],
    [{ layout: { textColor: '#fff' } }, TIME_WITH_SECONDS, ['09:30:05', '6 Jan', '5 Jan 24 09:30:05']],
    [{ timeScale: { timeVisible: false } }, TIME, ['5 Jan', '6 Jan', '5 Jan 24 09:30']],
  ];
  for (const [data, type, want] of steps) {
    if (data) await page.send({ action: 'configure_chart', chartId: 'chart-1', data });
    assert.deepEqual(await ticks('chart-1', type), want, JSON.stringify(data));
  }
  await page.send({ action: 'configure_chart', chartId: 'chart-1', data: { timeScale: { timeVisible: true, secondsVisible: false } } });
  await page.send({ action: 'set_timezone', data: { timezone: 'Asia/Kolkata' } });
  // The zone moves the clock, and midnight with it; another chart keeps its dates.
  assert.deepEqual(await ticks('chart-1', TIME), ['15:00', '05:30', '5 Jan 24 15:00']);
  assert.deepEqual(await ticks('chart-2', TIME), ['5 Jan', '6 Jan', '5 Jan 24 15:00']);
});

// Pixels of the toolkit's own rendering that are (nearly) the given colour, per third of the height.
function colourByThird(r, g, b) {
  const canvas = window.charts['chart-0'].takeScreenshot();
  const { data, width, height } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
  const thirds = [0, 0, 0];
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4;
      if (Math.abs(data[i] - r) < 40 && Math.abs(data[i + 1] - g) < 40 && Math.abs(data[i + 2] - b) < 40 && data[i + 3] > 200) {
        thirds[Math.min(2, Math.floor((3 * y) / height))] += 1;
      }
    }
  }
  return thirds;
}

test('each set_watermark adds a watermark; one without text draws nothing', async () => {
  await page.load();
  await page.send(...withCandles());
  const before = await page.run(() => window.charts['chart-0'].takeScreenshot().toDataURL());
  await page.send({ action: 'set_watermark' }, { action: 'set_watermark', data: { color: 'rgb(255, 0, 255)' } });
  assert.equal(await page.run(() => window.charts['chart-0'].takeScreenshot().toDataURL()), before);
  assert.deepEqual(await page.consoleLines('error'), []);

  await page.send(
    { action: 'set_watermark', data: { text: 'TOP', color: 'rgb(255, 0, 255)', fontSize: 60, vertAlign: 'top' } },
    { action: 'set_watermark', data: { text: 'LOW', color: 'rgb(255, 255, 0)', vertAlign: 'bottom', horzAlign: 'left' } },
  );
  const magenta = await page.run(colourByThird, 255, 0, 255);
  const yellow = await page.run(colourByThird, 255, 255, 0);
  assert.ok(magenta[0] > 200 && magenta[2] === 0, `magenta by third: ${magenta}`);
  assert.ok(yellow[2] > 200 && yellow[0] === 0, `yellow by third: ${yellow}`);
});

function pngSize(dataUrl) {
  const png = Buffer.from(dataUrl.slice('data:image/png;base64,'.length), 'base64');
  assert.equal(png.subarray(1, 4).toString(), 'PNG');
  return [png.readUInt32BE(16), png.readUInt32BE(20)];
}

test('take_screenshot sends the chart as a PNG data URL with its chart id and file name', async () => {
  await page.load();
  await page.send({ action: 'set_layout', layout: '2x2' }, ...withCandles('chart-2'));
  const started = Date.now();
  await page.send({ action: 'take_screenshot', chartId: 'chart-2' }, { action: 'take_screenshot', chartId: 'chart-2', filename: 'mine.png' });
  const calls = (await page.invokes('emit_to_backend')).map((call) => call.args);
  assert.equal(calls.length, 2);
  const [generated, given] = calls;
  assert.equal(generated.action, 'screenshot');
  assert.equal(generated.data.chartId, 'chart-2');
  const match = /^chart_chart-2_(\d+)\.png$/.exec(generated.data.filename);
  assert.ok(match, generated.data.filename);
  assert.ok(Number(match[1]) >= started - 5000 && Number(match[1]) <= Date.now() + 5000);
  assert.equal(given.data.filename, 'mine.png');
  assert.ok(generated.data.base64.startsWith('data:image/png;base64,'));

  const expected = await page.run(() => {
    const canvas = window.charts['chart-2'].takeScreenshot();
    return [canvas.width, canvas.height];
  });
  assert.deepEqual(pngSize(generated.data.base64), expected);
  assert.ok(expected[0] > 100 && expected[1] > 100);
});
