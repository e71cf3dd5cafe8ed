// The page's one door to the host, injected before any page script runs.
// Publishes `window.lumoraHost`: invoke(command, args) -> Promise, listen(event, handler,
// options) -> Promise of an unlisten function, currentWindow() for the window operations, and
// the drag-region attribute "data-lumora-drag-region"; deliver and deliverPart are the
// host's way in.
(() => {
  'use strict';
  // The transport carries one JSON text to the host and resolves with its reply.
  // Page tests install a fake one under this name before loading this file.
  const transport = globalThis.__lumoraTransport
    ?? ((message) => window.webkit.messageHandlers.lumoraHost.postMessage(message));
  delete globalThis.__lumoraTransport;

  const subscribers = new Map(); // event name -> Set of handlers
  const lineAssemblers = new Map(); // event name -> function making a long line's assembler

  function invoke(command, args = {}) {
    return new Promise((resolve, reject) => {
      let message;
      try {
        message = JSON.stringify({ command: String(command), args: args ?? {} });
      } catch (e) {
        reject(String(e));
        return;
      }
      Promise.resolve(transport(message)).then(resolve, (error) => {
        reject(typeof error === 'string' ? error : (error?.message ?? String(error)));
      });
    });
  }

  // The host holds an event's payloads until the page has a subscriber for it, so
  // commands written while the page is still loading are not lost.
  function subscribe(event, handler) {
    let set = subscribers.get(event);
    if (!set) subscribers.set(event, (set = new Set()));
    const entry = (payload, line) => handler(payload, line);
    set.add(entry);
    return () => {
      if (set.delete(entry)) invoke('event.unlisten', { event }).catch(() => {});
    };
  }

  // options.assembleLine: makes what takes a long line's parts as they arrive, as
  // { add(part), finish() -> payload }, in place of joining them into one text.
  function listen(event, handler, options = {}) {
    if (typeof handler !== 'function') return Promise.reject('listen: handler must be a function');
    const name = String(event);
    if (typeof options?.assembleLine === 'function') lineAssemblers.set(name, options.assembleLine);
    const unlisten = subscribe(name, handler);
    return invoke('event.listen', { event: name }).then(() => unlisten, (error) => {
      unlisten();
      throw error;
    });
  }

  // Called by the host with every payload that arrived since its last call, in order.
  // Payloads are consecutive input lines, the first of them numbered `firstLine`, or,
  // when `firstLine` is text, lines numbered by its space-separated numbers (a page being
  // restored is given again the lines that still count, which leave gaps): each
  // subscriber gets a payload with its line's number. A subscriber that throws must not
  // stop the batch, and its error must reach the page's global error handler rather than
  // vanish into the host's evaluation result. A subscriber that falls behind returns a
  // promise; the host sends nothing more until the last such promise settles, so the
  // page's backlog stays bounded.
  function deliver(event, payloads, firstLine) {
    const set = subscribers.get(event);
    if (!set || set.size === 0) return undefined;
    const handlers = [...set];
    const numbers = typeof firstLine === 'string' ? firstLine.split(' ').map(Number) : null;
    let behind;
    for (let n = 0; n < payloads.length; n++) {
      const payload = payloads[n];
      const line = numbers ? numbers[n] : firstLine === undefined ? undefined : firstLine + n;
      for (const handler of handlers) {
        try {
          const result = handler(payload, line);
          if (result && typeof result.then === 'function') behind = result;
        } catch (error) {
          reportError(error);
        }
      }
    }
    return behind;
  }

  // The host hands a long line over in parts as it arrives, one call each, the last one
  // completing it: a call's argument is copied several times on its way in, which costs
  // far more for one argument of tens of megabytes than for parts of one. Parts come in
  // order, numbered from 0; one out of turn (its line began before this page existed,
  // or the host withdraws the line) is dropped, and so is the rest of its line. The
  // host says when a batch is one line: cutting it at line feeds would cost a pass over
  // all of it, and a copy of the joined parts, for nothing; and the line's parts go to
  // the subscriber's assembler, if it gave one, as they come. The last part brings the
  // input line number of the batch's first line.
  function joinedText() {
    let text = '';
    return { add: (part) => { text += part; }, finish: () => text };
  }

  let partial = null; // { line, next } while a batch is incomplete
  function deliverPart(event, part, index, isLast, isOneLine = false, firstLine = undefined) {
    if (index === 0) {
      const assembler = isOneLine ? lineAssemblers.get(event) : undefined;
      partial = { line: assembler ? assembler() : joinedText(), next: 0 };
    }
    if (partial === null || index !== partial.next) {
      partial = null;
      return undefined;
    }
    partial.line.add(part);
    partial.next += 1;
    if (!isLast) return undefined;
    const { line } = partial;
    partial = null;
    let payload;
    try {
      payload = line.finish();
    } catch (error) {
      // A line its assembler cannot make sense of: reported as a subscriber's error is.
      reportError(error);
      return undefined;
    }
    return deliver(event, isOneLine ? [payload] : payload.split('\n'), firstLine);
  }

  const currentWindow = Object.freeze({
    label: 'main',
    minimize: () => invoke('window.minimize'),
    toggleMaximize: () => invoke('window.toggle_maximize'),
    close: () => invoke('window.close'),
    isMaximized: () => invoke('window.is_maximized'),
    // The web view always fills the window, so its own resize event is the window's.
    onResized: (handler) => {
      const listener = () => handler({ width: window.innerWidth, height: window.innerHeight });
      window.addEventListener('resize', listener);
      return Promise.resolve(() => window.removeEventListener('resize', listener));
    },
  });

  const DRAG_ATTRIBUTE = 'data-lumora-drag-region';
  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0) return;
    const target = event.target;
    if (!(target instanceof Element) || !target.hasAttribute(DRAG_ATTRIBUTE)) return;
    event.preventDefault();
    if (event.detail === 2) {
      invoke('window.toggle_maximize').catch(() => {});
    } else if (event.detail === 1) {
      invoke('window.start_drag').catch(() => {});
    }
  }, true);

  Object.defineProperty(window, 'lumoraHost', {
    value: Object.freeze({ invoke, listen, currentWindow: () => currentWindow, deliver, deliverPart }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
