// A long line parsed as its parts arrive gives what JSON.parse of the whole line gives,
// wherever the parts are cut. (Plain module: no page needed.)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { StreamedLine } from '../core/streamed-line.js';
import { LoadRows } from '../core/load-rows.js';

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
  'a full load of candles, kept as rows, then a point that is not a candle':
    '{"action":"set_series_data","id":"c","data":[{"time":1,"open":1,"high":3,"low":0.5,"close":2},'
    + '{"time":2,"open":2,"high":4,"low":1.5,"close":3},{"time":3,"value":7},{"time":4,"open":1,"high":2,"low":0,"close":1}]}',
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

test('a full load\'s candles or values come as rows for the toolkit; any other list as parsed', () => {
  const candles = Array.from({ length: 5000 }, (_, k) => ({ time: 60 * k, open: k, high: k + 2, low: k - 1, close: k + 1 }));
  const values = candles.map(({ time, close }) => ({ time, value: close }));
  const cases = [
    // [action, points, kept as rows, the toolkit's row values of the last point]
    ['set_series_data', candles, true, [4999, 5001, 4998, 5000]],
    ['set_series_data', values, true, [5000, 5000, 5000, 5000]],
    ['set_series_data', candles.map((p, k) => (k === 4000 ? { ...p, color: 'red' } : p)), false],
    ['set_series_data', candles.map(({ time, open, high, low, close }) => ({ time, close, open, high, low })), false],
    ['add_markers_bulk', values, false],
  ];
  for (const [action, points, asRows, lastValues] of cases) {
    const line = JSON.stringify({ action, id: 'x', data: points });
    const { data } = streamed(line, 8192);
    assert.equal(data instanceof LoadRows, asRows, action);
    if (asRows) {
      const rows = data.forToolkit();
      assert.deepEqual([rows.times.length, rows.times[4999]], [5000, 60 * 4999]);
      assert.deepEqual(data.valuesAt(4999), lastValues);
      assert.deepEqual(data.toPoints(), points);
    } else {
      assert.deepEqual(data, points);
    }
  }
});

test('a load longer than one list of row values reads each point\'s values from its own list', () => {
  // 2^16 points a list: the load ends in its second, which holds a parsed point too.
  const candles = Array.from({ length: 70000 }, (_, k) => ({ time: k, open: k, high: k + 0.5, low: k - 0.5, close: k + 0.25 }));
  const line = JSON.stringify({ action: 'set_series_data', id: 'x', data: candles });
  const { data } = streamed(line, 65536);
  assert.ok(data instanceof LoadRows);
  assert.equal(data.forToolkit().values.length, 2);
  for (const k of [0, 65535, 65536, 69999]) assert.deepEqual(data.valuesAt(k), [k, k + 0.5, k - 0.5, k + 0.25], `point ${k}`);
  assert.deepEqual(data.toPoints(), candles);
});

test('numbers read straight from a full load\'s text are the doubles JSON.parse makes, -0 included', () => {
  const tricky = ['-0', '0', '0.1', '100.015', '0.30000000000000004', '9007199254740991', '1.7976931348623157e308',
    '5e-324', '1E3', '123456789012345678', '0.0000000000000000000001', '0.00000000000000000000001', '-12.5'];
  const items = tricky.map((number, k) => `{"time":${1000 + k},"open":${number},"high":${number},"low":1,"close":2}`);
  // Many plain candles around them, so that they fall inside parts read straight.
  const plain = (from) => Array.from({ length: 400 }, (_, k) => `{"time":${from + k},"open":1.25,"high":2,"low":0.5,"close":1}`);
  const line = `{"action":"set_series_data","id":"x","data":[${[...plain(0), ...items, ...plain(2000)].join(',')}]}`;
  const expected = JSON.parse(line).data;
  for (const size of [13, 4096]) {
    const { data } = streamed(line, size);
    assert.ok(data instanceof LoadRows, `parts of ${size}: kept as rows`);
    const points = data.toPoints();
    assert.equal(points.length, expected.length);
    points.forEach((point, k) => {
      for (const field of Object.keys(expected[k])) {
        assert.ok(Object.is(point[field], expected[k][field]), `parts of ${size}, point ${k}, ${field}: ${point[field]}`);
      }
    });
  }
});
