// Test-only static server: the built page from src-frontend/dist/, with the fake
// transport and the real bridge script inserted at the start of <head>.
// ?bridge=0 in the page URL leaves the bridge out (standalone page); the fake
// transport then only records the console.
// /__test/toolkit.html?build=plain|ours is a bare page with one chart container and
// the scenario runner (toolkit-scenario.js), on the toolkit as published (plain) or
// as we ship it (ours, from dist/).
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { dirname, extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const dist = join(here, '..', '..', 'dist');
const bridgeScript = join(here, '..', '..', '..', 'src', 'shell', 'bridge.js');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.woff2': 'font/woff2',
};

const plainToolkit = join(here, '..', '..', '..', 'node_modules', 'lightweight-charts', 'dist',
  'lightweight-charts.standalone.production.js');
const TOOLKIT_BUILDS = { plain: '/__test/plain-toolkit.js', ours: '/lightweight-charts.js' };

function toolkitPage(url) {
  const build = TOOLKIT_BUILDS[url.searchParams.get('build')];
  if (!build) throw new Error('unknown toolkit build');
  return `<!doctype html><html><head><meta charset="utf-8">
<style>html,body{margin:0;background:#131722}#chart{width:800px;height:500px}</style>
<script src="${build}"></script><script src="/__test/toolkit-scenario.js"></script>
</head><body><div id="chart"></div></body></html>`;
}

const FAKE_TRANSPORT = '<script src="/__test/fake-transport.js"></script>';
const BRIDGE = '<script src="/__test/bridge.js"></script>';

async function documentFor(url) {
  const html = await readFile(join(dist, 'index.html'), 'utf8');
  const scripts = url.searchParams.get('bridge') === '0' ? FAKE_TRANSPORT : FAKE_TRANSPORT + BRIDGE;
  return html.replace('<head>', `<head>${scripts}`);
}

async function fileFor(pathname) {
  if (pathname === '/__test/fake-transport.js') return readFile(join(here, 'fake-transport.js'));
  if (pathname === '/__test/bridge.js') return readFile(bridgeScript);
  if (pathname === '/__test/toolkit-scenario.js') return readFile(join(here, 'toolkit-scenario.js'));
  if (pathname === '/__test/plain-toolkit.js') return readFile(plainToolkit);
  const path = normalize(join(dist, pathname));
  if (!path.startsWith(dist)) throw new Error('outside dist');
  return readFile(path);
}

export async function startServer() {
  const server = createServer(async (request, response) => {
    const url = new URL(request.url, 'http://localhost');
    try {
      const isToolkitPage = url.pathname === '/__test/toolkit.html';
      const isDocument = isToolkitPage || url.pathname === '/' || url.pathname === '/index.html';
      const body = isToolkitPage ? toolkitPage(url) : isDocument ? await documentFor(url) : await fileFor(url.pathname);
      const type = isDocument ? TYPES['.html'] : (TYPES[extname(url.pathname)] ?? 'application/octet-stream');
      response.writeHead(200, { 'content-type': type, 'cache-control': 'no-store' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    // The browser outlives this server when it is shared: its idle connections would
    // keep the test file's process alive.
    close() {
      server.close();
      server.closeAllConnections();
    },
  };
}
