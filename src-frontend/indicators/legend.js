// Per-chart legend. (bodies to be written)
export function addLegendItem(chartId, seriesId, name, color, type = 'line', indicatorId, subLabel, groupTitle) {}
export function updateLegendValues(chartId, chart, param) {}
export function toggleLegend() {}
export function toggleSeriesVisibility(seriesId, chartId) {}
export function toggleIndicatorVisibility(indicatorId, chartId) {}
export function set_legend_visibility(chart, cmd, chartId) {}
