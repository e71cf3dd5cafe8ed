// The SVG shapes the line tools are drawn with.
const SVG_NS = 'http://www.w3.org/2000/svg';
// A label sits this far above its segment's middle.
const LABEL_LIFT = 6;

export function svgElement(tag, attributes) {
  const element = document.createElementNS(SVG_NS, tag);
  for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, value);
  return element;
}

// `dash` is a dash pattern ("5,5") or null; `glow` draws a soft halo in the line's
// own colour.
export function drawSvgLine(group, x1, y1, x2, y2, colour, width, dash, glow) {
  const line = svgElement('line', { x1, y1, x2, y2, stroke: colour, 'stroke-width': width });
  if (dash) line.setAttribute('stroke-dasharray', dash);
  if (glow) line.style.filter = `drop-shadow(0 0 3px ${colour})`;
  group.appendChild(line);
}

// The angle of the segment, turned by half a circle when the text would otherwise
// read upside down. Screen y grows downwards, so positive angles turn clockwise.
export function labelAngle(x1, y1, x2, y2) {
  const angle = (Math.atan2(y2 - y1, x2 - x1) * 180) / Math.PI;
  return angle > 90 || angle < -90 ? angle + 180 : angle;
}

// A bold label along a segment, centred over its middle.
export function drawTextLabel(group, x1, y1, x2, y2, text, colour) {
  const mx = (x1 + x2) / 2;
  const my = (y1 + y2) / 2;
  const label = svgElement('text', {
    x: mx,
    y: my - LABEL_LIFT,
    fill: colour,
    'font-size': 11,
    'font-family': 'sans-serif',
    'font-weight': 'bold',
    'text-anchor': 'middle',
    transform: `rotate(${labelAngle(x1, y1, x2, y2)}, ${mx}, ${my})`,
  });
  label.style.textShadow = '0 0 2px rgba(0,0,0,0.8)';
  label.textContent = text;
  group.appendChild(label);
}
