// The user's gestures on the hand-drawn drawings (hand-drawn.js): placing a drawing
// with the tool armed (click, click; or press, drag, release), selecting one with a
// click, dragging its handles or its body, removing it, cancelling. A gesture writes
// its `drawing` record once it ends, never while the pointer moves.
//
// The chart's own pointer handling never sees a press that starts a gesture: it is
// stopped on its way down through the cell (capture phase), so the chart neither
// scrolls nor reports a click meanwhile, while pointer moves still reach it and the
// crosshair follows. The wheel is held back the same way until the gesture ends.
import { charts, getSeriesForChart } from '../core/registries.js';
import { CHART_CREATED, subscribe } from '../core/page-events.js';
import { timeInSeconds } from '../core/time-values.js';
import {
  HandDrawnManager, POINT_COUNTS, makeDrawing, removeDrawing, reportDrawing, selectDrawing, selectedDrawing,
} from './hand-drawn.js';
import { hitDrawing, magnetPrice } from './drawing-hits.js';

// A press and release closer than this is a click, not a drag.
const CLICK_SLOP = 4;
// The toolkit's search directions for a bar at a logical index.
const NEAREST_LEFT = -1;
const NEAREST_RIGHT = 1;

let armed = null; // { chartId, kind }: the tool that the next press places
let gesture = null; // the gesture under way, see begin… below
let drawn = 0; // numbers the user's drawings: "user-1", "user-2", ...
let colour = null; // the colour the user picked for new drawings; null: the default
const armListeners = [];

// The tool armed on a chart changed (the toolbar shows it): fn({ chartId, kind }) with
// kind null when none is.
export function onToolArmed(fn) {
  armListeners.push(fn);
}

function setArmed(next) {
  const before = armed;
  armed = next;
  for (const fn of armListeners) {
    if (before && before.chartId !== next?.chartId) fn({ chartId: before.chartId, kind: null });
    if (next) fn(next);
  }
}

// Arms `kind` on the chart; with `toggle`, the kind armed there already is disarmed (a
// toolbar button pressed again), else it stays armed (a key pressed again).
export function armTool(chartId, kind, { toggle = true } = {}) {
  const again = armed?.chartId === chartId && armed.kind === kind;
  if (again && !toggle) return;
  cancelGesture();
  setArmed(again ? null : { chartId, kind });
}

// Escape: a drawing being placed is dropped, else the armed tool, else the selection.
export function cancelDrawing() {
  if (gesture) cancelGesture();
  else if (armed) setArmed(null);
  else selectDrawing(null);
}

// Delete: the selected drawing goes, with its record.
export function removeSelectedDrawing() {
  const record = HandDrawnManager.get(selectedDrawing());
  if (!record || record.data.locked || liveGesture()) return;
  removeDrawing(record.id);
  reportDrawing(record, 'removed');
}

// A colour picked: the selected drawing takes it (with its record), as do the next ones.
export function pickColour(chosen) {
  colour = chosen;
  const record = HandDrawnManager.get(selectedDrawing());
  if (!record || record.data.locked || liveGesture()) return;
  HandDrawnManager.update(record.id, { style: { ...record.data.style, color: chosen } });
  reportDrawing(record, 'restyled');
}

function cancelGesture() {
  if (!gesture) return;
  if (gesture.type === 'place') removeDrawing(gesture.id);
  else HandDrawnManager.update(gesture.id, { points: gesture.startPoints });
  gesture = null;
}

// The pointer in the chart's main pane, in its pixels, or null when it lies elsewhere
// (the price scales, the time axis, an indicator pane).
function panePoint(chart, event) {
  const box = chart.chartElement().getBoundingClientRect();
  const x = event.clientX - box.left - chart.priceScale('left').width();
  const y = event.clientY - box.top;
  if (x < 0 || x > chart.timeScale().width() || y < 0 || y > chart.panes()[0].getHeight()) return null;
  return { x, y };
}

// The chart point under pane pixels: the time of the nearest bar of the chart's
// reference series (drawings are placed by bars), the price at the pointer, or with the
// magnet (Ctrl held) the nearest of that bar's open, high, low and close.
function chartPoint(chartId, { x, y }, magnet) {
  const series = getSeriesForChart(chartId);
  const logical = charts[chartId].timeScale().coordinateToLogical(x);
  if (!series || logical === null) return null;
  const index = Math.round(logical);
  const bar = series.dataByIndex(index) ?? series.dataByIndex(index, index < 0 ? NEAREST_RIGHT : NEAREST_LEFT);
  const price = series.coordinateToPrice(y);
  if (!bar || price === null) return null;
  return { time: timeInSeconds(bar.time), price: magnet ? magnetPrice(bar, price) : price };
}

// The hand-drawn drawings of the chart as the pane shows them, for hit testing.
function hitItems(chartId) {
  return HandDrawnManager.laidOut(chartId).map(({ record, geometry }) => ({
    id: record.id, locked: record.data.locked, handles: geometry.handles, shape: geometry.shape,
  }));
}

