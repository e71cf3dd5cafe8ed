// What the pointer is on among the hand-drawn drawings, and the magnet. Run by Node alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { hitDrawing, magnetPrice } from '../annotations/drawing-hits.js';

// In painting order: a level at y 100, a trend line from (100, 300) to (300, 200), a
// ray from (500, 400) through (550, 400), a rectangle from (600, 50) to (700, 150),
// and a locked line from (600, 100) to (800, 100), painted last.
const items = [
  { id: 'level', locked: false, handles: [[50, 100]], shape: { type: 'horizontal', y: 100 } },
  { id: 'trend', locked: false, handles: [[100, 300], [300, 200]], shape: { type: 'segment', line: [100, 300, 300, 200] } },
  { id: 'ray', locked: false, handles: [[500, 400], [550, 400]], shape: { type: 'ray', line: [500, 400, 550, 400] } },
  { id: 'box', locked: false, handles: [[600, 50], [700, 150]], shape: { type: 'area', rect: { left: 600, top: 50, width: 100, height: 100 } } },
  { id: 'locked', locked: true, handles: [[600, 100], [800, 100]], shape: { type: 'segment', line: [600, 100, 800, 100] } },
];

test('hit testing: handles before bodies, the topmost drawing wins, locked ones are never hit', () => {
  const cases = [
    // [name, x, y, selected, expected]
    ['on a level, far from its handle', 900, 103, null, { id: 'level', handle: null }],
    ['a level missed by more than the reach', 900, 107, null, null],
    ['on the middle of a trend line', 200, 252, null, { id: 'trend', handle: null }],
    ['beside a trend line', 200, 240, null, null],
    ['past a trend line\'s end', 320, 190, null, null],
    ['near a trend line\'s second handle', 304, 204, null, { id: 'trend', handle: 1 }],
    ['on a ray well beyond its second point', 900, 402, null, { id: 'ray', handle: null }],
    ['behind a ray\'s start', 480, 400, null, null],
    ['inside a rectangle', 650, 120, null, { id: 'box', handle: null }],
    ['a rectangle\'s corner', 698, 148, null, { id: 'box', handle: 1 }],
    ['a locked line over a rectangle: the rectangle', 650, 100, null, { id: 'box', handle: null }],
    ['a locked line beside the rectangle, on the level', 760, 100, 'locked', { id: 'level', handle: null }],
    ['a locked line\'s handle', 800, 100, 'locked', { id: 'level', handle: null }],
    // Where the level's line and the rectangle meet, the rectangle lies on top...
    ['where a level and a rectangle meet', 620, 100, null, { id: 'box', handle: null }],
    // ...unless the level is selected and the pointer is on its handle.
    ['a selected drawing\'s handle under another drawing', 52, 101, 'level', { id: 'level', handle: 0 }],
    ['nothing', 400, 600, null, null],
  ];
  for (const [name, x, y, selected, expected] of cases) {
    assert.deepEqual(hitDrawing(items, x, y, selected), expected, name);
  }
  assert.equal(hitDrawing(items.slice(4), 800, 100, 'locked'), null, 'a locked drawing alone, even on its handle');
});

test('hit testing: of two handles within reach, the nearer is caught', () => {
  const close = [{ id: 'short', locked: false, handles: [[100, 100], [106, 100]], shape: { type: 'segment', line: [100, 100, 106, 100] } }];
  assert.deepEqual(hitDrawing(close, 104, 100), { id: 'short', handle: 1 });
  assert.deepEqual(hitDrawing(close, 102, 100), { id: 'short', handle: 0 });
});

test('the magnet takes the nearest of the bar\'s open, high, low and close', () => {
  const candle = { open: 100, high: 110, low: 95, close: 104 };
  const cases = [
    ['above the high', candle, 130, 110],
    ['between open and close, nearer the close', candle, 103, 104],
    ['between open and close, nearer the open', candle, 101, 100],
    ['below the low', candle, 80, 95],
    ['a line series\' bar', { value: 42 }, 50, 42],
    ['no bar', null, 77, 77],
    ['a whitespace bar', {}, 77, 77],
  ];
  for (const [name, bar, price, expected] of cases) assert.equal(magnetPrice(bar, price), expected, name);
});
