// To keep labels apart, a price axis splits them at the centre and sorts each half by
// coordinate, reading a label's coordinate on every comparison: O(n log n) reads per
// axis paint, each going through the label's check for fresh data, which with 2,500
// series on an axis took a tenth of a chart's paint. A label's coordinate does not
// change while the labels are placed, so each is read once and the halves are split and
// sorted by those values (the sort is stable either way, so the order is the same).
export const LABEL_COORDINATES_SORTED_ONCE = {
  name: 'label coordinates read once for the overlap sort',
  replacements: [
    [`            const top = views.filter((view) => view._internal_coordinate() <= center);
            const bottom = views.filter((view) => view._internal_coordinate() > center);
            // sort top from center to top
            top.sort((l, r) => r._internal_coordinate() - l._internal_coordinate());
            // share center label
            if (top.length && bottom.length) {
                bottom.push(top[0]);
            }
            bottom.sort((l, r) => l._internal_coordinate() - r._internal_coordinate());`,
    `            const placed = views.map((view) => ({ view, coordinate: view._internal_coordinate() }));
            const topPlaced = placed.filter((label) => label.coordinate <= center);
            const bottomPlaced = placed.filter((label) => label.coordinate > center);
            // sort top from center to top
            topPlaced.sort((l, r) => r.coordinate - l.coordinate);
            // share center label
            if (topPlaced.length && bottomPlaced.length) {
                bottomPlaced.push(topPlaced[0]);
            }
            bottomPlaced.sort((l, r) => l.coordinate - r.coordinate);
            const top = topPlaced.map((label) => label.view);
            const bottom = bottomPlaced.map((label) => label.view);`],
  ],
};
