// The positions panel: open positions and closed trades from the controller, in two
// tabs under a running P/L and win-rate summary. Every text from the controller goes
// in as text.
import { showNotification } from './notifications.js';
import { VisibleRows } from './visible-rows.js';

// Published on the page's global object through accessors (main.js).
export const positionsState = {
  // The panel stays hidden, and position updates draw nothing, until the user or the
  // controller shows it.
  positionsUserHidden: true,
  _lastActivePnl: undefined, // summed P/L of the last drawn open positions
  _lastHistData: undefined,  // { pnl, wr } of the last drawn history
};

export function setPositionsUserHidden(hidden) {
  positionsState.positionsUserHidden = hidden;
}

const twoDecimals = (value) => value.toFixed(2);
// Take-profit and stop-loss are optional: missing, null and 0 all mean "no level".
const levelText = (value) => (value ? value.toFixed(2) : '-');
const pnlClass = (pnl) => (pnl >= 0 ? 'pnl-up' : 'pnl-down');

function cell(text, className) {
  const td = document.createElement('td');
  if (className) td.className = className;
  td.textContent = text;
  return td;
}

function sideCell(side, className) {
  const td = document.createElement('td');
  const span = document.createElement('span');
  span.className = className;
  span.textContent = side.toUpperCase();
  td.append(span);
  return td;
}

function row(...cells) {
  const tr = document.createElement('tr');
  tr.append(...cells);
  return tr;
}

function positionRow(position) {
  return row(
    sideCell(position.side, position.side === 'buy' ? 'side-buy' : 'side-sell'),
    cell(String(position.qty)),
    cell(twoDecimals(position.entry)),
    cell(twoDecimals(position.price)),
    cell(levelText(position.tp)),
    cell(levelText(position.sl)),
    cell(twoDecimals(position.pnl), pnlClass(position.pnl)),
  );
}

function tradeRow(trade) {
  return row(
    sideCell(trade.side, `side-${trade.side}`),
    cell(String(trade.qty)),
    cell(twoDecimals(trade.entry)),
    cell(twoDecimals(trade.exit)),
    cell(twoDecimals(trade.pnl), pnlClass(trade.pnl)),
  );
}

// Each table shows only the rows in view of the panel's scrolling list.
const LISTS = { 'positions-body': [7, positionRow], 'history-body': [5, tradeRow] };
const shownLists = new Map(); // table body -> its VisibleRows

function listOf(body) {
  let list = shownLists.get(body);
  if (!list) {
    const [columns, makeRow] = LISTS[body.id];
    list = new VisibleRows(body, document.getElementById('positions-container') ?? body, columns, makeRow);
    shownLists.set(body, list);
  }
  return list;
}

// After a scroll, a tab switch or a new size of the list, once a frame.
let renderRequested = false;
function renderShownLists() {
  if (renderRequested) return;
  renderRequested = true;
  requestAnimationFrame(() => {
    renderRequested = false;
    for (const [body, list] of shownLists) {
      if (body.isConnected) list.render();
      else shownLists.delete(body);
    }
  });
}

function sum(records) {
  return records.reduce((total, record) => total + record.pnl, 0);
}

export function updatePerformanceSummary(activePnl, historySummary) {
  if (activePnl !== undefined && activePnl !== null) positionsState._lastActivePnl = activePnl;
  if (historySummary) positionsState._lastHistData = historySummary;
  const history = positionsState._lastHistData;
  const total = (positionsState._lastActivePnl ?? 0) + (history?.pnl ?? 0);

  const totalElement = document.getElementById('total-pnl');
  if (totalElement) {
    totalElement.textContent = `P/L: ${total.toFixed(2)}`;
    totalElement.className = pnlClass(total);
  }
  const winRate = document.getElementById('win-rate');
  if (winRate) winRate.textContent = `WR: ${history?.wr ?? 0}%`;
}

export function updatePositionsUI(positions) {
  const panel = document.getElementById('positions-panel');
  const body = document.getElementById('positions-body');
  if (!panel || !body) return;
  if (positionsState.positionsUserHidden) {
    panel.classList.add('hidden');
    return;
  }
  if (positions.length > 0) panel.classList.remove('hidden');

  listOf(body).show(positions);
  updatePerformanceSummary(sum(positions), undefined);
}

export function updateHistoryUI(trades) {
  const body = document.getElementById('history-body');
  if (!body) return;
  const list = trades ?? [];
  listOf(body).show(list);
  const winners = list.filter((trade) => trade.pnl > 0).length;
  // Text with one decimal ("0.0" for losers only), or the number 0 for no trades.
  const wr = list.length > 0 ? ((winners / list.length) * 100).toFixed(1) : 0;
  updatePerformanceSummary(undefined, { pnl: sum(list), wr });
}

// --- tabs ---

export function switchTradingTab(tab) {
  const activeTab = document.getElementById('tab-active');
  const historyTab = document.getElementById('tab-history');
  const activeContent = document.getElementById('active-content');
  const historyContent = document.getElementById('history-content');
  if (!activeTab || !historyTab || !activeContent || !historyContent) {
    console.warn('Positions UI elements missing for switchTradingTab');
    return;
  }
  const showActive = tab === 'active';
  activeTab.classList.toggle('active', showActive);
  historyTab.classList.toggle('active', !showActive);
  activeContent.classList.toggle('hidden', !showActive);
  historyContent.classList.toggle('hidden', showActive);
  renderShownLists();
  showNotification(showActive ? 'Viewing Active Positions' : 'Viewing Trade History', 'info', 1200);
}

// The same listener objects on every call: the document keeps only one of each.
function onActiveTabClick(event) {
  event.stopPropagation();
  switchTradingTab('active');
}

function onHistoryTabClick(event) {
  event.stopPropagation();
  switchTradingTab('history');
}

const watchedBoxes = new WeakSet();

export function setupPositionsPanel() {
  document.getElementById('tab-active')?.addEventListener('click', onActiveTabClick);
  document.getElementById('tab-history')?.addEventListener('click', onHistoryTabClick);
  const box = document.getElementById('positions-container');
  if (box && !watchedBoxes.has(box)) {
    watchedBoxes.add(box);
    box.addEventListener('scroll', renderShownLists, { passive: true });
    // Shown after being hidden, the list has a height to fill.
    new ResizeObserver(renderShownLists).observe(box);
  }
}

// --- commands ---

export function update_positions(chart, { data }) {
  // While the user keeps the panel hidden, updates only hide it.
  updatePositionsUI(positionsState.positionsUserHidden ? [] : data);
}

export function update_history(chart, { data }) {
  updateHistoryUI(data);
}
