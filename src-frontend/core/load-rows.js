// The points of a full load, kept as the chart toolkit's rows will hold them rather than
// as a million small objects: each point's time in one list of numbers, and the four
// values the toolkit makes a row's values of in lists of numbers of a fixed length, which
// the toolkit's rows then read from where they are (toolkit-fixes/single-series-load.mjs,
// setDataRows). Parsed objects took 64 bytes and a slot a point and lived until the
// toolkit had made its own rows of them; an array of four values a point took 66 bytes
// and lived as long as the rows.
//
// Two shapes of point are kept so, each an object of numbers with exactly these fields in
// this order (the order the text had, so that the objects can be made again as they were):
// a candle, whose values are those of a candlestick or bar row, and a time with a value,
// whose values are those of a line, area, histogram or baseline row.
const SHAPES = [
  { fields: ['time', 'open', 'high', 'low', 'close'], seriesTypes: new Set(['Candlestick', 'Bar']),
    fromPoint: (point) => [point.open, point.high, point.low, point.close],
    fromNumbers: [1, 2, 3, 4] },
  { fields: ['time', 'value'], seriesTypes: new Set(['Line', 'Area', 'Histogram', 'Baseline']),
    fromPoint: (point) => [point.value, point.value, point.value, point.value],
    fromNumbers: [1, 1, 1, 1] },
];
// How each field of a point is written in compact JSON, before its number.
for (const shape of SHAPES) shape.marks = shape.fields.map((name, k) => `${k === 0 ? '{' : ','}"${name}":`);

const [MINUS, DOT, ZERO, NINE, LOWER_E, UPPER_E, CLOSE, COMMA] = ['-', '.', '0', '9', 'e', 'E', '}', ','].map((c) => c.charCodeAt(0));
// Powers of ten that a double holds exactly, and the largest integer it holds exactly.
const EXACT_POWERS = Array.from({ length: 23 }, (_, k) => 10 ** k);
const EXACT_INTEGER = 2 ** 53;

// The JSON number written at `at`, when it is a plain decimal whose digits make an
// integer below 2^53 and which has at most 22 decimals: its value is that integer
// divided by a power of ten, both exact, and one division rounds correctly, as JSON.parse
// does. Undefined for any other text (an exponent, more digits, no number at all).
const scanned = { value: 0, end: 0 };
function plainNumber(text, at) {
  let index = at;
  const negative = text.charCodeAt(index) === MINUS;
  if (negative) index += 1;
  const first = text.charCodeAt(index);
  if (!(first >= ZERO && first <= NINE)) return undefined;
  let digits = 0;
  let decimals = 0;
  let code = first;
  if (first === ZERO) {
    index += 1;
    code = text.charCodeAt(index);
  } else {
    while (code >= ZERO && code <= NINE) {
      digits = digits * 10 + (code - ZERO);
      index += 1;
      code = text.charCodeAt(index);
    }
  }
  if (code === DOT) {
    index += 1;
    code = text.charCodeAt(index);
    if (!(code >= ZERO && code <= NINE)) return undefined;
    while (code >= ZERO && code <= NINE) {
      digits = digits * 10 + (code - ZERO);
      decimals += 1;
      index += 1;
      code = text.charCodeAt(index);
    }
  }
  if (code === LOWER_E || code === UPPER_E || digits >= EXACT_INTEGER || decimals >= EXACT_POWERS.length) return undefined;
  const magnitude = decimals === 0 ? digits : digits / EXACT_POWERS[decimals];
  scanned.value = negative ? -magnitude : magnitude;
  scanned.end = index;
  return scanned;
}

const FIRST_CAPACITY = 1024;
// Row values come in lists of this many points' worth, 2 MB each: the lists fill one after
// another, so none is copied as the load grows and at most one is partly empty.
const POINTS_PER_CHUNK = 1 << 16;
const ROW_VALUES = 4;

// Whether the point is an object with exactly the fields, in their order, all numbers.
function hasShape(point, fields) {
  if (typeof point !== 'object' || point === null) return false;
  let seen = 0;
  for (const name in point) {
    if (name !== fields[seen] || typeof point[name] !== 'number') return false;
    seen += 1;
  }
  return seen === fields.length;
}

