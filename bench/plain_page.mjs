// Measurements of the chart toolkit alone, in a plain page of the same engine Lumora
// runs (MiniBrowser through WebKitWebDriver, painting on the CPU when there is no GPU
// render node, as Lumora does): the references that bench/paint_and_load.py sets beside
// Lumora's own figures. Each job prints one JSON line.
//
//   node bench/plain_page.mjs frame:BUILD:BARS ...    script ms per frame after one update
//   node bench/plain_page.mjs load:BUILD:BARS ...     ms of setData plus the first paint
//   node bench/plain_page.mjs parse:BUILD:BARS ...    ms of JSON.parse of a full load's text
//   node bench/plain_page.mjs appends:BUILD:BARS:N    ms of N update() calls that each add a
//                                                     bar to a series of BARS, and the paint
//   node bench/plain_page.mjs liveappends:BUILD:BARS:N  the same loop painting every 100 ms:
//                                                     wall ms to its last paint
//   node bench/plain_page.mjs stages:ours:BARS        ms of each page stage of one
//                                                     set_series_data of BARS candles in
//                                                     Lumora's own page (see STAGES)
//   node bench/plain_page.mjs appendstages:ours:BARS:N  ms of each page stage of N
//                                                     update_series_data lines, each a new
//                                                     bar, into a series of BARS in
//                                                     Lumora's own page
//   node bench/plain_page.mjs gestures:BUILD:BARS:LAYOUT  charts laid out as Lumora's
//                                                     ("single" or "2x2") for a caller to
//                                                     drag and zoom; prints where they are,
//                                                     then waits until stdin closes
//                                                     (bench/gestures.py)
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

// Lumora's own page, started and ready for commands, with two timers in it.
// `stageTimer(ms)`: given a tally, it wraps a method so that its time goes to a stage of
// that tally, and returns what undoes the wrapping. `frameTimer(onFrame)`: from then on
// every animation-frame callback reports its start and script time to onFrame; returns
// the engine's own requestAnimationFrame, for waits that are not to be counted.
async function openOwnPage(page) {
  await page.navigate('');
  await page.waitFor(() => window.__invokes?.some((call) => call.command === 'frontend_ready'), 10000);
  await page.run(() => new Promise((resolve) => setTimeout(resolve, 0)));
  await page.run(() => {
    window.stageTimer = (ms) => (owner, name, stage) => {
      const original = owner[name];
      owner[name] = function timedCall(...args) {
        const start = performance.now();
        try {
          return original.apply(this, args);
        } finally {
          ms[stage] += performance.now() - start;
        }
      };
      return () => { owner[name] = original; };
    };
    window.frameTimer = (onFrame) => {
      const request = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (callback) => request((time) => {
        const start = performance.now();
        try {
          callback(time);
        } finally {
          onFrame(start, performance.now() - start);
        }
      });
      return request;
    };
  });
}

// The page's side of a full load, in Lumora's own page with the real bridge: the line
// arrives in parts of the size the host hands over (src/line_reader.hpp), and each
// stage is timed by wrapping what it calls. Stages that call nothing of their own are
// what remains of the call that holds them.
const HOST_PART_CHARS = (2 << 20) - 1;

