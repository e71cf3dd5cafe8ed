// Each streamed point made its series recalculate its pane at once: every price scale's
// views and every source's views updated twice (chart plug-ins such as series markers
// recompute all their items there), the crosshair, and three invalidations of the
// chart. A back-tester's stream of new bars spent most of its 150 us per update() there.
// Now a streamed point invalidates its pane's price ranges at once, so that what public
// calls return follows the data as before, and leaves the views and the light repaint
// to the recalculation of all panes that the data change has pending in a microtask
// anyway (see price-ranges-once-per-task.mjs): the charts paint after it, from the same
// state. The first change of a task still invalidates its pane at once, which asks for
// the next frame, so the paint keeps its place among the page's frame callbacks; later
// ones would only add a pane's light repaint to the light repaint of every pane that
// the pending recalculation asks for.
export const VIEWS_ONCE_PER_TASK = {
  name: 'views updated once per task',
  replacements: [
    [`            const sourcePane = this._internal_model()._internal_paneForSource(this);
            this._internal_model()._internal_recalculatePane(sourcePane);
            this._internal_model()._internal_updateSource(this);
            this._internal_model()._internal_updateCrosshair();
            this._internal_model()._internal_lightUpdate();`,
    `            const sourcePane = this._internal_model()._internal_paneForSource(this);
            if (sourcePane !== null) {
                sourcePane._internal_invalidatePriceRanges();
            }
            if (!this._internal_model()._internal_recalculationPending()) {
                this._internal_model()._internal_updateSource(this);
            }
            this._internal_model()._internal_recalculateAllPanesSoon();
            this._internal_model()._internal_updateCrosshair();`],
    [`        _internal_recalculateAllPanesSoon() {`,
    `        _internal_recalculationPending() {
            return this._private__recalculationPending === true;
        }
        _internal_recalculateAllPanesSoon() {`],
    // The price-range part of recalculate(), for the same scales.
    [`        _internal_orderedSources() {
            if (this._private__cachedOrderedSources === null) {`,
    `        _internal_invalidatePriceRanges() {
            const priceScales = [this._private__leftPriceScale, this._private__rightPriceScale];
            this._private__dataSources.forEach((ds) => {
                if (this._internal_isOverlay(ds)) {
                    priceScales.push(ds._internal_priceScale());
                }
            });
            for (const priceScale of priceScales) {
                if (priceScale === null || !priceScale._internal_isAutoScale()) {
                    continue;
                }
                const sourceForAutoScale = priceScale._internal_sourcesForAutoScale();
                if (sourceForAutoScale && sourceForAutoScale.length > 0 && !this._private__timeScale._internal_isEmpty()) {
                    const visibleBars = this._private__timeScale._internal_visibleStrictRange();
                    if (visibleBars !== null) {
                        priceScale._internal_recalculatePriceRange(visibleBars);
                    }
                }
            }
        }
        _internal_orderedSources() {
            if (this._private__cachedOrderedSources === null) {`],
  ],
};
