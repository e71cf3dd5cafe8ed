// The positions panel: open positions and closed trades from the controller, in two
// tabs under a running P/L and win-rate summary. Every text from the controller goes
// in as text.
import { showNotification } from './notifications.js';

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

  body.replaceChildren(...positions.map((position) => row(
    sideCell(position.side, position.side === 'buy' ? 'side-buy' : 'side-sell'),
    cell(String(position.qty)),
    cell(twoDecimals(position.entry)),
    cell(twoDecimals(position.price)),
    cell(levelText(position.tp)),
    cell(levelText(position.sl)),
    cell(twoDecimals(position.pnl), pnlClass(position.pnl)),
  )));
  updatePerformanceSummary(sum(positions), undefined);
}

export function updateHistoryUI(trades) {
  const body = document.getElementById('history-body');
  if (!body) return;
  const list = trades ?? [];
  body.replaceChildren(...list.map((trade) => row(
    sideCell(trade.side, `side-${trade.side}`),
    cell(String(trade.qty)),
    cell(twoDecimals(trade.entry)),
    cell(twoDecimals(trade.exit)),
    cell(twoDecimals(trade.pnl), pnlClass(trade.pnl)),
  )));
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

export function setupPositionsPanel() {
  document.getElementById('tab-active')?.addEventListener('click', onActiveTabClick);
  document.getElementById('tab-history')?.addEventListener('click', onHistoryTabClick);
}

// --- commands ---

export function update_positions(chart, { data }) {
  // While the user keeps the panel hidden, updates only hide it.
  updatePositionsUI(positionsState.positionsUserHidden ? [] : data);
}

export function update_history(chart, { data }) {
  updateHistoryUI(data);
}
