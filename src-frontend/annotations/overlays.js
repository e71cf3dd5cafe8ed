// The three drawing-tool managers together, in their order: boxes, position tools,
// line tools.
import { BoxManager } from './boxes.js';
import { PositionToolManager } from './position-tools.js';
import { LineToolManager } from './line-tools.js';

const MANAGERS = [BoxManager, PositionToolManager, LineToolManager];

// Gives a chart cell its overlay layers and makes them follow the chart.
export function initOverlays(chartId, cell) {
  for (const manager of MANAGERS) manager.init(chartId, cell);
}

// New data moves every chart's scales: each manager refreshes all of its drawings.
export function refreshAllOverlays() {
  for (const manager of MANAGERS) manager.updatePositions();
}

// A streamed point can rescale a chart's price axis without moving its time scale:
// that chart's drawings are placed again.
export function refreshChartOverlays(chartId) {
  for (const manager of MANAGERS) manager.updatePositions(chartId);
}
