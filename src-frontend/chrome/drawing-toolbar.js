// The drawing toolbar of each chart cell: the five tools, the colours for drawings and a
// button that removes the selected one. Hidden until the View menu or the D key shows
// the toolbars of every cell; a tool's key arms it on the chart under the pointer.
import { CHART_CREATED, subscribe } from '../core/page-events.js';
import { armTool, onToolArmed, pickColour, removeSelectedDrawing } from '../annotations/drawing-editor.js';

export const TOOLS = [
  { kind: 'horizontal', key: 'h', title: 'Horizontal line', icon: '<path d="M3 12h18"/>' },
  { kind: 'trendline', key: 't', title: 'Trend line', icon: '<path d="M5 19L19 5"/><circle cx="5" cy="19" r="2"/><circle cx="19" cy="5" r="2"/>' },
  { kind: 'ray', key: 'y', title: 'Ray', icon: '<path d="M5 19L21 3"/><circle cx="5" cy="19" r="2"/><circle cx="12" cy="12" r="2"/>' },
  { kind: 'rectangle', key: 'b', title: 'Rectangle', icon: '<rect x="4" y="6" width="16" height="12"/>' },
  { kind: 'fib', key: 'f', title: 'Fibonacci retracement', icon: '<path d="M3 5h18M3 10h18M3 14h18M3 19h18"/>' },
];
const COLOURS = ['#f5a623', '#2196f3', '#26a69a', '#ef5350', '#e0e0e0'];
const REMOVE_ICON = '<path d="M5 7h14M10 7V4h4v3M7 7l1 13h8l1-13"/>';

const toolbars = new Map(); // chart id -> { element, buttons: kind -> button }
let shown = false;

const svg = (paths) => `<svg viewBox="0 0 24 24" width="16" height="16" fill="none" stroke="currentColor" stroke-width="1.6">${paths}</svg>`;

function button(className, title, html, onClick) {
  const element = document.createElement('button');
  element.type = 'button';
  element.className = className;
  element.title = title;
  element.innerHTML = html;
  // A press on the bar must not reach the chart (it would start a scroll).
  element.addEventListener('mousedown', (event) => event.stopPropagation());
  element.addEventListener('click', onClick);
  return element;
}

function buildToolbar(chartId, cell) {
  const element = document.createElement('div');
  element.className = 'drawing-toolbar hidden';
  element.setAttribute('role', 'toolbar');
  element.setAttribute('aria-label', 'Drawing tools');
  const buttons = new Map();
  for (const { kind, key, title, icon } of TOOLS) {
    const tool = button('drawing-tool', `${title} (${key.toUpperCase()})`, svg(icon), () => armTool(chartId, kind));
    tool.dataset.kind = kind;
    buttons.set(kind, tool);
    element.appendChild(tool);
  }
  for (const colour of COLOURS) {
    const swatch = button('drawing-colour', `Colour ${colour}`, '', () => pickColour(colour));
    swatch.style.background = colour;
    element.appendChild(swatch);
  }
  element.appendChild(button('drawing-tool', 'Remove the selected drawing (Delete)', svg(REMOVE_ICON), removeSelectedDrawing));
  cell.appendChild(element);
  toolbars.set(chartId, { element, buttons });
}

export function toggleDrawingToolbars(show = !shown) {
  shown = show;
  for (const { element } of toolbars.values()) element.classList.toggle('hidden', !shown);
}

// A tool's key: the toolbars show, and the tool is armed on the chart under the pointer
// (and stays armed when the key is pressed again).
export function armToolByKey(chartId, kind) {
  toggleDrawingToolbars(true);
  armTool(chartId, kind, { toggle: false });
}

export function connectDrawingToolbars() {
  subscribe(CHART_CREATED, ({ chartId, cell }) => buildToolbar(chartId, cell));
  onToolArmed(({ chartId, kind }) => {
    for (const [each, tool] of toolbars.get(chartId)?.buttons ?? []) tool.classList.toggle('active', each === kind);
  });
}
