// The page script's entry: publishes the names that markup, inline handlers and
// generated legend buttons call, then starts the page.
import {
  charts, seriesMap, chartSeriesMap, indicatorsMetadata, state, getSeriesForChart,
} from './core/registries.js';
import { CommandHandlers } from './core/command-handlers.js';
import { CommandQueue, handleCommand } from './core/command-queue.js';
import {
  initCharts, createLayout, changeLayout, scrollToRealTime, resizeShownCharts,
} from './core/chart-grid.js';
import { SyncManager } from './core/sync.js';
import { bootstrap, bridgeLog, installErrorReporters } from './core/bootstrap.js';
import {
  addLegendItem, toggleLegend, toggleSeriesVisibility, toggleIndicatorVisibility,
} from './indicators/legend.js';
import { showNotification } from './chrome/notifications.js';
import { hideLoader } from './chrome/loader.js';
import { MarkerManager } from './annotations/marker-manager.js';
import { PriceLineManager } from './annotations/price-lines.js';
import { SegmentedLinePrimitive } from './annotations/segmented-line.js';
import { SegmentedBandPrimitive } from './annotations/segmented-band.js';
import { BandSeriesPrimitive } from './annotations/band-series.js';

const MUTABLE_GLOBALS = [
  'chartTimeZone', 'tooltipEnabled', 'isReady', 'currentLayout', 'activeChartId', 'positionsUserHidden',
];

function publish() {
  Object.assign(window, {
    charts, seriesMap, chartSeriesMap, indicatorsMetadata, getSeriesForChart, bridgeLog,
    CommandQueue, CommandHandlers, handleCommand,
    initCharts, createLayout, changeLayout, scrollToRealTime,
    SyncManager,
    MarkerManager, PriceLineManager, SegmentedLinePrimitive, SegmentedBandPrimitive, BandSeriesPrimitive,
    addLegendItem, toggleLegend, toggleSeriesVisibility, toggleIndicatorVisibility,
    showNotification, hideLoader,
  });
  // Reads and writes through the global name reach the one page state.
  for (const name of MUTABLE_GLOBALS) {
    Object.defineProperty(window, name, {
      get: () => state[name],
      set: (value) => { state[name] = value; },
      enumerable: true,
      configurable: true,
    });
  }
}

window.addEventListener('contextmenu', (event) => event.preventDefault());
installErrorReporters();
window.addEventListener('resize', resizeShownCharts);
publish();
bootstrap();
