// The three drawing-tool managers together, in their order: boxes, position tools,
// line tools.
import { CHART_CREATED, CHART_VIEW_CHANGED, SERIES_DATA_CHANGED, subscribe } from '../core/page-events.js';
import { BoxManager } from './boxes.js';
import { PositionToolManager } from './position-tools.js';
import { LineToolManager } from './line-tools.js';

const MANAGERS = [BoxManager, PositionToolManager, LineToolManager];

// Each chart cell gets its overlay layers, which follow the chart. New data moves every
// chart's scales: each manager then refreshes all of its drawings. A streamed point can
// rescale a chart's price axis without moving its time scale: that chart's drawings are
// placed again.
export function connectOverlays() {
  subscribe(CHART_CREATED, ({ chartId, cell }) => {
    for (const manager of MANAGERS) manager.init(chartId, cell);
  });
  subscribe(SERIES_DATA_CHANGED, () => {
    for (const manager of MANAGERS) manager.updatePositions();
  });
  subscribe(CHART_VIEW_CHANGED, ({ chartId }) => {
    for (const manager of MANAGERS) manager.updatePositions(chartId);
  });
}
