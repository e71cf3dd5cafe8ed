// Indicator records and the four indicator commands. The handlers only read their
// fields and call the plain functions of the modules that own the behaviour.
import { indicatorsMetadata } from '../core/registries.js';
import { removeIndicator } from './legend.js';
import { updateIndicator } from './indicator-updates.js';
import { showIndicatorSettings } from './settings-dialog.js';

// Replaces the record whole: a registration drops what series creation wrote.
export function register_indicator_metadata(chart, { indicator, data }) {
  indicatorsMetadata[indicator] = {
    params: data.params,
    metadata: data.schema,
    ownerId: data.owner_id,
    indType: data.ind_type,
  };
}

export function update_indicator(chart, { indicator, params }) {
  updateIndicator(indicator, params);
}

export function remove_indicator(chart, { indicator }, chartId) {
  removeIndicator(indicator, chartId);
}

export function open_indicator_settings(chart, { indicator }) {
  showIndicatorSettings(indicator);
}
