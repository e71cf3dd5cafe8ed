// A long line parsed as its parts arrive gives what JSON.parse of the whole line gives,
// wherever the parts are cut. (Plain module: no page needed.)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { StreamedLine } from '../core/streamed-line.js';

function streamed(line, partSize) {
  const assembler = new StreamedLine();
  for (let at = 0; at < line.length; at += partSize) assembler.add(line.slice(at, at + partSize));
  return assembler.finish();
}

// What each way of parsing gives, as comparable text: the members in their order, own
// "__proto__" members included, or the error's kind.
function outcome(parse) {
  try {
    return JSON.stringify(parse());
  } catch (error) {
    return error.constructor.name;
  }
}

const LINES = {
  'a full load, with texts that hold the marks parts are cut at':
    '{"action":"set_series_data","chartId":"chart-0","id":"b","data":[{"time":1,"open":1.5,"close":2},'
    + '{"time":2,"text":"a},{b"},{"time":3,"x":{"y":[1,{"z":2}]},"t":"}, {"}],"name":"N"}',
  'spaces, and an earlier "data" member that the list replaces':
    '{"data":5, "a" : 1, "data" : [ {"t":1} , {"t":2} ] , "b":2}',
  'a later "data" member that replaces the list': '{"data":[{"t":1},{"t":2}],"data":7,"c":1}',
  'the list\'s opening inside a text before it, and an own "__proto__" member':
    '{"name":"\\"data\\":[","data":[{"t":1},{"t":2}],"__proto__":{"p":1}}',
  'a "data" that is no list': '{"action":"x","data":{"visible":true,"data":[{"a":1}]}}',
  'elements that are not all objects': '{"data":[1,2,{"a":1},[3],"x",{"b":2}]}',
  'an empty list': '{"data":[]}',
  'a comma after the last element': '{"data":[{"t":1},{"t":2},]}',
  'text after the object': '{"data":[{"t":1},{"t":2}]} x',
  'an element left open': '{"data":[{"t":1},{"t":2],"a":1}',
  'no list at all': '{"action":"hide_loading"}',
};

test('every line, cut into parts of every size, parses as JSON.parse parses it whole', () => {
  for (const [label, line] of Object.entries(LINES)) {
    const expected = outcome(() => JSON.parse(line));
    for (let size = 1; size <= line.length; size++) {
      assert.equal(outcome(() => streamed(line, size)), expected, `${label}, parts of ${size}`);
    }
  }
});

test('a long load comes out whole and in order, its points parsed as the parts arrived', () => {
  const points = Array.from({ length: 20000 }, (_, k) => ({ time: 1_600_000_000 + 60 * k, open: k / 8, close: k % 7 }));
  const line = JSON.stringify({ action: 'set_series_data', chartId: 'chart-0', id: 'x', data: points });
  const assembler = new StreamedLine();
  const partSize = 64 * 1024;
  for (let at = 0; at < line.length; at += partSize) assembler.add(line.slice(at, at + partSize));
  // All but the last part's worth of points are parsed before the line ends.
  assert.ok(assembler.elements.length > points.length - partSize / 40, `${assembler.elements.length} parsed early`);
  assert.deepEqual(assembler.finish(), JSON.parse(line));
});
