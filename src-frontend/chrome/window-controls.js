// The title bar's window buttons drive the native window through the host bridge.
import { hostBridge } from '../core/host.js';

const MAXIMIZE_ICON = 'M4 4h16v16H4V4zm2 4v10h12V8H6z';
const RESTORE_ICON = 'M4 8h4V4h12v12h-4v4H4V8zm12 0v6h2V6H10v2h6zM6 10v8h8v-8H6z';

export function setupWindowControls() {
  console.log('Setting up window controls...');
  const bridge = hostBridge();
  if (!bridge) {
    console.warn('Host bridge missing: window controls are disabled');
    return;
  }
  if (typeof bridge.currentWindow !== 'function') {
    console.error('Host bridge cannot give the current window: window controls are disabled');
    return;
  }
  const appWindow = bridge.currentWindow();
  console.log('App window handle retrieved:', appWindow?.label || 'main');

  onClick('titlebar-minimize', () => {
    console.log('Minimize clicked');
    appWindow.minimize();
  });
  onClick('titlebar-maximize', () => {
    console.log('Toggle Maximize clicked');
    appWindow.toggleMaximize();
  });
  onClick('titlebar-close', () => {
    console.log('Window close requested');
    appWindow.close().catch((error) => console.error('Failed to close window:', error));
  });

  appWindow.onResized(async () => {
    const maximized = await appWindow.isMaximized();
    const path = document.querySelector('#titlebar-maximize svg path');
    if (path) path.setAttribute('d', maximized ? RESTORE_ICON : MAXIMIZE_ICON);
  });
}

function onClick(id, handler) {
  document.getElementById(id)?.addEventListener('click', handler);
}
