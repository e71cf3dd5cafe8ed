import { before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { Key } from 'selenium-webdriver';
import { openPage } from './harness/page.mjs';
import { waitForOverlayGone } from './crosshair-pointer.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());

const menuOpen = () => page.run(() => document.getElementById('view-menu-dropdown').classList.contains('visible'));
const click = async (css) => (await page.driver.findElement({ css })).click();
const menuItem = (text) => page.driver.findElement({
  xpath: `//div[@id="view-menu-dropdown"]//div[contains(@class,"menu-item")][span[normalize-space()="${text}"]]`,
});

test('the View menu: the trigger and its arrow toggle it, a click outside closes it, only layouts close it from inside', async () => {
  await page.load();
  await waitForOverlayGone(page);
  await click('#view-menu-trigger');
  assert.equal(await menuOpen(), true);
  await click('#view-menu-trigger');
  assert.equal(await menuOpen(), false);
  await click('#view-menu-trigger > span');
  assert.equal(await menuOpen(), true);

  for (const entry of ['Legend', 'Execution', 'Positions', 'Trend Info', 'Reset Scale']) {
    await (await menuItem(entry)).click();
    assert.equal(await menuOpen(), true, entry);
  }
  assert.deepEqual(await page.run(() => [
    document.querySelector('.chart-legend').classList.contains('collapsed'),
    ...['trade-panel', 'positions-panel', 'trend-info'].map((id) => document.getElementById(id).classList.contains('hidden')),
    window.positionsUserHidden,
  ]), [true, false, false, true, false]);

  await click('#chart-container');
  assert.equal(await menuOpen(), false);

  await click('#view-menu-trigger');
  await page.driver.actions().move({ origin: await menuItem('Layouts') }).perform();
  await (await menuItem('2x2 Grid')).click();
  assert.deepEqual(await page.run(() => [
    document.getElementById('view-menu-dropdown').classList.contains('visible'),
    document.getElementById('view-menu-trigger').classList.contains('active'),
    window.currentLayout,
    [...document.querySelectorAll('.submenu .menu-item.active')].map((item) => item.textContent),
  ]), [false, false, '2x2', ['2x2 Grid']]);
});

test('shortcut keys: L, E, P and I toggle their panels; Ctrl and Meta keep them off, Shift does not', async () => {
  await page.load();
  await waitForOverlayGone(page);
  const panels = () => page.run(() => [
    [...document.querySelectorAll('.chart-legend')].every((legend) => legend.classList.contains('collapsed')),
    ...['trade-panel', 'positions-panel', 'trend-info'].map((id) => document.getElementById(id).classList.contains('hidden')),
  ]);
  const press = (modifier, key) => {
    const actions = page.driver.actions();
    return (modifier ? actions.keyDown(modifier).sendKeys(key).keyUp(modifier) : actions.sendKeys(key)).perform();
  };
  // [modifier, key, legends collapsed, trade panel hidden, positions panel hidden, trend panel hidden]
  const presses = [
    [null, null, false, true, true, false],
    [Key.CONTROL, 'l', false, true, true, false],
    [Key.META, 'l', false, true, true, false],
    [Key.SHIFT, 'l', true, true, true, false],
    [null, 'l', false, true, true, false],
    [null, 'e', false, false, true, false],
    [Key.CONTROL, 'p', false, false, true, false],
    [null, 'p', false, false, false, false],
    [Key.SHIFT, 'I', false, false, false, true],
    [Key.ALT, 'i', false, false, false, false],
    [null, 'x', false, false, false, false],
  ];
  for (const [modifier, key, ...expected] of presses) {
    if (key) await press(modifier, key);
    assert.deepEqual(await panels(), expected, `${modifier ? 'modifier+' : ''}${key}`);
  }
});

test('P twice shows and hides the positions panel, with the notification the second time only', async () => {
  await page.load();
  await waitForOverlayGone(page);
  await page.recordNotifications();
  await page.driver.actions().sendKeys('p').perform();
  assert.deepEqual([await page.notifications(), await page.run(() => window.positionsUserHidden)], [[], false]);
  await page.driver.actions().sendKeys('p').perform();
  assert.deepEqual([await page.notifications(), await page.run(() => window.positionsUserHidden)],
    [[['notification notification-info', 'Positions Window Hidden']], true]);
});

test('typing "e" into the quantity field hides the execution panel', async () => {
  await page.load();
  await page.send({ action: 'set_trading_visibility', data: { visible: true } });
  await waitForOverlayGone(page);
  const field = await page.driver.findElement({ id: 'trade-qty' });
  await field.click();
  await field.sendKeys('e');
  assert.equal(await page.run(() => document.getElementById('trade-panel').classList.contains('hidden')), true);
});

test('R asks every chart to scroll back to its latest bar', async () => {
  await page.load();
  await waitForOverlayGone(page);
  // The toolkit animates the scroll and may stop short on a loaded machine; what R must
  // do is ask each chart's time scale for it.
  await page.run(() => {
    window.__scrolled = [];
    for (const [chartId, chart] of Object.entries(window.charts)) {
      chart.timeScale().scrollToRealTime = () => window.__scrolled.push(chartId);
    }
  });
  await page.driver.actions().sendKeys('r').perform();
  assert.deepEqual(await page.run(() => window.__scrolled.sort()), ['chart-0', 'chart-1', 'chart-2', 'chart-3']);
});

test('without a host bridge the menu does not open and the keys do nothing', async () => {
  await page.navigate('?bridge=0');
  await page.waitFor(() => !document.getElementById('loading'));
  await click('#view-menu-trigger');
  await page.driver.actions().sendKeys('e').perform();
  assert.deepEqual(await page.run(() => [
    document.getElementById('view-menu-dropdown').classList.contains('visible'),
    document.getElementById('trade-panel').classList.contains('hidden'),
  ]), [false, true]);
});

test('the window buttons drive the window, and the maximise icon follows its state at each resize', async () => {
  await page.load();
  await waitForOverlayGone(page);
  for (const id of ['titlebar-minimize', 'titlebar-maximize', 'titlebar-close']) await click(`#${id}`);
  assert.deepEqual((await page.invokes()).map((call) => call.command).filter((command) => command.startsWith('window.')),
    ['window.minimize', 'window.toggle_maximize', 'window.close']);

  const icon = () => page.run(() => document.querySelector('#titlebar-maximize svg path').getAttribute('d'));
  const RESTORE = 'M4 8h4V4h12v12h-4v4H4V8zm12 0v6h2V6H10v2h6zM6 10v8h8v-8H6z';
  const MAXIMIZE = 'M4 4h16v16H4V4zm2 4v10h12V8H6z';
  await page.run(() => { window.__replies['window.is_maximized'] = true; window.dispatchEvent(new Event('resize')); });
  await page.waitFor((d) => document.querySelector('#titlebar-maximize svg path').getAttribute('d') === d, undefined, RESTORE);
  await page.run(() => { window.__replies['window.is_maximized'] = false; window.dispatchEvent(new Event('resize')); });
  await page.waitFor((d) => document.querySelector('#titlebar-maximize svg path').getAttribute('d') === d, undefined, MAXIMIZE);
  assert.equal(await icon(), MAXIMIZE);
});

test('a press on the title bar asks the host to move the window, a second one to maximise it; the View trigger asks for neither', async () => {
  await page.load();
  await waitForOverlayGone(page);
  const press = async (css) => page.driver.actions().move({ origin: await page.driver.findElement({ css }) }).press().release().perform();
  await press('#view-menu-trigger');
  await press('#app-title');
  await page.driver.actions().doubleClick(await page.driver.findElement({ css: '#titlebar-left' })).perform();
  // A call for the trigger's press would come first.
  const calls = await page.waitFor(() => {
    const commands = window.__invokes.map((call) => call.command).filter((command) => command.startsWith('window.'));
    return commands.length >= 3 && commands;
  });
  assert.deepEqual(calls, ['window.start_drag', 'window.start_drag', 'window.toggle_maximize']);
});

test('every inline handler of the page calls a function that exists', async () => {
  await page.load();
  const outcome = await page.run(() => {
    const errors = [];
    window.addEventListener('error', (event) => errors.push(event.message));
    const handlers = [...document.querySelectorAll('*')].flatMap((element) => [...element.attributes]
      .filter((attribute) => attribute.name.startsWith('on'))
      .map((attribute) => ({ element, call: attribute.value })));
    for (const { element } of handlers) element.click();
    return { count: handlers.length, errors };
  });
  assert.ok(outcome.count >= 13, String(outcome.count));
  assert.deepEqual(outcome.errors, []);
  const reported = (await page.invokes('emit_to_backend')).filter((call) => call.args.action === 'js_error');
  assert.deepEqual(reported, []);
});
