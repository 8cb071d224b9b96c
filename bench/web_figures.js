// The page's figures (make web-bench): the gzipped size of everything the
// page loads, page load to the code prompt in headless chromium, frame
// pacing over a whole run in the page by frame time, and the game's work per
// frame in the worker beside the same headless runs in node and natively.
//   node bench/web_figures.js WEB_DIR LINUX_FRAME_HASH WASM_FRAME_HASH_JS [LOADS] [--no-run]
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const lib = require('../tests/web/lib.js');

const args = process.argv.slice(2);
const noRun = args.includes('--no-run');
const [webDir, linuxHash, wasmHash, loadsArg] = args.filter((a) => a !== '--no-run');
const loads = Number(loadsArg || 15);
lib.needs(webDir);

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const pct = (xs, p) => { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(s.length * p))]; };
const ms = (x) => x.toFixed(2) + ' ms';

function sizes() {
  // What the page loads: its own files, xterm's, the worker and the game.
  const files = ['index.html', 'page.css', 'xterm.css', 'xterm.js', 'page.js', 'worker.js', 'flipside.js', 'flipside.wasm'];
  let raw = 0, gz = 0;
  console.log('== size of what the page loads (gzip -9)');
  for (const f of files) {
    const bytes = fs.readFileSync(path.join(webDir, f));
    const z = zlib.gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    gz += z;
    console.log('  ' + f.padEnd(14) + String(bytes.length).padStart(8) + ' B ' + String(z).padStart(8) + ' B gzipped');
  }
  console.log('  all'.padEnd(16) + String(raw).padStart(8) + ' B ' + String(gz).padStart(8) + ' B gzipped (' + (gz / 1024).toFixed(1) + ' KiB)');
}

// Navigation start to the prompt in the terminal's buffer, each load in a
// fresh profile (nothing cached).
async function loadToPrompt() {
  const times = [];
  for (let i = 0; i < loads; i++) {
    const { page, url, close } = await lib.open(webDir);
    await page.addInitScript(() => {
      const look = () => {
        const f = window.flipside;
        if (f) {
          const b = f.term.buffer.active;
          for (let y = 0; y < 3; y++)
            if (b.getLine(y).translateToString(true).includes('请输入密码')) { window.promptAt = performance.now(); return; }
        }
        setTimeout(look, 1);
      };
      look();
    });
    await page.goto(url);
    await page.waitForFunction(() => window.promptAt !== undefined, null, { timeout: 60000 });
    times.push(await page.evaluate(() => window.promptAt));
    await close();
  }
  console.log('== page load to the code prompt, ' + loads + ' loads: median ' + ms(median(times)) +
              ', min ' + ms(Math.min(...times)) + ', max ' + ms(Math.max(...times)));
}

// The per-frame work of the headless seeded runs (frame_hash) in each build.
function headless() {
  const frames = (out) => out.split('\n').reduce((n, l) => n + Number((l.match(/, (\d+) frames/) || [0, 0])[1]), 0);
  const time = (cmd, a) => {
    const t = process.hrtime.bigint();
    const out = execFileSync(cmd, a, { encoding: 'utf8' });
    return [Number(process.hrtime.bigint() - t) / 1e6, frames(out)];
  };
  const [nt, nf] = time(linuxHash, []);
  const [wt, wf] = time('node', ['--no-experimental-fetch', wasmHash]);
  console.log('== headless seeded runs (frame_hash: rules and renderer, no waits), per frame');
  console.log('  Linux build (' + path.basename(path.dirname(path.dirname(linuxHash))) + '): ' + (nt * 1000 / nf).toFixed(1) + ' us');
  console.log('  WebAssembly under node:  ' + (wt * 1000 / wf).toFixed(1) + ' us');
}

// A whole run won in the page (immortal, no keys), its every wait traced.
async function wholeRun() {
  const { page, url, close } = await lib.open(webDir, '?seed=3&trace');
  await page.goto(url);
  await lib.playToWin(page);
  await page.waitForFunction(() => window.flipside.trace, null, { timeout: 15 * 60 * 1000, polling: 500 });
  const t = await page.evaluate(() => window.flipside.trace);
  await close();
  // Each sleep: a wait with a timeout of the sleep's length (the first of
  // the sleep), then its wake-ups; the next sleep's start ends its period.
  const starts = [];
  for (let i = 0; i + 1 < t.length; i += 2)
    if (t[i + 1] >= 2) starts.push({ at: t[i], ms: t[i + 1], woke: t[i], j: i });
  for (let k = 0; k + 1 < starts.length; k++) {
    for (let i = starts[k].j; i < starts[k + 1].j; i += 2) if (t[i + 1] === -2) starts[k].woke = t[i];
    starts[k].period = starts[k + 1].at - starts[k].at;
    starts[k].work = starts[k + 1].at - starts[k].woke;
  }
  const by = new Map();
  for (const s of starts.slice(0, -1)) {
    if (!by.has(s.ms)) by.set(s.ms, []);
    by.get(s.ms).push(s);
  }
  console.log('== a whole run in the page: each sleep from its start to the next one\'s, by its length');
  for (const frame of [55, 50, 40, 35, 30, 25, 20, 17]) {
    const s = by.get(frame);
    if (!s || s.length < 20) continue;
    const p = s.map((x) => x.period);
    console.log('  ' + String(frame).padStart(2) + ' ms: ' + String(s.length).padStart(5) + ' sleeps, median ' + ms(median(p)) +
                ', p99 ' + ms(pct(p, 0.99)) + ', max ' + ms(Math.max(...p)));
  }
  const work = starts.slice(0, -1).map((s) => s.work);
  console.log('== the game\'s work per frame in the worker (wake-up to its next wait, Asyncify and the post included): ' +
              'median ' + (median(work) * 1000).toFixed(0) + ' us, p99 ' + (pct(work, 0.99) * 1000).toFixed(0) + ' us');
}

(async () => {
  sizes();
  await loadToPrompt();
  if (linuxHash && wasmHash) headless();
  if (!noRun) await wholeRun();
})().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
