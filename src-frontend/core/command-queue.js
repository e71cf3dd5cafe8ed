// Controller commands, run strictly in arrival order inside animation frames with a
// per-frame budget, so that a burst of commands never freezes the window.
import { asText } from './as-text.js';
import { charts } from './registries.js';
import { CHART_IDS } from './cells.js';
import { setLoadingText } from './loader.js';
import { queuedCommands, setRunningIndex, fieldsOf } from './queued-commands.js';
import { commandError, commandWarning } from './page-log.js';
import { MAX_COMMAND_DEPTH, nestedDeeperThan } from './nesting.js';
import { CommandRefusal, actionOf, chartIdOf, declaredCommand } from './protocol/command-fields.js';

// Only declared actions run, and only once their fields match the declaration: the
// handler then gets the checked fields in place of the command.
function processCommandSync(queued) {
  const { command } = queued;
  const action = actionOf(command);
  const chartId = chartIdOf(command);
  const declared = declaredCommand(action);
  const handler = declared && Object.hasOwn(this.handlers, action) ? this.handlers[action] : undefined;
  if (!handler) {
    console.warn('Unknown command action:', action);
    commandWarning(command, 'unknown command action', { console: false });
    return true;
  }
  try {
    const fields = fieldsOf(queued);
    if (fields instanceof CommandRefusal) {
      commandWarning(command, fields.message);
      return true;
    }
    const chart = typeof chartId === 'string' ? charts[chartId] : undefined;
    if (!chart && !declared.runsWithoutChart) {
      // All four charts are created at start-up, so only a missing known chart can
      // still appear; any other id would hold every later command for ever.
      if (CHART_IDS.includes(chartId)) return false;
      console.warn(`Dropped ${action}: no chart "${asText(chartId)}"`);
      commandWarning(command, `dropped: no chart "${asText(chartId)}"`, { console: false });
      return true;
    }
    handler(chart, fields, chartId);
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
// commands an ever smaller share, and creating n series would cost O(n²). The cap only
// matters once a paint takes longer than a quarter of it; input then waits at most the
// cap plus a paint. The first pass of a later burst starts from the frame time last
// measured: split at 8 ms, each burst that a controller waits for would take two frames,
// each with its layout. (Measured: bench/results/design_figures.txt.)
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
  // action -> handler(chart, fields, chartId), given by the page's start-up
  handlers: {},

  // `line`: the number of the command's input line, when it came from the controller.
  push(command, line) {
    this.queue.push({ command, line });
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
// as deep as the host allows, like command text, with the number of its input line.
export function handleParsedLine(command, line) {
  CommandQueue.push(command, line);
  return backlogWait();
}

// Returns a promise while the backlog is long; the host bridge waits for it before
// delivering more commands. Command text comes from the host, which refuses lines nested
// too deep as they arrive, with the number of its input line; a command object comes
// from page code and is checked here.
export function handleCommand(input, line) {
  const isText = typeof input === 'string';
  const command = isText ? JSON.parse(input) : input;
  if (!isText && nestedDeeperThan(command, MAX_COMMAND_DEPTH)) {
    commandWarning(command, `refused: nested deeper than ${MAX_COMMAND_DEPTH} levels`);
    return backlogWait();
  }
  CommandQueue.push(command, line);
  return backlogWait();
}
