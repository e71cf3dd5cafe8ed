import { before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage } from './harness/page.mjs';
import { commandReports } from './command-reports.mjs';

let page;
before(async () => { page = await openPage(); });
after(() => page.close());

// Read once the values' colour transitions have run.
async function trendRows() {
  const content = document.getElementById('trend-content');
  await Promise.all(content.getAnimations({ subtree: true }).map((animation) => animation.finished));
  return [...document.getElementById('trend-content').children].map((row) => {
    const [label, value] = row.children;
    return [row.id, label.textContent, value.textContent, value.className, getComputedStyle(value).color];
  });
}

const GREEN = 'rgb(0, 230, 118)';
const RED = 'rgb(239, 83, 80)';
const YELLOW = 'rgb(255, 215, 64)';
const PLAIN = 'rgb(255, 255, 255)';

test('rows by key: labels in capitals from the first key, value classes in lower case, "NA" for empty values', async () => {
  await page.load();
  await page.send({ action: 'update_trend', data: { M15: 'up', H1: 'Down', d1: 'neutral', w1: null, mn: '', x: 0, y: false, z: 'strong up' } });
  assert.deepEqual(await page.run(trendRows), [
    ['trend-m15', 'M15', 'up', 'trend-val trend-up', GREEN],
    ['trend-h1', 'H1', 'Down', 'trend-val trend-down', RED],
    ['trend-d1', 'D1', 'neutral', 'trend-val trend-neutral', YELLOW],
    ['trend-w1', 'W1', 'NA', 'trend-val trend-null', PLAIN],
    ['trend-mn', 'MN', 'NA', 'trend-val trend-neutral', YELLOW],
    ['trend-x', 'X', 'NA', 'trend-val trend-0', PLAIN],
    ['trend-y', 'Y', 'NA', 'trend-val trend-false', PLAIN],
    ['trend-z', 'Z', 'strong up', 'trend-val trend-strong-up', PLAIN],
  ]);
  // The sheet capitalises each word and puts the colon after the label.
  assert.deepEqual(await page.run(() => {
    const row = document.getElementById('trend-h1');
    return [getComputedStyle(row.children[1]).textTransform, getComputedStyle(row.children[0], '::after').content];
  }), ['capitalize', '":"']);

  // A key differing only in case updates the row and keeps its label; missing keys keep their values.
  await page.send({ action: 'update_trend', data: { m15: 'DOWN', h1: 12.5, '<b>k</b>': '<i>v</i>' } });
  const rows = await page.run(trendRows);
  assert.deepEqual(rows[0], ['trend-m15', 'M15', 'DOWN', 'trend-val trend-down', RED]);
  assert.deepEqual(rows[1], ['trend-h1', 'H1', '12.5', 'trend-val trend-12.5', PLAIN]);
  assert.deepEqual(rows[2].slice(0, 3), ['trend-d1', 'D1', 'neutral']);
  assert.deepEqual(rows.at(-1).slice(0, 3), ['trend-<b>k</b>', '<B>K</B>', '<i>v</i>']);
  assert.equal(await page.run(() => document.querySelector('#trend-content b, #trend-content i')), null);
});

test('keys that would repeat the panel\'s own ids make rows without ids, and the panel keeps working', async () => {
  await page.load();
  await page.send({ action: 'update_trend', data: { Info: 'up', HEADER: 'down', content: 'neutral' } });
  assert.deepEqual((await page.run(trendRows)).map(([id, label, value]) => [id, label, value]),
    [['', 'INFO', 'up'], ['', 'HEADER', 'down'], ['', 'CONTENT', 'neutral']]);
  assert.deepEqual(await page.run(() => ['trend-info', 'trend-header', 'trend-content']
    .map((id) => document.querySelectorAll(`#${id}`).length)), [1, 1, 1]);
  await page.send({ action: 'update_trend', data: { info: 'down' } });
  assert.deepEqual((await page.run(trendRows))[0].slice(1, 3), ['INFO', 'down']);
});

test('collapsing by the header, expanding by an update; a hidden panel stays hidden', async () => {
  await page.load();
  const panel = () => page.run(() => {
    const info = document.getElementById('trend-info');
    return [info.className, getComputedStyle(info).display, getComputedStyle(document.getElementById('trend-content')).display];
  });
  await page.send({ action: 'update_trend', data: { m5: 'up' } });
  await page.run(() => document.getElementById('trend-header').click());
  assert.deepEqual(await panel(), ['collapsed', 'flex', 'none']);
  assert.ok(await page.run(() => getComputedStyle(document.querySelector('#trend-info .toggle-icon')).transform !== 'none'));

  await page.run(() => { document.getElementById('trend-info').style.display = 'none'; });
  await page.send({ action: 'update_trend', data: { m5: 'down' } });
  assert.deepEqual(await panel(), ['', 'flex', 'flex']);

  await page.send(
    { action: 'set_trend_info_visibility', data: { visible: false } },
    { action: 'update_trend', data: { m5: 'neutral', h4: 'up' } },
  );
  assert.deepEqual(await panel(), ['hidden', 'none', 'flex']);
  assert.deepEqual((await page.run(trendRows)).map((row) => row[2]), ['neutral', 'up']);
  await page.send({ action: 'set_trend_info_visibility', data: { visible: true } });
  assert.deepEqual(await panel(), ['', 'flex', 'flex']);
  await page.send({ action: 'set_trend_info_visibility' });
  assert.deepEqual((await panel())[0], 'hidden');
});

test('update_trend refuses data that is not an object of rows', async () => {
  await page.load();
  await page.send({ action: 'update_trend', data: ['up'] }, { action: 'update_trend', data: 'up' }, { action: 'update_trend' });
  assert.deepEqual((await commandReports(page)).map((record) => record.message), [
    'update_trend on chart-0: data must be an object, got ["up"]',
    'update_trend on chart-0: data must be an object, got "up"',
  ]);
  assert.equal(await page.run(() => document.getElementById('trend-content').children.length), 0);
});
