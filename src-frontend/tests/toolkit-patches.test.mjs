// The toolkit fixes are applied by text replacement, so their guard is what keeps a
// changed toolkit from being patched wrongly or not at all.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { patchToolkit, TOOLKIT_PATCHES, TOOLKIT_SOURCE } from '../toolkit-patches.mjs';

const patches = [{ name: 'demo', replacements: [['a=t.map(f)', 'a=null'], ['get(){return a}', 'get(){return a??=t.map(f)}']] }];

test('each replacement is applied once where its text stands', () => {
  assert.equal(patchToolkit('x;a=t.map(f);get(){return a};y', patches), 'x;a=null;get(){return a??=t.map(f)};y');
});

test('a missing or repeated text fails the build instead of being skipped', () => {
  const cases = [
    ['missing', 'a=t.map(f);', /"demo".*found it 0 times/],
    ['repeated', 'a=t.map(f);a=t.map(f);get(){return a}', /"demo".*found it 2 times/],
  ];
  for (const [label, source, message] of cases) {
    assert.throws(() => patchToolkit(source, patches), message, label);
  }
});

test('replacement text is taken literally', () => {
  const dollar = [{ name: 'dollar', replacements: [['old', '$&$1']] }];
  assert.equal(patchToolkit('<old>', dollar), '<$&$1>');
});

test('the pinned toolkit takes every fix', async () => {
  const path = fileURLToPath(new URL(`../../node_modules/${TOOLKIT_SOURCE}`, import.meta.url));
  // One fix after the other, as the build applies them: a later fix may build on an
  // earlier one's text.
  let patched = await readFile(path, 'utf8');
  for (const patch of TOOLKIT_PATCHES) {
    patched = patchToolkit(patched, [patch]);
    for (const [before, after] of patch.replacements) {
      assert.ok(patched.includes(after), patch.name);
      // A fix that inserts code keeps the text it was anchored to.
      if (!after.includes(before)) assert.ok(!patched.includes(before), patch.name);
    }
  }
});