export class LoadRows {
  // The rows for points shaped as `first`, or null when it has neither shape.
  static shapedAs(first) {
    const shape = SHAPES.find(({ fields }) => hasShape(first, fields));
    return shape ? new LoadRows(shape) : null;
  }

  constructor(shape) {
    this.shape = shape;
    this.length = 0;
    this._times = new Float64Array(FIRST_CAPACITY);
    this._valueChunks = [];
  }

  // Takes every point of the list, or none of them (false) when one is shaped otherwise.
  take(points) {
    const { fields, fromPoint } = this.shape;
    if (!points.every((point) => hasShape(point, fields))) return false;
    for (const point of points) this._add(point.time, ...fromPoint(point));
    return true;
  }

  // Reads points straight from compact JSON text from `start` on, each as its shape
  // writes it (no spaces, the fields in order, plain decimals) and followed by a comma,
  // without the objects JSON.parse would make of them; stops at the first text that is
  // anything else. Returns where it stopped: just past the last comma it read.
  scan(text, start) {
    const { marks, fromNumbers: [open, high, low, close] } = this.shape;
    const numbers = new Array(marks.length);
    let at = start;
    for (;;) {
      let index = at;
      for (let k = 0; k < marks.length; k++) {
        if (!text.startsWith(marks[k], index)) return at;
        const number = plainNumber(text, index + marks[k].length);
        if (number === undefined) return at;
        numbers[k] = number.value;
        index = number.end;
      }
      if (text.charCodeAt(index) !== CLOSE || text.charCodeAt(index + 1) !== COMMA) return at;
      this._add(numbers[0], numbers[open], numbers[high], numbers[low], numbers[close]);
      at = index + 2;
    }
  }

  _add(time, open, high, low, close) {
    const index = this.length;
    if (index === this._times.length) {
      const grown = new Float64Array(2 * index);
      grown.set(this._times);
      this._times = grown;
    }
    this._times[index] = time;
    const slot = index % POINTS_PER_CHUNK;
    if (slot === 0) this._valueChunks.push(new Float64Array(ROW_VALUES * POINTS_PER_CHUNK));
    const chunk = this._valueChunks[this._valueChunks.length - 1];
    const at = ROW_VALUES * slot;
    chunk[at] = open;
    chunk[at + 1] = high;
    chunk[at + 2] = low;
    chunk[at + 3] = close;
    this.length = index + 1;
  }

  // The four row values of the point at `index`.
  valuesAt(index) {
    const chunk = this._valueChunks[Math.floor(index / POINTS_PER_CHUNK)];
    const at = ROW_VALUES * (index % POINTS_PER_CHUNK);
    return [chunk[at], chunk[at + 1], chunk[at + 2], chunk[at + 3]];
  }

  // Whether every row's time is later than the one before: one pass, true for the usual load.
  ascending() {
    for (let index = 1; index < this.length; index++) {
      if (!(this._times[index] > this._times[index - 1])) return false;
    }
    return true;
  }

  // Whether a series of the toolkit's kind draws these values as they are.
  suits(seriesType) {
    return this.shape.seriesTypes.has(seriesType);
  }

  // What the toolkit's setDataRows takes: the times, and the row values in lists of equal
  // length, four numbers a point.
  forToolkit() {
    return { times: this._times.subarray(0, this.length), values: this._valueChunks, points: () => this.toPoints() };
  }

  // The points as the objects they were parsed from.
  toPoints() {
    const [, second, third, fourth, fifth] = this.shape.fields;
    const points = new Array(this.length);
    for (let index = 0; index < this.length; index++) {
      const values = this.valuesAt(index);
      points[index] = this.shape.fields.length === 2
        ? { time: this._times[index], [second]: values[0] }
        : { time: this._times[index], [second]: values[0], [third]: values[1], [fourth]: values[2], [fifth]: values[3] };
    }
    return points;
  }

  // Where a command is written out (a log record, say), as the list it came as.
  toJSON() {
    return this.toPoints();
  }
}
