// What the controller asked to hear about, per chart: clicks and the need for older
// history. The records of a kind leave the page only for the charts
// subscribed to it, so that a controller that never subscribes sees nothing new.
import { CHART_IDS } from './cells.js';
import { emitToBackend } from './host.js';
import { SUBSCRIBED, publish } from './page-events.js';

const subscribed = new Map(CHART_IDS.map((chartId) => [chartId, new Set()])); // chart id -> kinds

export function isSubscribed(chartId, kind) {
  return subscribed.get(chartId)?.has(kind) === true;
}

// Writes a record about a chart when the controller subscribed to its kind there.
export function emitIfSubscribed(kind, chartId, action, data) {
  if (!isSubscribed(chartId, kind)) return;
  emitToBackend(action, data)?.catch((failure) => console.error(`${action} record not sent:`, failure));
}

const chartsOf = ({ chartId, allCharts }) => (allCharts ? CHART_IDS : [chartId]);

export function subscribe(chart, fields) {
  for (const chartId of chartsOf(fields)) {
    for (const kind of fields.events) {
      subscribed.get(chartId).add(kind);
      publish(SUBSCRIBED, { chartId, kind });
    }
  }
}

export function unsubscribe(chart, fields) {
  for (const chartId of chartsOf(fields)) {
    for (const kind of fields.events) subscribed.get(chartId).delete(kind);
  }
}
