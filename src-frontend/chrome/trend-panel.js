// The trend panel: labelled rows of the controller's trend readings, one per key.
// Keys and values are inserted as text.

// Row key in lower case -> its value element. A row keeps the label of the key that
// made it; keys that differ only in case update the same row.
const rows = new Map();

// Panel elements whose ids a row id could repeat; such rows get no id.
const PANEL_IDS = new Set(['trend-info', 'trend-header', 'trend-content']);

function valueText(value) {
  if (value === '' || value === null || value === false || value === 0 || value === undefined) return 'NA';
  return typeof value === 'object' ? JSON.stringify(value) : String(value);
}

// "trend-" and the value's own text in lower case (null gives "trend-null", which the
// sheet leaves uncoloured); white space is joined so one value is one class.
function valueClass(value) {
  const text = value !== null && typeof value === 'object' ? JSON.stringify(value) : String(value);
  const word = text.toLowerCase().trim().replace(/\s+/g, '-');
  return `trend-val trend-${word || 'neutral'}`;
}

function createRow(container, key, rowKey) {
  const row = document.createElement('div');
  row.className = 'trend-row';
  const id = `trend-${rowKey}`;
  if (!PANEL_IDS.has(id)) row.id = id;
  const label = document.createElement('span');
  label.className = 'trend-label';
  label.textContent = key.toUpperCase();
  const value = document.createElement('span');
  value.className = 'trend-val';
  value.textContent = 'NA';
  row.append(label, value);
  container.append(row);
  rows.set(rowKey, value);
  return value;
}

export function updateTrend(data) {
  const container = document.getElementById('trend-content');
  if (!container) return;
  for (const [key, value] of Object.entries(data)) {
    const rowKey = key.toLowerCase();
    const valueElement = rows.get(rowKey) ?? createRow(container, key, rowKey);
    valueElement.textContent = valueText(value);
    valueElement.className = valueClass(value);
  }
  // New readings are brought into view, unless the panel is hidden.
  const panel = document.getElementById('trend-info');
  if (!panel) return;
  if (panel.style.display === 'none') panel.style.display = '';
  panel.classList.remove('collapsed');
}

export function toggleTrendInfo() {
  document.getElementById('trend-info')?.classList.toggle('collapsed');
}

export function update_trend(chart, { data }) {
  updateTrend(data);
}

export function set_trend_info_visibility(chart, { data }) {
  document.getElementById('trend-info')?.classList.toggle('hidden', !data.visible);
}
