// Single-key shortcuts of the View menu's entries. They act whatever has the focus,
// the number fields included; with Ctrl or Meta the key belongs to the system.
import { togglePanel } from './panel-toggle.js';
import { scrollToRealTime } from '../core/time-scales.js';

const ACTIONS = new Map([
  ['l', () => togglePanel('legend')],
  ['e', () => togglePanel('trade-panel')],
  ['p', () => togglePanel('positions-panel')],
  ['i', () => togglePanel('trend-info')],
  // The menu shows R beside Reset Scale, so the key does what the mark promises.
  ['r', scrollToRealTime],
]);

function onKeyDown(event) {
  if (event.ctrlKey || event.metaKey) return;
  ACTIONS.get(String(event.key ?? '').toLowerCase())?.();
}

export function installShortcuts() {
  document.addEventListener('keydown', onKeyDown);
}
