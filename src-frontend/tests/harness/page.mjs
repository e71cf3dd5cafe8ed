// Page-test harness: the built page in the real engine (MiniBrowser driven by
// WebKitWebDriver, on an Xvfb of its own), with the real bridge script over a fake
// transport (see fake-transport.js).
//
// A test file opens one page for its tests and closes it at the end:
//   import { before, after, test } from 'node:test';
//   import { openPage } from './harness/page.mjs';
//   let page;
//   before(async () => { page = await openPage(); });
//   after(() => page.close());
//   test('…', async () => {
//     await page.load();                        // fresh page, bootstrap finished, commands flow
//     await page.send({ action: 'set_layout', layout: '2x2' });   // objects or raw lines
//     const n = await page.run(() => document.querySelectorAll('.chart-cell').length);
//   });
// Under `npm run test:page` (run-tests.mjs) every file drives the one browser of the run,
// one file at a time; run alone (`node --test file`), a file starts a browser of its own.
// Either way the window is 1400 by 900 when the file starts, and page.close() leaves
// nothing of the file's behind. So a file needs no set-up of its own beyond openPage,
// and must leave the browser as it found it: put back what it changes with
// page.driver (the window's size, say) in a finally block.
//
// page.run(fn, ...args) runs fn in the page and returns its (JSON-able) result; an async
// fn is awaited. page.send(...) delivers `command` events through lumoraHost.deliver and
// waits until the command queue is idle; page.deliver(...) only delivers. page.invokes()
// gives the recorded host calls, page.consoleLines(level) the page's console output,
// page.pixelColumns(dataUrl, [r, g, b]) the columns of an image that hold a colour.
// page.useManualClock() makes the page's time move only when the test says so;
// page.recordNotifications() keeps every notification for page.notifications().
// page.load('?reject=frontend_ready') refuses that host call; page.navigate('?bridge=0')
// opens the page without any bridge (and does not wait for the bootstrap).
// Run everything with `npm run test:page`, some files with
// `node src-frontend/tests/harness/run-tests.mjs FILE...`.
import { writeFile } from 'node:fs/promises';
import { attachBrowser } from './browser.mjs';
import { startServer } from './server.mjs';

const WINDOW = { width: 1400, height: 900 };
// How long a page condition may take before a test fails. Generous, as a loaded machine
// can be many times slower than a quiet one, and it costs time only when a test fails.
const PATIENCE_MS = 120000;
// A scenario that one script call runs (toolkit-fixes) takes tens of seconds under load.
const SCRIPT_TIMEOUT_MS = 600000;

// Serialises a function with its arguments for execution in the page.
function script(fn, args) {
  return `return (${fn}).apply(null, ${JSON.stringify(args)});`;
}

