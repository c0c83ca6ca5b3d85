// The page's only way to the back end: `invoke(name, args)` → Promise and `listen(event, cb)`,
// plus the two shell services the page uses (the save dialog, the window-moved notice).
// Inside the desktop window the shell injects its transport as `window.melvox` before any page
// script runs; anywhere else (the browser test harness) calls go over HTTP to the page's origin.

const shell = globalThis.melvox;

// Typed byte arrays become plain arrays of numbers, as the back end reads them.
function plain(value) {
  if (value instanceof Uint8Array) return Array.from(value);
  if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
  if (Array.isArray(value)) return value.map(plain);
  if (value && typeof value === 'object') {
    const out = {};
    for (const [k, v] of Object.entries(value)) out[k] = plain(v);
    return out;
  }
  return value;
}

function httpTransport() {
  const listeners = new Map();
  let source = null;
  let opened = null;
  function connect() {
    if (source) return opened;
    source = new EventSource('/events');
    opened = new Promise((resolve) => {
      source.addEventListener('open', () => resolve(), { once: true });
      source.addEventListener('error', () => resolve(), { once: true });
    });
    source.addEventListener('message', (ev) => {
      let msg;
      try { msg = JSON.parse(ev.data); } catch { return; }
      for (const cb of listeners.get(msg.event) ?? []) {
        try { cb(msg.payload); } catch (err) { console.error(err); }
      }
    });
    return opened;
  }
  async function post(path, body) {
    const res = await fetch(path, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });
    if (!res.ok) throw `${path}: HTTP ${res.status}`;
    return res.json();
  }
  return {
    async invoke(name, args) {
      const reply = await post('/invoke', { name, args });
      if ('error' in reply) throw reply.error;
      return reply.ok;
    },
    async listen(event, cb) {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event).add(cb);
      await connect();
      return () => listeners.get(event)?.delete(cb);
    },
    async saveDialog(options) {
      const reply = await post('/dialog/save', options);
      return reply.path ?? null;
    },
    onWindowMoved() {},
  };
}

const transport = shell ?? httpTransport();


export function invoke(name, args = {}) {
  return Promise.resolve(transport.invoke(name, plain(args)));
}

// Resolves once the listener is in place; the value is a function that removes it.
export function listen(event, cb) {
  return Promise.resolve(transport.listen(event, cb));
}

// options: {title, defaultPath, filters: [{name, extensions}]}; resolves to a path or null.
export function saveDialog(options) {
  return Promise.resolve(transport.saveDialog(options));
}

export function onWindowMoved(cb) {
  transport.onWindowMoved?.(cb);
}
