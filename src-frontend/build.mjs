// Builds the page into dist/: the bundled page script, the document, the style sheet,
// the chart toolkit (with our fixes) and the fonts the style sheet names. The host
// embeds dist/ whole.
import { build, transform } from 'esbuild';
import { copyFile, mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { patchToolkit, TOOLKIT_SOURCE } from './toolkit-patches.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, '..');
const dist = join(here, 'dist');
const modules = join(root, 'node_modules');

const FONTS = [
  ['@fontsource/inter/files', 'inter-latin-400-normal.woff2'],
  ['@fontsource/inter/files', 'inter-latin-500-normal.woff2'],
  ['@fontsource/inter/files', 'inter-latin-600-normal.woff2'],
  ['@fontsource/inter/files', 'inter-latin-700-normal.woff2'],
  ['@fontsource/jetbrains-mono/files', 'jetbrains-mono-latin-400-normal.woff2'],
  ['@fontsource/jetbrains-mono/files', 'jetbrains-mono-latin-600-normal.woff2'],
];

// The toolkit's licence asks that changed files say so; its own notice is kept.
const TOOLKIT_BANNER = '/* Changed for Lumora: the fixes in src-frontend/toolkit-patches.mjs, then minified. */';

async function buildToolkit(source) {
  const { code } = await transform(patchToolkit(source), {
    minify: true,
    target: 'es2022',
    legalComments: 'inline',
    banner: TOOLKIT_BANNER,
  });
  await writeFile(join(dist, 'lightweight-charts.js'), code);
}

await rm(dist, { recursive: true, force: true });
await mkdir(join(dist, 'fonts'), { recursive: true });

await build({
  entryPoints: [join(here, 'main.js')],
  outfile: join(dist, 'app.min.js'),
  bundle: true,
  minify: true,
  format: 'iife',
  target: 'es2022',
  legalComments: 'none',
  logLevel: 'warning',
});

await Promise.all([
  copyFile(join(here, 'index.html'), join(dist, 'index.html')),
  copyFile(join(here, 'terminal.css'), join(dist, 'terminal.css')),
  readFile(join(modules, TOOLKIT_SOURCE), 'utf8').then(buildToolkit),
  ...FONTS.map(([dir, file]) => copyFile(join(modules, dir, file), join(dist, 'fonts', file))),
]);
