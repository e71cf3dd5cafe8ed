// Each change of one series' data (a removal above all) compared the chart's time
// points with the new ones and, for every point before the first that differs, wrote
// the point's index again into the row of every series at that point. With n series
// sharing their times that is O(n) per change, so clearing n series cost O(n²): 10,000
// series took seconds. A point that is the same object at the same index already holds
// that index in each of its rows (a row is made with its point's index, and indices move
// only from the first changed point on, which is still written in full), so only the
// time weight is carried over for it now.
export const POINT_INDICES_KEPT_WHEN_UNCHANGED = {
  name: 'unchanged time points keep their row indices',
  replacements: [
    [`                newPoint.timeWeight = oldPoint.timeWeight;
                assignIndexToPointData(newPoint.pointData, index);
            }`,
    `                newPoint.timeWeight = oldPoint.timeWeight;
                if (newPoint.pointData !== oldPoint.pointData || newPoint.pointData._internal_index !== index) {
                    assignIndexToPointData(newPoint.pointData, index);
                }
            }`],
  ],
};