async function pageStages(page, bars) {
  await openOwnPage(page);
  await page.run(() => window.lumoraHost.deliver('command', [JSON.stringify(
    { action: 'create_candlestick_series', chartId: 'chart-0', id: 'bench', name: 'BENCH', options: {} })]));
  await page.waitFor(() => window.seriesMap.bench && !window.CommandQueue.isProcessing, 10000);
  return page.run(async (count, partChars) => {
    // The line as the benchmark writes it, cut into the host's parts, each a string of its
    // own; the text it was built from is left to the collector before the clock starts.
    const parts = (() => {
      const items = [];
      for (let k = 0; k < count; k++) {
        const open = 100 + (k % 50) * 0.1;
        const close = open + (k % 3 ? 0.3 : -0.2);
        items.push(`{"time":${1_600_000_000 + 60 * k},"open":${open.toFixed(2)},"high":${(Math.max(open, close) + 0.1).toFixed(2)},"low":${(Math.min(open, close) - 0.1).toFixed(2)},"close":${close.toFixed(2)}}`);
      }
      const line = `{"action":"set_series_data","chartId":"chart-0","id":"bench","data":[${items.join(',')}]}`;
      const cut = [];
      for (let at = 0; at < line.length; at += partChars) cut.push(` ${line.slice(at, at + partChars)}`.slice(1));
      return cut;
    })();
    await new Promise((resolve) => setTimeout(resolve, 500));

    const ms = { split: 0, parse: 0, setData: 0, fitContent: 0 };
    const timed = window.stageTimer(ms);
    const series = window.seriesMap.bench;
    const timeScale = window.charts['chart-0'].timeScale();
    const restore = [timed(String.prototype, 'split', 'split'), timed(JSON, 'parse', 'parse'),
      timed(series, 'setData', 'setData'), timed(series, 'setDataRows', 'setData'),
      timed(timeScale, 'fitContent', 'fitContent')];
    const frames = [];
    const request = window.frameTimer((start, took) => frames.push({ start, ms: took }));
    await new Promise((resolve) => request(resolve));

    const t0 = performance.now();
    // The host marks a batch of one long line as one (src/shell/main_window.cpp).
    for (let index = 0; index < parts.length - 1; index++) {
      window.lumoraHost.deliverPart('command', parts[index], index, false, true);
    }
    const tParts = performance.now();
    window.lumoraHost.deliverPart('command', parts[parts.length - 1], parts.length - 1, true, true);
    const tDelivered = performance.now();
    const lastPart = { split: ms.split, parse: ms.parse };
    while (window.CommandQueue.isProcessing) await new Promise((resolve) => setTimeout(resolve, 1));
    const tRun = performance.now();
    await new Promise((resolve) => request(() => request(resolve)));
    restore.forEach((undo) => undo());
    const pass = frames.find((frame) => frame.start >= tDelivered);
    const painted = frames.filter((frame) => frame.start >= tRun);
    return {
      parts: tParts - t0,
      last: tDelivered - tParts - lastPart.parse,
      split: lastPart.split,
      parse: lastPart.parse,
      wait: pass.start - tDelivered,
      conversion: pass.ms - ms.setData - ms.fitContent,
      setData: ms.setData,
      fitContent: ms.fitContent,
      paint: painted.reduce((sum, frame) => sum + frame.ms, 0),
      total: performance.now() - t0,
    };
  }, bars, HOST_PART_CHARS);
}

// The page's side of a back-tester's stream of new bars, in Lumora's own page with the
// real bridge: the lines arrive in batches of the host's size, one call each, and the
// next batch waits for the answer of the last one when the page says it is behind, as
// the host does. Each stage is timed by wrapping what it calls.
async function appendStages(page, bars, count) {
  await openOwnPage(page);
  return page.run(async (history, n, batchChars) => {
    const bar = (k, time) => {
      const open = 100 + (k % 50) * 0.1;
      const close = open + (k % 3 ? 0.3 : -0.2);
      return `{"time":${time},"open":${open.toFixed(2)},"high":${(Math.max(open, close) + 0.1).toFixed(2)},"low":${(Math.min(open, close) - 0.1).toFixed(2)},"close":${close.toFixed(2)}}`;
    };
    const idle = async () => {
      while (window.CommandQueue.isProcessing) await new Promise((resolve) => setTimeout(resolve, 1));
    };
    const first = 1_600_000_000;
    window.lumoraHost.deliver('command', [
      JSON.stringify({ action: 'create_candlestick_series', chartId: 'chart-0', id: 'bench', name: 'BENCH', options: {} }),
      `{"action":"set_series_data","chartId":"chart-0","id":"bench","data":[${
        Array.from({ length: history }, (_, k) => bar(k, first + 60 * k)).join(',')}]}`]);
    await idle();
    const batches = [];
    let batch = [];
    let size = 0;
    for (let k = 0; k < n; k++) {
      const line = `{"action":"update_series_data","chartId":"chart-0","id":"bench","data":${bar(k, first + 60 * (history + k))}}`;
      if (size + line.length + 1 > batchChars) {
        batches.push(batch.join('\n'));
        batch = [];
        size = 0;
      }
      batch.push(line);
      size += line.length + 1;
    }
    batches.push(batch.join('\n'));
    await new Promise((resolve) => setTimeout(resolve, 500));

    const ms = { deliver: 0, split: 0, parse: 0, pass: 0, command: 0, update: 0, frames: 0 };
    let frameCount = 0;
    const timed = window.stageTimer(ms);
    const restore = [timed(String.prototype, 'split', 'split'), timed(JSON, 'parse', 'parse'),
      timed(window.seriesMap.bench, 'update', 'update'), timed(window.seriesMap.bench, 'updateEach', 'update'),
      timed(window.CommandQueue, 'process', 'pass'),
      timed(window.CommandQueue, 'processCommandSync', 'command')];
    const request = window.frameTimer((start, took) => {
      ms.frames += took;
      frameCount += 1;
    });
    let waits = 0;
    const t0 = performance.now();
    for (const text of batches) {
      // The host's next call comes as a task of its own.
      await new Promise((resolve) => setTimeout(resolve, 0));
      const start = performance.now();
      const behind = window.lumoraHost.deliverPart('command', text, 0, true, false);
      ms.deliver += performance.now() - start;
      if (behind) {
        waits += 1;
        await behind;
      }
    }
    await idle();
    await new Promise((resolve) => request(() => request(resolve)));
    const total = performance.now() - t0;
    restore.forEach((undo) => undo());
    return {
      total,
      batches: batches.length,
      waits,
      frameCallbacks: frameCount,
      handOver: ms.deliver - ms.split - ms.parse,
      split: ms.split,
      parse: ms.parse,
      queue: ms.pass - ms.command,
      handler: ms.command - ms.update,
      update: ms.update,
      paint: ms.frames - ms.pass,
      idle: total - ms.deliver - ms.frames,
    };
  }, bars, count, HOST_BATCH_CHARS);
}
// As the host bounds a batch (src/shell/main_window.cpp); the lines are ASCII.
const HOST_BATCH_CHARS = 1 << 20;

