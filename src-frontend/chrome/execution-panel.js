// The execution panel's BUY and SELL: a trade request to the controller, which decides
// what to do with it. The page checks no values; the fields keep theirs.
import { asText } from '../core/as-text.js';
import { emitToBackend } from '../core/host.js';
import { showNotification } from './notifications.js';

// An empty field reads as not-a-number; a missing one as `fallback`.
function fieldNumber(id, fallback) {
  const field = document.getElementById(id);
  return field ? parseFloat(field.value) : fallback;
}

// JSON has no not-a-number: such a value travels as null.
const orNull = (value) => (Number.isNaN(value) ? null : value);
// A missing or zero level reads "-"; the quantity is written as read, NaN for an empty field.
const shownLevel = (value) => (!value || Number.isNaN(value) ? '-' : String(value));

export function executeTrade(side) {
  const qty = fieldNumber('trade-qty', 1);
  const tp = fieldNumber('trade-tp', null);
  const sl = fieldNumber('trade-sl', null);
  const request = emitToBackend('trade', { side, qty: orNull(qty), tp: orNull(tp), sl: orNull(sl) });
  if (!request) return;
  request.then(
    () => showNotification(
      `Position: ${String(side).toUpperCase()} ${qty} | TP: ${shownLevel(tp)} SL: ${shownLevel(sl)}`,
      'success', 3000),
    (error) => {
      console.error('Trade execution failed:', error);
      showNotification(`Execution Failed: ${asText(error)}`, 'error');
    },
  );
}
