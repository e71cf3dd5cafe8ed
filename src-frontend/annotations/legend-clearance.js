// Keeps the drawings that carry text (the position tools' cards) out from under a chart's
// legend, whose rows are page text over the top-left of the pane: where the two meet,
// neither can be read.
//
// The legend's box is taken when its size changes (a ResizeObserver), not at paint, where
// reading the page's layout would force a layout on every frame of a drag.
import { CHART_CREATED, subscribe } from '../core/page-events.js';

const legendBoxes = new WeakMap();

subscribe(CHART_CREATED, ({ chart, cell }) => {
  const legend = cell.querySelector('.chart-legend');
  if (!legend) return;
  new ResizeObserver(() => {
    legendBoxes.set(chart, {
      left: legend.offsetLeft, top: legend.offsetTop,
      right: legend.offsetLeft + legend.offsetWidth, bottom: legend.offsetTop + legend.offsetHeight,
    });
  }).observe(legend);
});

const LEGEND_GAP = 6;

// The top for a box of `width` × `height` at (left, top) in the pane of `view`: the same top
// when the box stays clear of the legend, else just below the legend where the pane has the
// room for it (else the same top: a card cut by the pane's edge would read no better).
export function topClearOfLegend(view, { left, top, width, height }) {
  const box = legendBoxes.get(view.chart);
  if (!box || box.right <= box.left || box.bottom <= box.top) return top;
  // The legend lies over the chart's element; the pane starts right of the left price scale.
  const paneLeft = view.chart.priceScale('left').width();
  const meets = left < box.right - paneLeft && left + width > box.left - paneLeft
    && top < box.bottom && top + height > box.top;
  if (!meets) return top;
  const below = box.bottom + LEGEND_GAP;
  return below + height <= view.paneHeight() ? below : top;
}
