// Each paint formats every series' last price three times over (its label's text, the
// absolute and the percentage form) for each place that asks for the series' last value,
// and a price formatter builds each text from scratch (two toFixed calls, padding, string
// joins): with a few thousand series, formatting was an eighth of every paint. A
// formatter's settings are fixed when it is made (a series or scale whose price format
// changes gets a new one), so the same price always gives the same text: each formatter
// now keeps the texts it made, up to a bound past which it starts again.
export const FORMATTED_PRICES_REMEMBERED = {
  name: 'formatted prices remembered by their formatter',
  replacements: [
    [`        format(price) {
            // \\u2212 is unicode's minus sign https://www.fileformat.info/info/unicode/char/2212/index.htm
            // we should use it because it has the same width as plus sign +
            const sign = price < 0 ? '\\u2212' : '';`,
    `        format(price) {
            if (this._private__formatted === undefined || this._private__formatted.size >= 1024) {
                this._private__formatted = new Map();
            }
            let text = this._private__formatted.get(price);
            if (text === undefined) {
                text = this._private__formatAfresh(price);
                this._private__formatted.set(price, text);
            }
            return text;
        }
        _private__formatAfresh(price) {
            // \\u2212 is unicode's minus sign https://www.fileformat.info/info/unicode/char/2212/index.htm
            // we should use it because it has the same width as plus sign +
            const sign = price < 0 ? '\\u2212' : '';`],
  ],
};
