// The time axis picks its tick marks from the marks of all time points, heaviest first
// (year, month, day, hour, ...), keeping a mark only where it stands far enough from the
// marks kept before it. Every new bar dropped the result, and the next frame walked all
// marks again: 40-50 ms per frame at 1,000,000 bars. Then every frame walked the whole
// result to find the marks in view.
//
// Now a change that starts at index F keeps the result before an earlier cut and redoes
// the passes from there. Why that gives the same marks: a pass decides on a mark from the
// nearest kept mark on its left and the nearest mark of the heavier passes on its right,
// and only when that one is fewer than maxIndexesPerMark (M) indices away. So if the
// heavier passes' results agree below index X, this pass's agree below X - M; marks below
// F do not change, so after P passes the results agree below F - P * M, where P counts
// the weights before and after the change. The passes are redone from that cut, each
// starting from the last kept mark of its weight or heavier below the cut (the earlier
// passes only ever add marks, unless the distribution is uniform: then, and when the
// cut falls at or before the first index, everything is redone as before). The marks in
// view are found by binary search: the result ascends by index. And a new bar no longer
// splices every weight's marks, most of which have none to lose.
export const INCREMENTAL_TICK_MARKS = {
  name: 'incremental tick marks',
  replacements: [
    [`                else {
                    marks.splice(lowerBound(marks, sinceIndex, (tm) => tm.index < sinceIndex), Infinity);
                }`,
    `                else if (marks[marks.length - 1].index >= sinceIndex) {
                    marks.splice(lowerBound(marks, sinceIndex, (tm) => tm.index < sinceIndex), Infinity);
                }`],
    [`        _internal_setTimeScalePoints(newPoints, firstChangedPointIndex) {
            this._private__removeMarksSinceIndex(firstChangedPointIndex);
            this._private__cache = null;`,
    `        _internal_setTimeScalePoints(newPoints, firstChangedPointIndex) {
            this._private__removeMarksSinceIndex(firstChangedPointIndex);
            if (this._private__cache !== null && firstChangedPointIndex > 0) {
                const changedFrom = this._private__cache._internal_changedFrom;
                this._private__cache._internal_changedFrom = changedFrom === undefined ? firstChangedPointIndex : Math.min(changedFrom, firstChangedPointIndex);
            }
            else {
                this._private__cache = null;
            }`],
    [`                this._private__cache = {
                    _internal_indicesWithDataId: indicesWithDataId,
                    _internal_checkIndicesForData: checkIndicesForData,
                    _internal_marks: this._private__buildMarksImpl(maxIndexesPerMark, checkIndicesForData, indicesWithDataMap),
                    _internal_maxIndexesPerMark: maxIndexesPerMark,
                };
            }
            return this._private__cache._internal_marks;
        }`,
    `                this._private__cache = {
                    _internal_indicesWithDataId: indicesWithDataId,
                    _internal_checkIndicesForData: checkIndicesForData,
                    _internal_marks: this._private__buildMarksImpl(maxIndexesPerMark, checkIndicesForData, indicesWithDataMap),
                    _internal_maxIndexesPerMark: maxIndexesPerMark,
                    _internal_weights: Array.from(this._private__marksByWeight.keys()),
                };
            }
            else if (this._private__cache._internal_changedFrom !== undefined) {
                this._private__rebuildSince(this._private__cache, checkIndicesForData, indicesWithDataMap);
            }
            return this._private__cache._internal_marks;
        }
        _private__rebuildSince(cache, checkIndicesForData, indicesWithDataMap) {
            const maxIndexesPerMark = cache._internal_maxIndexesPerMark;
            const weights = Array.from(this._private__marksByWeight.keys()).sort((a, b) => b - a);
            const passes = new Set([...weights, ...cache._internal_weights]).size;
            const cut = cache._internal_changedFrom - passes * maxIndexesPerMark;
            cache._internal_changedFrom = undefined;
            cache._internal_weights = weights;
            if (this._private__uniformDistribution || cut <= 0) {
                cache._internal_marks = this._private__buildMarksImpl(maxIndexesPerMark, checkIndicesForData, indicesWithDataMap);
                return;
            }
            const kept = cache._internal_marks;
            const keptCount = lowerBound(kept, cut, (mark, index) => mark.index < index);
            const canBeIncluded = (mark) => !checkIndicesForData || indicesWithDataMap.has(mark.index);
            let marks = [];
            for (const weight of weights) {
                const prevMarks = marks;
                marks = [];
                const prevMarksLength = prevMarks.length;
                let prevMarksPointer = 0;
                const currentWeight = ensureDefined(this._private__marksByWeight.get(weight));
                const currentWeightLength = currentWeight.length;
                let rightIndex = Infinity;
                // Only a kept mark less than maxIndexesPerMark before the cut can matter.
                let leftIndex = -Infinity;
                for (let i = keptCount - 1; i >= 0 && kept[i].index > cut - maxIndexesPerMark; i--) {
                    if (kept[i].weight >= weight) {
                        leftIndex = kept[i].index;
                        break;
                    }
                }
                for (let i = lowerBound(currentWeight, cut, (mark, index) => mark.index < index); i < currentWeightLength; i++) {
                    const mark = currentWeight[i];
                    const currentIndex = mark.index;
                    while (prevMarksPointer < prevMarksLength) {
                        const lastMark = prevMarks[prevMarksPointer];
                        const lastIndex = lastMark.index;
                        if (lastIndex < currentIndex && canBeIncluded(lastMark)) {
                            prevMarksPointer++;
                            marks.push(lastMark);
                            leftIndex = lastIndex;
                            rightIndex = Infinity;
                        }
                        else {
                            rightIndex = lastIndex;
                            break;
                        }
                    }
                    if (rightIndex - currentIndex >= maxIndexesPerMark &&
                        currentIndex - leftIndex >= maxIndexesPerMark &&
                        canBeIncluded(mark)) {
                        marks.push(mark);
                        leftIndex = currentIndex;
                    }
                }
                for (; prevMarksPointer < prevMarksLength; prevMarksPointer++) {
                    if (canBeIncluded(prevMarks[prevMarksPointer])) {
                        marks.push(prevMarks[prevMarksPointer]);
                    }
                }
            }
            kept.length = keptCount;
            for (const mark of marks) {
                kept.push(mark);
            }
        }`],
    [`            for (const tm of items) {
                if (!(firstBar <= tm.index && tm.index <= lastBar)) {
                    continue;
                }
                let label;`,
    `            for (let i = lowerBound(items, firstBar, (mark, index) => mark.index < index); i < items.length && items[i].index <= lastBar; i++) {
                const tm = items[i];
                let label;`],
  ],
};
