// Stacked notifications that remove themselves. The container's placement is fixed
// by whoever creates it first: the page's own notifications stack at the top right below
// the title bar, the controller's at the bottom left above the trading dock.

import { showText } from '../core/shown-text.js';

const CONTAINER_ID = 'notification-container';
// A notification wraps within its width: a message of a few paragraphs still reads.
const MESSAGE_LIMIT = 1000;

const PAGE_PLACEMENT = {
  position: 'fixed', top: '52px', right: '20px', zIndex: '10000',
  display: 'flex', flexDirection: 'column', gap: '10px', alignItems: 'flex-end',
  pointerEvents: 'none',
};
const CONTROLLER_PLACEMENT = {
  position: 'fixed', bottom: 'calc(var(--dock-height, 0px) + var(--notification-lift, 0px) + 20px)', left: '20px', zIndex: '10000',
  display: 'flex', flexDirection: 'column-reverse', gap: '10px',
  pointerEvents: 'none',
};

const INFO_COLOURS = { background: 'rgba(40, 40, 40, 0.95)', border: '#555', text: '#fff' };
const COLOURS_BY_TYPE = new Map([
  ['success', { background: 'rgba(46, 189, 133, 0.15)', border: '#2ebd85', text: '#2ebd85' }],
  ['error', { background: 'rgba(246, 70, 93, 0.15)', border: '#f6465d', text: '#f6465d' }],
  ['warning', { background: 'rgba(255, 152, 0, 0.15)', border: '#ff9800', text: '#ff9800' }],
  ['info', INFO_COLOURS],
]);

const EXIT_MS = 300;

function notificationContainer(placement) {
  let container = document.getElementById(CONTAINER_ID);
  if (!container) {
    container = document.createElement('div');
    container.id = CONTAINER_ID;
    Object.assign(container.style, placement);
    document.body.appendChild(container);
  }
  return container;
}

function appendNotification(container, message, type, duration, textColor) {
  const colours = COLOURS_BY_TYPE.get(type) ?? INFO_COLOURS;
  const notification = document.createElement('div');
  notification.className = `notification notification-${type}`;
  Object.assign(notification.style, {
    background: colours.background,
    borderLeft: `3px solid ${colours.border}`,
    color: colours.text,
    padding: '12px 16px',
    borderRadius: '4px',
    fontSize: '13px',
    fontWeight: '500',
    boxShadow: '0 4px 12px rgba(0, 0, 0, 0.3)',
    pointerEvents: 'auto',
    animation: 'slideIn 0.3s ease-out',
    maxWidth: '350px',
    overflowWrap: 'break-word',
    wordBreak: 'break-word',
  });
  // Assigned through the style object, so a colour from a command cannot add rules.
  if (textColor) notification.style.color = String(textColor);
  showText(notification, message ?? '', MESSAGE_LIMIT);
  container.appendChild(notification);

  setTimeout(() => {
    notification.style.animation = `slideOut ${EXIT_MS / 1000}s ease-out`;
    setTimeout(() => notification.remove(), EXIT_MS);
  }, duration);
}

export function showNotification(message, type = 'info', duration = 3000, textColor = undefined) {
  appendNotification(notificationContainer(PAGE_PLACEMENT), message, type, duration, textColor);
}

export function show_notification(chart, { data }) {
  appendNotification(notificationContainer(CONTROLLER_PLACEMENT), data.message, data.type, data.duration, data.text_color);
}
