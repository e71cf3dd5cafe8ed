// Text on the charts' canvases: fonts measured as the page lays out a line of them, and
// texts of any length drawn for what can be seen. A label thousands of characters long
// is measured once, in parts, and each paint draws only the parts that lie in view: the
// canvas lays out and shapes every character it is given, also those it clips.
const PART = 256; // characters measured and drawn together

let measurer = null;

function measuring(font) {
  measurer ??= document.createElement('canvas').getContext('2d');
  measurer.font = font;
  return measurer;
}

const metrics = new Map(); // font -> { ascent, descent, lineHeight }

// The line box of a font as the page lays out text in it with line-height normal:
// ascent and descent each rounded to whole pixels.
export function fontMetrics(font) {
  let found = metrics.get(font);
  if (!found) {
    const measured = measuring(font).measureText('');
    const ascent = Math.round(measured.fontBoundingBoxAscent);
    const descent = Math.round(measured.fontBoundingBoxDescent);
    found = { ascent, descent, lineHeight: ascent + descent };
    metrics.set(font, found);
  }
  return found;
}

const characterWidths = new Map(); // font -> character -> width

// After the page's fonts changed.
export function forgetMeasures() {
  metrics.clear();
  characterWidths.clear();
}

export function textWidth(font, text) {
  return measuring(font).measureText(text).width;
}

// Kerning moves a character by less than a pixel either way.
const KERNING_SLACK = 1;

// A width the text cannot exceed, from its characters' widths, each measured once: for
// deciding how far thousands of drawings may reach without measuring each of their texts.
export function widthAtMost(font, text) {
  let widths = characterWidths.get(font);
  if (!widths) {
    widths = new Map();
    characterWidths.set(font, widths);
  }
  let total = 0;
  for (const character of text) {
    let width = widths.get(character);
    if (width === undefined) {
      width = textWidth(font, character);
      widths.set(character, width);
    }
    total += width + KERNING_SLACK;
  }
  return total;
}

// A text measured for drawing: its width and, for a long one, where each part starts.
// The parts are measured apart, so kerning across a boundary is lost: a fraction of a
// pixel per part, in a text far wider than any pane.
export function measuredText(font, text) {
  if (text.length <= PART) return { font, text, width: textWidth(font, text), parts: null };
  const parts = [];
  let x = 0;
  for (let start = 0; start < text.length;) {
    let end = Math.min(start + PART, text.length);
    // Never between the two halves of a character outside the basic plane.
    if (end < text.length && /[\uDC00-\uDFFF]/.test(text[end])) end++;
    const slice = text.slice(start, end);
    parts.push({ x, text: slice });
    x += textWidth(font, slice);
    start = end;
  }
  return { font, text, width: x, parts };
}

// Draws the measured text from `x` on the baseline `y` (the context's font and fill set),
// only the parts that meet `left` to `right` along the baseline.
export function fillMeasuredText(context, measured, x, y, left, right) {
  if (measured.parts === null) {
    context.fillText(measured.text, x, y);
    return;
  }
  const { parts } = measured;
  for (let n = 0; n < parts.length; n++) {
    const start = x + parts[n].x;
    const end = n + 1 < parts.length ? x + parts[n + 1].x : x + measured.width;
    if (end >= left && start <= right) context.fillText(parts[n].text, start, y);
  }
}

let pageFamily = null;

// The page's own font family, from the style sheet, for text that reads like the page's.
export function pageFontFamily() {
  pageFamily ??= getComputedStyle(document.body).fontFamily;
  return pageFamily;
}
