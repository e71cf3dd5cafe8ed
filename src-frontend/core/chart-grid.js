// The four chart cells, their charts and the five layouts of the chart area.
import { charts, state } from './registries.js';
import { CHART_IDS, cellOf, isCellShown } from './cells.js';
import { LOCALE, timeFormatOptions } from './time-format.js';
import { SyncManager } from './sync.js';
import { attachCrosshairReadout } from './crosshair-readout.js';
import { attachClickReports } from './click-reports.js';
import { hideLoader } from './loader.js';
import { CHART_CREATED, CHARTS_READY, publish } from './page-events.js';

const FALLBACK_WIDTH = 400;
const FALLBACK_HEIGHT = 300;

function chartOptions(chartId, cell) {
  const formatting = timeFormatOptions(chartId);
  return {
    layout: { background: { color: 'transparent' }, textColor: '#d1d4dc' },
    grid: { vertLines: { color: '#161619' }, horzLines: { color: '#161619' } },
    crosshair: { mode: 0, horzLine: { visible: true, labelVisible: true } },
    width: cell.clientWidth || FALLBACK_WIDTH,
    height: cell.clientHeight || FALLBACK_HEIGHT,
    localization: { locale: LOCALE, ...formatting.localization },
    timeScale: { timeVisible: true, secondsVisible: false, barSpacing: 10, ...formatting.timeScale },
  };
}

function createCell(n, chartId) {
  const cell = document.createElement('div');
  cell.className = 'chart-cell';
  cell.id = `chart-cell-${n}`;
  const legend = document.createElement('div');
  legend.className = 'chart-legend';
  legend.id = `${chartId}-legend`;
  const content = document.createElement('div');
  content.className = 'legend-content';
  legend.appendChild(content);
  cell.appendChild(legend);
  return cell;
}

function markActiveCell(chartId, cell) {
  state.activeChartId = chartId;
  for (const other of document.querySelectorAll('.chart-cell')) other.classList.remove('active');
  cell.classList.add('active');
}

function buildChart(chartId, cell) {
  const chart = LightweightCharts.createChart(cell, chartOptions(chartId, cell));
  charts[chartId] = chart;
  SyncManager.register(chart, cell);
  cell.addEventListener('mouseenter', () => markActiveCell(chartId, cell));

  const tooltip = document.createElement('div');
  tooltip.className = 'floating-tooltip';
  cell.appendChild(tooltip);

  new ResizeObserver((entries) => {
    const { width, height } = entries[entries.length - 1].contentRect;
    if (width > 0 && height > 0) chart.resize(width, height);
  }).observe(cell);

  attachCrosshairReadout(chart, chartId, cell);
  attachClickReports(chart, chartId);
  publish(CHART_CREATED, { chartId, chart, cell });
}

export function initCharts() {
  const area = document.getElementById('chart-container');
  if (!area) return;
  CHART_IDS.forEach((chartId, n) => {
    let cell = document.getElementById(`chart-cell-${n}`);
    if (!cell) {
      cell = createCell(n, chartId);
      area.appendChild(cell);
    }
    if (chartId in charts) return;
    try {
      buildChart(chartId, cell);
    } catch (error) {
      console.error(`Failed to pre-initialize chart ${chartId}:`, error);
    }
  });

  createLayout('single');
  publish(CHARTS_READY);
}

export function normaliseLayoutWord(word) {
  const text = word === undefined || word === null || word === '' ? 'single' : String(word);
  return text.trim().toLowerCase().replace(/['"]+$/, '').replace(/^['"]+/, '');
}

// Each later rule overrides the earlier ones.
export function cellsShownFor(word) {
  let count = 1;
  if (word.includes('2x1') || word.includes('1x2') || word.includes('double') || word === '2') count = 2;
  if (word.includes('1p2') || word === '3') count = 3;
  if (word.includes('2x2') || word.includes('1p3') || word === '4') count = 4;
  return count;
}

function resizeToCell(chart, cell) {
  chart.resize(cell.clientWidth, cell.clientHeight);
}

export function createLayout(word) {
  const layout = normaliseLayoutWord(word);
  state.currentLayout = layout;
  const area = document.getElementById('chart-container');
  if (area) area.className = `layout-${layout}`;

  const shown = cellsShownFor(layout);
  for (let n = 0; n < CHART_IDS.length; n++) {
    const cell = document.getElementById(`chart-cell-${n}`);
    if (cell) cell.style.display = n < shown ? 'block' : 'none';
  }
  for (const [chartId, chart] of Object.entries(charts)) {
    const cell = cellOf(chartId);
    if (cell && isCellShown(cell) && cell.clientWidth > 0) resizeToCell(chart, cell);
  }
}

export function changeLayout(word) {
  createLayout(word);
  const marker = `'${word}'`;
  for (const item of document.querySelectorAll('.submenu .menu-item')) {
    item.classList.toggle('active', (item.getAttribute('onclick') ?? '').includes(marker));
  }
  document.getElementById('view-menu-dropdown')?.classList.remove('visible');
  document.getElementById('view-menu-trigger')?.classList.remove('active');
}

// The window's resize path: zero sizes are passed on; the cell observers filter them.
export function resizeShownCharts() {
  for (const [chartId, chart] of Object.entries(charts)) {
    const cell = cellOf(chartId);
    if (cell && isCellShown(cell)) resizeToCell(chart, cell);
  }
}

export function set_layout(chart, { layout }) {
  createLayout(layout);
  hideLoader();
}
