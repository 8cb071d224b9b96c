// The game's worker: loads the browser's storage, runs the WebAssembly
// module (flipside.js) with the arguments the page gave, passes the page's
// key events in and the terminal's bytes, the printed lines and the kept
// files out. The clock is here, beside the game: the page's drawing never
// holds a frame up.
'use strict';

// The game's code is fetched and compiled at once, beside the storage's
// loading: the page starts this worker before it has drawn anything.
importScripts('flipside.js');
const compiled = (async () => {
  const response = fetch('flipside.wasm');
  try {
    return await WebAssembly.compileStreaming(response);
  } catch (e) {
    // A host that does not call .wasm files application/wasm.
    return WebAssembly.compile(await (await fetch('flipside.wasm')).arrayBuffer());
  }
})();

const DB_NAME = 'flipside', STORE = 'files';
let db = null;          // the browser's storage, or null when refused
let storageTold = false;
let persisting = Promise.resolve();

function post(message, transfer) { self.postMessage(message, transfer || []); }

function storageFailed(what) {
  if (storageTold) return;
  storageTold = true;
  post({ t: 'storage', text: String(what && what.message || what) });
}

function openDb() {
  return new Promise((resolve) => {
    let request;
    try {
      request = indexedDB.open(DB_NAME, 1);
    } catch (e) {
      storageFailed(e);
      resolve(null);
      return;
    }
    request.onupgradeneeded = () => request.result.createObjectStore(STORE);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => { storageFailed(request.error); resolve(null); };
    request.onblocked = () => { storageFailed('the storage is busy in another tab'); resolve(null); };
  });
}

// Every path and its bytes from the storage.
function loadAll() {
  return new Promise((resolve) => {
    const files = new Map();
    if (!db) { resolve(files); return; }
    const tx = db.transaction(STORE, 'readonly');
    const cursor = tx.objectStore(STORE).openCursor();
    cursor.onsuccess = () => {
      const c = cursor.result;
      if (!c) return;
      if (typeof c.key === 'string' && c.value instanceof Uint8Array) files.set(c.key, c.value);
      c.continue();
    };
    tx.oncomplete = () => resolve(files);
    tx.onerror = () => { storageFailed(tx.error); resolve(files); };
  });
}

// One change to the storage, after those before it.
function persist(change) {
  if (!db) return;
  persisting = persisting.then(() => new Promise((resolve) => {
    let tx;
    try {
      tx = db.transaction(STORE, 'readwrite');
      change(tx.objectStore(STORE));
    } catch (e) {
      storageFailed(e);
      resolve();
      return;
    }
    tx.oncomplete = () => resolve();
    tx.onerror = tx.onabort = () => { storageFailed(tx.error || 'the storage refused the run'); resolve(); };
  }));
}

// The files the game reads and writes, by path. Paths below /runs and
// /settings are the browser's storage; any other (a file the page opened)
// lives only as long as this worker.
function makeFiles(files) {
  const open = new Map();  // handle -> { path, bytes, size }
  let next = 0;
  const stored = (path) => path.startsWith('/runs/') || path.startsWith('/settings/');
  const save = (path, bytes) => { if (stored(path)) persist((s) => s.put(bytes, path)); };
  const contents = (f) => f.bytes.slice(0, f.size);
  return {
    get: (path) => files.get(path),
    list(dir) {
      const prefix = dir.endsWith('/') ? dir : dir + '/';
      const names = [];
      for (const path of files.keys())
        if (path.startsWith(prefix) && !path.slice(prefix.length).includes('/')) names.push(path.slice(prefix.length));
      return names;
    },
    create(path) {
      if (files.has(path)) return -1;
      const f = { path, bytes: new Uint8Array(4096), size: 0 };
      files.set(path, f.bytes.subarray(0, 0));
      open.set(++next, f);
      return next;
    },
    append(handle, bytes) {
      const f = open.get(handle);
      if (!f) return false;
      if (f.size + bytes.length > f.bytes.length) {
        const grown = new Uint8Array(Math.max(f.bytes.length * 2, f.size + bytes.length));
        grown.set(f.bytes.subarray(0, f.size));
        f.bytes = grown;
      }
      f.bytes.set(bytes, f.size);
      f.size += bytes.length;
      files.set(f.path, f.bytes.subarray(0, f.size));
      return true;
    },
    flush(handle) {
      const f = open.get(handle);
      if (f) save(f.path, contents(f));
    },
    close(handle) {
      const f = open.get(handle);
      if (!f) return;
      open.delete(handle);
      files.set(f.path, contents(f));
      save(f.path, files.get(f.path));
    },
    rename(from, to) {
      const bytes = files.get(from);
      if (!bytes || files.has(to)) return false;
      files.delete(from);
      files.set(to, bytes);
      if (stored(from)) persist((s) => s.delete(from));
      save(to, bytes);
      post({ t: 'kept', path: to, bytes: bytes.slice() });
      return true;
    },
    remove(path) {
      files.delete(path);
      if (stored(path)) persist((s) => s.delete(path));
    },
  };
}

// The page's events, kept until the game asks for them.
const events = [];
let wake = null;

// With the page's ?trace (the bench): when each wait began, for how long,
// and when the game woke from it.
let trace = null;

const host = {
  files: null,
  wait(timeoutMs, wakeUp) {
    let timer = null;
    if (trace) trace.push(performance.now(), timeoutMs);
    wake = () => {
      wake = null;
      if (timer !== null) clearTimeout(timer);
      if (trace) trace.push(performance.now(), -2);
      wakeUp();
    };
    if (events.length) { Promise.resolve().then(() => wake && wake()); return; }
    if (timeoutMs >= 0) timer = setTimeout(() => wake && wake(), timeoutMs);
  },
  nextEvent: () => events.shift(),
  out(bytes) { post({ t: 'out', bytes }, [bytes.buffer]); },
  model(cells) { post({ t: 'model', cells }, [cells.buffer]); },
  halt(why) { persisting.then(() => post({ t: 'halted', why })); },
  exit(code) {
    if (trace) post({ t: 'trace', trace });
    persisting.then(() => post({ t: 'exit', code }));
  },
};

let started = false;
self.onmessage = async (m) => {
  const d = m.data;
  if (d.t === 'event') {
    events.push(d.e);
    if (wake) wake();
    return;
  }
  if (d.t !== 'start' || started) return;
  started = true;
  if (d.trace) trace = [];
  db = d.storage === false ? null : await openDb();
  const files = await loadAll();
  for (const [path, bytes] of Object.entries(d.files || {})) files.set(path, bytes);
  host.files = makeFiles(files);
  self.Flipside({
    instantiateWasm(imports, receive) {
      compiled.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
        .catch((e) => post({ t: 'crash', text: 'the game cannot be loaded: ' + e }));
      return {};
    },
    arguments: d.args || [],
    host,
    print: (text) => post({ t: 'print', text }),
    printErr: (text) => post({ t: 'printErr', text }),
    onAbort: (what) => post({ t: 'crash', text: String(what) }),
  });
};
