// Shows and hides the panels from the View menu and the shortcut keys.
import { toggleLegend } from '../indicators/legend.js';
import { setPositionsUserHidden } from './positions-panel.js';
import { showNotification } from './notifications.js';

// "legend" collapses every chart's legend; any other name is a panel's element id.
export function togglePanel(name) {
  if (name === 'legend') {
    toggleLegend();
    return;
  }
  const panel = document.getElementById(name);
  if (!panel) return;
  const hidden = panel.classList.toggle('hidden');
  if (name === 'positions-panel') {
    setPositionsUserHidden(hidden);
    if (hidden) showNotification('Positions Window Hidden', 'info', 2000);
  }
}
