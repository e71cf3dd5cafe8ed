// The page script's entry: publishes the names that markup, inline handlers and
// generated legend buttons call, then starts the page.
import {
  charts, seriesMap, chartSeriesMap, indicatorsMetadata, state, getSeriesForChart,
} from './core/registries.js';
import { CommandHandlers, TargetLookups } from './command-table.js';
import { CommandQueue, handleCommand } from './core/command-queue.js';
import { initCharts, createLayout, changeLayout, resizeShownCharts } from './core/chart-grid.js';
import { scrollToRealTime } from './core/time-scales.js';
import { SyncManager } from './core/sync.js';
import { bootstrap, bridgeLog, installErrorReporters } from './core/bootstrap.js';
import { connectHistoryRequests } from './core/history-requests.js';
import {
  addLegendItem, toggleLegend, toggleSeriesVisibility, toggleIndicatorVisibility, connectLegend,
} from './indicators/legend.js';
import { connectPanes } from './indicators/panes.js';
import { showNotification } from './chrome/notifications.js';
import { hideLoader } from './core/loader.js';
import { togglePanel } from './chrome/panel-toggle.js';
import { executeTrade } from './chrome/execution-panel.js';
import {
  positionsState, updatePositionsUI, updateHistoryUI, switchTradingTab, setupPositionsPanel,
} from './chrome/positions-panel.js';
import { toggleTrendInfo } from './chrome/trend-panel.js';
import { setupBackdrop } from './chrome/backdrop.js';
import { showIndicatorSettings, closeModal } from './indicators/settings-dialog.js';
import { MarkerManager, connectMarkers } from './annotations/marker-manager.js';
import { PriceLineManager } from './annotations/price-lines.js';
import { SegmentedLinePrimitive } from './annotations/segmented-line.js';
import { connectSegmentedLines } from './annotations/segmented-commands.js';
import { connectDrawings } from './annotations/drawings.js';
import { connectDrawingEditor } from './annotations/drawing-editor.js';
import { connectDrawingToolbars, toggleDrawingToolbars } from './chrome/drawing-toolbar.js';
import { HandDrawnManager } from './annotations/hand-drawn.js';
import { connectChrome } from './chrome/chrome-wiring.js';
import { SegmentedBandPrimitive } from './annotations/segmented-band.js';
import { BoxManager } from './annotations/boxes.js';
import { PositionToolManager } from './annotations/position-tools.js';
import { LineToolManager } from './annotations/line-tools.js';

// Global names that read and write the state of the module that owns them.
const MUTABLE_GLOBALS = [
  [state, ['chartTimeZone', 'tooltipEnabled', 'isReady', 'currentLayout', 'activeChartId']],
  [positionsState, ['positionsUserHidden', '_lastActivePnl', '_lastHistData']],
];

function publish() {
  Object.assign(window, {
    charts, seriesMap, chartSeriesMap, indicatorsMetadata, getSeriesForChart, bridgeLog,
    CommandQueue, CommandHandlers, handleCommand,
    initCharts, createLayout, changeLayout, scrollToRealTime,
    SyncManager,
    MarkerManager, PriceLineManager, SegmentedLinePrimitive, SegmentedBandPrimitive,
    BoxManager, PositionToolManager, LineToolManager, HandDrawnManager,
    addLegendItem, toggleLegend, toggleSeriesVisibility, toggleIndicatorVisibility,
    showNotification, hideLoader,
    showIndicatorSettings, closeModal,
    togglePanel, toggleDrawingToolbars,
    executeTrade, updatePositionsUI, updateHistoryUI, switchTradingTab, setupPositionsPanel,
    toggleTrendInfo,
  });
  // Reads and writes through the global name reach the one page state.
  for (const [owner, names] of MUTABLE_GLOBALS) {
    for (const name of names) {
      Object.defineProperty(window, name, {
        get: () => owner[name],
        set: (value) => { owner[name] = value; },
        enumerable: true,
        configurable: true,
      });
    }
  }
}

// What core publishes reaches the layers over the charts, the legend and the panels: a
// full load reaches a series' segmented line, then the bands, then the drawing tools.
function connectSubsystems() {
  connectHistoryRequests();
  connectLegend();
  connectSegmentedLines();
  connectPanes();
  connectDrawings();
  connectDrawingEditor();
  connectMarkers();
  connectChrome();
  connectDrawingToolbars();
}

CommandQueue.handlers = CommandHandlers;
CommandQueue.targetLookups = TargetLookups;
connectSubsystems();
window.addEventListener('contextmenu', (event) => event.preventDefault());
installErrorReporters();
setupBackdrop();
window.addEventListener('resize', resizeShownCharts);
publish();
bootstrap();
document.addEventListener('DOMContentLoaded', () => {
  setupPositionsPanel();
  console.log('UI Components Initialized.');
});
