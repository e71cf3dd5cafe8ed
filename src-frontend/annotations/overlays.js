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