// The toolkit alone, laid out as Lumora lays out its charts in the same window size:
// a 32 px band where Lumora has its title bar, then a grid of cells with 1 px borders
// and 4 px gaps. Each chart gets the series Lumora's gesture case gives it (candles;
// in 2x2 also volume on an overlay scale and a moving average), with the toolkit's
// default look. Returns the title the window shows and each chart's box in the viewport.
function setUpGestures(bars, layout, title) {
  const cells = layout === '2x2' ? 4 : 1;
  document.body.innerHTML = '';
  Object.assign(document.body.style, { margin: '0', overflow: 'hidden', background: '#131722' });
  const grid = document.createElement('div');
  Object.assign(grid.style, {
    display: 'grid', gap: '4px', marginTop: '32px', height: 'calc(100vh - 32px)',
    gridTemplate: cells === 4 ? '1fr 1fr / 1fr 1fr' : '1fr / 1fr',
  });
  document.body.appendChild(grid);
  const candle = (k) => {
    const open = 100 + (k % 50) * 0.1;
    const close = open + (k % 3 ? 0.3 : -0.2);
    return { time: 1_600_000_000 + 60 * k, open, high: Math.max(open, close) + 0.1, low: Math.min(open, close) - 0.1, close };
  };
  const candles = Array.from({ length: bars }, (_, k) => candle(k));
  const boxes = [];
  for (let n = 0; n < cells; n++) {
    const cell = document.createElement('div');
    Object.assign(cell.style, { position: 'relative', border: '1px solid #ffffff1f', minWidth: '0', minHeight: '0' });
    grid.appendChild(cell);
    const chart = LightweightCharts.createChart(cell, {
      width: cell.clientWidth,
      height: cell.clientHeight,
      localization: { locale: 'en-GB' },
      timeScale: { timeVisible: true, secondsVisible: false, barSpacing: 10 },
    });
    const series = chart.addSeries(LightweightCharts.CandlestickSeries, {});
    series.setData(candles);
    if (cells === 4) {
      const volume = chart.addSeries(LightweightCharts.HistogramSeries, { priceFormat: { type: 'volume' }, priceScaleId: 'volume' });
      volume.priceScale().applyOptions({ scaleMargins: { top: 0.8, bottom: 0 } });
      volume.setData(candles.map((bar, k) => ({ time: bar.time, value: 1000 + (k % 70) * 10,
        color: bar.close >= bar.open ? 'rgba(38, 166, 154, 0.5)' : 'rgba(239, 83, 80, 0.5)' })));
      chart.addSeries(LightweightCharts.LineSeries, { color: '#2962ff', lineWidth: 2 })
        .setData(candles.map((bar) => ({ time: bar.time, value: bar.close - 0.5 })));
    }
    // As Lumora shows a load of more than a few points.
    chart.timeScale().fitContent();
    const box = cell.getBoundingClientRect();
    boxes.push({ left: box.left, top: box.top, width: box.width, height: box.height });
  }
  document.title = title;
  return boxes;
}

