// Colours as the page's canvases read them. A canvas given a text that is no colour to
// it keeps the colour it had, so a drawing with such a text would take whatever was set
// before it: the declaration's "colour" type refuses what this reads as no colour.
const LIMIT = 1024; // texts remembered; colours repeat (thousands of markers in a few)

let probe = null;
const read = new Map(); // text -> the canvas's form of it, or null

function context() {
  probe ??= document.createElement('canvas').getContext('2d', { willReadFrequently: true });
  return probe;
}

// The canvas's own form of a CSS colour ("#rrggbb" when opaque, "rgba(r, g, b, a)" when
// not, or the colour function it keeps), or null when the canvas cannot read the text:
// set after black and after white, the text leaves the two as they were.
export function canvasColour(text) {
  if (typeof text !== 'string') return null;
  let colour = read.get(text);
  if (colour !== undefined) return colour;
  const probeContext = context();
  probeContext.fillStyle = '#000000';
  probeContext.fillStyle = text;
  const afterBlack = probeContext.fillStyle;
  probeContext.fillStyle = '#ffffff';
  probeContext.fillStyle = text;
  colour = probeContext.fillStyle === afterBlack ? afterBlack : null;
  if (read.size >= LIMIT) read.clear();
  read.set(text, colour);
  return colour;
}

const HEX = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i;
const RGBA = /^rgba?\(\s*([\d.]+),\s*([\d.]+),\s*([\d.]+)(?:,\s*([\d.]+))?\s*\)$/;

// [red, green, blue] from 0 to 255 and alpha from 0 to 1 of a colour the canvas reads;
// null for a text it does not. Colour functions the canvas keeps as they are (lab(),
// color(), ...) are painted on one pixel and read back.
export function colourChannels(text) {
  const colour = canvasColour(text);
  if (colour === null) return null;
  const hex = HEX.exec(colour);
  if (hex) return [parseInt(hex[1], 16), parseInt(hex[2], 16), parseInt(hex[3], 16), 1];
  const rgba = RGBA.exec(colour);
  if (rgba) return [Number(rgba[1]), Number(rgba[2]), Number(rgba[3]), rgba[4] === undefined ? 1 : Number(rgba[4])];
  const probeContext = context();
  probeContext.clearRect(0, 0, 1, 1);
  probeContext.fillStyle = colour;
  probeContext.fillRect(0, 0, 1, 1);
  const [red, green, blue, alpha] = probeContext.getImageData(0, 0, 1, 1).data;
  return [red, green, blue, alpha / 255];
}
