// Measurements of the chart toolkit alone, in a plain page of the same engine Lumora
// runs (MiniBrowser through WebKitWebDriver, painting on the CPU when there is no GPU
// render node, as Lumora does): the references that bench/paint_and_load.py sets beside
// Lumora's own figures. Each job prints one JSON line.
//
//   node bench/plain_page.mjs frame:BUILD:BARS ...    script ms per frame after one update
//   node bench/plain_page.mjs load:BUILD:BARS ...     ms of setData plus the first paint
//   node bench/plain_page.mjs appends:BUILD:BARS:N    ms of N update() calls that each add a
//                                                     bar to a series of BARS, and the paint
// BUILD is "plain" (the toolkit as published) or "ours" (src-frontend/dist, as Lumora
// ships it; build it first).
import { readdirSync } from 'node:fs';
import { openPage } from '../src-frontend/tests/harness/page.mjs';

const FRAMES = 60; // frames measured per frame job
const VISIBLE_BARS = 180; // what the demo shows after a load
const UPDATES_PER_BAR = 5;
// The size of Lumora's one chart in its default window.
const CHART_SIZE = { width: 1400, height: 820 };

function hasRenderNode() {
  try {
    return readdirSync('/dev/dri').some((name) => name.startsWith('renderD'));
  } catch {
    return false;
  }
}

// In the page: a chart like Lumora's, with BARS candles shaped like the benchmark's,
// and the script time of every animation-frame callback added up.
function setUp(bars, size) {
  const chartElement = document.getElementById('chart');
  Object.assign(chartElement.style, { width: `${size.width}px`, height: `${size.height}px` });
  const request = window.requestAnimationFrame.bind(window);
  window.nextFrame = () => new Promise((resolve) => request(resolve));
  window.frameScript = 0;
  window.requestAnimationFrame = (callback) => request((time) => {
    const start = performance.now();
    try {
      callback(time);
    } finally {
      window.frameScript += performance.now() - start;
    }
  });
  window.candle = (k, time) => {
    const open = 100 + (k % 50) * 0.1;
    const close = open + (k % 3 ? 0.3 : -0.2);
    return { time, open, high: Math.max(open, close) + 0.1, low: Math.min(open, close) - 0.1, close };
  };
  window.bars = Array.from({ length: bars }, (_, k) => window.candle(k, 1_600_000_000 + 60 * k));
  window.chart = LightweightCharts.createChart(chartElement, {
    width: size.width,
    height: size.height,
    localization: { locale: 'en-GB' },
    timeScale: { timeVisible: true, secondsVisible: false, barSpacing: 10 },
  });
  window.series = window.chart.addSeries(LightweightCharts.CandlestickSeries, {});
}

const JOBS = {
  async frame(page) {
    return page.run(async (count, visible, perBar) => {
      series.setData(bars);
      chart.timeScale().setVisibleLogicalRange({ from: bars.length - visible, to: bars.length });
      await nextFrame();
      await nextFrame();
      let last = bars[bars.length - 1];
      const frames = [];
      for (let f = 0; f < count; f++) {
        const opens = f % perBar === 0;
        const next = candle(bars.length + f, opens ? last.time + 60 : last.time);
        if (!opens) next.open = last.open;
        await nextFrame();
        frameScript = 0;
        const start = performance.now();
        series.update(next);
        const update = performance.now() - start;
        // The toolkit paints in the callback it asked for during update(), ahead of ours.
        await nextFrame();
        frames.push(update + frameScript);
        last = next;
      }
      return { ms: frames.reduce((a, b) => a + b, 0) / frames.length };
    }, FRAMES, VISIBLE_BARS, UPDATES_PER_BAR);
  },

  async load(page) {
    return page.run(async () => {
      await nextFrame();
      frameScript = 0;
      const start = performance.now();
      series.setData(bars);
      const setData = performance.now() - start;
      await nextFrame();
      return { ms: setData + frameScript, setData, paint: frameScript };
    });
  },

  async appends(page, bars, count) {
    return page.run(async (n) => {
      series.setData(bars);
      await nextFrame();
      await nextFrame();
      const first = bars[bars.length - 1].time + 60;
      const added = Array.from({ length: n }, (_, k) => candle(k, first + 60 * k));
      frameScript = 0;
      const start = performance.now();
      for (const bar of added) series.update(bar);
      const loop = performance.now() - start;
      await nextFrame();
      return { ms: loop + frameScript, loop, paint: frameScript };
    }, count);
  },
};

if (!hasRenderNode()) process.env.WEBKIT_SKIA_ENABLE_CPU_RENDERING ??= '1';
const page = await openPage();
try {
  await page.driver.manage().setTimeouts({ script: 600_000 });
  for (const spec of process.argv.slice(2)) {
    const [job, build, bars, count] = spec.split(':');
    if (!JOBS[job] || !['plain', 'ours'].includes(build)) throw new Error(`unknown job ${spec}`);
    await page.navigate(`__test/toolkit.html?build=${build}`);
    await page.run(setUp, Number(bars), CHART_SIZE);
    const result = await JOBS[job](page, Number(bars), Number(count));
    console.log(JSON.stringify({ job, build, bars: Number(bars), count: Number(count) || undefined, ...result }));
  }
} finally {
  await page.close();
}
