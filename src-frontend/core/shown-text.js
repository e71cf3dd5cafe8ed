// Texts from the controller as the window shows them. Laying out or measuring a text
// costs in proportion to its length at every draw, and a label of tens of thousands of
// characters held up every later scroll; none of them fits in a chart anyway. What is
// drawn is cut to SHOWN_TEXT_LIMIT characters, ending in "…"; an element keeps the
// whole text in its title, the tooltip.
export const SHOWN_TEXT_LIMIT = 120;
const ELLIPSIS = '\u2026';

export function shownText(text, limit = SHOWN_TEXT_LIMIT) {
  const whole = String(text);
  return whole.length > limit ? whole.slice(0, limit - 1) + ELLIPSIS : whole;
}

// Writes a text into an element as text, never as markup; a cut text has the whole one
// as the element's tooltip, a whole one none.
export function showText(element, text, limit = SHOWN_TEXT_LIMIT) {
  const whole = String(text);
  const shown = shownText(whole, limit);
  element.textContent = shown;
  if (shown !== whole) element.title = whole;
  else element.removeAttribute('title');
}
