// Start-up: the two global error reporters, then finding the host bridge, announcing
// readiness and only then subscribing to the controller's commands.
import { asText } from './as-text.js';
import { state } from './registries.js';
import { hostBridge } from './host.js';
import { reportScriptError } from './page-log.js';
import { handleCommand, handleParsedLine } from './command-queue.js';
import { StreamedLine } from './streamed-line.js';
import { initCharts } from './chart-grid.js';
import { hideLoader, setLoadingText } from './loader.js';

const BRIDGE_CHECKS = 50;
const BRIDGE_CHECK_INTERVAL_MS = 50;
const OVERLAY_ERROR_STYLE = 'color:red; font-size:16px; margin-top:10px;';

export function bridgeLog(message) {
  console.log('Bridge:', message);
}

// String() throws for objects without a prototype; a reporter must never throw.
function stackOf(value) {
  const stack = value?.stack;
  return typeof stack === 'string' ? stack : '';
}

function showErrorInOverlay(message, line, col) {
  const loading = document.getElementById('loading');
  if (!loading) return;
  const block = document.createElement('div');
  block.setAttribute('style', OVERLAY_ERROR_STYLE);
  const messageLine = document.createElement('div');
  messageLine.textContent = `Error: ${asText(message)}`;
  const positionLine = document.createElement('div');
  positionLine.textContent = `Line: ${line}:${col}`;
  block.append(messageLine, positionLine);
  loading.appendChild(block);
}

function onUncaughtError(message, url, line, col, error) {
  showErrorInOverlay(message, line, col);
  console.error('Global Error:', message, url, line, col, error);
  reportScriptError({ message: asText(message), url, line, col, stack: stackOf(error) });
  // Not handled: the web view still writes its own console report.
  return false;
}

function onUnhandledRejection(event) {
  const reason = event.reason;
  console.error('Unhandled Rejection:', reason);
  reportScriptError({ message: `Unhandled Rejection: ${asText(reason)}`, stack: stackOf(reason) });
}

export function installErrorReporters() {
  window.onerror = onUncaughtError;
  window.addEventListener('unhandledrejection', onUnhandledRejection);
}

function delay(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

async function findBridge() {
  for (let check = 1; check <= BRIDGE_CHECKS; check++) {
    const bridge = hostBridge();
    if (bridge) return bridge;
    if (check < BRIDGE_CHECKS) await delay(BRIDGE_CHECK_INTERVAL_MS);
  }
  return null;
}

async function connect(bridge) {
  state.isReady = true;
  if (typeof bridge.invoke === 'function') {
    try {
      await bridge.invoke('frontend_ready');
    } catch (error) {
      console.error('Bridge call frontend_ready failed:', error);
    }
  }
  // The host starts forwarding input shortly after frontend_ready; subscribe at once.
  if (typeof bridge.listen === 'function') {
    // A long line comes parsed, by a StreamedLine, as its parts arrived.
    const onCommand = (payload, line) => (typeof payload === 'string'
      ? handleCommand(payload, line) : handleParsedLine(payload, line));
    Promise.resolve(bridge.listen('command', onCommand, { assembleLine: () => new StreamedLine() }))
      .catch((error) => console.error('Frontend: listen failed', error));
  }
}

export async function bootstrap() {
  try {
    initCharts();
    setLoadingText('Connecting to Backend...');
    const bridge = await findBridge();
    if (bridge) {
      await connect(bridge);
    } else {
      console.warn('No host bridge detected: proceeding in standalone mode.');
    }
  } catch (error) {
    console.error('Initialization Error:', error);
  } finally {
    hideLoader();
  }
}
