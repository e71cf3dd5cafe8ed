// Moves the real pointer over a chart so the toolkit fires its own crosshair events.

// Viewport coordinates of the bar at `time` on a chart, `heightFraction` down its pane.
function barPosition(chartId, time, heightFraction) {
  const chart = window.charts[chartId];
  const rect = chart.chartElement().getBoundingClientRect();
  const x = chart.timeScale().timeToCoordinate(time);
  if (x === null) return null;
  return { x: Math.round(rect.left + x), y: Math.round(rect.top + rect.height * heightFraction) };
}

const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => resolve(true)));

// The loading overlay covers the window until shortly after start-up and would take
// the pointer's events.
export async function waitForOverlayGone(page) {
  await page.waitFor(() => !document.getElementById('loading'));
}

export async function pointAtBar(page, chartId, time, heightFraction = 0.3) {
  await waitForOverlayGone(page);
  const position = await page.run(barPosition, chartId, time, heightFraction);
  if (!position) throw new Error(`no bar at ${time} on ${chartId}`);
  await page.driver.actions().move({ origin: 'viewport', ...position }).perform();
  await page.run(nextFrame);
}

// Leaves every chart: the title bar lies above the chart area.
export async function leaveCharts(page) {
  await page.driver.actions().move({ origin: 'viewport', x: 300, y: 5 }).perform();
  await page.run(nextFrame);
}