// `options.display`: an X display to show the browser on, for a caller that watches its
// window (the gesture benchmark); by default it gets a private one.
export async function openPage(options) {
  const server = await startServer();
  let browser;
  try {
    browser = await attachBrowser(options);
    await browser.driver.manage().window().setRect(WINDOW);
    await browser.driver.manage().setTimeouts({ script: SCRIPT_TIMEOUT_MS });
  } catch (error) {
    await browser?.release();
    server.close();
    throw error;
  }
  const { driver } = browser;

  const page = {
    driver,
    baseUrl: server.url,

    // Loads a fresh page and waits until the bootstrap has subscribed to commands
    // (with a bridge) or given up looking for one (with ?bridge=0, about 2.5 s).
    async load(query = '') {
      await page.navigate(query);
      await page.waitFor(() => !document.getElementById('loading')
        || window.__invokes?.some((call) => call.command === 'frontend_ready'));
      // The subscription follows frontend_ready's promise; one task later it exists.
      await page.run(() => new Promise((resolve) => setTimeout(resolve, 0)));
    },

    // Opens the page and waits until its scripts have run. The old document is marked
    // first: the driver may return before the new one has replaced it.
    async navigate(query = '') {
      await page.run(() => { window.__replaced = true; }).catch(() => {});
      await driver.get(server.url + query);
      await page.waitFor(() => !window.__replaced && document.readyState === 'complete');
    },

    async run(fn, ...args) {
      return driver.executeScript(script(fn, args));
    },

    // Polls fn in the page until it returns a truthy value.
    async waitFor(fn, timeoutMs = PATIENCE_MS, ...args) {
      const deadline = Date.now() + timeoutMs;
      for (;;) {
        const value = await page.run(fn, ...args);
        if (value) return value;
        if (Date.now() > deadline) throw new Error(`waitFor timed out: ${fn}`);
        await new Promise((resolve) => setTimeout(resolve, 25));
      }
    },

    async deliver(...commands) {
      const lines = commands.map((command) => (typeof command === 'string' ? command : JSON.stringify(command)));
      await page.run((payloads) => window.lumoraHost.deliver('command', payloads), lines);
    },

    async waitForIdle(timeoutMs = PATIENCE_MS) {
      await page.waitFor(() => !window.CommandQueue.isProcessing && window.CommandQueue.queue.length === 0, timeoutMs);
      // Let the toolkit paint what the commands changed.
      await page.run(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    },

    async send(...commands) {
      await page.deliver(...commands);
      await page.waitForIdle();
    },

    // From now on, until the next load, the page's clock (performance.now) stands still
    // except when page code calls window.advanceClock(ms). Budgets and delays measured
    // with it (the command queue's passes, the markers' longest wait) then depend only
    // on the time the test says each step takes, never on the machine's speed.
    async useManualClock() {
      await page.run(() => {
        let now = performance.now();
        performance.now = () => now;
        window.advanceClock = (ms) => { now += ms; };
      });
    },

    // Every notification shown from now on (until the next load), as [class, text],
    // whether or not it has gone since: they go after a few seconds, which a test on a
    // loaded machine can outlast.
    async recordNotifications() {
      await page.run(() => {
        window.__notifications = [];
        new MutationObserver((records) => {
          for (const node of records.flatMap((record) => [...record.addedNodes])) {
            if (node.classList?.contains('notification')) window.__notifications.push([node.className, node.textContent]);
          }
        }).observe(document.body, { childList: true, subtree: true });
      });
    },

    async notifications() {
      return page.run(() => window.__notifications);
    },

    async invokes(command) {
      const calls = await page.run(() => window.__invokes);
      return command === undefined ? calls : calls.filter((call) => call.command === command);
    },

    async consoleLines(level) {
      const lines = await page.run(() => window.__console);
      return lines.filter((line) => level === undefined || line.level === level).map((line) => line.text);
    },

    // `read(imageData, ...args)` run in the page on the pixels of a PNG data URL.
    async readImage(url, read, ...args) {
      return driver.executeScript(`return (async (source, args) => {
        const image = new Image();
        image.src = source;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = image.width;
        canvas.height = image.height;
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return (${read})(context.getImageData(0, 0, canvas.width, canvas.height), ...args);
      })(${JSON.stringify(url)}, ${JSON.stringify(args)});`);
    },

    // The columns, left to right, in which a PNG data URL has pixels within `tolerance`
    // of the colour [r, g, b] in every channel.
    async pixelColumns(url, colour, tolerance = 0) {
      return page.readImage(url, ({ data: pixels, width }, [r, g, b], within) => {
        const near = (value, wanted) => Math.abs(value - wanted) <= within;
        const columns = new Set();
        for (let at = 0; at < pixels.length; at += 4) {
          if (near(pixels[at], r) && near(pixels[at + 1], g) && near(pixels[at + 2], b)) columns.add((at / 4) % width);
        }
        return [...columns].sort((a, b) => a - b);
      }, colour, tolerance);
    },

    async screenshot(path) {
      await writeFile(path, await driver.takeScreenshot(), 'base64');
    },

    async close() {
      try {
        await browser.release();
      } finally {
        server.close();
      }
    },
  };
  return page;
}
