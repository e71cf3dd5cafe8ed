import { before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { openPage } from './harness/page.mjs';

let page;
before(async () => { page = await openPage(); await page.load(); });
after(() => page.close());

// Which cells show, the chart area's class, and whether every shown chart measures its
// cell (the toolkit rounds an odd height down to an even number of pixels).
function gridState() {
  const cells = [...document.querySelectorAll('.chart-cell')];
  return {
    className: document.getElementById('chart-container').className,
    shown: cells.filter((cell) => cell.style.display !== 'none').map((cell) => cell.id.slice(-1)).join(''),
    chartsFitCells: cells.filter((cell) => cell.style.display !== 'none').every((cell) => {
      const element = window.charts[`chart-${cell.id.slice(-1)}`].chartElement();
      const { width, height } = cell.getBoundingClientRect();
      const border = cell.offsetWidth - cell.clientWidth;
      const fits = (cellSize, chartSize) => cellSize - chartSize >= 0 && cellSize - chartSize <= 1;
      return fits(width - border, element.clientWidth) && fits(height - border, element.clientHeight);
    }),
    rects: cells.map((cell) => { const r = cell.getBoundingClientRect(); return [r.left, r.top, r.width]; }),
  };
}

test('layout words: normalisation, cell counting and the class of the chart area', async () => {
  const cases = [
    [{ layout: " '2X2' " }, 'layout-2x2', '0123'],
    [{ layout: '"1x2"' }, 'layout-1x2', '01'],
    [{ layout: '2x1' }, 'layout-2x1', '01'],
    [{ data: { type: '1p2' } }, 'layout-1p2', '012'],
    [{ layout: '', data: { type: '2x2' } }, 'layout-2x2', '0123'],
    [{ layout: 'double' }, 'layout-double', '01'],
    [{ layout: '3' }, 'layout-3', '012'],
    [{ layout: '1p3' }, 'layout-1p3', '0123'],
    [{ layout: 'fancy' }, 'layout-fancy', '0'],
    [{}, 'layout-single', '0'],
  ];
  for (const [fields, className, shown] of cases) {
    await page.send({ action: 'set_layout', ...fields });
    const state = await page.run(gridState);
    assert.equal(state.className, className, JSON.stringify(fields));
    assert.equal(state.shown, shown, JSON.stringify(fields));
    assert.ok(state.chartsFitCells, `charts do not fit their cells for ${JSON.stringify(fields)}`);
  }
});

test('1p2 puts the first cell across the top and the other two side by side below it', async () => {
  await page.send({ action: 'set_layout', layout: '1p2' });
  const { rects } = await page.run(gridState);
  const [top, left, right] = rects;
  assert.ok(top[2] > left[2] * 1.9, 'the first cell spans both columns');
  assert.equal(left[1], right[1]);
  assert.ok(left[1] > top[1]);
  assert.ok(right[0] > left[0]);
});

test('a hidden chart keeps its series and data, and shows them again', async () => {
  await page.send(
    { action: 'set_layout', layout: '2x2' },
    { action: 'create_line_series', chartId: 'chart-3', id: 'kept', options: { color: '#fff' } },
    { action: 'set_series_data', chartId: 'chart-3', id: 'kept', data: [{ time: 1, value: 1 }, { time: 2, value: 2 }] },
    { action: 'set_layout', layout: 'single' },
  );
  assert.equal((await page.run(gridState)).shown, '0');
  await page.send({ action: 'set_layout', layout: '2x2' });
  assert.equal(await page.run(() => window.seriesMap.kept.data().length), 2);
  assert.ok((await page.run(gridState)).chartsFitCells);
});

test('after the window is resized every shown chart measures exactly its cell', async () => {
  await page.send({ action: 'set_layout', layout: '2x2' });
  const window = page.driver.manage().window();
  try {
    await window.setRect({ width: 1000, height: 700 });
    await page.waitFor(() => window.innerWidth < 1100);
    await page.waitFor(() => new Promise((resolve) => requestAnimationFrame(() => resolve(true))));
    assert.ok((await page.run(gridState)).chartsFitCells);
  } finally {
    await window.setRect({ width: 1400, height: 900 });
  }
});

test('the pointer entering a cell makes it the active one', async () => {
  await page.send({ action: 'set_layout', layout: '2x2' });
  assert.equal(await page.run(() => document.querySelectorAll('.chart-cell.active').length), 0);
  const actions = page.driver.actions({ async: true });
  const [cell0, cell1] = await page.driver.findElements({ css: '.chart-cell' });
  await actions.move({ origin: cell0 }).move({ origin: cell1 }).perform();
  const state = await page.run(() => ({
    active: [...document.querySelectorAll('.chart-cell.active')].map((cell) => cell.id),
    activeChartId: window.activeChartId,
  }));
  assert.deepEqual(state, { active: ['chart-cell-1'], activeChartId: 'chart-1' });
});

test('initCharts again creates no chart but applies the single layout', async () => {
  await page.send({ action: 'set_layout', layout: '2x2' });
  const same = await page.run(() => {
    const before = { ...window.charts };
    window.initCharts();
    return Object.keys(before).every((id) => before[id] === window.charts[id])
      && document.querySelectorAll('.chart-cell').length === 4
      && document.querySelectorAll('.floating-tooltip').length === 4;
  });
  assert.ok(same);
  assert.equal((await page.run(gridState)).shown, '0');
  assert.equal(await page.run(() => window.currentLayout), 'single');
});

test('changeLayout marks its View menu entry and closes the menu', async () => {
  const state = await page.run(() => {
    document.getElementById('view-menu-dropdown').classList.add('visible');
    document.getElementById('view-menu-trigger').classList.add('active');
    window.changeLayout('1p2');
    return {
      active: [...document.querySelectorAll('.submenu .menu-item.active')].map((item) => item.textContent.trim()),
      menuOpen: document.getElementById('view-menu-dropdown').classList.contains('visible'),
      triggerActive: document.getElementById('view-menu-trigger').classList.contains('active'),
      layout: window.currentLayout,
    };
  });
  assert.deepEqual(state, { active: ['1 Top + 2 Bottom'], menuOpen: false, triggerActive: false, layout: '1p2' });
});

test('time labels and tick marks follow chartTimeZone', async () => {
  const time = Date.UTC(2024, 0, 5, 9, 30) / 1000;
  const labels = await page.run((t) => {
    const { localization, timeScale } = window.charts['chart-1'].options();
    const read = (zone) => {
      window.chartTimeZone = zone;
      return [localization.timeFormatter(t), timeScale.tickMarkFormatter(t, 0, 'en-GB')];
    };
    const result = {
      kolkata: read('Asia/Kolkata'),
      utc: read('UTC'),
      notNumber: localization.timeFormatter('2024-01-05'),
      tickFromText: timeScale.tickMarkFormatter('2024-01-05T12:00:00Z'),
      tickInvalid: timeScale.tickMarkFormatter({ year: 2024, month: 1, day: 5 }),
    };
    window.chartTimeZone = 'Asia/Kolkata';
    return result;
  }, time);
  assert.deepEqual(labels, {
    kolkata: ['5 Jan 24 15:00', '5 Jan'],
    utc: ['5 Jan 24 09:30', '5 Jan'],
    notNumber: '2024-01-05',
    tickFromText: '5 Jan',
    tickInvalid: '',
  });
});

test('scrollToRealTime scrolls the charts back towards their latest bar', async () => {
  const data = Array.from({ length: 500 }, (_, i) => ({ time: 1e9 + i * 60, value: i }));
  await page.send(
    { action: 'set_layout', layout: '2x2' },
    { action: 'create_line_series', chartId: 'chart-2', id: 'scroll', options: { color: '#fff' } },
    { action: 'set_series_data', chartId: 'chart-2', id: 'scroll', data },
  );
  const away = await page.run(async () => {
    const timeScale = window.charts['chart-2'].timeScale();
    timeScale.scrollToPosition(-200, false);
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    return timeScale.scrollPosition();
  });
  assert.ok(away < -100);
  await page.run(() => window.scrollToRealTime());
  // The toolkit animates the way back (and, with a fitted bar spacing, stops a little short).
  await page.waitFor((from) => window.charts['chart-2'].timeScale().scrollPosition() > from / 2, undefined, away);
});

test('screenshots of the start state and the 2x2 layout', async () => {
  await mkdir('/tmp/lumora-shots', { recursive: true });
  await page.load();
  await page.waitFor(() => !document.getElementById('loading'));
  await page.screenshot('/tmp/lumora-shots/start.png');
  await page.send({ action: 'set_layout', layout: '2x2' });
  await page.screenshot('/tmp/lumora-shots/2x2.png');
});
