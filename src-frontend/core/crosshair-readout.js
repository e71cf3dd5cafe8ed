// Legend values and floating tooltip on crosshair moves. (body to be written)
export function attachCrosshairReadout(chart, chartId, cell) {}
