// The page's reports about refused and failed commands, sent to the controller as log
// records: {"action":"log","level":"WARN" or "ERROR","message":"<action> on <chart id>:
// <reason>","target":"lumora_page"}, through the host command page_log (the host sets
// the target). The console keeps its own lines; these are for the controller.
//
// A flood of bad commands must not flood the controller: at most RECORDS_PER_SECOND
// records go out in any one second; the rest are counted, and when that second is over
// one WARN record says how many were left out.
import { asText } from './as-text.js';
import { hostBridge } from './host.js';

const RECORDS_PER_SECOND = 100;
const SECOND_MS = 1000;

let secondStart = -Infinity;
let sentThisSecond = 0;
let leftOut = 0;
let summaryTimer = null;

function send(level, message) {
  const invoke = hostBridge()?.invoke;
  if (typeof invoke !== 'function') return;
  // A failed report goes to the console only: reporting it would report again.
  Promise.resolve(invoke('page_log', { level, message }))
    .catch((failure) => console.error('Log record refused:', failure));
}

function sendLeftOutSummary() {
  summaryTimer = null;
  const count = leftOut;
  leftOut = 0;
  secondStart = performance.now();
  sentThisSecond = 1;
  send('WARN', `${count} more page log record${count === 1 ? '' : 's'} left out in the last second`);
}

function report(level, message) {
  const now = performance.now();
  if (now - secondStart >= SECOND_MS && summaryTimer === null) {
    secondStart = now;
    sentThisSecond = 0;
  }
  if (sentThisSecond < RECORDS_PER_SECOND) {
    sentThisSecond++;
    send(level, message);
    return;
  }
  leftOut++;
  summaryTimer ??= setTimeout(sendLeftOutSummary, secondStart + SECOND_MS - now);
}

function describe(command, reason) {
  const isObject = typeof command === 'object' && command !== null;
  const action = isObject ? command.action : undefined;
  const chartId = isObject && command.chartId !== undefined ? command.chartId : 'chart-0';
  return `${asText(action)} on ${asText(chartId)}: ${reason}`;
}

// A command was refused or did nothing because of what it holds (an unknown series, an
// unknown action, no such chart): a WARN record, and a console warning with the same
// text unless `console` is false (the caller wrote its own).
export function commandWarning(command, reason, { console: toConsole = true } = {}) {
  const message = describe(command, reason);
  if (toConsole) console.warn(message);
  report('WARN', message);
}

// A command failed: its handler threw. An ERROR record; the caller writes the console.
export function commandError(command, reason) {
  report('ERROR', describe(command, reason));
}
