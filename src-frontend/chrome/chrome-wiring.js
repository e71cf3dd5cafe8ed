// The window's chrome is wired once the charts exist: the execution panel's drag handle,
// the positions panel's tabs and, with a host bridge, the window buttons, the View menu
// and its keys.
import { CHARTS_READY, subscribe } from '../core/page-events.js';
import { hostBridge } from '../core/host.js';
import { makeDraggable } from './draggable.js';
import { setupPositionsPanel } from './positions-panel.js';
import { setupWindowControls } from './window-controls.js';
import { setupViewMenu } from './view-menu.js';

export function connectChrome() {
  subscribe(CHARTS_READY, () => {
    makeDraggable('trade-panel', '.trade-header');
    setupPositionsPanel();
    // Without a host bridge the window buttons, the View menu and the shortcuts stay unwired.
    if (hostBridge()) {
      setupWindowControls();
      setupViewMenu();
    }
  });
}
