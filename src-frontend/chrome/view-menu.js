// The title bar's View menu: opened and closed by its trigger, closed by a click
// anywhere else. Its entries call the published page functions from the markup; the
// layout entries close it (changeLayout), the others leave it open.
import { installShortcuts } from './shortcuts.js';

export function setupViewMenu() {
  const trigger = document.getElementById('view-menu-trigger');
  const menu = document.getElementById('view-menu-dropdown');
  if (!trigger || !menu) return;

  trigger.addEventListener('click', (event) => {
    event.stopPropagation();
    const open = menu.classList.toggle('visible');
    trigger.classList.toggle('active', open);
  });
  document.addEventListener('click', (event) => {
    if (menu.contains(event.target) || trigger.contains(event.target)) return;
    menu.classList.remove('visible');
    trigger.classList.remove('active');
  });
  installShortcuts();
}
