// Indicator records and the four indicator commands. (bodies to be written)
export function register_indicator_metadata(chart, cmd, chartId) {}
export function update_indicator(chartOrId, cmdOrParams, chartId) {}
export function remove_indicator(chartOrId, cmdOrChartId, chartId) {}
export function open_indicator_settings(chartOrId, cmd, chartId) {}
