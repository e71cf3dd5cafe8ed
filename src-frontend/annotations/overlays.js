// The position tools' overlay layers, over each chart cell.
import { CHART_CREATED, CHART_VIEW_CHANGED, SERIES_DATA_CHANGED, subscribe } from '../core/page-events.js';
import { PositionToolManager } from './position-tools.js';

// Each chart cell gets its layer, which follows the chart. New data moves every chart's
// scales: every tool is then placed again. A streamed point can rescale a chart's price
// axis without moving its time scale: that chart's tools are placed again.
export function connectOverlays() {
  subscribe(CHART_CREATED, ({ chartId, cell }) => PositionToolManager.init(chartId, cell));
  subscribe(SERIES_DATA_CHANGED, () => PositionToolManager.updatePositions());
  subscribe(CHART_VIEW_CHANGED, ({ chartId }) => PositionToolManager.updatePositions(chartId));
}
