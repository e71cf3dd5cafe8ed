// The SVG shapes the line tools are drawn with. Each kind of shape is drawn with its
// look and its place, and can be placed again: a shape that only moves keeps its
// element and has its coordinates rewritten.
const SVG_NS = 'http://www.w3.org/2000/svg';
// A label sits this far above its segment's middle.
const LABEL_LIFT = 6;

export function setAttributes(element, attributes) {
  for (const name in attributes) element.setAttribute(name, attributes[name]);
}

export function svgElement(tag, attributes) {
  const element = document.createElementNS(SVG_NS, tag);
  setAttributes(element, attributes);
  return element;
}

// `dash` is a dash pattern ("5,5") or null; `glow` draws a soft halo in the line's
// own colour.
export function lineShape(colour, width, dash, glow) {
  const line = svgElement('line', { stroke: colour, 'stroke-width': width });
  if (dash) line.setAttribute('stroke-dasharray', dash);
  if (glow) line.style.filter = `drop-shadow(0 0 3px ${colour})`;
  return line;
}

export function placeLine(line, x1, y1, x2, y2) {
  setAttributes(line, { x1, y1, x2, y2 });
}

// The angle of the segment, turned by half a circle when the text would otherwise
// read upside down. Screen y grows downwards, so positive angles turn clockwise.
export function labelAngle(x1, y1, x2, y2) {
  const angle = (Math.atan2(y2 - y1, x2 - x1) * 180) / Math.PI;
  return angle > 90 || angle < -90 ? angle + 180 : angle;
}

// A bold label for a segment.
export function labelShape(text, colour) {
  const label = svgElement('text', {
    fill: colour,
    'font-size': 11,
    'font-family': 'sans-serif',
    'font-weight': 'bold',
    'text-anchor': 'middle',
  });
  label.style.textShadow = '0 0 2px rgba(0,0,0,0.8)';
  label.textContent = text;
  return label;
}

// Centred over the segment's middle, turned along it.
export function placeLabel(label, x1, y1, x2, y2) {
  const mx = (x1 + x2) / 2;
  const my = (y1 + y2) / 2;
  setAttributes(label, { x: mx, y: my - LABEL_LIFT, transform: `rotate(${labelAngle(x1, y1, x2, y2)}, ${mx}, ${my})` });
}

export function drawSvgLine(group, x1, y1, x2, y2, colour, width, dash, glow) {
  const line = lineShape(colour, width, dash, glow);
  placeLine(line, x1, y1, x2, y2);
  group.appendChild(line);
}

export function drawTextLabel(group, x1, y1, x2, y2, text, colour) {
  const label = labelShape(text, colour);
  placeLabel(label, x1, y1, x2, y2);
  group.appendChild(label);
}

function placeBand(band, x, y, width, height) {
  setAttributes(band, { x, y, width, height });
}

// A filled rectangle without outline.
function drawBand(group, x, y, width, height, fill) {
  const band = svgElement('rect', { fill });
  placeBand(band, x, y, width, height);
  group.appendChild(band);
}

function placeLevelText(text, x, y) {
  setAttributes(text, { x, y });
}

function drawLevelText(group, x, y, content, colour) {
  const text = svgElement('text', { fill: colour, 'font-size': 10, 'font-family': 'sans-serif' });
  text.textContent = content;
  placeLevelText(text, x, y);
  group.appendChild(text);
}

// A part of a drawing: its shape, where it lies (`at`) and how it looks (`look`).
// draw(group, ...at, ...look) appends it; place(element, ...at) moves it.
export const SHAPES = {
  line: { draw: drawSvgLine, place: placeLine },
  label: { draw: drawTextLabel, place: placeLabel },
  band: { draw: drawBand, place: placeBand },
  text: { draw: drawLevelText, place: placeLevelText },
};
