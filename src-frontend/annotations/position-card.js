// The statistics card of a position tool: the trade plan's figures and their card.

const INFINITY_SIGN = '\u221E';
const money = (value) => `$${value.toFixed(2)}`;

// `data` holds numeric entry_price, tp_price and sl_price (checked on the way in).
export function positionFigures(data) {
  const long = data.type === 'long';
  const quantity = data.quantity || 1;
  const riskDistance = Math.abs(data.entry_price - data.sl_price);
  const rewardDistance = Math.abs(data.tp_price - data.entry_price);
  // Negative when the take-profit lies on the losing side of the entry.
  const reward = (long ? data.tp_price - data.entry_price : data.entry_price - data.tp_price) * quantity;
  return {
    side: long ? 'LONG' : 'SHORT',
    long,
    quantity: String(quantity),
    entry: data.entry_price.toFixed(2),
    tp: data.tp_price.toFixed(2),
    sl: data.sl_price.toFixed(2),
    ratio: riskDistance === 0 ? INFINITY_SIGN : (rewardDistance / riskDistance).toFixed(2),
    reward: money(reward),
    risk: money(riskDistance * quantity),
  };
}

// The card's look, as the page lays out such a card: Inter 11px in lines 14px high,
// 8px padding inside a 1px border, at least 120px wide; a header row (the side, bold,
// on the left, the quantity on the right) ruled off below; then two grids of label and
// value, the second ruled off above, their two columns sharing the free width equally
// and the values aligned right; 3px between the three blocks.
const FONT = "11px Inter, 'Inter', sans-serif";
const BOLD = `bold ${FONT}`;
const LINE = 14;
const INSET = 9; // padding and border
const MIN_WIDTH = 120;
const COLUMN_GAP = 10;
const ROW_GAP = 2;
const BLOCK_GAP = 3;
const RULE = 'rgba(255,255,255,0.1)';
const WHITE = '#ffffff';
const LABEL_COLOURS = {
  entry: '#ccc', tp: '#4CAF50', sl: '#EF5350', ratio: '#ccc', reward: '#4CAF50', risk: '#EF5350',
};
const SIDE_COLOURS = { long: '#4CAF50', short: '#F44336' };
const QUANTITY_COLOUR = '#aaa';
const BACKGROUND = 'rgba(30, 30, 30, 0.9)';
const RADIUS = 6;
const SHADOW = { colour: 'rgba(0,0,0,0.4)', offsetY: 4, blur: 10 };

function cardGrids(figures) {
  return [
    [['entry', 'Entry:', figures.entry], ['tp', 'TP:', figures.tp], ['sl', 'SL:', figures.sl]],
    [['ratio', 'Ratio:', figures.ratio], ['reward', 'Reward:', figures.reward], ['risk', 'Risk:', figures.risk]],
  ];
}

const quantityText = (figures) => `Qty: ${figures.quantity}`;

// The width inside the card's padding.
function contentWidth(figures, grids, measure) {
  const header = measure(BOLD, figures.side) + measure(FONT, quantityText(figures));
  const columns = grids.map((rows) => [
    Math.max(...rows.map(([, label]) => measure(FONT, label))),
    Math.max(...rows.map(([kind, , value]) => measure(kind === 'ratio' ? BOLD : FONT, value))),
  ]);
  return Math.max(MIN_WIDTH - 2 * INSET, header, ...columns.map(([a, b]) => a + COLUMN_GAP + b));
}

// The card's width, from `measure(font, text)` as in cardLayout.
export function cardWidth(figures, measure) {
  return contentWidth(figures, cardGrids(figures), measure) + 2 * INSET;
}

// The card's size and, from its top-left corner, where each text and rule lies.
// `measure(font, text)` gives a text's width in pixels; `metrics(font)` its ascent and
// line height.
export function cardLayout(figures, measure, metrics) {
  const grids = cardGrids(figures);
  const quantity = quantityText(figures);
  const quantityWidth = measure(FONT, quantity);
  const content = contentWidth(figures, grids, measure);
  const baseline = (font) => {
    const { ascent, lineHeight } = metrics(font);
    return (LINE - lineHeight) / 2 + ascent;
  };
  const texts = [];
  const rules = [];
  const text = (value, font, colour, x, top) => texts.push({ text: value, font, colour, x, y: top + baseline(font) });

  let top = INSET;
  text(figures.side, BOLD, SIDE_COLOURS[figures.long ? 'long' : 'short'], INSET, top);
  text(quantity, FONT, QUANTITY_COLOUR, INSET + content - quantityWidth, top);
  // The header's 2px padding and 1px rule below, its 4px margin, the gap.
  rules.push(top + LINE + 2);
  top += LINE + 3 + 4 + BLOCK_GAP;
  grids.forEach((rows, n) => {
    if (n === 1) {
      // The result grid's 4px margin, its rule and 2px padding above.
      top += 4;
      rules.push(top);
      top += 3;
    }
    const valuesRight = INSET + content;
    for (const [kind, label, value] of rows) {
      text(label, FONT, LABEL_COLOURS[kind], INSET, top);
      const font = kind === 'ratio' ? BOLD : FONT;
      text(value, font, WHITE, valuesRight - measure(font, value), top);
      top += LINE + ROW_GAP;
    }
    top += BLOCK_GAP - ROW_GAP;
  });
  return { width: content + 2 * INSET, height: top - BLOCK_GAP + INSET, texts, rules, ruleWidth: content };
}

function roundedRect(context, x, y, width, height, radii) {
  context.beginPath();
  context.roundRect(x, y, width, height, radii);
}

// Paints the card with its top-left corner at (left, top).
export function paintCard(context, layout, left, top) {
  // The shadow shows only outside the card, as a page's box shadow does, not through
  // its translucent background.
  const reach = SHADOW.blur * 2 + SHADOW.offsetY;
  context.save();
  context.beginPath();
  context.rect(left - reach, top - reach, layout.width + 2 * reach, layout.height + 2 * reach);
  context.roundRect(left, top, layout.width, layout.height, RADIUS);
  context.clip('evenodd');
  context.shadowColor = SHADOW.colour;
  context.shadowOffsetY = SHADOW.offsetY * context.getTransform().d;
  context.shadowBlur = SHADOW.blur * context.getTransform().a;
  roundedRect(context, left, top, layout.width, layout.height, RADIUS);
  context.fillStyle = '#000000';
  context.fill();
  context.restore();
  roundedRect(context, left, top, layout.width, layout.height, RADIUS);
  context.fillStyle = BACKGROUND;
  context.fill();
  roundedRect(context, left + 0.5, top + 0.5, layout.width - 1, layout.height - 1, RADIUS - 0.5);
  context.strokeStyle = RULE;
  context.lineWidth = 1;
  context.stroke();
  context.fillStyle = RULE;
  for (const y of layout.rules) context.fillRect(left + INSET, top + y, layout.ruleWidth, 1);
  for (const { text, font, colour, x, y } of layout.texts) {
    context.font = font;
    context.fillStyle = colour;
    context.fillText(text, left + x, top + y);
  }
}
