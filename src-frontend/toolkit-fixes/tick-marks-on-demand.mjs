// Every series added to or removed from a price scale rebuilt the scale's tick marks
// at once, and a rebuild looks for the first value among all of the scale's series:
// creating or clearing n series cost O(n²). The marks cache is emptied in the same
// place, so the next paint rebuilds them anyway; the eager rebuild is dropped.
export const TICK_MARKS_ON_DEMAND = {
  name: 'tick marks rebuilt when next drawn',
  replacements: [
    [`            this._private__markBuilder = new PriceTickMarkBuilder(this, base, this._private__coordinateToLogical.bind(this), this._private__logicalToCoordinate.bind(this));
            this._private__markBuilder._internal_rebuildTickMarks();
        }`,
    `            this._private__markBuilder = new PriceTickMarkBuilder(this, base, this._private__coordinateToLogical.bind(this), this._private__logicalToCoordinate.bind(this));
        }`],
  ],
};
