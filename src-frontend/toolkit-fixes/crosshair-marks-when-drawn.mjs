// The crosshair draws a mark on every series of its pane, and keeps one renderer per
// series for them. Every data change of any series told the crosshair to update its
// views, and that update rebuilt all of the pane's mark renderers whenever the number of
// series had changed (and sorted the series to count them): after each added or removed
// series, the next data change cost O(n), so creating or clearing n series cost O(n²).
// The renderers are now rebuilt where they are used, when the marks are next drawn: the
// update only marks the view out of date, and drawing an out-of-date view already
// rebuilds the renderers before it fills them, so the same renderers hold the same data.
export const CROSSHAIR_MARKS_WHEN_DRAWN = {
  name: 'crosshair marks rebuilt when drawn',
  replacements: [
    [`        _internal_update(updateType) {
            this._private__createMarkerRenderersIfNeeded();
            this._private__invalidated = true;
        }`,
    `        _internal_update(updateType) {
            this._private__invalidated = true;
        }`],
  ],
};
