// Colours with the alpha of a translucent fill.
import { canvasColour } from '../core/css-colour.js';

function hexChannels(hex) {
  const digits = hex.length === 4 ? [...hex.slice(1)].map((digit) => digit + digit) : [hex.slice(1, 3), hex.slice(3, 5), hex.slice(5, 7)];
  return digits.map((pair) => parseInt(pair, 16));
}

// An "rgba" colour keeps its own alpha; "rgb" and hexadecimal colours get `alpha`.
// Other colour texts (names such as "red", "hsl(…)", "#rrggbbaa") are read by the
// canvas first, so they keep their hue; text that is no colour gives black.
export function hexToRgba(colour, alpha) {
  let text = String(colour);
  if (!text.startsWith('rgb') && !/^#([0-9a-f]{3}|[0-9a-f]{6})$/i.test(text)) text = canvasColour(text) ?? '#000000';
  if (text.startsWith('rgba')) return text;
  if (text.startsWith('rgb')) return text.replace(')', `, ${alpha})`).replace('rgb', 'rgba');
  const [red, green, blue] = hexChannels(text);
  return `rgba(${red}, ${green}, ${blue}, ${alpha})`;
}
