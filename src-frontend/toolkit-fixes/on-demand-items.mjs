// The candlestick, bar, line, area, baseline and histogram views turn the series' rows
// into drawing items (prices, colours, coordinates). After every data change the toolkit
// built a new item for every row, with its colours, before drawing the visible ones:
// 27-37 ms of script per frame at 10,000 bars, 0.3-2 s at 1,000,000, and the first paint
// after a full load of 1,000,000 candles took 1.7-1.9 s. Now the items are kept, and an
// item is built only when its row comes near the visible range (the range, plus its own
// width on each side), and rebuilt only when its row object or its time index changed.
//
// Why the pixels and errors stay the same:
// - A row is never changed in place except for its time index, which is compared, so an
//   item whose row object and index are unchanged holds the values a new one would get.
// - Colours come from the row found at the item's index, which is the item's own row
//   while the rows' indices strictly ascend. Candlesticks and bars need its open and
//   close, or building the item fails. Each row is checked for both once: rows are only
//   ever added, replaced or removed at the end (a historical update now hands over a new
//   array, at O(rows) once), so only the rows from the last one checked on are new. A
//   series whose rows fail the check (duplicate or unordered times in a full load, which
//   the toolkit takes and draws as it may, or a candle without an open) has every item
//   built on each data change, as before, with the same errors.
// - An options change re-colours each item on its next use.
// - The renderers read items inside the visible range only, whose coordinates are set
//   just before drawing; a curved line also reads the item on each side. Those two keep
//   the coordinates of their last drawing in the toolkit too, unless the data changed
//   since: then the toolkit's item is new and has none, and so is ours.
// - The visible range is found on the rows, whose indices the toolkit's new items copy.
export const ON_DEMAND_ITEMS = {
  name: 'on-demand drawing items',
  replacements: [
    [`    class CustomSeriesPaneRendererWrapper {`,
    `    function visibleRowsRange(rows, range, extendedRange) {
        const firstBar = range._internal_left();
        const lastBar = range._internal_right();
        const from = lowerBound(rows, firstBar, (row, index) => row._internal_index < index);
        const to = upperBound(rows, lastBar, (row, index) => index < row._internal_index);
        if (!extendedRange) {
            return { from, to };
        }
        let extendedFrom = from;
        let extendedTo = to;
        if (from > 0 && from < rows.length && rows[from]._internal_index >= firstBar) {
            extendedFrom = from - 1;
        }
        if (to > 0 && to < rows.length && rows[to - 1]._internal_index <= lastBar) {
            extendedTo = to + 1;
        }
        return { from: extendedFrom, to: extendedTo };
    }
    // Items parallel to the series' rows, built when their row comes near view (see
    // src-frontend/toolkit-fixes/on-demand-items.mjs in Lumora).
    class OnDemandItemsPaneViewBase extends SeriesPaneViewBase {
        constructor(series, model, extendedVisibleRange) {
            super(series, model, extendedVisibleRange);
            this._internal__rows = [];
            // Rows before this one were checked and have not changed since.
            this._internal__checkedRows = 0;
            this._internal__onDemand = true;
            this._internal__dataGeneration = 0;
            this._internal__styleGeneration = 0;
        }
        _internal__fillRawPoints() {
            const rows = this._internal__series._internal_bars()._internal_rows();
            const isNewArray = rows !== this._internal__rows;
            if (isNewArray) {
                this._internal__rows = rows;
                this._internal__checkedRows = 0;
                this._internal__onDemand = true;
            }
            this._private__checkNewRows();
            if (!this._internal__onDemand) {
                this._internal__items = rows.map((row, index) => this._private__newItem(index));
            }
            else if (isNewArray) {
                this._internal__items = new Array(rows.length);
            }
            else {
                // The same array, changed at its end by streamed points.
                this._internal__items.length = rows.length;
            }
            this._internal__dataGeneration++;
        }
        _private__checkNewRows() {
            const rows = this._internal__rows;
            if (this._internal__onDemand) {
                for (let i = Math.min(this._internal__checkedRows, rows.length); i < rows.length; i++) {
                    if ((i > 0 && rows[i]._internal_index <= rows[i - 1]._internal_index) || !this._internal__canColour(rows[i])) {
                        this._internal__onDemand = false;
                        break;
                    }
                }
            }
            // The last row may still be replaced by a streamed point.
            this._internal__checkedRows = Math.max(0, rows.length - 1);
        }
        _internal__canColour(row) {
            return true;
        }
        _internal__updateOptions() {
            if (this._internal__onDemand) {
                this._internal__styleGeneration++;
            }
            else {
                super._internal__updateOptions();
            }
        }
        _private__makeValidImpl() {
            const priceScale = this._internal__series._internal_priceScale();
            const timeScale = this._internal__model._internal_timeScale();
            this._internal__clearVisibleRange();
            if (timeScale._internal_isEmpty() || priceScale._internal_isEmpty()) {
                return;
            }
            const visibleBars = timeScale._internal_visibleStrictRange();
            if (visibleBars === null) {
                return;
            }
            if (this._internal__series._internal_bars()._internal_size() === 0) {
                return;
            }
            const firstValue = this._internal__series._internal_firstValue();
            if (firstValue === null) {
                return;
            }
            const range = visibleRowsRange(this._internal__rows, visibleBars, this._private__extendedVisibleRange);
            this._internal__itemsVisibleRange = range;
            this._private__prepareItemsAround(range);
            this._internal__convertToCoordinates(priceScale, timeScale, firstValue._internal_value);
            this._private__markDrawn(range);
            this._internal__prepareRendererData();
        }
        _private__newItem(index) {
            const row = this._internal__rows[index];
            const item = this._internal__createItemForRow(row, this._internal__series._internal_barColorer());
            item._internal_row = row;
            item._internal_styleGeneration = this._internal__styleGeneration;
            return item;
        }
        _private__prepareItemsAround(range) {
            const rows = this._internal__rows;
            const items = this._internal__items;
            const margin = Math.max(0, range.to - range.from);
            const end = Math.min(rows.length, range.to + 1 + margin);
            for (let i = Math.max(0, range.from - 1 - margin); i < end; i++) {
                const row = rows[i];
                const item = items[i];
                if (item === undefined || item._internal_row !== row || item._internal_time !== row._internal_index) {
                    items[i] = this._private__newItem(i);
                }
                else if (item._internal_styleGeneration !== this._internal__styleGeneration) {
                    items[i] = {
                        ...item,
                        ...this._internal__series._internal_barColorer()._internal_barStyle(item._internal_time),
                        _internal_styleGeneration: this._internal__styleGeneration,
                    };
                }
            }
        }
        _private__markDrawn(range) {
            const items = this._internal__items;
            for (let i = range.from; i < range.to; i++) {
                items[i]._internal_drawnGeneration = this._internal__dataGeneration;
            }
            for (const i of [range.from - 1, range.to]) {
                const item = items[i];
                if (item !== undefined && item._internal_drawnGeneration !== this._internal__dataGeneration) {
                    items[i] = this._private__newItem(i);
                }
            }
        }
    }

    class CustomSeriesPaneRendererWrapper {`],
    [`    class LinePaneViewBase extends SeriesPaneViewBase {`,
    `    class LinePaneViewBase extends OnDemandItemsPaneViewBase {`],
    [`        _internal__fillRawPoints() {
            const colorer = this._internal__series._internal_barColorer();
            this._internal__items = this._internal__series._internal_bars()._internal_rows().map((row) => {
                const value = row._internal_value[3 /* PlotRowValueIndex.Close */];
                return this._internal__createRawItem(row._internal_index, value, colorer);
            });
        }`,
    `        _internal__createItemForRow(row, colorer) {
            return this._internal__createRawItem(row._internal_index, row._internal_value[3 /* PlotRowValueIndex.Close */], colorer);
        }`],
    [`    class BarsPaneViewBase extends SeriesPaneViewBase {`,
    `    class BarsPaneViewBase extends OnDemandItemsPaneViewBase {`],
    [`        _internal__fillRawPoints() {
            const colorer = this._internal__series._internal_barColorer();
            this._internal__items = this._internal__series._internal_bars()._internal_rows().map((row) => this._internal__createRawItem(row._internal_index, row, colorer));
        }`,
    `        _internal__createItemForRow(row, colorer) {
            return this._internal__createRawItem(row._internal_index, row, colorer);
        }
        _internal__canColour(row) {
            const value = row._internal_value;
            return value[0 /* PlotRowValueIndex.Open */] !== undefined && value[0 /* PlotRowValueIndex.Open */] !== null &&
                value[3 /* PlotRowValueIndex.Close */] !== undefined && value[3 /* PlotRowValueIndex.Close */] !== null;
        }`],
    [`        _private__updateHistoricalSeriesRow(series, plotRow, pointDataIndex) {
            const seriesData = this._private__seriesRowsBySeries.get(series);
            if (seriesData === undefined) {
                return;
            }`,
    `        _private__updateHistoricalSeriesRow(series, plotRow, pointDataIndex) {
            // A new array: the series' views treat only rows at the end of the same array as new.
            const seriesData = this._private__seriesRowsBySeries.get(series)?.slice();
            if (seriesData === undefined) {
                return;
            }
            this._private__seriesRowsBySeries.set(series, seriesData);`],
  ],
};
