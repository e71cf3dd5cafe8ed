// Fixes applied to the chart toolkit as it is copied into dist/. The toolkit is pinned
// to one exact version in package.json, and the fixes are made to its readable
// development build (src-frontend/build.mjs minifies the result): its minified build
// is not something a fix can be read or reviewed in. Each fix names the exact text it
// replaces, and the build fails when that text is not found exactly once, so a
// version change cannot silently skip or misapply one. Every fix for speed keeps what
// the toolkit draws and returns identical (src-frontend/tests/toolkit-fixes.test.mjs);
// a fix of a fault says what it changes, and its test shows the fault in the published
// toolkit.
import { PRODUCTION_BEHAVIOUR } from './toolkit-fixes/production-behaviour.mjs';
import { LAZY_PLOT_LIST_INDICES } from './toolkit-fixes/lazy-plot-list-indices.mjs';
import { PRICE_RANGES_ONCE_PER_TASK } from './toolkit-fixes/price-ranges-once-per-task.mjs';
import { SERIES_LOOKUP_WITHOUT_SORTING } from './toolkit-fixes/series-lookup-without-sorting.mjs';
import { VIEWS_ONCE_PER_TASK } from './toolkit-fixes/views-once-per-task.mjs';
import { LIGHTER_STREAMED_POINTS } from './toolkit-fixes/lighter-streamed-points.mjs';
import { ON_DEMAND_ITEMS } from './toolkit-fixes/on-demand-items.mjs';
import { INCREMENTAL_TICK_MARKS } from './toolkit-fixes/incremental-tick-marks.mjs';
import { SINGLE_SERIES_LOAD } from './toolkit-fixes/single-series-load.mjs';
import { TICK_MARKS_ON_DEMAND } from './toolkit-fixes/tick-marks-on-demand.mjs';
import { PRICE_LABELS_ONCE_PER_PAINT } from './toolkit-fixes/price-labels-once-per-paint.mjs';
import { PANE_LABELS_ONCE_PER_PAINT } from './toolkit-fixes/pane-labels-once-per-paint.mjs';
import { CROSSHAIR_MARKS_WHEN_DRAWN } from './toolkit-fixes/crosshair-marks-when-drawn.mjs';
import { PANE_OF_SERIES_WITHOUT_SEARCH } from './toolkit-fixes/pane-of-series-without-search.mjs';
import { BASE_INDEX_WITHOUT_SCAN } from './toolkit-fixes/base-index-without-scan.mjs';
import { OFF_CANVAS_LABELS_NOT_DRAWN } from './toolkit-fixes/off-canvas-labels-not-drawn.mjs';
import { POINT_TIME_WITHOUT_SCAN } from './toolkit-fixes/point-time-without-scan.mjs';
import { STREAMED_RUNS } from './toolkit-fixes/streamed-runs.mjs';
import { POINT_INDICES_KEPT_WHEN_UNCHANGED } from './toolkit-fixes/point-indices-kept-when-unchanged.mjs';
import { FORMATTED_PRICES_REMEMBERED } from './toolkit-fixes/formatted-prices-remembered.mjs';
import { LAST_VALUES_ONCE_PER_PAINT } from './toolkit-fixes/last-values-once-per-paint.mjs';
import { LABEL_COORDINATES_SORTED_ONCE } from './toolkit-fixes/label-coordinates-sorted-once.mjs';
import { FIRST_VALUES_ONCE_PER_PAINT } from './toolkit-fixes/first-values-once-per-paint.mjs';
import { LONG_PAINTS_SPACED } from './toolkit-fixes/long-paints-spaced.mjs';
import { ANIMATION_END_APPLIED } from './toolkit-fixes/animation-end-applied.mjs';
import { OLDER_DATA_PREPENDED } from './toolkit-fixes/older-data-prepended.mjs';
import { SECOND_CLICK_ELSEWHERE_REPORTED } from './toolkit-fixes/second-click-elsewhere-reported.mjs';
import { NEW_LAST_BAR } from './toolkit-fixes/new-last-bar.mjs';
import { SINGLE_LISTENER_FIRED_DIRECTLY } from './toolkit-fixes/single-listener-fired-directly.mjs';

export const TOOLKIT_SOURCE = 'lightweight-charts/dist/lightweight-charts.standalone.development.js';

export const TOOLKIT_PATCHES = [
  PRODUCTION_BEHAVIOUR,
  LAZY_PLOT_LIST_INDICES,
  PRICE_RANGES_ONCE_PER_TASK,
  SERIES_LOOKUP_WITHOUT_SORTING,
  VIEWS_ONCE_PER_TASK,
  LIGHTER_STREAMED_POINTS,
  ON_DEMAND_ITEMS,
  INCREMENTAL_TICK_MARKS,
  SINGLE_SERIES_LOAD,
  TICK_MARKS_ON_DEMAND,
  PRICE_LABELS_ONCE_PER_PAINT,
  PANE_LABELS_ONCE_PER_PAINT,
  CROSSHAIR_MARKS_WHEN_DRAWN,
  PANE_OF_SERIES_WITHOUT_SEARCH,
  BASE_INDEX_WITHOUT_SCAN,
  OFF_CANVAS_LABELS_NOT_DRAWN,
  POINT_TIME_WITHOUT_SCAN,
  POINT_INDICES_KEPT_WHEN_UNCHANGED,
  FORMATTED_PRICES_REMEMBERED,
  LAST_VALUES_ONCE_PER_PAINT,
  LABEL_COORDINATES_SORTED_ONCE,
  FIRST_VALUES_ONCE_PER_PAINT,
  LONG_PAINTS_SPACED,
  ANIMATION_END_APPLIED,
  OLDER_DATA_PREPENDED,
  SECOND_CLICK_ELSEWHERE_REPORTED,
  NEW_LAST_BAR,
  STREAMED_RUNS,
  SINGLE_LISTENER_FIRED_DIRECTLY,
];

function occurrences(text, part) {
  let count = 0;
  for (let at = text.indexOf(part); at !== -1; at = text.indexOf(part, at + part.length)) count++;
  return count;
}

export function patchToolkit(source, patches = TOOLKIT_PATCHES) {
  let text = source;
  for (const { name, replacements } of patches) {
    for (const [before, after] of replacements) {
      const found = occurrences(text, before);
      if (found !== 1) {
        throw new Error(`toolkit patch "${name}": expected the text ${JSON.stringify(before)} once, found it ${found} times`);
      }
      text = text.replace(before, () => after);
    }
  }
  return text;
}
