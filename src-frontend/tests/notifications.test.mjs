import { before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());

// Longer than any test takes, however slow the machine: notifications remove themselves.
const LASTING_MS = 600000;

function containerState() {
  const container = document.getElementById('notification-container');
  const { style } = container;
  return {
    placement: [style.position, style.top, style.right, style.bottom, style.left, style.flexDirection, style.zIndex],
    texts: [...container.children].map((child) => child.textContent),
  };
}

test('a controller notification first puts every notification at the bottom left, newest on top', async () => {
  await page.load();
  await page.send({ action: 'show_notification', data: { message: 'from controller', duration: LASTING_MS } });
  await page.run((ms) => window.showNotification('from page', 'info', ms), LASTING_MS);
  const state = await page.run(containerState);
  assert.deepEqual(state.placement, ['fixed', '', '', 'calc(var(--dock-height, 0px) + var(--notification-lift, 0px) + 20px)', '20px', 'column-reverse', '10000']);
  assert.deepEqual(state.texts, ['from controller', 'from page']);
});

test('with the drawing toolbars shown, a controller notification stacks above the bottom-left one', async () => {
  await page.load();
  await page.send({ action: 'set_layout', data: { layout: '2x2' } });
  await page.send({ action: 'show_notification', data: { message: 'from controller', duration: LASTING_MS } });
  const overlaps = () => {
    const box = document.querySelector('.notification').getBoundingClientRect();
    return [...document.querySelectorAll('.drawing-toolbar:not(.hidden)')].map((toolbar) => {
      const bar = toolbar.getBoundingClientRect();
      return box.left < bar.right && bar.left < box.right && box.top < bar.bottom && bar.top < box.bottom;
    });
  };
  assert.deepEqual(await page.run(overlaps), []);
  await page.run(() => window.toggleDrawingToolbars(true));
  assert.deepEqual(await page.run(overlaps), [false, false, false, false]);
});

test('a page notification first puts every notification at the top right, newest below', async () => {
  await page.load();
  await page.run((ms) => window.showNotification('from page', 'info', ms), LASTING_MS);
  await page.send({ action: 'show_notification', data: { message: 'from controller', duration: LASTING_MS } });
  const state = await page.run(containerState);
  assert.deepEqual(state.placement, ['fixed', '52px', '20px', '', '', 'column', '10000']);
  assert.deepEqual(state.texts, ['from page', 'from controller']);
});

test('colours by type, the text colour override, and markup shown as text', async () => {
  await page.load();
  const cases = [
    [{ type: 'success' }, 'notification notification-success', 'rgba(46, 189, 133, 0.15)', 'rgb(46, 189, 133)', 'rgb(46, 189, 133)'],
    [{ type: 'error' }, 'notification notification-error', 'rgba(246, 70, 93, 0.15)', 'rgb(246, 70, 93)', 'rgb(246, 70, 93)'],
    [{ type: 'warning' }, 'notification notification-warning', 'rgba(255, 152, 0, 0.15)', 'rgb(255, 152, 0)', 'rgb(255, 152, 0)'],
    [{}, 'notification notification-info', 'rgba(40, 40, 40, 0.95)', 'rgb(85, 85, 85)', 'rgb(255, 255, 255)'],
    [{ type: 'odd' }, 'notification notification-odd', 'rgba(40, 40, 40, 0.95)', 'rgb(85, 85, 85)', 'rgb(255, 255, 255)'],
    [{ type: 'error', text_color: '#123456' }, 'notification notification-error', 'rgba(246, 70, 93, 0.15)', 'rgb(246, 70, 93)', 'rgb(18, 52, 86)'],
  ];
  await page.send(...cases.map(([fields], n) => ({
    action: 'show_notification', data: { message: `<img src=x onerror="window.__xss=1">${n}`, duration: LASTING_MS, ...fields },
  })));
  const shown = await page.run(() => [...document.querySelectorAll('.notification')].map((element) => {
    const style = getComputedStyle(element);
    return {
      className: element.className,
      colours: [style.backgroundColor, style.borderLeftColor, style.color],
      text: element.textContent,
      children: element.children.length,
    };
  }));
  cases.forEach(([, className, background, border, text], n) => {
    assert.deepEqual(shown[n], {
      className, colours: [background, border, text], text: `<img src=x onerror="window.__xss=1">${n}`, children: 0,
    });
  });
  assert.equal(await page.run(() => window.__xss), null);
});

test('durations: the given one, 3000 ms for 0 or none, and removal 300 ms after the exit starts', async () => {
  await page.load();
  // The notifications' timers are held and fired by the test, in their order, so that
  // none of them races the test on a slow machine.
  await page.run(() => {
    window.__held = [];
    let holding = false;
    const original = window.setTimeout;
    window.setTimeout = (fn, ms, ...rest) => (holding ? window.__held.push({ fn, ms }) : original(fn, ms, ...rest));
    window.__holding = (fn) => {
      holding = true;
      try { fn(); } finally { holding = false; }
    };
    const handler = window.CommandHandlers.show_notification;
    window.CommandHandlers.show_notification = (...args) => window.__holding(() => handler(...args));
  });
  await page.send(...[{ message: 'a', duration: 0 }, { message: 'b' }, { message: 'c', duration: 150 }]
    .map((data) => ({ action: 'show_notification', data })));
  const outcome = await page.run(() => {
    const texts = () => [...document.querySelectorAll('.notification')].map((element) => element.textContent);
    const shown = texts();
    const [, , cEnds] = window.__held;
    window.__holding(cEnds.fn); // 'c' starts its exit ...
    const [, , , cGoes] = window.__held;
    window.__holding(cGoes.fn); // ... and goes
    return { delays: window.__held.map((timer) => timer.ms), shown, left: texts() };
  });
  assert.deepEqual(outcome, { delays: [3000, 3000, 150, 300], shown: ['a', 'b', 'c'], left: ['a', 'b'] });
});

test('hideLoader twice, then hide_loading: the overlay goes once and nothing fails', async () => {
  await page.navigate('?bridge=0');
  const removals = await page.run(async () => {
    const loading = document.getElementById('loading');
    let removed = 0;
    let gone;
    const goneOnce = new Promise((resolve) => { gone = resolve; });
    new MutationObserver((records) => {
      removed += records.filter((record) => [...record.removedNodes].includes(loading)).length;
      if (removed) gone();
    }).observe(document.body, { childList: true });
    window.hideLoader();
    window.hideLoader();
    const opacity = loading.style.opacity;
    await goneOnce;
    // With the overlay gone, hide_loading has nothing to remove or to schedule.
    window.handleCommand({ action: 'hide_loading', chartId: 'chart-9' });
    return { opacity, removed, present: Boolean(document.getElementById('loading')) };
  });
  assert.deepEqual(removals, { opacity: '0', removed: 1, present: false });
  const errors = await page.consoleLines('error');
  assert.deepEqual(errors, []);
});

test('set_layout without layout or data removes the loading overlay', async () => {
  await page.navigate('?bridge=0');
  await page.run(() => window.handleCommand({ action: 'set_layout' }));
  await page.waitFor(() => !document.getElementById('loading'));
  assert.equal(await page.run(() => window.currentLayout), 'single');
});
