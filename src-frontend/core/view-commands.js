// View commands. (bodies to be written)
export function configure_chart(chart, cmd, chartId) {}
export function configure_price_scale(chart, cmd, chartId) {}
export function fit_content(chart, cmd, chartId) {}
export function set_visible_range(chart, cmd, chartId) {}
export function set_crosshair_mode(chart, cmd, chartId) {}
export function set_timezone(chart, cmd, chartId) {}
export function set_tooltip(chart, cmd, chartId) {}
export function set_watermark(chart, cmd, chartId) {}
export function take_screenshot(chart, cmd, chartId) {}
