// The four chart ids and the grid cells that hold their charts.
export const CHART_IDS = Object.freeze(['chart-0', 'chart-1', 'chart-2', 'chart-3']);

export function cellOf(chartId) {
  if (typeof chartId !== 'string') return null;
  return document.getElementById(chartId.replace('chart-', 'chart-cell-'));
}

export function isCellShown(cell) {
  return cell.style.display !== 'none';
}
