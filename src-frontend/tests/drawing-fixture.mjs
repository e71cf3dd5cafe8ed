// A chart of 50 rising candles for the drawing-tool tests, and reading what the
// toolkit and the drawings show.
import assert from 'node:assert/strict';

export const T0 = 1704447000; // 5 Jan 24, 09:30 UTC
export const BAR = 60;
export const BARS = 50;
export const at = (i) => T0 + i * BAR; // time of bar i
export const between = (i) => at(i) + BAR / 2; // a time between bars i and i + 1

// Bar i spans the prices 99 + i to 101 + i.
export const candles = Array.from({ length: BARS }, (_, i) => ({
  time: at(i), open: 100 + i, high: 101 + i, low: 99 + i, close: 100.5 + i,
}));

export const withCandles = (chartId = 'chart-0', id = `price-${chartId}`) => [
  { action: 'create_candlestick_series', chartId, id, name: id, options: {} },
  { action: 'set_series_data', chartId, id, data: candles },
];

// The toolkit's own reading of a chart: x of every bar, y of the given prices, the
// left price scale's width, the cell's width and the pane's.
export async function scales(page, chartId, prices) {
  return page.run((id, times, wanted) => {
    const chart = window.charts[id];
    const series = window.getSeriesForChart(id);
    const cell = document.getElementById(id.replace('chart-', 'chart-cell-'));
    return {
      x: times.map((time) => chart.timeScale().timeToCoordinate(time)),
      y: Object.fromEntries(wanted.map((price) => [price, series.priceToCoordinate(price)])),
      paneLeft: chart.priceScale('left').width(),
      width: cell.clientWidth,
      paneWidth: chart.timeScale().width(),
    };
  }, chartId, candles.map((bar) => bar.time), prices);
}

// Shows bars `from` to `to` (logical indexes) and waits until the toolkit reports the
// new range: the drawings follow in the frame after that report.
export async function showBars(page, chartId, from, to) {
  await page.run((id, range) => new Promise((resolve) => {
    const timeScale = window.charts[id].timeScale();
    const reported = () => {
      timeScale.unsubscribeVisibleLogicalRangeChange(reported);
      requestAnimationFrame(() => requestAnimationFrame(resolve));
    };
    timeScale.subscribeVisibleLogicalRangeChange(reported);
    timeScale.setVisibleLogicalRange(range);
  }), chartId, { from, to });
}

// A fresh page with the candles on chart-0 and bars 10 to 40 in view: bars 0 to 9 lie
// left of the view, 41 to 49 right of it.
export async function loadCandlesInView(page) {
  await page.load();
  await page.send(...withCandles());
  await showBars(page, 'chart-0', 10, 40);
}

// Inline geometry of an element: display and left, top, width, height in pixels.
export async function placement(page, elementId) {
  return page.run((id) => {
    const element = document.getElementById(id);
    if (!element) return null;
    const { display, left, top, width, height } = element.style;
    return { display, left: parseFloat(left), top: parseFloat(top), width: parseFloat(width), height: parseFloat(height) };
  }, elementId);
}

// Where a drawing painted in the chart's canvas lies in its pane now (`manager` is the
// global name of its kind's manager), or null when it shows nowhere.
export async function placed(page, manager, id) {
  return page.run((name, drawingId) => window[name].placed(drawingId), manager, id);
}

// Colours [r, g, b] at pane points [x, y] of the chart's take_screenshot picture.
export async function screenshotColours(page, points, chartId = 'chart-0') {
  await page.send({ action: 'take_screenshot', chartId });
  const shots = (await page.invokes('emit_to_backend')).filter((call) => call.args.action === 'screenshot');
  return page.readImage(shots[shots.length - 1].args.data.base64, ({ data, width }, wanted) => wanted.map(([x, y]) => {
    const at = 4 * (Math.round(y) * width + Math.round(x));
    return [data[at], data[at + 1], data[at + 2]];
  }), points);
}

// Compares numbers to a hundredth of a pixel (the style sheet keeps a few decimals).
export function assertNear(actual, expected, message) {
  for (const [key, value] of Object.entries(expected)) {
    if (typeof value === 'number') {
      assert.ok(Math.abs(actual[key] - value) < 0.01, `${message}: ${key} ${actual[key]} != ${value}`);
    } else {
      assert.equal(actual[key], value, `${message}: ${key}`);
    }
  }
}
