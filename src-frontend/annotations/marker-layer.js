// The toolkit's marker layer of a series, brought up to date when the chart paints.
//
// The layer is one of the toolkit's series plug-ins. The chart asks every plug-in of a
// series to update its views at each change of its model, which is at every streamed
// point, and the marker layer then re-indexes all its markers against the time scale:
// with 1,000 markers on a streamed series that was 25 times the cost of the stream
// itself. The chart paints at most once a frame, and it asks the plug-in for its views
// before it paints or hit-tests; the re-indexing now happens there, once, and only
// after a change.
//
// The layer also asked for a full chart update (layout included) at each change of the
// series' data, which doubled the page's work while streaming. It needs none: the
// series' own data change already has the chart update every plug-in's views and
// repaint. And it read the series' data, a new copy of every bar, three times per paint,
// for the first bar alone. The layer is given the series with its data reading as that
// first bar, and with no subscription to data changes.
//
// The plug-in is reached through the public plug-in interface only: `attachPrimitive`,
// which the layer's creation calls with it, the series it is given in `attached`, and
// its `updateAllViews`, `paneViews` and `hitTest`.

function seriesForLayer(series) {
  return Object.create(series, {
    data: {
      value: () => {
        const first = series.dataByIndex(-Infinity, LightweightCharts.MismatchDirection.NearestRight);
        return first === null ? [] : [first];
      },
    },
    subscribeDataChanged: { value: () => {} },
  });
}

function updateWhenAsked(primitive) {
  const updateAllViews = primitive.updateAllViews.bind(primitive);
  const paneViews = primitive.paneViews.bind(primitive);
  const hitTest = primitive.hitTest.bind(primitive);
  let stale = false;
  const bringUpToDate = () => {
    if (!stale) return;
    stale = false;
    updateAllViews();
  };
  Object.assign(primitive, {
    updateAllViews() { stale = true; },
    paneViews() { bringUpToDate(); return paneViews(); },
    hitTest(x, y) { bringUpToDate(); return hitTest(x, y); },
  });
}

export function createMarkerLayer(series) {
  let plugin = null;
  series.attachPrimitive = (primitive) => {
    plugin = primitive;
    const attached = primitive.attached.bind(primitive);
    primitive.attached = (param) => attached({ ...param, series: seriesForLayer(param.series) });
    Object.getPrototypeOf(series).attachPrimitive.call(series, primitive);
  };
  try {
    const layer = LightweightCharts.createSeriesMarkers(series);
    if (plugin === null) throw new Error('the toolkit made a marker layer without attaching a plug-in');
    updateWhenAsked(plugin);
    return layer;
  } finally {
    delete series.attachPrimitive;
  }
}
