// The host bridge, looked up at the moment of each call: it may appear after the
// page script has started, and the page must keep working without it.
export function hostBridge() {
  return window.lumoraHost ?? null;
}

// Sends an action record to the controller. Returns the invocation's promise, or
// undefined when there is no bridge to carry it. Failures are the caller's to handle.
export function emitToBackend(action, data) {
  const invoke = hostBridge()?.invoke;
  if (typeof invoke !== 'function') return undefined;
  return invoke('emit_to_backend', { action, data });
}

// Command `echo`: answers with the caller's token. The queue runs commands in order, so
// the answer tells the controller that the page has run every command sent before it.
export function echo(chart, { token }) {
  emitToBackend('echo', { token });
}
