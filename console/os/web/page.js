// The page: draws what the game's worker sends into a 60x37 web terminal,
// posts the keys (arrows as keydown/keyup holds, typed text for the
// prompts), keeps the runs and the codes file in the browser's storage and
// lists them; plays the demo; remembers the language chosen for the game's
// texts (a replay shows its run in its own). Text from outside (files, storage, the game's lines) only ever
// goes into the page as text, never as markup.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const status = $('status');
  const say = (text, bad) => { status.textContent = text; status.classList.toggle('bad', !!bad); };
  const params = new URLSearchParams(location.search);

  if (typeof WebAssembly !== 'object' || typeof Worker !== 'function' || typeof Terminal !== 'function') {
    say('This browser cannot run the game: it needs WebAssembly and Web Workers (any current browser has both).', true);
    if (window.firstWorker) window.firstWorker.terminate();
    return;
  }
  const touchOnly = matchMedia('(pointer: coarse)').matches && !matchMedia('(any-pointer: fine)').matches;

  // The Windows console's sixteen colours, the ones the game was drawn for.
  const theme = {
    background: '#000000', foreground: '#c0c0c0', cursor: '#c0c0c0',
    black: '#000000', red: '#800000', green: '#008000', yellow: '#808000',
    blue: '#000080', magenta: '#800080', cyan: '#008080', white: '#c0c0c0',
    brightBlack: '#808080', brightRed: '#ff0000', brightGreen: '#00ff00', brightYellow: '#ffff00',
    brightBlue: '#0000ff', brightMagenta: '#ff00ff', brightCyan: '#00ffff', brightWhite: '#ffffff',
  };
  const term = new Terminal({
    cols: 60, rows: 37, scrollback: 0, theme, fontSize: 14, lineHeight: 1,
    // Box lines, blocks and shapes one column wide from a Western monospace
    // font first (a CJK font draws them two columns wide, and the terminal
    // would cut them in half); the Chinese texts from a CJK font after it.
    fontFamily: '"DejaVu Sans Mono", Menlo, Consolas, "Liberation Mono", "Noto Sans Mono CJK SC", ' +
      '"Noto Sans CJK SC", "Microsoft YaHei", "PingFang SC", "WenQuanYi Zen Hei Mono", monospace',
    allowTransparency: false, drawBoldTextInBrightColors: false,
  });
  term.open($('field'));

  const STORE = 'files', RUNS = '/runs/', CODES = '/settings/flipside/codes', CODES_NAME = CODES + '.name';
  let db = null;
  const sessionRuns = new Map();  // runs kept while the storage refused them
  const dbReady = new Promise((resolve) => {
    try {
      const r = indexedDB.open('flipside', 1);
      r.onupgradeneeded = () => r.result.createObjectStore(STORE);
      r.onsuccess = () => { db = r.result; resolve(db); };
      r.onerror = r.onblocked = () => resolve(null);
    } catch (e) { resolve(null); }
  });
  function dbDo(mode, act) {
    return dbReady.then((d) => new Promise((resolve) => {
      if (!d) { resolve(undefined); return; }
      try {
        const tx = d.transaction(STORE, mode);
        const req = act(tx.objectStore(STORE));
        tx.oncomplete = () => resolve(req && req.result);
        tx.onerror = tx.onabort = () => resolve(undefined);
      } catch (e) { resolve(undefined); }
    }));
  }
  const dbGet = (key) => dbDo('readonly', (s) => s.get(key));
  const dbPut = (key, bytes) => dbDo('readwrite', (s) => s.put(bytes, key));
  const dbDelete = (key) => dbDo('readwrite', (s) => s.delete(key));

  // ---- workers: one per game, replay or command ----

  // Starts the module with `args` and `files` (path -> bytes, for this
  // worker only); `on` gets its messages. Returns the worker.
  function run(args, files, on, trace) {
    const w = window.firstWorker || new Worker('worker.js');
    window.firstWorker = null;
    w.onmessage = (m) => on(m.data, w);
    w.onerror = (e) => { e.preventDefault(); on({ t: 'crash', text: e.message || 'the worker failed' }, w); };
    w.postMessage({ t: 'start', args, files: files || {}, trace: !!trace });
    return w;
  }
  // A command's printed lines and exit status.
  function command(args, files) {
    return new Promise((resolve) => {
      const out = [], err = [];
      run(args, files, (d, w) => {
        if (d.t === 'print') out.push(d.text);
        else if (d.t === 'printErr') err.push(d.text);
        else if (d.t === 'exit' || d.t === 'crash') {
          w.terminate();
          resolve({ code: d.t === 'exit' ? d.code : 1, out, err: d.t === 'crash' ? err.concat(d.text) : err });
        }
      });
    });
  }

  let game = null;        // the worker that has the terminal
  let playing = false;    // a run (or a replay) is under way in it
  let ended = null;       // what to do once the worker stopped
  let listed = false;     // the kept runs have been listed once
  let shown = 'play';     // what the terminal has: 'play', 'replay' or 'demo'
  let begun = false;      // the game has taken its code: a run is under way
  const send = (e) => { if (game && playing) game.postMessage({ t: 'event', e }); };

  function takeTerminal() {
    if (game) game.terminate();
    game = null;
    term.reset();
    term.focus();
  }

  function gameMessage(d, w) {
    if (w !== game) return;
    switch (d.t) {
      case 'out':
        term.write(d.bytes);
        // The list's own worker starts once the game is on the screen, not
        // beside the game's while both load.
        if (!listed) { listed = true; listRuns(); }
        break;
      case 'trace': window.flipside.trace = d.trace; break;
      case 'model': if (modelWanted) { modelWanted(d.cells); modelWanted = null; } break;
      case 'print':
        if (d.text.startsWith('code\t')) showCodes(d.text.split('\t').slice(1));
        else if (d.text === 'begun') begun = true;
        else say(d.text);
        break;
      case 'printErr': say(d.text.replace(/^flipside: /, ''), true); break;
      case 'storage':
        $('storage').textContent = 'Runs cannot be kept in this browser\'s storage (' + d.text + '); the game plays on.';
        $('storage').hidden = false;
        break;
      case 'kept':
        sessionRuns.set(d.path, d.bytes);
        break;
      case 'exit': case 'halted': case 'crash':
        playing = false;
        if (d.t === 'crash') say('The game stopped: ' + d.text + '. Enter starts a new game.', true);
        else if (d.t === 'halted') say('Quit (Esc); the kept runs are listed below. Enter starts a new game.');
        else say((status.textContent ? status.textContent + ' ' : '') + 'Enter starts a new game.',
                 status.classList.contains('bad'));
        if (d.t !== 'exit') w.terminate();
        listRuns();
        if (ended) { const then = ended; ended = null; then(); }
        break;
    }
  }

  function newGame() {
    stopThen(() => {
      takeTerminal();
      const args = ['--lang=' + lang()];
      if (params.has('seed')) args.push('--seed=' + params.get('seed'));
      playing = true;
      shown = 'play';
      begun = false;
      $('code-list').replaceChildren();
      game = run(args, {}, gameMessage, params.has('trace'));
      say(touchOnly ? 'Flipside needs a keyboard: the arrow keys and typing.' : '');
    });
  }

  // Ends the run under way (kept as quit), then does `then`.
  function stopThen(then) {
    if (game && playing) {
      ended = then;
      send([5, 0, 0, 0]);
      return;
    }
    then();
  }

  // ---- keys ----

  const ARROWS = { ArrowLeft: 0, ArrowUp: 1, ArrowRight: 2, ArrowDown: 3 };
  let enterBetweenGames = false;  // an Enter went down while no game was under way
  term.attachCustomKeyEventHandler((ev) => {
    if (ev.key in ARROWS) {
      ev.preventDefault();
      if (ev.type === 'keydown') send([1, ARROWS[ev.key], ev.repeat ? 1 : 0, 0]);
      else if (ev.type === 'keyup') send([2, ARROWS[ev.key], 0, 0]);
      return false;
    }
    if (ev.key === 'Escape') {
      if (ev.type === 'keydown' && game && playing) send([5, 0, 0, 0]);
      return false;
    }
    // Between games Enter starts the next one, on its release: none of its
    // events may reach the new game's prompt. Only an Enter pressed between
    // games: the release of the Enter that ended a game (a wrong code, say)
    // comes after the game has ended, and must leave its last screen.
    if (ev.key === 'Enter' && !playing) {
      if (ev.type === 'keydown') enterBetweenGames = true;
      else if (ev.type === 'keyup' && enterBetweenGames) {
        enterBetweenGames = false;
        newGame();
      }
      return false;
    }
    if (ev.key === 'Enter') enterBetweenGames = false;
    return true;
  });
  const encoder = new TextEncoder();
  // Typed text, an input method's composed text included.
  term.onData((data) => {
    for (const b of encoder.encode(data)) send([3, b, 0, 0]);
  });
  const blur = () => send([4, 0, 0, 0]);
  term.textarea.addEventListener('blur', blur);
  window.addEventListener('blur', blur);
  document.addEventListener('visibilitychange', () => { if (document.hidden) blur(); });
  $('field').addEventListener('mousedown', () => setTimeout(() => term.focus(), 0));
  // Back to the page (another tab, another window): the keys go to the game.
  window.addEventListener('focus', () => { if (playing) term.focus(); });

  // ---- the language of the game's texts, kept in this browser ----

  const LANG = 'flipside.lang';
  function lang() {
    let l = null;
    try { l = localStorage.getItem(LANG); } catch (e) { /* no storage: the game's own */ }
    return l === 'en' ? 'en' : 'zh';
  }
  $('lang').value = lang();
  $('lang').onchange = () => {
    const l = $('lang').value === 'en' ? 'en' : 'zh';
    try { localStorage.setItem(LANG, l); } catch (e) { /* chosen for this page only */ }
    // At the prompt the game starts again in the new language; a run under
    // way, a replay or the demo goes on as it is.
    if (playing && (shown !== 'play' || begun))
      say('The texts are in ' + (l === 'en' ? 'English' : 'Chinese') + ' from the next game.');
    else newGame();
    term.focus();
  };

  $('new-game').onclick = newGame;
  $('quit').onclick = () => { send([5, 0, 0, 0]); term.focus(); };

  // ---- codes ----

  function showCodes(fields) {
    const li = document.createElement('li');
    const b = document.createElement('b');
    b.textContent = fields[0];
    li.append(b, ': ' + fields.slice(1).map((c) => '"' + c + '"').join(', '));
    $('code-list').append(li);
  }

  async function showCodesFile() {
    const name = await dbGet(CODES_NAME);
    const has = (await dbGet(CODES)) !== undefined;
    $('forget-codes').hidden = !has;
    if (has) $('forget-codes').textContent = 'Use the built-in codes (now: ' + new TextDecoder().decode(name || new Uint8Array()) + ')';
  }

  $('open-codes').onchange = async (ev) => {
    const file = ev.target.files[0];
    ev.target.value = '';
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    const name = file.name;
    const r = await command(['--check-codes=' + name], { [name]: bytes });
    if (r.code !== 0) {
      say((r.err[0] || 'the codes file cannot be used').replace(/^flipside: /, ''), true);
      return;
    }
    await dbPut(CODES, bytes);
    await dbPut(CODES_NAME, encoder.encode(name));
    await showCodesFile();
    say('Codes from ' + name + ' are kept in this browser; they replace the built-in codes from the next game.');
  };
  $('forget-codes').onclick = async () => {
    await dbDelete(CODES);
    await dbDelete(CODES_NAME);
    await showCodesFile();
    say('The built-in codes are back from the next game.');
  };

  // ---- kept runs ----

  async function storedRuns() {
    const files = {};
    for (const [path, bytes] of sessionRuns) files[path] = bytes;
    return files;
  }

  let listing = Promise.resolve();
  function listRuns() {
    listing = listing.then(async () => {
      const r = await command(['--runs'], await storedRuns());
      const body = $('run-table').tBodies[0];
      body.replaceChildren();
      for (const line of r.out) {
        const f = line.split('\t');
        if (f[0] !== 'run' || f.length < 7) continue;
        const tr = document.createElement('tr');
        const cell = (text, cls) => {
          const td = document.createElement('td');
          td.textContent = text;
          if (cls) td.className = cls;
          tr.append(td);
          return td;
        };
        cell(f[2]); cell(f[3]); cell(f[4], 'n'); cell(f[5], 'n'); cell(f[6], 'n'); cell(f[1]);
        const actions = cell('');
        const down = document.createElement('button');
        down.textContent = 'download';
        down.onclick = () => download(f[1]);
        const again = document.createElement('button');
        again.textContent = 'replay';
        again.onclick = () => replayStored(f[1]);
        actions.append(down, ' ', again);
        body.append(tr);
      }
    });
    return listing;
  }

  async function runBytes(name) {
    return sessionRuns.get(RUNS + name) || (await dbGet(RUNS + name));
  }

  async function download(name) {
    const bytes = await runBytes(name);
    if (!bytes) { say('That run is no longer kept.', true); return; }
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    a.download = name;
    a.click();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }

  // A run shown again in the terminal: `args` to the game, `files` for it.
  function show(what, args, files, line) {
    stopThen(() => {
      takeTerminal();
      playing = true;
      shown = what;
      game = run(args, files, gameMessage);
      say(line);
    });
  }
  function replay(name, bytes) {
    show('replay', ['--replay=' + name], { [name]: bytes },
         'Replaying ' + name + ': space pauses, → ← change the speed, q stops.');
  }

  // The demo: a won practice run shipped with the game, in the chosen language.
  $('demo').onclick = async () => {
    let bytes = null;
    try {
      const r = await fetch('demo.run');
      if (r.ok) bytes = new Uint8Array(await r.arrayBuffer());
    } catch (e) { /* told below */ }
    if (!bytes) { say('The demo run cannot be fetched from this site.', true); return; }
    show('demo', ['--demo=demo.run', '--lang=' + lang()], { 'demo.run': bytes },
         'The demo, a won practice run: space pauses, → ← change the speed, q stops.');
  };
  async function replayStored(name) {
    const bytes = await runBytes(name);
    if (bytes) replay(name, bytes);
  }

  // A run file from outside: replayed at once, and kept once its replay
  // reaches the end it claims.
  async function openRun(file) {
    if (file.size > 4 * 1024 * 1024) { say(file.name + ': is larger than 4096 KiB, not a run', true); return; }
    const bytes = new Uint8Array(await file.arrayBuffer());
    const name = file.name;
    const check = command(['--verify=' + name], { [name]: bytes });
    replay(name, bytes);
    const r = await check;
    if (r.code !== 0) {
      say((r.err[r.err.length - 1] || name + ': cannot be replayed').replace(/^flipside: /, ''), true);
      return;
    }
    // Its own name when it is a kept run's name, else one made from what it is.
    const mode = (r.out[0] || '').split(' ')[0];
    const outcome = / won, /.test(r.out[0]) ? 'won' : /\(quit\)/.test(r.out[0]) ? 'quit' : 'unfinished';
    const kept = /^\d{8}T\d{6}\.\d{3}Z(\.\d+)?-[a-z]+-(won|quit|unfinished)\.run$/.test(name)
      ? name : new Date().toISOString().replace(/[-:]/g, '') + '-' + mode + '-' + outcome + '.run';
    if (await dbGet(RUNS + kept) === undefined) await dbPut(RUNS + kept, bytes);
    if (!db) sessionRuns.set(RUNS + kept, bytes);
    say('Verified: ' + r.out[0] + '. Kept as ' + kept + '.');
    listRuns();
  }
  $('open-run').onchange = (ev) => {
    const file = ev.target.files[0];
    ev.target.value = '';
    if (file) openRun(file);
  };
  document.addEventListener('dragover', (ev) => { ev.preventDefault(); document.body.classList.add('dropping'); });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', (ev) => {
    ev.preventDefault();
    document.body.classList.remove('dropping');
    const file = ev.dataTransfer && ev.dataTransfer.files[0];
    if (file) openRun(file);
  });

  // For the page's tests: the terminal, the game's own screen (once the
  // terminal has drawn what came before it), the kept runs.
  let modelWanted = null;
  const model = () => new Promise((resolve) => {
    modelWanted = (cells) => term.write('', () => resolve(Array.from(cells)));
    send([6, 0, 0, 0]);
  });
  window.flipside = { term, model, listRuns, runBytes, playing: () => playing };

  newGame();
  showCodesFile();
})();
