// Runs one scripted use of the chart toolkit and records, at each checkpoint, what the
// chart draws (its screenshot as PNG) and what its public calls return, so that a test
// can run the same script on two builds of the toolkit and compare them step by step.
//
// A script is a list of steps, each [operation, ...arguments]; see OPERATIONS. Errors
// thrown by a step, or by the toolkit's own painting, are recorded with the next
// checkpoint. Engines word a TypeError after the code that raised it, which differs
// between builds, so only its kind is kept.
(() => {
  'use strict';

  const describe = (error) => (error instanceof TypeError
    ? { kind: 'TypeError' }
    : { kind: error?.constructor?.name ?? typeof error, message: String(error?.message ?? error) });

  // A series' whole data is compared by a digest of its JSON text (cyrb53), which keeps
  // the results small; its length and end points are compared as they are.
  function digest(value) {
    const text = JSON.stringify(value);
    let h1 = 0xdeadbeef;
    let h2 = 0x41c6ce57;
    for (let i = 0; i < text.length; i++) {
      const c = text.charCodeAt(i);
      h1 = Math.imul(h1 ^ c, 2654435761);
      h2 = Math.imul(h2 ^ c, 1597334677);
    }
    h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
    h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
    return 4294967296 * (2097151 & h2) + (h1 >>> 0);
  }

  // Points a list of row values holds in setDataRows: few, so that every load reads across lists.
  const VALUE_CHUNK_POINTS = 7;

  const frame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));

  window.runToolkitScenario = async (steps) => {
    const container = document.getElementById('chart');
    const series = new Map();
    const checkpoints = [];
    let errors = [];
    let chart = null;
    const onError = (event) => errors.push({ painting: describe(event.error) });
    window.addEventListener('error', onError);

    const OPERATIONS = {
      chart: (options) => { chart = LightweightCharts.createChart(container, options); },
      chartOptions: (options) => chart.applyOptions(options),
      series: (id, kind, options = {}, paneIndex = 0) => {
        series.set(id, chart.addSeries(LightweightCharts[kind], options, paneIndex));
      },
      removeSeries: (id) => { chart.removeSeries(series.get(id)); series.delete(id); },
      moveToPane: (id, paneIndex) => series.get(id).moveToPane(paneIndex),
      // The crosshair placed as a pointer would place it, at a price of a series and a time.
      crosshair: (price, time, id) => chart.setCrosshairPosition(price, time, series.get(id)),
      setData: (id, data) => series.get(id).setData(data),
      update: (id, point, historical = false) => series.get(id).update(point, historical),
      // Many updates in one go, as a stream delivers them between two paints.
      updates: (id, points) => { for (const point of points) series.get(id).update(point); },
      // The same through our build's updateEach (toolkit-fixes/streamed-runs.mjs), and
      // through update() one by one where the build has none: each refused point's
      // error, with its index, is recorded either way.
      updateEach: (id, points) => {
        const item = series.get(id);
        let refused;
        if (typeof item.updateEach === 'function') {
          refused = item.updateEach(points);
        } else {
          refused = [];
          points.forEach((point, k) => {
            try {
              item.update(point);
            } catch (error) {
              refused[k] = error;
            }
          });
        }
        refused.forEach((error, k) => errors.push({ updateEach: [k, describe(error)] }));
      },
      // Older points before a series' own: our build's prependData
      // (toolkit-fixes/older-data-prepended.mjs), else setData of them and the series' data.
      prepend: (id, points) => {
        const item = series.get(id);
        if (typeof item.prependData === 'function') item.prependData(points);
        else item.setData([...points, ...item.data()]);
      },
      // A full load through our build's setDataRows (toolkit-fixes/single-series-load.mjs),
      // with the times and row values made here as Lumora's page makes them; through
      // setData where the build has none.
      setDataRows: (id, points) => {
        const item = series.get(id);
        if (typeof item.setDataRows !== 'function') return item.setData(points);
        const ohlc = ['Candlestick', 'Bar'].includes(item.seriesType());
        // In lists of a few points each, as the page's are of many: rows read across them.
        const values = [];
        points.forEach((p, k) => {
          if (k % VALUE_CHUNK_POINTS === 0) values.push(new Float64Array(4 * VALUE_CHUNK_POINTS));
          values[values.length - 1].set(ohlc ? [p.open, p.high, p.low, p.close] : [p.value, p.value, p.value, p.value], 4 * (k % VALUE_CHUNK_POINTS));
        });
        return item.setDataRows({ times: Float64Array.from(points, (p) => p.time), values, points: () => points });
      },
      seriesOptions: (id, options) => series.get(id).applyOptions(options),
      fitContent: () => chart.timeScale().fitContent(),
      logicalRange: (from, to) => chart.timeScale().setVisibleLogicalRange({ from, to }),
      scrollToPosition: (position) => chart.timeScale().scrollToPosition(position, false),
      timeScaleOptions: (options) => chart.timeScale().applyOptions(options),
      resize: (width, height) => chart.resize(width, height),
      frame,
      checkpoint: () => checkpoints.push({ values: values(), pixels: chart.takeScreenshot().toDataURL('image/png') }),
      // Steps run in one go, then what the public calls return at once, before any
      // work the toolkit deferred (to a microtask, say) has run.
      atOnce: (...steps) => {
        for (const [operation, ...args] of steps) OPERATIONS[operation](...args);
        checkpoints.push({ values: values(), pixels: '' });
      },
    };

    function values() {
      const timeScale = chart.timeScale();
      const logical = timeScale.getVisibleLogicalRange();
      // Series first: reading the time scale's ranges may bring deferred work forward.
      const seriesValues = [...series].map(([id, item]) => {
        const data = item.data();
        const last = data[data.length - 1];
        return {
          id,
          lastCoordinate: last === undefined ? null : item.priceToCoordinate(last.close ?? last.value ?? 0),
          priceAt: item.coordinateToPrice(200),
          data: { length: data.length, digest: digest(data) },
          first: item.dataByIndex(-1e9, 1),
          last: item.dataByIndex(1e9, -1),
          bars: logical === null ? null : item.barsInLogicalRange(logical),
          lastTimeCoordinate: last === undefined ? null : timeScale.timeToCoordinate(last.time),
        };
      });
      const result = {
        errors,
        logical,
        visible: timeScale.getVisibleRange(),
        scroll: timeScale.scrollPosition(),
        width: timeScale.width(),
        panes: chart.panes().map((pane) => pane.getHeight()),
        probes: [0, 100, 400, 700].map((x) => [timeScale.coordinateToLogical(x), timeScale.coordinateToTime(x)]),
        series: seriesValues,
      };
      errors = [];
      return result;
    }

    try {
      for (const [operation, ...args] of steps) {
        try {
          await OPERATIONS[operation](...args);
        } catch (error) {
          errors.push({ [operation]: describe(error) });
        }
      }
    } finally {
      window.removeEventListener('error', onError);
    }
    return checkpoints;
  };
})();
