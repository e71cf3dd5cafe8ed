// Indicator records and the four indicator commands. The legend and the settings
// dialog use the plain functions; the handlers only read their command.
import { indicatorsMetadata } from '../core/registries.js';
import { emitToBackend } from '../core/host.js';
import { removeIndicator } from './legend.js';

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

// Stores an indicator's new parameters and reports them to the controller.
export function updateIndicator(indicatorId, params) {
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

export function openIndicatorSettings(indicatorId) {
  if (!indicatorId) return;
  if (typeof globalThis.showIndicatorSettings === 'function') {
    globalThis.showIndicatorSettings(indicatorId);
  }
}

export function update_indicator(chart, cmd) {
  updateIndicator(cmd?.indicator, cmd?.params);
}

export function remove_indicator(chart, cmd, chartId) {
  removeIndicator(cmd?.indicator, chartId);
}

export function open_indicator_settings(chart, cmd) {
  openIndicatorSettings(cmd?.indicator);
}
