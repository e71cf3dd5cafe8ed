// Runs the page test files (all of them, or those named) with node --test, one file at
// a time, all driving the one browser started for the run on an Xvfb of its own (see
// browser.mjs), each file in a fresh window. Starting a browser costs seconds under load;
// a window, a fraction of that. A failing file fails the run: nothing is run twice.
// Should the browser itself stop answering, the next file gets a new one.
import { spawn } from 'node:child_process';
import { readdir } from 'node:fs/promises';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { shareBrowser, startBrowser } from './browser.mjs';

const testsDir = join(dirname(fileURLToPath(import.meta.url)), '..');
const files = process.argv.length > 2
  ? process.argv.slice(2)
  : (await readdir(testsDir)).filter((name) => name.endsWith('.test.mjs')).sort().map((name) => join(testsDir, name));

let browser = await startBrowser();
let running = null;

// An interrupted run still ends the browser, the driver and the display it started.
for (const [signal, status] of [['SIGINT', 130], ['SIGTERM', 143]]) {
  process.once(signal, async () => {
    running?.kill(signal);
    await browser.stop();
    process.exit(status);
  });
}

function runFile(file) {
  running = spawn(process.execPath, ['--test', '--test-concurrency=1', file], {
    stdio: 'inherit',
    env: shareBrowser(browser),
  });
  return new Promise((resolve) => running.on('exit', (status, signal) => resolve(status ?? (signal ? 1 : 0))));
}

async function freshWindow(file) {
  try {
    await browser.freshWindow();
  } catch (error) {
    console.log(`the browser stopped answering (${error.message}); ${basename(file)} gets a new one`);
    await browser.stop();
    browser = await startBrowser();
  }
}

const failed = [];
for (const [index, file] of files.entries()) {
  if (index > 0) await freshWindow(file);
  if (await runFile(file) !== 0) failed.push(basename(file));
  running = null;
}
await browser.stop();
console.log(`page test files: ${files.length - failed.length} passed, ${failed.length} failed`);
if (failed.length) console.log(`failed: ${failed.join(', ')}`);
process.exit(failed.length ? 1 : 0);
