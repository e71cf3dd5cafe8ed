// The drawing layers of each chart (position tools, line tools, boxes and the hand-drawn
// drawings, in the order they paint, so that each lies over those before it), kept on
// the chart's reference series: the first series of the chart that still exists, whose
// price scale places them. A chart without series shows no drawings.
import { charts, getSeriesForChart } from '../core/registries.js';
import {
  CHART_CREATED, CROSSHAIR_MOVED, SCREENSHOT_TAKEN, SERIES_CREATED, SERIES_DATA_CHANGED, SERIES_REMOVED, subscribe,
} from '../core/page-events.js';
import { PositionToolManager } from './position-tools.js';
import { LineToolManager } from './line-tools.js';
import { BoxManager } from './boxes.js';
import { HandDrawnManager } from './hand-drawn.js';
import { forgetMeasures } from './canvas-text.js';

const MANAGERS = [PositionToolManager, LineToolManager, BoxManager, HandDrawnManager];

const chartLayers = new Map(); // chart id -> { layers, host (the series they hang on), cell }

// Moves the chart's layers to its reference series when that changed; the toolkit draws
// a series' plug-ins in the order they were attached.
function follow(chartId) {
  const entry = chartLayers.get(chartId);
  const reference = getSeriesForChart(chartId);
  if (!entry || entry.host === reference) return;
  // A series already removed has dropped them: detaching changes nothing there.
  if (entry.host) for (const layer of entry.layers) entry.host.detachPrimitive(layer);
  entry.host = reference;
  if (reference) for (const layer of entry.layers) reference.attachPrimitive(layer);
}

// A screenshot holds the drawings as the pane shows them.
function paintOntoScreenshot(chartId, chart, canvas) {
  const entry = chartLayers.get(chartId);
  if (!entry?.host) return;
  const ratio = window.devicePixelRatio || 1;
  const size = {
    width: Math.round(chart.timeScale().width() * ratio),
    height: Math.round(chart.panes()[0].getHeight() * ratio),
  };
  const context = canvas.getContext('2d');
  context.save();
  context.translate(Math.round(chart.priceScale('left').width() * ratio), 0);
  context.beginPath();
  context.rect(0, 0, size.width, size.height);
  context.clip();
  for (const layer of entry.layers) layer.paintOnto(context, size, ratio, ratio);
  context.restore();
}

// A label the pane shows cut short is readable whole as the cell's tooltip while the
// pointer lies on it.
function showHoverText(chartId, hoveredId) {
  const entry = chartLayers.get(chartId);
  if (!entry) return;
  let text = null;
  if (hoveredId !== undefined) {
    for (const layer of entry.layers) text ??= layer.hoverText(hoveredId);
  }
  if (text !== null) entry.cell.title = text;
  else if (entry.cell.hasAttribute('title')) entry.cell.removeAttribute('title');
}

export function connectDrawings() {
  subscribe(CHART_CREATED, ({ chartId, cell }) => {
    chartLayers.set(chartId, { layers: MANAGERS.map((manager) => manager.makeLayer(chartId)), host: null, cell });
    if (charts[chartId]) follow(chartId);
  });
  subscribe(SERIES_CREATED, ({ chartId }) => follow(chartId));
  subscribe(SERIES_REMOVED, ({ chartId }) => {
    follow(chartId);
    for (const layer of chartLayers.get(chartId)?.layers ?? []) layer.reindex();
  });
  // Bars came or went: a time may now be a bar, or no longer one.
  subscribe(SERIES_DATA_CHANGED, () => {
    for (const { layers } of chartLayers.values()) for (const layer of layers) layer.reindex();
  });
  subscribe(SCREENSHOT_TAKEN, ({ chartId, chart, canvas }) => paintOntoScreenshot(chartId, chart, canvas));
  subscribe(CROSSHAIR_MOVED, ({ chartId, param }) => showHoverText(chartId, param.hoveredObjectId));
  // Labels measured in a fallback font are measured again once the page's fonts are in.
  document.fonts.addEventListener('loadingdone', () => {
    forgetMeasures();
    for (const manager of MANAGERS) manager.forgetMeasures();
  });
}
