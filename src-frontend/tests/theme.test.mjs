import { before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';

let page;
before(async () => { page = await openPage(); await page.load(); });
after(() => page.close());

test('the skeleton: title, drag regions, window buttons and the static panels', async () => {
  const skeleton = await page.run(() => ({
    title: document.title,
    lang: document.documentElement.lang,
    dragRegions: [...document.querySelectorAll('[data-lumora-drag-region]')].map((element) => element.id),
    appTitle: getComputedStyle(document.getElementById('app-title')).textTransform,
    buttons: [...document.querySelectorAll('.titlebar-right .titlebar-button')].map((button) => button.id),
    hiddenAtStart: ['trade-panel', 'positions-panel', 'history-content']
      .filter((id) => getComputedStyle(document.getElementById(id)).display === 'none'),
    cells: [...document.getElementById('chart-container').children].map((cell) => [
      cell.id, [...cell.children].map((child) => child.getAttribute('class').split(' ')[0]).join(' '),
    ]),
    layoutItems: [...document.querySelectorAll('.submenu .menu-item')].map((item) => item.textContent.trim()),
  }));
  assert.deepEqual(skeleton, {
    title: 'Initializing...',
    lang: 'en',
    dragRegions: ['titlebar', 'titlebar-left', 'app-title'],
    appTitle: 'uppercase',
    buttons: ['titlebar-minimize', 'titlebar-maximize', 'titlebar-close'],
    hiddenAtStart: ['trade-panel', 'positions-panel', 'history-content'],
    cells: [0, 1, 2, 3].map((n) => [
      `chart-cell-${n}`, 'chart-legend tv-lightweight-charts floating-tooltip drawing-toolbar',
    ]),
    layoutItems: ['Single Chart', '2x1 Vertical', '1x2 Horizontal', '1 Top + 2 Bottom', '2x2 Grid'],
  });
});

test('"hidden" beats an inline display, and the title bar stacks above the loading overlay', async () => {
  const state = await page.run(() => {
    const cell = document.getElementById('chart-cell-0');
    cell.classList.add('hidden');
    cell.style.display = 'block';
    const hidden = getComputedStyle(cell).display;
    cell.classList.remove('hidden');
    return {
      hidden,
      titlebar: getComputedStyle(document.getElementById('titlebar')).zIndex,
      loading: document.styleSheets[0] && [...document.styleSheets[0].cssRules]
        .find((rule) => rule.selectorText === '#loading').style.zIndex,
    };
  });
  assert.deepEqual(state, { hidden: 'none', titlebar: '10001', loading: '9999' });
});

test('a notification shows above the open settings dialog', async () => {
  const onTop = await page.run(async () => {
    document.getElementById('modal-overlay').classList.add('active');
    window.showNotification('above the dialog', 'info', 5000);
    const notification = document.querySelector('.notification');
    await Promise.all(notification.getAnimations().map((animation) => animation.finished));
    const box = notification.getBoundingClientRect();
    const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    document.getElementById('modal-overlay').classList.remove('active');
    return hit === notification;
  });
  assert.equal(onTop, true);
});

// Whatever a chart draws in its cell (the legend at 1000, boxes at 9999) stays in the cell,
// under the floating panels, whether the cell is the active one or not.
test('the trading and trend panels show above every chart cell, active or not', async () => {
  await page.send({ action: 'set_trading_visibility', data: { visible: true } });
  const onTop = await page.run(() => {
    const cell = document.getElementById('chart-cell-0');
    const probe = document.createElement('div');
    cell.append(probe);
    const panelOnTop = (id) => {
      const panel = document.getElementById(id);
      const box = panel.getBoundingClientRect();
      const [x, y] = [box.left + box.width / 2, box.top + box.height / 2];
      Object.assign(probe.style, { position: 'fixed', left: `${x - 5}px`, top: `${y - 5}px`, width: '10px', height: '10px', zIndex: '9999' });
      return panel.contains(document.elementFromPoint(x, y));
    };
    const ids = ['trade-panel', 'positions-panel', 'trend-info'];
    const inactive = ids.filter(panelOnTop);
    cell.classList.add('active');
    const active = ids.filter(panelOnTop);
    cell.classList.remove('active');
    probe.remove();
    return { inactive, active };
  });
  await page.send({ action: 'set_trading_visibility', data: { visible: false } });
  const all = ['trade-panel', 'positions-panel', 'trend-info'];
  assert.deepEqual(onTop, { inactive: all, active: all });
});

test('fonts come from the page\'s own origin and nothing else is requested', async () => {
  const state = await page.run(async () => {
    await document.fonts.ready;
    await Promise.all([document.fonts.load('700 12px Inter'), document.fonts.load('600 12px "JetBrains Mono"')]);
    return {
      loaded: [...document.fonts].filter((face) => face.status === 'loaded')
        .map((face) => `${face.family.replaceAll('"', '')} ${face.weight}`).sort(),
      foreign: performance.getEntriesByType('resource').map((entry) => entry.name)
        .filter((name) => new URL(name).origin !== location.origin),
    };
  });
  assert.ok(state.loaded.includes('Inter 700') && state.loaded.includes('JetBrains Mono 600'), state.loaded.join());
  assert.deepEqual(state.foreign, []);
});

// The glow behind the charts: radial-gradient(circle at 50% 10%, #1a1a2e, #050505 80%)
// of the window, where 100% reaches the farthest corner.
test('the backdrop draws the theme\'s glow: #1a1a2e at the top centre, #050505 from 80% of the way to a far corner', async () => {
  await page.load();
  const colours = await page.run(() => {
    const canvas = document.getElementById('backdrop');
    const context = canvas.getContext('2d');
    const { width, height } = canvas;
    // A point that fraction of the way from the centre to the bottom right corner.
    const along = (fraction) => [...context.getImageData(Math.round(width / 2 + fraction * (width / 2 - 1)),
      Math.round(height * 0.1 + fraction * (height * 0.9 - 1)), 1, 1).data.slice(0, 3)];
    return {
      size: [width, height, window.innerWidth * devicePixelRatio, window.innerHeight * devicePixelRatio],
      centre: along(0),
      halfway: along(0.4),
      beyond: along(0.85),
      corner: along(1),
    };
  });
  const near = (got, want) => got.every((channel, k) => Math.abs(channel - want[k]) <= 2);
  assert.equal(colours.size[0], colours.size[2]);
  assert.equal(colours.size[1], colours.size[3]);
  const expected = { centre: [0x1a, 0x1a, 0x2e], halfway: [0x10, 0x10, 0x1a], beyond: [5, 5, 5], corner: [5, 5, 5] };
  for (const [point, colour] of Object.entries(expected)) assert.ok(near(colours[point], colour), `${point}: ${colours[point]}`);
});