// The next "user-<n>" that names no drawing: a page given its drawings again after a
// restart counts from 1 again.
function freeId() {
  let id;
  do id = `user-${++drawn}`; while (HandDrawnManager.has(id));
  return id;
}

function swallow(event) {
  event.stopPropagation();
  event.preventDefault();
}

function onPress(chartId, event) {
  const chart = charts[chartId];
  if (event.button !== 0 || !chart.chartElement().contains(event.target)) return;
  const at = panePoint(chart, event);
  if (!at) return;
  if (liveGesture()?.type === 'place') {
    // The second click of click-click placing.
    swallow(event);
    return;
  }
  if (armed?.chartId === chartId) {
    const point = chartPoint(chartId, at, event.ctrlKey);
    if (!point) return;
    swallow(event);
    const { kind } = armed;
    const record = makeDrawing(chartId, freeId(), {
      kind, points: Array(POINT_COUNTS[kind]).fill(point), style: colour ? { color: colour } : {},
    });
    selectDrawing(record.id);
    gesture = { type: 'place', chartId, id: record.id, down: at, waitingForSecond: false };
    return;
  }
  const hit = hitDrawing(hitItems(chartId), at.x, at.y, selectedDrawing());
  if (!hit) {
    selectDrawing(null);
    return;
  }
  swallow(event);
  selectDrawing(hit.id);
  const record = HandDrawnManager.get(hit.id);
  gesture = {
    type: 'drag', chartId, id: hit.id, handle: hit.handle, down: at, moved: false,
    startPoints: record.data.points.map((point) => ({ ...point })),
    startPixels: record.data.points.map((point) => pointPixels(chart, chartId, point)),
  };
}

function pointPixels(chart, chartId, { time, price }) {
  return { x: chart.timeScale().timeToCoordinate(time), y: getSeriesForChart(chartId).priceToCoordinate(price) };
}

// The gesture under way, or null: one whose drawing the controller removed meanwhile
// has ended with it.
function liveGesture() {
  if (gesture && !HandDrawnManager.has(gesture.id)) gesture = null;
  return gesture;
}

function onMove(chartId, event) {
  if (!liveGesture() || gesture.chartId !== chartId) return;
  const at = panePoint(charts[chartId], event);
  if (!at) return;
  if (gesture.type === 'place') {
    const point = chartPoint(chartId, at, event.ctrlKey);
    const { points } = HandDrawnManager.get(gesture.id).data;
    if (point && points.length === 2) HandDrawnManager.update(gesture.id, { points: [points[0], point] });
    return;
  }
  if (!gesture.moved && Math.hypot(at.x - gesture.down.x, at.y - gesture.down.y) < CLICK_SLOP) return;
  gesture.moved = true;
  HandDrawnManager.update(gesture.id, { points: draggedPoints(chartId, at, event.ctrlKey) });
}

// A handle follows the pointer; the body moves every point by the pointer's travel.
function draggedPoints(chartId, at, magnet) {
  const { handle, startPoints, startPixels, down } = gesture;
  if (handle !== null) {
    const point = chartPoint(chartId, at, magnet);
    return startPoints.map((each, n) => (n === handle && point ? point : each));
  }
  return startPoints.map((each, n) => {
    const { x, y } = startPixels[n];
    if (x === null || y === null) return each;
    return chartPoint(chartId, { x: x + at.x - down.x, y: y + at.y - down.y }, false) ?? each;
  });
}

// On the window, so that a drag released outside its chart still ends.
function onRelease(event) {
  if (!gesture || event.button !== 0) return;
  // The chart never saw the press, so it must not see the release either.
  swallow(event);
  if (!liveGesture()) return;
  const { chartId } = gesture;
  const at = panePoint(charts[chartId], event) ?? gesture.down;
  if (gesture.type === 'place') {
    const clicked = Math.hypot(at.x - gesture.down.x, at.y - gesture.down.y) < CLICK_SLOP;
    const record = HandDrawnManager.get(gesture.id);
    // A first click of a two-point drawing waits for the second.
    if (record.data.points.length === 2 && clicked && !gesture.waitingForSecond) {
      gesture.waitingForSecond = true;
      return;
    }
    gesture = null;
    setArmed(null);
    reportDrawing(record, 'created');
    return;
  }
  const { moved, id } = gesture;
  gesture = null;
  if (moved) reportDrawing(HandDrawnManager.get(id), 'moved');
}

function onWheel(event) {
  if (gesture) swallow(event);
}

export function connectDrawingEditor() {
  window.addEventListener('mouseup', onRelease, true);
  subscribe(CHART_CREATED, ({ chartId, cell }) => {
    cell.addEventListener('mousedown', (event) => onPress(chartId, event), true);
    cell.addEventListener('mousemove', (event) => onMove(chartId, event), true);
    cell.addEventListener('wheel', onWheel, { capture: true, passive: false });
  });
}
