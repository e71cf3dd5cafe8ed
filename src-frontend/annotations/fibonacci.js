// Fibonacci retracement: seven levels dividing the price distance between two points,
// with a tinted band between each level and the next.

// In drawing order; each band runs from its level to the next one.
export const FIB_LEVELS = [
  { level: 0, band: 'rgba(244,67,54,0.15)' },
  { level: 0.236, band: 'rgba(255,152,0,0.15)' },
  { level: 0.382, band: 'rgba(255,235,59,0.15)' },
  { level: 0.5, band: 'rgba(205,220,57,0.15)' },
  { level: 0.618, band: 'rgba(76,175,80,0.15)' },
  { level: 0.786, band: 'rgba(0,150,136,0.15)' },
  { level: 1, band: null },
];

const INNER_LEVEL_COLOUR = 'rgba(255,255,255,0.4)';
const TEXT_INSET = 4;

// The parts of a retracement: the six bands, then each level's line and text. Level 0
// lies at the first point, level 1 at the second, so a retracement drawn from a high
// to a low has level 0 at the top, and one from a low to a high at the bottom.
// `points`: pixels x1, y1, x2, y2 and prices startPrice, endPrice; `right` is where
// the levels end.
export function fibonacciParts(points, right, colour, dash) {
  const { x1, y1, x2, y2, startPrice, endPrice } = points;
  const left = Math.min(x1, x2);
  const yOf = (level) => y1 + (y2 - y1) * level;
  const parts = [];
  for (let n = 0; n + 1 < FIB_LEVELS.length; n++) {
    const from = yOf(FIB_LEVELS[n].level);
    const to = yOf(FIB_LEVELS[n + 1].level);
    parts.push({
      shape: 'band', at: [left, Math.min(from, to), Math.abs(right - left), Math.abs(to - from)], look: [FIB_LEVELS[n].band],
    });
  }
  for (const { level } of FIB_LEVELS) {
    const y = yOf(level);
    const levelColour = level === 0 || level === 1 ? colour : INNER_LEVEL_COLOUR;
    const price = (startPrice + (endPrice - startPrice) * level).toFixed(2);
    parts.push(
      { shape: 'line', at: [left, y, right, y], look: [levelColour, 1, dash, false] },
      { shape: 'text', at: [left + TEXT_INSET, y - TEXT_INSET], look: [`${level} (${price})`, levelColour] },
    );
  }
  return parts;
}
