// Mirrors scrolling, zooming and the crosshair of one chart onto the other shown charts.
// Charts are aligned by bar position (visible logical range), not by time.
import { charts, getSeriesForChart } from './registries.js';
import { cellOf, isCellShown } from './cells.js';

function chartIdOf(chart) {
  return Object.keys(charts).find((chartId) => charts[chartId] === chart);
}

function isTarget(chart) {
  const chartId = chartIdOf(chart);
  if (chartId === undefined) return false;
  const cell = cellOf(chartId);
  return cell !== null && isCellShown(cell);
}

// Moving other charts makes them raise their own events; the flag keeps those from
// being mirrored back to the source.
function mirror(source, apply) {
  SyncManager.isSyncing = true;
  try {
    for (const target of SyncManager.charts) {
      if (target !== source && isTarget(target)) apply(target);
    }
  } finally {
    SyncManager.isSyncing = false;
  }
}

// The toolkit reports a range change on the next frame, after the mirroring has ended,
// so the flag cannot catch it: each target remembers the range it was given, and its
// report of exactly that range is the echo of our own change, not a new one.
const mirroredRanges = new WeakMap(); // chart -> the range the synchroniser last gave it

function sameRange(a, b) {
  return Math.abs(a.from - b.from) < 1e-6 && Math.abs(a.to - b.to) < 1e-6;
}

function isEchoOfMirror(chart, range) {
  const given = mirroredRanges.get(chart);
  if (!given) return false;
  mirroredRanges.delete(chart);
  return sameRange(given, range);
}

function mirrorRange(source, range) {
  if (!SyncManager.enabled || SyncManager.isSyncing || !range) return;
  if (isEchoOfMirror(source, range)) return;
  const given = { from: range.from, to: range.to };
  mirror(source, (target) => {
    mirroredRanges.set(target, given);
    target.timeScale().setVisibleLogicalRange(given);
  });
}

function mirrorCrosshair(source, param) {
  if (!SyncManager.enabled || SyncManager.isSyncing) return;
  const pointerLeft = param.time === undefined || !param.point || param.point.x < 0;
  mirror(source, (target) => {
    if (pointerLeft) {
      target.clearCrosshairPosition();
      return;
    }
    const series = getSeriesForChart(chartIdOf(target));
    // Only the time is mirrored; each chart keeps its own price.
    if (series) target.setCrosshairPosition(NaN, param.time, series);
  });
}

export const SyncManager = {
  enabled: false,
  isSyncing: false,
  charts: [],

  register(chart, cell) {
    if (this.charts.includes(chart)) return;
    this.charts.push(chart);
    chart.timeScale().subscribeVisibleLogicalRangeChange((range) => mirrorRange(chart, range));
    chart.subscribeCrosshairMove((param) => mirrorCrosshair(chart, param));
  },
};

// Runs `change`, which gives a chart's bars other indices without moving them on the
// screen (older bars put before its first ones): that change of range is no scroll, and
// the other charts stay where they are, whether the toolkit reports it now or later.
export function keepingOtherChartsInPlace(chart, change) {
  SyncManager.isSyncing = true;
  try {
    change();
    const range = chart.timeScale().getVisibleLogicalRange();
    if (range) mirroredRanges.set(chart, { from: range.from, to: range.to });
  } finally {
    SyncManager.isSyncing = false;
  }
}

export function set_sync(chart, { data }) {
  SyncManager.enabled = data.enabled;
  if (SyncManager.enabled) {
    for (const [chartId, each] of Object.entries(charts)) SyncManager.register(each, cellOf(chartId));
  } else {
    for (const each of Object.values(charts)) each.clearCrosshairPosition();
  }
}
