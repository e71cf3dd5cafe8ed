// What core tells the rest of the page: the layers drawn over the charts, the legend and
// the panels subscribe at start-up (main.js), and core calls none of them. Subscribers
// run at once, in the order they subscribed, inside the call that publishes; one that
// throws stops the publisher as a direct call would.
const subscribers = new Map(); // event -> functions

// The events, with what each hands its subscribers.
export const CHART_CREATED = 'chart created'; // { chartId, chart, cell }
export const CHARTS_READY = 'charts ready'; // {}: the four cells and their charts exist and are laid out
export const PANE_SERIES_ADDING = 'pane series adding'; // { chart, paneId }: before a series joins a band
export const SERIES_CREATED = 'series created'; // { chartId, seriesId, name, colour, kind, indicatorId, humanName, typeName }
export const SERIES_NAMED = 'series named'; // { chartId, seriesId, name, indicatorId, humanName, typeName }
export const SERIES_REMOVED = 'series removed'; // { chartId, seriesId }
// points: as sent, a list, or the LoadRows of a long load (load-rows.js)
export const SERIES_DATA_CHANGED = 'series data changed'; // { chart, series, points }: a full load
export const SERIES_DATA_PREPENDED = 'series data prepended'; // { chart, series, points }: older points before the first
export const CHART_VIEW_CHANGED = 'chart view changed'; // { chartId }: streamed points moved a chart's scales
export const CROSSHAIR_MOVED = 'crosshair moved'; // { chartId, chart, param }: before the tooltip follows
export const SUBSCRIBED = 'subscribed'; // { chartId, kind }: the controller asked for a kind of record
export const SCREENSHOT_TAKING = 'screenshot taking'; // {}: what waits for a frame must be drawn now
// { chartId, chart, canvas }: the chart's picture, before it is sent; what is painted over
// the chart's panes adds itself
export const SCREENSHOT_TAKEN = 'screenshot taken';

export function subscribe(event, handler) {
  let list = subscribers.get(event);
  if (!list) subscribers.set(event, (list = []));
  list.push(handler);
}

export function publish(event, details = {}) {
  const list = subscribers.get(event);
  if (!list) return;
  for (const handler of list) handler(details);
}
