// Runs every page test file with node --test, one file at a time (each opens its own
// browser), under one private Xvfb when DISPLAY is unset.
import { spawn } from 'node:child_process';
import { readdir } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { ensureDisplay } from './display.mjs';

const testsDir = join(dirname(fileURLToPath(import.meta.url)), '..');
const files = process.argv.length > 2
  ? process.argv.slice(2)
  : (await readdir(testsDir)).filter((name) => name.endsWith('.test.mjs')).sort().map((name) => join(testsDir, name));

const stopDisplay = await ensureDisplay();
const child = spawn(process.execPath, ['--test', '--test-concurrency=1', ...files], { stdio: 'inherit' });
const code = await new Promise((resolve) => child.on('exit', (status, signal) => resolve(status ?? (signal ? 1 : 0))));
stopDisplay();
process.exit(code);
