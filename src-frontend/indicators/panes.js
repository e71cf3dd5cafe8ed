// Indicator bands: series on a "pane_" price scale are stacked under the main price
// area of their chart by giving each scale margins, all inside the chart's first pane.
import { charts, seriesMap, chartSeriesMap } from '../core/registries.js';
import { PANE_SERIES_ADDING, SERIES_DATA_CHANGED, subscribe } from '../core/page-events.js';

const PANE_PREFIX = 'pane_';
const MAIN_SCALE_ID = 'right';
const BAND_GAP = 0.02;
const MAIN_MARGINS = { top: 0.1, bottom: 0.1 };
const PARKED_MARGINS = { top: 1, bottom: 0 };

function isPaneScaleId(priceScaleId) {
  return typeof priceScaleId === 'string' && priceScaleId.startsWith(PANE_PREFIX);
}

function chartIdOf(chart) {
  for (const id in charts) {
    if (charts[id] === chart) return id;
  }
  if (globalThis.currentChartId) return globalThis.currentChartId;
  for (const id in charts) return id;
  return undefined;
}

// The margins of the band at `place` among `count` visible bands, and of the main
// scale above them. While a band share exceeds the gap, the gap stays 0.02. From 25
// bands on the share no longer leaves the gap any room, so the gap shrinks to half a
// share: every band keeps a positive height and each band's margins stay below 1.
function bandLayout(count) {
  const share = Math.min(0.5, 0.2 * count);
  const bandShare = share / count;
  const gap = bandShare > BAND_GAP ? BAND_GAP : bandShare / 2;
  const top = 1 - share;
  return {
    main: { top: 0.1, bottom: share + 0.05 },
    bands: Array.from({ length: count }, (_, place) => ({
      top: top + place * bandShare + gap,
      bottom: (count - 1 - place) * bandShare,
    })),
  };
}

// Lays out the bands of one chart. `extraPaneId` names a band whose series is about
// to be added: it takes its place in the count so the others make room for it. A
// command record in its place (the dispatcher's call form) counts as no extra pane.
export function ensurePaneLayout(chart, extraPaneId) {
  if (!chart) return;
  const chartId = chartIdOf(chart);
  if (chartId === undefined) return;

  const existing = new Set();
  const visible = new Set();
  for (const seriesId of chartSeriesMap[chartId] ?? []) {
    const series = seriesMap[seriesId];
    if (!series) continue;
    const { priceScaleId, visible: shown } = series.options();
    if (!isPaneScaleId(priceScaleId)) continue;
    existing.add(priceScaleId);
    if (shown !== false) visible.add(priceScaleId);
  }
  if (isPaneScaleId(extraPaneId)) visible.add(extraPaneId);

  // Only scales that a series already uses can take options; the extra pane's own
  // margins are set by the next run, once its series exists.
  const apply = (scaleId, options) => {
    if (scaleId === MAIN_SCALE_ID || existing.has(scaleId)) {
      chart.priceScale(scaleId).applyOptions(options);
    }
  };

  if (visible.size === 0) {
    apply(MAIN_SCALE_ID, { scaleMargins: MAIN_MARGINS });
  } else {
    const layout = bandLayout(visible.size);
    apply(MAIN_SCALE_ID, { scaleMargins: layout.main });
    // Code-unit order: "pane_10" comes before "pane_2".
    const order = [...visible].sort();
    order.forEach((paneId, place) => {
      apply(paneId, { scaleMargins: layout.bands[place], borderVisible: false });
    });
  }
  for (const paneId of existing) {
    if (!visible.has(paneId)) apply(paneId, { scaleMargins: PARKED_MARGINS });
  }
}

// A series about to join a band makes room for it; a full load of a band's series lays
// the bands out again.
export function connectPanes() {
  subscribe(PANE_SERIES_ADDING, ({ chart, paneId }) => ensurePaneLayout(chart, paneId));
  subscribe(SERIES_DATA_CHANGED, ({ chart, series }) => {
    if (isPaneScaleId(series.options().priceScaleId)) ensurePaneLayout(chart);
  });
}
