// The page's reports about refused and failed commands, sent to the controller as log
// records: {"action":"log","level":"WARN" or "ERROR","line":<input line>,"message":
// "<action> on <chart id>: <reason>","target":"lumora_page"}, through the host command
// page_log (the host sets the target). `line` is the number of the command's input line,
// so that a controller can tell which of its commands the record is about; commands
// from page code have none. The console keeps its own lines; these are for the
// controller.
//
// Script errors go to the controller from here too, as js_error actions.
//
// A flood of bad commands, or a chart that throws at every paint, must not flood the
// controller: at most RECORDS_PER_SECOND of these records and js_error reports together
// go out in any one second; the rest are counted, and when that second is over one WARN
// record says how many of each were left out.
import { asText } from './as-text.js';
import { hostBridge, emitToBackend } from './host.js';
import { runningCommand } from './queued-commands.js';
import { actionOf, chartIdOf } from './protocol/command-fields.js';

const RECORDS_PER_SECOND = 100;
const SECOND_MS = 1000;

let secondStart = -Infinity;
let sentThisSecond = 0;
let leftOutRecords = 0;
let leftOutErrors = 0;
let summaryTimer = null;

function send(level, message, line) {
  const invoke = hostBridge()?.invoke;
  if (typeof invoke !== 'function') return;
  const args = line === undefined ? { level, message } : { level, message, line };
  // A failed report goes to the console only: reporting it would report again.
  Promise.resolve(invoke('page_log', args))
    .catch((failure) => console.error('Log record refused:', failure));
}

const counted = (count, what) => `${count} more ${what}${count === 1 ? '' : 's'}`;

function sendLeftOutSummary() {
  summaryTimer = null;
  const parts = [];
  if (leftOutRecords > 0) parts.push(counted(leftOutRecords, 'page log record'));
  if (leftOutErrors > 0) parts.push(counted(leftOutErrors, 'js_error report'));
  leftOutRecords = 0;
  leftOutErrors = 0;
  secondStart = performance.now();
  sentThisSecond = 1;
  send('WARN', `${parts.join(' and ')} left out in the last second`);
}

// Whether one more report fits this second's budget; one that does not is counted for
// the summary (`isScriptError` says in which count).
function withinBudget(isScriptError) {
  const now = performance.now();
  if (now - secondStart >= SECOND_MS && summaryTimer === null) {
    secondStart = now;
    sentThisSecond = 0;
  }
  if (sentThisSecond < RECORDS_PER_SECOND) {
    sentThisSecond++;
    return true;
  }
  if (isScriptError) leftOutErrors++;
  else leftOutRecords++;
  summaryTimer ??= setTimeout(sendLeftOutSummary, secondStart + SECOND_MS - now);
  return false;
}

function report(level, message, line) {
  if (withinBudget(false)) send(level, message, line);
}

// A script error, as a js_error action, within the same budget as the log records.
// Reporting is best effort: an error here must not raise another one.
export function reportScriptError(data) {
  if (!withinBudget(true)) return;
  try {
    emitToBackend('js_error', data)?.catch((failure) => console.error('Error reporting failed:', failure));
  } catch {
    // See above.
  }
}

// The one wording of every report about a command. `command` is the command or its
// checked fields: both hold the action and the chart id.
function describe(command, reason) {
  return `${asText(actionOf(command))} on ${asText(chartIdOf(command))}: ${reason}`;
}

// Reports come from the command the queue is running, or from page code outside a pass.
function inputLine() {
  return runningCommand()?.line;
}

// A command was refused or did nothing because of what it holds (an unknown series, an
// unknown action, no such chart): a WARN record, and a console warning with the same
// text unless `console` is false (the caller wrote its own).
export function commandWarning(command, reason, { console: toConsole = true } = {}) {
  const message = describe(command, reason);
  if (toConsole) console.warn(message);
  report('WARN', message, inputLine());
}

// A command failed: its handler threw. An ERROR record; the caller writes the console.
export function commandError(command, reason) {
  report('ERROR', describe(command, reason), inputLine());
}
