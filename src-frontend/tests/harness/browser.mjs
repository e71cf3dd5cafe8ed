// The browser the page tests drive: MiniBrowser under WebKitWebDriver, always on an Xvfb
// of its own, so that no window ever opens on the user's desktop.
//
// startBrowser() starts Xvfb, the driver and one session; the runner does this once per
// run, gives each test file a fresh window (freshWindow) and hands the session to the
// file's process through SHARED_BROWSER_ENV (see shareBrowser). A test file's process
// attaches with attachBrowser(); a file run alone starts a browser of its own. Nothing
// else distinguishes the two.
import { Builder, Session, WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { startVirtualDisplay } from './display.mjs';

const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const CAPABILITIES = {
  browserName: 'MiniBrowser',
  'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] },
};
export const SHARED_BROWSER_ENV = 'LUMORA_PAGE_TEST_BROWSER';

async function freePort() {
  const probe = createServer();
  await new Promise((resolve) => probe.listen(0, '127.0.0.1', resolve));
  const { port } = probe.address();
  await new Promise((resolve) => probe.close(resolve));
  return port;
}

// The driver answers /status once it listens; until then the connection is refused.
async function startWebDriver(display) {
  const port = await freePort();
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], {
    stdio: 'ignore',
    env: { ...process.env, DISPLAY: display },
  });
  const exited = new Promise((resolve) => driverProcess.once('exit', resolve));
  const url = `http://127.0.0.1:${port}`;
  const deadline = Date.now() + 30000;
  for (;;) {
    try {
      if ((await fetch(`${url}/status`)).ok) return { url, stop: () => driverProcess.kill() };
    } catch {
      // not listening yet
    }
    const gone = await Promise.race([exited.then(() => true), new Promise((resolve) => setTimeout(resolve, 50, false))]);
    if (gone || Date.now() > deadline) {
      driverProcess.kill();
      throw new Error(gone ? 'WebKitWebDriver exited at start' : 'WebKitWebDriver did not start within 30 s');
    }
  }
}

// A private display, the driver and one browser session. stop() ends all three. A caller
// that watches the browser's window on a display of its own names it in `display`.
export async function startBrowser({ display: shownOn } = {}) {
  const display = shownOn ? { display: shownOn, stop() {} } : await startVirtualDisplay();
  let webDriver;
  try {
    webDriver = await startWebDriver(display.display);
    const driver = await new Builder().usingServer(webDriver.url).withCapabilities(CAPABILITIES).build();
    const session = await driver.getSession();
    return {
      driver,
      shared: { url: webDriver.url, sessionId: session.getId() },
      // A new window runs in a web process of its own, and closing the old window ends
      // the old process: no file inherits the heap, caches or timers of the files before
      // it (one web process kept for a whole run grew past a gigabyte and was ended
      // part-way through a later file).
      async freshWindow() {
        const old = await driver.getWindowHandle();
        await driver.switchTo().newWindow('window');
        const fresh = await driver.getWindowHandle();
        await driver.switchTo().window(old);
        await driver.close();
        await driver.switchTo().window(fresh);
      },
      async stop() {
        try {
          await driver.quit();
        } catch {
          // the browser is gone already; the driver and the display still go
        } finally {
          webDriver.stop();
          display.stop();
        }
      },
    };
  } catch (error) {
    webDriver?.stop();
    display.stop();
    throw error;
  }
}

// The environment that lets child processes attach to `browser`.
export function shareBrowser(browser, env = process.env) {
  return { ...env, [SHARED_BROWSER_ENV]: JSON.stringify(browser.shared) };
}

// The browser the runner shares, attached, or a new one of this process's own (on
// `options.display` when given). Returns { driver, release }: release() ends only what
// this process started.
export async function attachBrowser(options) {
  const shared = process.env[SHARED_BROWSER_ENV];
  if (!shared) {
    const browser = await startBrowser(options);
    return { driver: browser.driver, release: () => browser.stop() };
  }
  const { url, sessionId } = JSON.parse(shared);
  const driver = new WebDriver(new Session(sessionId, CAPABILITIES), new Executor(new HttpClient(url)));
  return {
    driver,
    // The next file starts with no button or key held (and in a fresh window, which the
    // runner opens).
    release: () => driver.actions().clear(),
  };
}
