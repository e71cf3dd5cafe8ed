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

function span(className, text) {
  const element = document.createElement('span');
  element.className = className;
  element.textContent = text;
  return element;
}

function grid(className, rows) {
  const element = document.createElement('div');
  element.className = className;
  for (const [kind, label, value] of rows) {
    element.append(span(`card-label ${kind}`, label), span(`card-value ${kind}`, value));
  }
  return element;
}

// Replaces the card's whole content with the figures. The card is a group named by its
// figures: laid out in a grid, they have no name of their own for assistive tools.
export function fillCard(card, figures) {
  card.setAttribute('role', 'group');
  card.setAttribute('aria-label', `${figures.side}, Qty: ${figures.quantity}, Entry: ${figures.entry}, TP: ${figures.tp}, `
    + `SL: ${figures.sl}, Ratio: ${figures.ratio}, Reward: ${figures.reward}, Risk: ${figures.risk}`);
  const header = document.createElement('div');
  header.className = 'position-card-header';
  header.append(
    span(`position-side ${figures.long ? 'long' : 'short'}`, figures.side),
    span('position-quantity', `Qty: ${figures.quantity}`),
  );
  card.replaceChildren(
    header,
    grid('position-card-grid', [['entry', 'Entry:', figures.entry], ['tp', 'TP:', figures.tp], ['sl', 'SL:', figures.sl]]),
    grid('position-card-grid position-card-result', [
      ['ratio', 'Ratio:', figures.ratio], ['reward', 'Reward:', figures.reward], ['risk', 'Risk:', figures.risk],
    ]),
  );
}
