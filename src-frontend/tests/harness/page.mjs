// Page-test harness: the built page in the real engine (MiniBrowser driven by
// WebKitWebDriver, under a private Xvfb when DISPLAY is unset), with the real bridge
// script over a fake transport (see fake-transport.js).
//
// Usage, one browser per test file:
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
// page.run(fn, ...args) runs fn in the page and returns its (JSON-able) result; an async
// fn is awaited. page.send(...) delivers `command` events through lumoraHost.deliver and
// waits until the command queue is idle; page.deliver(...) only delivers. page.invokes()
// gives the recorded host calls, page.consoleLines(level) the page's console output,
// page.pixelColumns(dataUrl, [r, g, b]) the columns of an image that hold a colour.
// page.load('?reject=frontend_ready') refuses that host call; page.navigate('?bridge=0')
// opens the page without any bridge (and does not wait for the bootstrap).
// Run everything with `npm run test:page`.
import { Builder } from 'selenium-webdriver';
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { writeFile } from 'node:fs/promises';
import { ensureDisplay } from './display.mjs';
import { startServer } from './server.mjs';

const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const WINDOW = { width: 1400, height: 900 };

async function freePort() {
  const probe = createServer();
  await new Promise((resolve) => probe.listen(0, '127.0.0.1', resolve));
  const { port } = probe.address();
  await new Promise((resolve) => probe.close(resolve));
  return port;
}

async function startWebDriver() {
  const port = await freePort();
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: 'ignore' });
  const url = `http://127.0.0.1:${port}`;
  for (let attempt = 0; attempt < 100; attempt++) {
    try {
      const reply = await fetch(`${url}/status`);
      if (reply.ok) return { url, stop: () => driverProcess.kill() };
    } catch {
      // not listening yet
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  driverProcess.kill();
  throw new Error('WebKitWebDriver did not start');
}

// Serialises a function with its arguments for execution in the page.
function script(fn, args) {
  return `return (${fn}).apply(null, ${JSON.stringify(args)});`;
}

export async function openPage() {
  const stopDisplay = await ensureDisplay();
  const server = await startServer();
  const webDriver = await startWebDriver();
  let driver;
  try {
    driver = await new Builder()
      .usingServer(webDriver.url)
      .withCapabilities({
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] },
      })
      .build();
    await driver.manage().window().setRect(WINDOW);
    await driver.manage().setTimeouts({ script: 30000 });
  } catch (error) {
    webDriver.stop();
    server.close();
    stopDisplay();
    throw error;
  }

  const page = {
    driver,
    baseUrl: server.url,

    // Loads a fresh page and waits until the bootstrap has subscribed to commands
    // (with a bridge) or given up looking for one (with ?bridge=0, about 2.5 s).
    async load(query = '') {
      await page.navigate(query);
      await page.waitFor(() => !document.getElementById('loading')
        || window.__invokes?.some((call) => call.command === 'frontend_ready'), 10000);
      // The subscription follows frontend_ready's promise; one task later it exists.
      await page.run(() => new Promise((resolve) => setTimeout(resolve, 0)));
    },

    // Opens the page and waits until its scripts have run. The old document is marked
    // first: the driver may return before the new one has replaced it.
    async navigate(query = '') {
      await page.run(() => { window.__replaced = true; }).catch(() => {});
      await driver.get(server.url + query);
      await page.waitFor(() => !window.__replaced && document.readyState === 'complete', 10000);
    },

    async run(fn, ...args) {
      return driver.executeScript(script(fn, args));
    },

    // Polls fn in the page until it returns a truthy value.
    async waitFor(fn, timeoutMs = 5000, ...args) {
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

    async waitForIdle(timeoutMs = 10000) {
      await page.waitFor(() => !window.CommandQueue.isProcessing && window.CommandQueue.queue.length === 0, timeoutMs);
      // Let the toolkit paint what the commands changed.
      await page.run(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    },

    async send(...commands) {
      await page.deliver(...commands);
      await page.waitForIdle();
    },

    async invokes(command) {
      const calls = await page.run(() => window.__invokes);
      return command === undefined ? calls : calls.filter((call) => call.command === command);
    },

    async consoleLines(level) {
      const lines = await page.run(() => window.__console);
      return lines.filter((line) => level === undefined || line.level === level).map((line) => line.text);
    },

    // The columns, left to right, in which a PNG data URL (decoded by the page) has
    // pixels within `tolerance` of the colour [r, g, b] in every channel.
    async pixelColumns(url, colour, tolerance = 0) {
      return page.run(async (source, [r, g, b], within) => {
        const image = new Image();
        image.src = source;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = image.width;
        canvas.height = image.height;
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
        const near = (value, wanted) => Math.abs(value - wanted) <= within;
        const columns = new Set();
        for (let at = 0; at < pixels.length; at += 4) {
          if (near(pixels[at], r) && near(pixels[at + 1], g) && near(pixels[at + 2], b)) columns.add((at / 4) % canvas.width);
        }
        return [...columns].sort((a, b) => a - b);
      }, url, colour, tolerance);
    },

    async screenshot(path) {
      await writeFile(path, await driver.takeScreenshot(), 'base64');
    },

    async close() {
      try {
        await driver.quit();
      } finally {
        webDriver.stop();
        server.close();
        stopDisplay();
      }
    },
  };
  return page;
}
