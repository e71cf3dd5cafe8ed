// Every series' data change, added series and removed series recalculated the price
// ranges of all series of the chart at once, so creating or clearing n series cost
// O(n²): 2,000 line series took half a minute. The recalculation now runs once, in a
// microtask after the task that made the changes; the charts paint after it, so what
// they draw is the same.
export const PRICE_RANGES_ONCE_PER_TASK = {
  name: 'one price-range recalculation per task',
  replacements: [
    // A recalculation made at once meanwhile makes the pending one unnecessary.
    [`        _internal_recalculateAllPanes() {
            this._private__panes.forEach((p) => p._internal_recalculate());
            this._internal_updateCrosshair();
        }`,
    `        _internal_recalculateAllPanes() {
            this._private__recalculationPending = false;
            this._private__panes.forEach((p) => p._internal_recalculate());
            this._internal_updateCrosshair();
        }
        _internal_recalculateAllPanesSoon() {
            if (this._private__recalculationPending) {
                return;
            }
            this._private__recalculationPending = true;
            queueMicrotask(() => {
                if (this._private__recalculationPending) {
                    this._internal_recalculateAllPanes();
                }
            });
        }`],
    [`            model._internal_timeScale()._internal_recalculateIndicesWithData();
            model._internal_recalculateAllPanes();
        }`,
    `            model._internal_timeScale()._internal_recalculateIndicesWithData();
            model._internal_recalculateAllPanesSoon();
        }`],
    // Adding a series to a pane, and removing one.
    [`            source._internal_setZorder(zOrder);
            this._internal_recalculatePriceScale(priceScale);
            this._private__cachedOrderedSources = null;`,
    `            source._internal_setZorder(zOrder);
            this._private__model._internal_recalculateAllPanesSoon();
            this._private__cachedOrderedSources = null;`],
    [`            if (priceScale !== null) {
                priceScale._internal_invalidateSourcesCache();
                this._internal_recalculatePriceScale(priceScale);
            }
            this._private__cachedOrderedSources = null;`,
    `            if (priceScale !== null) {
                priceScale._internal_invalidateSourcesCache();
                this._private__model._internal_recalculateAllPanesSoon();
            }
            this._private__cachedOrderedSources = null;`],
  ],
};
