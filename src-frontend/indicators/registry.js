// Indicator records and the four indicator commands. The handlers only read their
// command and call the plain functions of the modules that own the behaviour.
import { indicatorsMetadata } from '../core/registries.js';
import { removeIndicator } from './legend.js';
import { updateIndicator } from './indicator-updates.js';
import { showIndicatorSettings } from './settings-dialog.js';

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

export function openIndicatorSettings(indicatorId) {
  if (indicatorId) showIndicatorSettings(indicatorId);
}

// The three handlers below are also published for direct calls from outside the
// queue: a string first argument is an indicator id, anything else a chart with its
// command.
export function update_indicator(chartOrId, cmdOrParams) {
  if (typeof chartOrId === 'string') updateIndicator(chartOrId, cmdOrParams);
  else updateIndicator(cmdOrParams?.indicator, cmdOrParams?.params);
}

export function remove_indicator(chartOrId, cmdOrChartId, chartId) {
  if (typeof chartOrId === 'string') removeIndicator(chartOrId, cmdOrChartId);
  else removeIndicator(cmdOrChartId?.indicator, chartId);
}

export function open_indicator_settings(chartOrId, cmd) {
  openIndicatorSettings(typeof chartOrId === 'string' ? chartOrId : cmd?.indicator);
}
