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

// Each level's y, colour and text ("0.236 (112.50)"). Level 0 lies at the first point,
// level 1 at the second, so a retracement drawn from a high to a low has level 0 at the
// top, and one from a low to a high at the bottom. `points`: pixels y1 and y2 of the two
// points; the outer levels take the tool's colour.
export function fibonacciLevels({ y1, y2 }, startPrice, endPrice, colour) {
  return FIB_LEVELS.map(({ level }) => ({
    y: y1 + (y2 - y1) * level,
    colour: level === 0 || level === 1 ? colour : INNER_LEVEL_COLOUR,
    text: `${level} (${(startPrice + (endPrice - startPrice) * level).toFixed(2)})`,
  }));
}
