// The controller shows or hides the execution and positions panels together.
import { setPositionsUserHidden } from './positions-panel.js';

export function set_trading_visibility(chart, { data }) {
  const { visible } = data;
  for (const id of ['trade-panel', 'positions-panel']) {
    document.getElementById(id)?.classList.toggle('hidden', !visible);
  }
  setPositionsUserHidden(!visible);
}
