// Scrolls every chart's time scale back to its latest bar (Reset Scale).
import { charts } from './registries.js';

export function scrollToRealTime() {
  for (const chart of Object.values(charts)) chart.timeScale().scrollToRealTime();
}
