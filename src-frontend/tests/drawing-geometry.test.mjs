// The drawings' geometry: times and prices to pane pixels, culling and distances. Run by
// Node alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  FAR_OFF, SpanIndex, besidePane, clipSegment, distanceToRect, distanceToSegment, farX, readingAngle, zoneLeftX, zoneRightX,
} from '../annotations/drawing-geometry.js';

// A chart whose bars lie at 100, 200, ..., 900 seconds, 10 pixels apart from x = 10;
// the view shows the bars from 300 to 700 in a pane 500 pixels wide.
const scales = {
  width: 500,
  barX: (seconds) => (seconds % 100 === 0 && seconds >= 100 && seconds <= 900 ? seconds / 10 : null),
  side: (seconds) => (seconds < 300 ? -1 : seconds > 700 ? 1 : 0),
};

test('times to x: bars, times that are no bar on either side of the view, and times without a place', () => {
  const cases = [
    // [seconds, farX (boxes, line tools), zoneLeftX, zoneRightX (position tools)]
    [500, 50, 50, 50],
    [100, 10, 10, 10], // a bar scrolled out of view keeps its place
    [250, -FAR_OFF, 0, 500], // no bar, before the view
    [950, 500 + FAR_OFF, null, 500], // no bar, after the view
    [550, null, null, 500], // between two bars in view
    [null, null, null, 500], // absent
  ];
  for (const [seconds, far, left, right] of cases) {
    assert.deepEqual([farX(scales, seconds), zoneLeftX(scales, seconds), zoneRightX(scales, seconds)], [far, left, right], `${seconds}`);
  }
});

test('a segment clipped to a rectangle', () => {
  const rect = { left: 0, top: 0, right: 100, bottom: 50 };
  const cases = [
    ['inside', [10, 10, 90, 40], [0, 1]],
    ['through both sides', [-100, 25, 200, 25], [1 / 3, 2 / 3]],
    ['from inside out through the bottom', [50, 25, 50, 125], [0, 0.25]],
    ['wholly above', [0, -10, 100, -5], null],
    ['on the line of an edge', [-10, 0, 10, 0], [0.5, 1]],
    ['beside a corner', [90, -20, 120, 10], null],
    ['a point inside', [5, 5, 5, 5], [0, 1]],
    ['a point outside', [-5, 5, -5, 5], null],
  ];
  for (const [name, [x1, y1, x2, y2], expected] of cases) {
    const clipped = clipSegment(x1, y1, x2, y2, rect);
    if (expected === null) assert.equal(clipped, null, name);
    else assert.ok(clipped && clipped.every((t, n) => Math.abs(t - expected[n]) < 1e-12), `${name}: ${clipped}`);
  }
});

test('distances from a point to a segment, a ray and a rectangle', () => {
  const cases = [
    ['beside the middle of a segment', distanceToSegment(5, 3, 0, 0, 10, 0), 3],
    ['past its end', distanceToSegment(13, 4, 0, 0, 10, 0), 5],
    ['before its start', distanceToSegment(-3, -4, 0, 0, 10, 0), 5],
    ['past the second point of a ray', distanceToSegment(40, 2, 0, 0, 10, 0, true), 2],
    ['behind the start of a ray', distanceToSegment(-6, 8, 0, 0, 10, 0, true), 10],
    ['to a segment of no length', distanceToSegment(3, 4, 0, 0, 0, 0), 5],
    ['inside a rectangle', distanceToRect(5, 5, { left: 0, top: 0, width: 10, height: 10 }), 0],
    ['beside a rectangle', distanceToRect(13, 5, { left: 0, top: 0, width: 10, height: 10 }), 3],
    ['off a corner', distanceToRect(13, 14, { left: 0, top: 0, width: 10, height: 10 }), 5],
  ];
  for (const [name, distance, expected] of cases) assert.ok(Math.abs(distance - expected) < 1e-12, `${name}: ${distance}`);
});

test('text along a segment never reads upside down', () => {
  const degrees = (radians) => Math.round((radians * 180) / Math.PI);
  const cases = [
    ['rising to the right', [0, 0, 10, -10], -45],
    ['falling to the right', [0, 0, 10, 10], 45],
    ['rising to the left', [10, 0, 0, -10], 45],
    ['falling to the left', [10, 0, 0, 10], -45],
    ['right to left, level', [10, 0, 0, 0], 0],
    ['straight down', [0, 0, 0, 10], 90],
  ];
  for (const [name, segment, expected] of cases) assert.equal(degrees(readingAngle(...segment)), expected, name);
});

test('shapes beside the pane', () => {
  assert.deepEqual(
    [[-50, -1], [-50, 0], [501, 600], [500, 600], [-20, -10, 10], [511, 600, 10]].map(([left, right, margin]) => besidePane(left, right, 500, margin)),
    [true, false, true, false, false, true],
  );
});

test('the span index finds the drawings a time window meets, in creation order, at any count', () => {
  const spans = [
    // [creation order, from, to]
    [0, 100, 200], [1, 150, 160], [2, 300, 400], [3, -Infinity, 120], [4, 390, Infinity], [5, 500, 500], [6, 50, 1000],
  ];
  const index = new SpanIndex(spans, ([, from, to]) => [from, to], ([order]) => order);
  const cases = [
    [[0, 90], [3, 6]],
    [[155, 155], [0, 1, 6]],
    [[401, 499], [4, 6]],
    [[500, 500], [4, 5, 6]],
    [[2000, 3000], [4]],
    [[-Infinity, Infinity], [0, 1, 2, 3, 4, 5, 6]],
  ];
  for (const [[from, to], expected] of cases) {
    assert.deepEqual(index.query(from, to).map(([order]) => order), expected, `${from}..${to}`);
  }

  // Many blocks: every answer is what a scan of all spans finds.
  const many = Array.from({ length: 1000 }, (_, n) => [n, (n * 7919) % 1000, ((n * 7919) % 1000) + (n % 13 === 0 ? 400 : n % 5)]);
  const large = new SpanIndex(many, ([, from, to]) => [from, to], ([order]) => order);
  for (const [from, to] of [[0, 10], [500, 520], [990, 2000], [-5, -1]]) {
    const scanned = many.filter(([, a, b]) => a <= to && b >= from).map(([order]) => order);
    assert.deepEqual(large.query(from, to).map(([order]) => order), scanned, `${from}..${to}`);
  }
});
