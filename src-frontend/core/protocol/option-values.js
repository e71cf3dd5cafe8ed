// Values of the toolkit's options that it takes without a word and then throws on at
// every paint (a dash style it has no pattern for, a precision beyond what it formats, a
// minMove of 0) or that blank the chart (a font a million pixels high, a colour that is
// an object). They are refused with the command, before they reach the toolkit. Options
// are known by their names at any depth, so that every object of the toolkit's options
// is checked by the same rules.

const isNumber = (value) => typeof value === 'number' && Number.isFinite(value);
const inRange = (low, high) => (value) => isNumber(value) && value >= low && value <= high;
const wholeInRange = (low, high) => (value) => Number.isInteger(value) && value >= low && value <= high;

const LINE_STYLE = { accepts: wholeInRange(0, 4), text: 'a line style from 0 to 4' };
// Wider lines than this cover the chart; 0 hides the line.
const LINE_WIDTH = { accepts: inRange(0, 50), text: 'a width from 0 to 50 pixels' };
const COLOUR = { accepts: (value) => typeof value === 'string', text: 'a CSS colour as text' };

// option name -> rule; `nestedOnly`: the rule holds below the top level only (a chart's
// own width is its size, a crosshair line's its stroke).
const RULES = new Map([
  ['lineStyle', LINE_STYLE],
  ['priceLineStyle', LINE_STYLE],
  ['baseLineStyle', LINE_STYLE],
  ['style', LINE_STYLE],
  ['lineWidth', LINE_WIDTH],
  ['priceLineWidth', LINE_WIDTH],
  ['baseLineWidth', LINE_WIDTH],
  ['width', { ...LINE_WIDTH, nestedOnly: true }],
  // A double holds no more decimals than this.
  ['precision', { accepts: wholeInRange(0, 15), text: 'a whole number from 0 to 15' }],
  ['minMove', { accepts: (value) => isNumber(value) && value > 0, text: 'a number above 0' }],
  ['fontSize', { accepts: inRange(1, 200), text: 'a size from 1 to 200 pixels' }],
]);

const isColourName = (name) => /colou?r$/i.test(name);

function ruleFor(name, depth) {
  const rule = RULES.get(name) ?? (isColourName(name) ? COLOUR : undefined);
  return rule && !(rule.nestedOnly && depth === 0) ? rule : undefined;
}

const isPlainObject = (value) => typeof value === 'object' && value !== null && !Array.isArray(value);

// The first option value of `options` that the toolkit would choke on, as { path: [keys],
// rule, value }, or null.
export function unusableOption(options, depth = 0) {
  for (const [name, value] of Object.entries(options)) {
    const rule = ruleFor(name, depth);
    if (rule && !rule.accepts(value)) return { path: [name], rule, value };
    if (isPlainObject(value)) {
      const inner = unusableOption(value, depth + 1);
      if (inner) {
        inner.path.unshift(name);
        return inner;
      }
    }
  }
  return null;
}
