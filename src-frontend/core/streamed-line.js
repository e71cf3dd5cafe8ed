// A command line long enough that the host hands it over in parts (a full load of a
// million candles is 76 MB of text) is parsed as its parts arrive, not once it is
// whole: the elements of its top-level "data" list are parsed a part's worth at a time,
// and each part's text is let go as soon as its elements are taken. Joined first, the
// parts, the joined text and the parsed points were all alive at once, several hundred
// megabytes for a million candles, and parsing waited for the last byte.
//
// The result is what JSON.parse of the whole line gives. The list is found near the
// start of the line, where the text before it, closed on the spot, parses as an object
// holding it. Then each part is cut after its last "}" that a "," follows, and
// the elements before the cut are parsed on their own: a cut inside a string or inside
// a nested value leaves that text unparseable (its string or its element is left open),
// so a chunk that parses is whole elements, the same ones the whole line holds; a chunk
// that does not parse waits to be joined with the next part. When the line ends, the
// members before the list and the rest (the last elements and the members after the
// list) are parsed apart and joined. A line without such a list is parsed whole. The
// points of a full load (set_series_data) are kept as rows ready for the chart toolkit
// where they allow it (load-rows.js).
import { LoadRows } from './load-rows.js';

const DATA_LIST = /"data"\s*:\s*\[/g;
// How far into the line the list must begin.
const HEAD_LIMIT = 64 * 1024;
// Tries at finding a cut in one part's worth of text before waiting for the next part.
const CUT_TRIES = 8;
const JSON_SPACE = /[ \t\n\r]/;

// Where the top-level data list opens: the index just past its `"data": [`, and the
// members before it; null when there is none. The text before it must be the start of an
// object in which that list is a member: closed on the spot, it parses, with an empty
// list there.
function dataListStart(text) {
  DATA_LIST.lastIndex = 0;
  if (text.length > HEAD_LIMIT) text = text.slice(0, HEAD_LIMIT);
  for (let match = DATA_LIST.exec(text); match !== null; match = DATA_LIST.exec(text)) {
    const end = match.index + match[0].length;
    try {
      const opened = JSON.parse(`${text.slice(0, end)}]}`);
      if (Array.isArray(opened.data) && opened.data.length === 0) return { end, opened };
    } catch {
      // Inside a string or a nested value: look further on.
    }
  }
  return null;
}

// Where the elements before the last "}," end: the index after that "}", and the
// index after its ",". Null when there is none.
function lastCut(text, before) {
  let close = text.lastIndexOf('}', before);
  for (let tries = 0; close !== -1 && tries < CUT_TRIES; tries++) {
    let next = close + 1;
    while (next < text.length && JSON_SPACE.test(text[next])) next++;
    if (text[next] === ',') return { end: close + 1, rest: next + 1 };
    close = text.lastIndexOf('}', close - 1);
  }
  return null;
}

// A top-level key that neither the text before the list nor the text after it holds.
function freeKey(...texts) {
  for (let n = 0; ; n++) {
    const key = `lumora streamed data ${n}`;
    if (!texts.some((text) => text.includes(key))) return key;
  }
}

// The members before the list and those after it, parsed apart, joined as JSON.parse
// joins an object's members: a name met twice keeps its first place and its last value.
function joinMembers(before, after, listKey, list) {
  const command = {};
  // As JSON.parse makes them: own properties, "__proto__" included.
  const define = (name, value) => Object.defineProperty(command, name,
    { value, writable: true, enumerable: true, configurable: true });
  for (const name of Object.keys(before)) define(name === listKey ? 'data' : name, name === listKey ? list : before[name]);
  for (const name of Object.keys(after)) {
    if (name !== listKey) define(name, after[name]);
  }
  return command;
}

export class StreamedLine {
  constructor() {
    this.head = ''; // the text up to and with the list's opening bracket, once found
    this.pending = ''; // text not parsed yet
    this.elements = []; // the list's elements parsed so far, unless kept as rows
    this.rows = undefined; // LoadRows of a full load's points; null when they are not so kept
    this.whole = false; // no list near the start: the line is parsed whole
  }

  add(part) {
    if (this.whole || !this.head) {
      this.pending += part;
      if (this.whole) return;
      const start = dataListStart(this.pending);
      if (start === null) {
        this.whole = this.pending.length > HEAD_LIMIT;
        return;
      }
      this.head = this.pending.slice(0, start.end);
      part = this.pending.slice(start.end);
      this.pending = '';
      if (start.opened.action !== 'set_series_data') this.rows = null;
    }
    if (this.rows) part = this.scanRows(part);
    // The cut is looked for in the new part only, and the text before it is copied once,
    // into the text that is parsed: each part's worth of text is copied as few times as
    // it can be, since all of it is garbage soon after. The last element in the part
    // may be cut short by its end.
    const cut = lastCut(part, part.length - 1);
    let chunk = null;
    if (cut !== null) {
      try {
        chunk = JSON.parse(`[${this.pending}${part.slice(0, cut.end)}]`);
      } catch {
        // The cut lies inside a value: the text waits for more.
      }
    }
    if (chunk === null) {
      this.pending += part;
      return;
    }
    this.take(chunk);
    this.pending = part.slice(cut.rest);
  }

  // A full load's points that are written as its rows expect are read straight from the
  // part (LoadRows.scan): first the one cut short at the end of the last part, then the
  // others. Returns the text left for JSON.parse: from the first point it did not read.
  scanRows(part) {
    let start = 0;
    if (this.pending) {
      const end = part.indexOf('},');
      if (end === -1) return part;
      const straddling = this.pending + part.slice(0, end + 2);
      const read = this.rows.scan(straddling, 0);
      if (read === 0) return part;
      this.pending = '';
      if (read < straddling.length) return straddling.slice(read) + part.slice(end + 2);
      start = end + 2;
    }
    return part.slice(this.rows.scan(part, start));
  }

  // Elements parsed in order: as rows while every one allows it, else as they are.
  take(elements) {
    if (this.rows === undefined) this.rows = LoadRows.shapedAs(elements[0]);
    if (this.rows?.take(elements)) return;
    if (this.rows) {
      this.elements = this.rows.toPoints();
      this.rows = null;
    }
    for (const element of elements) this.elements.push(element);
  }

  // The parsed line; a line that is not valid JSON throws a SyntaxError.
  finish() {
    if (!this.head) return JSON.parse(this.pending);
    const taken = this.rows ? this.rows.length : this.elements.length;
    if (taken > 0 && /^\s*\]/.test(this.pending)) {
      throw new SyntaxError('JSON Parse error: Unexpected comma at the end of the data list');
    }
    const keyStart = this.head.lastIndexOf('"data"');
    const key = JSON.stringify(freeKey(this.head, this.pending));
    // The text before the list, closed where the list began; and the list's last
    // elements with what follows them, opened as the list began.
    const before = JSON.parse(`${this.head.slice(0, keyStart)}${key}:[]}`);
    const after = JSON.parse(`{${key}:[${this.pending}`);
    const listKey = JSON.parse(key);
    if (after[listKey].length > 0) this.take(after[listKey]);
    return joinMembers(before, after, listKey, this.rows ?? this.elements);
  }
}