async function gestures(page, build, bars, layout) {
  await page.navigate(`__test/toolkit.html?build=${build}`);
  // The viewport as large as Lumora's window: the browser's own bar comes on top.
  const outer = await page.run(() => ({ bar: window.outerHeight - window.innerHeight }));
  await page.driver.manage().window().setRect({ width: CHART_WINDOW.width, height: CHART_WINDOW.height + outer.bar });
  const title = `plain-gestures-${process.pid}`;
  const cells = await page.run(setUpGestures, bars, layout, title);
  const viewport = await page.run(() => ({ top: window.outerHeight - window.innerHeight, width: innerWidth, height: innerHeight }));
  return { title, viewport, cells };
}
// Lumora's window.
const CHART_WINDOW = { width: 1400, height: 900 };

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

  // JSON.parse of set_series_data text of BARS candles, written as the benchmark writes it.
  async parse(page, bars) {
    return page.run(async (count) => {
      const items = [];
      for (let k = 0; k < count; k++) {
        const open = 100 + (k % 50) * 0.1;
        const close = open + (k % 3 ? 0.3 : -0.2);
        items.push(`{"time":${1_600_000_000 + 60 * k},"open":${open.toFixed(2)},"high":${(Math.max(open, close) + 0.1).toFixed(2)},"low":${(Math.min(open, close) - 0.1).toFixed(2)},"close":${close.toFixed(2)}}`);
      }
      const line = `{"action":"set_series_data","chartId":"chart-0","id":"bench","data":[${items.join(',')}]}`;
      await new Promise((resolve) => setTimeout(resolve, 500));
      const start = performance.now();
      JSON.parse(line);
      return { ms: performance.now() - start };
    }, bars);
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

  // The same update() loop, kept live as Lumora keeps a stream: it lets the page paint
  // whenever LIVE_FRAME_MS passed since the last paint. Wall time to the last paint.
  async liveappends(page, bars, count) {
    return page.run(async (n, frameEveryMs) => {
      series.setData(bars);
      await nextFrame();
      await nextFrame();
      const first = bars[bars.length - 1].time + 60;
      const added = Array.from({ length: n }, (_, k) => candle(k, first + 60 * k));
      let frames = 1;
      const start = performance.now();
      let painted = start;
      for (const bar of added) {
        series.update(bar);
        if (performance.now() - painted >= frameEveryMs) {
          await nextFrame();
          frames += 1;
          painted = performance.now();
        }
      }
      await nextFrame();
      return { ms: performance.now() - start, frames };
    }, count, LIVE_FRAME_MS);
  },
};
// As Lumora's command queue lets the charts paint through a backlog (src-frontend/core/command-queue.js).
const LIVE_FRAME_MS = 100;

if (!hasRenderNode()) process.env.WEBKIT_SKIA_ENABLE_CPU_RENDERING ??= '1';
// On the caller's display: the gesture benchmark finds the window there and counts its paints.
const page = await openPage({ display: process.env.DISPLAY });
try {
  await page.driver.manage().setTimeouts({ script: 600_000 });
  for (const spec of process.argv.slice(2)) {
    const [job, build, bars, count] = spec.split(':');
    if (job === 'appendstages' && build === 'ours') {
      console.log(JSON.stringify({ job, build, bars: Number(bars), count: Number(count),
        ...await appendStages(page, Number(bars), Number(count)) }));
      continue;
    }
    if (job === 'gestures') {
      console.log(JSON.stringify({ job, build, bars: Number(bars), ...await gestures(page, build, Number(bars), count) }));
      await new Promise((resolve) => { process.stdin.on('data', () => {}).once('end', resolve); });
      continue;
    }
    if (job === 'stages' && build === 'ours') {
      console.log(JSON.stringify({ job, build, bars: Number(bars), ...await pageStages(page, Number(bars)) }));
      continue;
    }
    if (!JOBS[job] || !['plain', 'ours'].includes(build)) throw new Error(`unknown job ${spec}`);
    await page.navigate(`__test/toolkit.html?build=${build}`);
    await page.run(setUp, Number(bars), CHART_SIZE);
    const result = await JOBS[job](page, Number(bars), Number(count));
    console.log(JSON.stringify({ job, build, bars: Number(bars), count: Number(count) || undefined, ...result }));
  }
} finally {
  await page.close();
}
