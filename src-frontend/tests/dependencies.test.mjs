// Dependencies point one way: core publishes what changed and knows nothing of what is
// drawn over it. Run by Node alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const pageDir = join(dirname(fileURLToPath(import.meta.url)), '..');
const IMPORT = /^\s*(?:import|export)\b[^'"]*?\bfrom\s+['"]([^'"]+)['"]|^\s*import\s+['"]([^'"]+)['"]/gm;

async function modulesUnder(folder) {
  const entries = await readdir(join(pageDir, folder), { recursive: true, withFileTypes: true });
  return entries.filter((entry) => entry.isFile() && entry.name.endsWith('.js')).map((entry) => join(entry.parentPath ?? entry.path, entry.name));
}

test('no module of core imports from annotations, chrome or indicators', async () => {
  const backEdges = [];
  for (const file of await modulesUnder('core')) {
    const text = await readFile(file, 'utf8');
    for (const match of text.matchAll(IMPORT)) {
      const target = relative(pageDir, resolve(dirname(file), match[1] ?? match[2]));
      if (/^(annotations|chrome|indicators)\//.test(target)) backEdges.push(`${relative(pageDir, file)} -> ${target}`);
    }
  }
  assert.deepEqual(backEdges, []);
});
