// Single-key shortcuts of the View menu's entries and of the drawing tools. They act
// whatever has the focus, the number fields included; with Ctrl or Meta the key belongs
// to the system. Delete and Backspace remove the selected drawing only outside text
// fields, where they edit the text.
import { togglePanel } from './panel-toggle.js';
import { TOOLS, armToolByKey, toggleDrawingToolbars } from './drawing-toolbar.js';
import { cancelDrawing, removeSelectedDrawing } from '../annotations/drawing-editor.js';
import { scrollToRealTime } from '../core/time-scales.js';
import { state } from '../core/registries.js';

const ACTIONS = new Map([
  ['l', () => togglePanel('legend')],
  ['e', () => togglePanel('trade-panel')],
  ['p', () => togglePanel('positions-panel')],
  ['i', () => togglePanel('trend-info')],
  // The menu shows R beside Reset Scale, so the key does what the mark promises.
  ['r', scrollToRealTime],
  ['d', () => toggleDrawingToolbars()],
  ['escape', cancelDrawing],
  ...TOOLS.map(({ key, kind }) => [key, () => armToolByKey(state.activeChartId ?? 'chart-0', kind)]),
]);

const REMOVING_KEYS = new Set(['delete', 'backspace']);

const editsText = (target) => target instanceof HTMLElement && (target.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName));

function onKeyDown(event) {
  if (event.ctrlKey || event.metaKey) return;
  const key = String(event.key ?? '').toLowerCase();
  if (REMOVING_KEYS.has(key)) {
    if (!editsText(event.target)) removeSelectedDrawing();
    return;
  }
  ACTIONS.get(key)?.();
}

export function installShortcuts() {
  document.addEventListener('keydown', onKeyDown);
}
