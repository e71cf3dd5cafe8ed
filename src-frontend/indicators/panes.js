// Indicator bands stacked under the main price area. (body to be written)
export function ensurePaneLayout(chart, extraPaneId) {}
