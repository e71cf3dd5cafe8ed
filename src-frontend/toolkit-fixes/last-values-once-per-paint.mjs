// A series' last value (the bar at the right edge found by a search, its colour, its
// coordinate and three formatted prices) was computed afresh for each view that shows
// it: the price label on the axis and in the pane, and the price line, each paint. In a
// pane's paint nothing it depends on changes (see pane-labels-once-per-paint.mjs), so
// there it is computed once per series and kind (the last bar, or the last one in view)
// and shared by those views, which only read it. Everywhere else it is computed on each
// call, as before.
export const LAST_VALUES_ONCE_PER_PAINT = {
  name: 'last values computed once per pane paint',
  replacements: [
    [`        _internal_lastValueData(globalLast) {
            const noDataRes = { _internal_noData: true };`,
    `        _internal_lastValueData(globalLast) {
            if (!priceAxisPainting) {
                return this._private__computeLastValueData(globalLast);
            }
            const kept = this._private__lastValuesInPaint;
            if (kept === undefined || kept._internal_paint !== priceAxisPaint) {
                this._private__lastValuesInPaint = { _internal_paint: priceAxisPaint, _internal_global: null, _internal_visible: null };
            }
            const key = globalLast ? '_internal_global' : '_internal_visible';
            const found = this._private__lastValuesInPaint[key];
            if (found !== null) {
                return found;
            }
            return (this._private__lastValuesInPaint[key] = this._private__computeLastValueData(globalLast));
        }
        _private__computeLastValueData(globalLast) {
            const noDataRes = { _internal_noData: true };`],
  ],
};
