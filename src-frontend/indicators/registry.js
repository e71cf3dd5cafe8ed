// Indicator records and the four indicator commands. Three of the handlers are also
// called directly by the legend and the settings dialog; a string first argument
// (an indicator id) tells that call form from the dispatcher's (chart, command, chartId).
import {
  charts, seriesMap, indicatorsMetadata, chartIdHolding, unregisterSeries,
} from '../core/registries.js';
import { emitToBackend } from '../core/host.js';
import { ensurePaneLayout } from './panes.js';

// The indicator id of a command record, which may also be given as a bare string.
function indicatorOf(command) {
  return typeof command === 'string' ? command : command?.indicator;
}

// Replaces the record whole: a registration drops what series creation wrote.
export function register_indicator_metadata(chart, cmd) {
  const { indicator, data } = cmd;
  if (indicator == null) return;
  indicatorsMetadata[indicator] = {
    params: data.params,
    metadata: data.schema,
    ownerId: data.owner_id,
    indType: data.ind_type,
  };
}

export function update_indicator(chartOrId, cmdOrParams) {
  const direct = typeof chartOrId === 'string';
  const indicatorId = direct ? chartOrId : cmdOrParams?.indicator;
  const params = direct ? cmdOrParams : cmdOrParams?.params;
  if (indicatorId == null || params == null) return;
  const record = indicatorsMetadata[indicatorId];
  if (!record) return;
  record.params = params;
  emitToBackend('update_indicator', {
    indicator: indicatorId,
    ind_type: record.indType,
    owner_id: record.ownerId,
    params,
  });
}

// The chart that holds the series removes it; the other charts would refuse it.
function removeSeriesEverywhere(seriesId) {
  const series = seriesMap[seriesId];
  if (series) charts[chartIdHolding(seriesId)]?.removeSeries(series);
  unregisterSeries(seriesId);
}

export function remove_indicator(chartOrId, cmdOrChartId, chartId) {
  const direct = typeof chartOrId === 'string';
  const indicatorId = direct ? chartOrId : indicatorOf(cmdOrChartId);
  const targetChartId = direct ? cmdOrChartId : chartId;
  if (!indicatorId || !targetChartId) return;
  const group = document.getElementById(`${targetChartId}-legend-group-${indicatorId}`);
  if (!group) return;

  const seriesIds = new Set();
  if (group.dataset.mainSid) seriesIds.add(group.dataset.mainSid);
  for (const row of group.querySelectorAll('.legend-sub-item')) {
    if (row.dataset.seriesId) seriesIds.add(row.dataset.seriesId);
  }
  seriesIds.forEach(removeSeriesEverywhere);

  emitToBackend('remove_indicator', { indicator: indicatorId });
  group.remove();
  for (const id in charts) ensurePaneLayout(charts[id]);
}

export function open_indicator_settings(chartOrId, cmd) {
  const indicatorId = typeof chartOrId === 'string' ? chartOrId : indicatorOf(cmd);
  if (!indicatorId) return;
  if (typeof globalThis.showIndicatorSettings === 'function') {
    globalThis.showIndicatorSettings(indicatorId);
  }
}
