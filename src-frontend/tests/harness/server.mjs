// Test-only static server: the built page from src-frontend/dist/, with the fake
// transport and the real bridge script inserted at the start of <head>.
// ?bridge=0 in the page URL leaves the bridge out (standalone page); the fake
// transport then only records the console.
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
  const path = normalize(join(dist, pathname));
  if (!path.startsWith(dist)) throw new Error('outside dist');
  return readFile(path);
}

export async function startServer() {
  const server = createServer(async (request, response) => {
    const url = new URL(request.url, 'http://localhost');
    try {
      const isDocument = url.pathname === '/' || url.pathname === '/index.html';
      const body = isDocument ? await documentFor(url) : await fileFor(url.pathname);
      const type = isDocument ? TYPES['.html'] : (TYPES[extname(url.pathname)] ?? 'application/octet-stream');
      response.writeHead(200, { 'content-type': type, 'cache-control': 'no-store' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}
