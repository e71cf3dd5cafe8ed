// Loaded before the real bridge script: stands in for the host's message channel.
// Every invoke is recorded in window.__invokes as {command, args}; it resolves with
// window.__replies[command] (null by default) or rejects when the command is in
// window.__rejectCommands (seeded from ?reject=NAME in the page URL, so start-up calls
// can be refused too). Console output is kept in window.__console as {level, text}.
(() => {
  const query = new URLSearchParams(location.search);
  window.__invokes = [];
  window.__replies = Object.create(null);
  window.__rejectCommands = new Set(query.getAll('reject'));
  window.__console = [];

  for (const level of ['log', 'info', 'warn', 'error']) {
    const original = console[level].bind(console);
    console[level] = (...args) => {
      const text = args.map((arg) => {
        if (arg instanceof Error) return `${arg.name}: ${arg.message}`;
        if (typeof arg === 'string') return arg;
        try { return JSON.stringify(arg); } catch { return String(arg); }
      }).join(' ');
      window.__console.push({ level, text });
      original(...args);
    };
  }

  globalThis.__lumoraTransport = (message) => {
    const { command, args } = JSON.parse(message);
    window.__invokes.push({ command, args });
    if (window.__rejectCommands.has(command)) return Promise.reject(`${command} refused by the test`);
    return Promise.resolve(window.__replies[command] ?? null);
  };
})();
