// The drawings of one kind on every chart: their records by id, in creation order, and
// the chart's drawing layer (drawing-layer.js) that paints each of them. The commands of
// a kind reach these operations; drawings.js puts the layers on the charts.
import { DrawingLayer } from './drawing-layer.js';
import { drawingDescriptions } from './drawing-descriptions.js';
import { commandError, commandWarning } from '../core/page-log.js';
import { asText } from '../core/as-text.js';
import { getSeriesForChart } from '../core/registries.js';
import { CommandRefusal } from '../core/protocol/command-fields.js';

// `kind`: the kind's painting (see drawing-layer.js) and
//   action         the command that creates such a drawing, named in reports
//   changedBy      optional: the command that changes such a drawing; a second create
//                  with an id in use is then refused (else it replaces)
//   prepare(data)  optional: fills in defaults of a new drawing's fields
//   changing(record, changes)
//                  optional: sees a change before it is made
//   forget(record) optional: drops what was worked out from the fields, after a change
//                  (and once the drawing leaves the view: see drawing-layer.js)
//   describe       optional: { className, text(record) }, what assistive tools read of
//                  a drawing
export function drawingManager(kind) {
  const records = new Map(); // id -> { id, chartId, data, seq }
  const layers = new Map(); // chart id -> DrawingLayer
  let created = 0;
  const descriptions = kind.describe ? drawingDescriptions(kind.describe.className) : null;

  // A drawing that cannot be drawn is left out, with one record, until it changes.
  function reportBroken(record, error) {
    const reason = asText(error?.message ?? error);
    console.error(`${kind.name} "${record.id}" cannot be drawn:`, error);
    commandError({ action: kind.action, chartId: record.chartId }, `${kind.name} "${asText(record.id)}" cannot be drawn (${reason}); it is left out until it changes`);
  }

  return {
    makeLayer(chartId) {
      const layer = new DrawingLayer(kind, reportBroken);
      layers.set(chartId, layer);
      return layer;
    },

    create(chartId, id, data) {
      const layer = layers.get(chartId);
      if (!layer) return;
      if (records.has(id)) {
        if (kind.changedBy) throw new CommandRefusal(`${kind.name} "${asText(id)}" exists already: ${kind.changedBy} changes it`);
        // A reused id replaces the earlier drawing, which no command could reach any more.
        this.remove(id);
      }
      kind.prepare?.(data);
      const record = { id, chartId, data, seq: created++ };
      records.set(id, record);
      layer.add(record);
      descriptions?.show(id, kind.describe.text(record));
    },

    update(id, changes) {
      const record = records.get(id);
      if (!record) return;
      kind.changing?.(record, changes);
      Object.assign(record.data, changes);
      kind.forget?.(record);
      layers.get(record.chartId).changed(record);
      descriptions?.show(id, kind.describe.text(record));
    },

    remove(id) {
      const record = records.get(id);
      if (!record) return;
      records.delete(id);
      layers.get(record.chartId).remove(record);
      descriptions?.remove(id);
    },

    removeAll() {
      records.clear();
      for (const layer of layers.values()) layer.clear();
      descriptions?.clear();
    },

    has(id) {
      return records.has(id);
    },

    get(id) {
      return records.get(id);
    },

    // The chart's drawings in creation order.
    onChart(chartId) {
      return [...records.values()].filter((record) => record.chartId === chartId);
    },

    // Painted again as they are: something the painting reads besides the fields changed.
    repaint(id) {
      const record = records.get(id);
      if (record) layers.get(record.chartId).changed(record);
    },

    // What the chart's pane shows now: { record, geometry } in painting order.
    laidOut(chartId) {
      return layers.get(chartId)?.laidOut() ?? [];
    },

    // Where the drawing lies in its chart's pane now (its kind's geometry), or null.
    placed(id) {
      const record = records.get(id);
      return record ? layers.get(record.chartId).placed(record) : null;
    },

    // Texts are measured again: the fonts changed.
    forgetMeasures() {
      for (const record of records.values()) kind.forget?.(record);
      for (const layer of layers.values()) layer.remeasure();
    },
  };
}

// The four commands of a kind of drawing, in the order create, update, remove and remove
// all. A drawing created on a chart without a series is kept, and shows once the chart
// has one: until then the controller is told.
export function drawingCommands(manager) {
  return [
    (chart, fields, chartId) => {
      manager.create(chartId, fields.id, fields.data);
      if (!getSeriesForChart(chartId)) commandWarning(fields, `no series to place "${fields.id}" on yet`);
    },
    (chart, { id, data }) => manager.update(id, data),
    (chart, { id }) => manager.remove(id),
    () => manager.removeAll(),
  ];
}
