// Runs every page test file with node --test, one file at a time (each opens its own
// browser), under one private Xvfb when DISPLAY is unset. A failing file fails the run:
// nothing is run twice.
import { spawn } from 'node:child_process';
import { readdir } from 'node:fs/promises';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { ensureDisplay } from './display.mjs';

const testsDir = join(dirname(fileURLToPath(import.meta.url)), '..');
const files = process.argv.length > 2
  ? process.argv.slice(2)
  : (await readdir(testsDir)).filter((name) => name.endsWith('.test.mjs')).sort().map((name) => join(testsDir, name));

function runFile(file) {
  const child = spawn(process.execPath, ['--test', '--test-concurrency=1', file], { stdio: 'inherit' });
  return new Promise((resolve) => child.on('exit', (status, signal) => resolve(status ?? (signal ? 1 : 0))));
}

const stopDisplay = await ensureDisplay();
const failed = [];
for (const file of files) {
  if (await runFile(file) !== 0) failed.push(basename(file));
}
stopDisplay();
console.log(`page test files: ${files.length - failed.length} passed, ${failed.length} failed`);
if (failed.length) console.log(`failed: ${failed.join(', ')}`);
process.exit(failed.length ? 1 : 0);
