// Controller commands, run strictly in arrival order inside animation frames with a
// per-frame budget, so that a burst of commands never freezes the window.
import { asText } from './as-text.js';
import { CommandHandlers } from './command-handlers.js';
import { charts } from './registries.js';
import { CHART_IDS } from './cells.js';
import { setLoadingText } from '../chrome/loader.js';
import { queuedCommands, setRunningIndex } from './queued-commands.js';
import { commandError, commandWarning } from './page-log.js';
import { MAX_COMMAND_DEPTH, nestedDeeperThan } from './nesting.js';

const DEFAULT_CHART_ID = 'chart-0';
// These act on the page, not on a chart, so they never wait for one.
const CHARTLESS_ACTIONS = new Set(['set_layout', 'show_notification', 'hide_loading']);
// In the handler table for page code, but not part of the controller's vocabulary.
const PAGE_INTERNAL_ACTIONS = new Set(['ensurePaneLayout']);

function handlerFor(action) {
  if (typeof action !== 'string' || PAGE_INTERNAL_ACTIONS.has(action)) return undefined;
  return Object.hasOwn(CommandHandlers, action) ? CommandHandlers[action] : undefined;
}

function processCommandSync(command) {
  const isObject = typeof command === 'object' && command !== null;
  const action = isObject ? command.action : undefined;
  const chartId = isObject && command.chartId !== undefined ? command.chartId : DEFAULT_CHART_ID;

  const handler = handlerFor(action);
  if (!handler) {
    console.warn('Unknown command action:', action);
    commandWarning(command, 'unknown command action', { console: false });
    return true;
  }
  try {
    const chart = typeof chartId === 'string' ? charts[chartId] : undefined;
    if (!chart && !CHARTLESS_ACTIONS.has(action)) {
      // All four charts are created at start-up, so only a missing known chart can
      // still appear; any other id would hold every later command for ever.
      if (CHART_IDS.includes(chartId)) return false;
      console.warn(`Dropped ${action}: no chart "${asText(chartId)}"`);
      commandWarning(command, `dropped: no chart "${asText(chartId)}"`, { console: false });
      return true;
    }
    handler(chart, command, chartId);
  } catch (error) {
    console.error(`Error executing ${action} on ${asText(chartId)}:`, error);
    commandError(command, asText(error?.message ?? error));
    setLoadingText(`Error: ${action}`);
  }
  return true;
}

// A backlog beyond the high mark makes the host hold further commands until the queue
// is back under the low mark: a controller writing faster than the page runs commands
// is then held back by its pipe instead of by the page's memory.
const BACKLOG_HIGH = 20000;
const BACKLOG_LOW = 5000;
let backlogDrained = null; // { promise, resolve } while the host is held back

function backlogWait() {
  if (CommandQueue.queue.length < BACKLOG_HIGH) return undefined;
  if (!backlogDrained) {
    let resolve;
    const promise = new Promise((done) => { resolve = done; });
    backlogDrained = { promise, resolve };
  }
  return backlogDrained.promise;
}

function releaseBacklog() {
  if (backlogDrained && CommandQueue.queue.length < BACKLOG_LOW) {
    backlogDrained.resolve();
    backlogDrained = null;
  }
}

// While a backlog lasts, a pass gets four times as long as the frame spent on everything
// else since the last pass (painting, above all), up to MAX_BUDGET_MS: four fifths of the
// page's time go to commands, and the charts still paint between passes. With a fixed
// budget, a frame that paints slowly because the charts hold many series would leave
// commands an ever smaller share, and creating n series would cost O(n²). With half of
// it (a third of the time for commands), a back-tester's stream of new bars ran at
// 10,600 updates/s; with four times, 15,300-19,500 (same run, a loaded machine). The cap
// only matters once a paint takes longer than a quarter of it: 10,000 series sent in one
// go, whose paints reach seconds, took 101 s with a cap of 250 ms, 39 s with 1 s and
// 32 s with 2 s (one run each, load 5-6); input then waits at most the cap plus a paint.
//
// The first pass of a later burst starts from the frame time last measured: split at
// 8 ms, each burst of 500 commands that a controller waited for took two frames, each
// with its layout, and creating 10,000 series in chunks of 250 took 9.3 and 10.6 s
// instead of 7.0 and 7.1 s.
//
// Where the rest of a frame takes at most half of LIVE_FRAME_MS, a pass ends in time for
// the charts to paint every LIVE_FRAME_MS: a stream that outruns the page still moves
// on screen ten times a second, and commands keep at least half of the time. (Four
// times a paint of 250 ms, with software OpenGL compositing, had the charts paint once
// a second through a backlog.)
const MAX_BUDGET_MS = 1000;
const BACKLOG_BUDGET_FACTOR = 4;
const LIVE_FRAME_MS = 100;
let backlogPassEnd = null; // when the last pass ended with its budget spent
let frameTimeOutsidePasses = 0; // between the last two passes of a backlog

export function passBudget(outside, minimum) {
  const share = outside * BACKLOG_BUDGET_FACTOR;
  const live = outside <= LIVE_FRAME_MS / 2 ? LIVE_FRAME_MS - outside : Infinity;
  return Math.min(Math.max(minimum, Math.min(share, live)), MAX_BUDGET_MS);
}

function nextPassBudget(start, minimum) {
  if (backlogPassEnd !== null) frameTimeOutsidePasses = start - backlogPassEnd;
  backlogPassEnd = null;
  return passBudget(frameTimeOutsidePasses, minimum);
}

export const CommandQueue = {
  queue: queuedCommands,
  isProcessing: false,
  BUDGET_MS: 8,

  push(command) {
    this.queue.push(command);
    if (!this.isProcessing) {
      this.isProcessing = true;
      requestAnimationFrame(runPass);
    }
  },

  process() {
    const start = performance.now();
    const budget = nextPassBudget(start, this.BUDGET_MS);
    let consumed = 0;
    try {
      while (consumed < this.queue.length) {
        if (performance.now() - start > budget) {
          backlogPassEnd = performance.now();
          requestAnimationFrame(runPass);
          return;
        }
        setRunningIndex(consumed);
        if (!this.processCommandSync(this.queue[consumed])) {
          requestAnimationFrame(runPass);
          return;
        }
        consumed++;
      }
      this.isProcessing = false;
    } finally {
      setRunningIndex(-1);
      // One removal per pass: shifting a long backlog one command at a time is quadratic.
      this.queue.splice(0, consumed);
      releaseBacklog();
    }
  },
};
CommandQueue.processCommandSync = processCommandSync.bind(CommandQueue);

function runPass() {
  CommandQueue.process();
}

// A command the bridge parsed from a host line as its parts arrived (streamed-line.js):
// as deep as the host allows, like command text.
export function handleParsedLine(command) {
  CommandQueue.push(command);
  return backlogWait();
}

// Returns a promise while the backlog is long; the host bridge waits for it before
// delivering more commands. Command text comes from the host, which refuses lines nested
// too deep as they arrive; a command object comes from page code and is checked here.
export function handleCommand(input) {
  const isText = typeof input === 'string';
  const command = isText ? JSON.parse(input) : input;
  if (!isText && nestedDeeperThan(command, MAX_COMMAND_DEPTH)) {
    commandWarning(command, `refused: nested deeper than ${MAX_COMMAND_DEPTH} levels`);
    return backlogWait();
  }
  CommandQueue.push(command);
  return backlogWait();
}
