// What the page's tests share: the page served on 127.0.0.1 on a port of
// their own, Debian's chromium in a scratch profile, and waits on the
// terminal's screen that name what they waited for and show the screen.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

// Status 77 tells CTest the tools are missing; under CI that is a failure.
function skip(why) {
  console.log('skipped: ' + why);
  process.exit(process.env.CI === 'true' ? 1 : 77);
}

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };

// Serves `dir` (the page's folder) on 127.0.0.1 at a free port.
function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The page's folder from argv, and chromium: or skip.
function needs(webDir) {
  if (!webDir || !fs.existsSync(path.join(webDir, 'index.html'))) skip('no page built (make web) at ' + webDir);
  if (!fs.existsSync('/usr/bin/chromium')) skip('no /usr/bin/chromium (scripts/setup web)');
  try {
    require.resolve('playwright-core');
  } catch (e) {
    skip('no playwright-core (npm ci)');
  }
}

// A page in a fresh chromium with its own profile folder, the page served;
// `options` add to the browser context's (a touch screen, say).
async function open(webDir, query, options) {
  const { chromium } = require('playwright-core');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'flipside-chromium-'));
  const server = await serve(path.resolve(webDir));
  // The browser's own files (crash reports, dconf) go in the scratch folder
  // too, never in the player's home.
  const home = path.join(profile, 'home');
  const context = await chromium.launchPersistentContext(path.join(profile, 'profile'), {
    executablePath: '/usr/bin/chromium',
    headless: true,
    env: { ...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, 'config'),
           XDG_CACHE_HOME: path.join(home, 'cache'), XDG_DATA_HOME: path.join(home, 'data'),
           XDG_STATE_HOME: path.join(home, 'state') },
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
           '--disable-background-timer-throttling', '--disable-renderer-backgrounding'],
    acceptDownloads: true,
    ...options,
  });
  const page = context.pages()[0] || (await context.newPage());
  const url = 'http://127.0.0.1:' + server.address().port + '/' + (query || '');
  const close = async () => {
    await context.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { page, context, url, close, profile };
}

// The terminal's lines as text (a two-column glyph once, its second cell left out).
async function screen(page) {
  return page.evaluate(() => {
    const b = window.flipside.term.buffer.active;
    const lines = [];
    for (let y = 0; y < 37; y++) lines.push(b.getLine(y).translateToString(true));
    return lines;
  });
}

// Waits for `what` (a function of the screen's lines) within `limitMs`;
// on failure names `name` and shows the screen.
async function waitScreen(page, name, what, limitMs = 60000) {
  const until = Date.now() + limitMs;
  let lines = [];
  while (Date.now() < until) {
    lines = await screen(page);
    if (what(lines)) return lines;
    await page.waitForTimeout(20);
  }
  throw new Error('waited ' + limitMs + ' ms for ' + name + '; the screen:\n' + lines.join('\n'));
}

// Waits for the page's status line to match `re` within `limitMs`; on
// failure names `name` and shows the line and the screen.
async function waitStatus(page, name, re, limitMs = 60000) {
  const until = Date.now() + limitMs;
  let text = '';
  while (Date.now() < until) {
    text = await page.textContent('#status');
    if (re.test(text)) return text;
    await page.waitForTimeout(20);
  }
  throw new Error('waited ' + limitMs + ' ms for the line ' + name + '; the page says: ' + text +
                  '\nthe screen:\n' + (await screen(page)).join('\n'));
}

// The page in front and the game's terminal taking the keys, as a player's
// click on the field makes it: a context opened or closed meanwhile may
// have taken the focus, and keys typed then would go nowhere.
async function focusGame(page) {
  await page.bringToFront();
  await page.focus('.xterm-helper-textarea');
}

// Plays the immortal code without keys to the win, declining the three
// talent offers (n), within `limitMs`.
async function playToWin(page, limitMs = 15 * 60 * 1000) {
  await waitScreen(page, 'the code prompt', (l) => l.some((x) => x.includes('请输入密码:')));
  await focusGame(page);
  await page.keyboard.type('Elk Rope at Sun');
  await page.keyboard.press('Enter');
  const until = Date.now() + limitMs;
  for (let offers = 0; ; offers++) {
    const lines = await waitScreen(page, 'a talent offer or the win',
      (l) => l.some((x) => x.includes('换否') || x.includes('YOU WIN !')), until - Date.now());
    if (lines.some((x) => x.includes('YOU WIN !'))) {
      check(offers === 3, offers + ' talent offers, not 3');
      return;
    }
    await page.keyboard.press('n');
    await waitScreen(page, 'the talent offer to go after n', (l) => !l.some((x) => x.includes('换否')), 30000);
  }
}

// Downloads the kept run whose row says `result` into `scratch` and has the
// Linux build verify it; returns the file and what the Linux build said.
async function downloadAndVerify(page, result, scratch, linuxFlipside) {
  const { execFileSync } = require('child_process');
  await page.waitForSelector('#run-table tbody tr >> text=' + result, { timeout: 60000 });
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    page.click('#run-table tbody tr:has-text("' + result + '") >> text=download'),
  ]);
  const runFile = path.join(scratch, download.suggestedFilename());
  await download.saveAs(runFile);
  const verified = execFileSync(linuxFlipside, ['--verify', runFile], {
    encoding: 'utf8', env: { ...process.env, HOME: scratch, XDG_STATE_HOME: scratch, XDG_CONFIG_HOME: scratch } });
  return { runFile, verified };
}

function check(cond, what) {
  if (!cond) throw new Error(what);
}

// The sleeps of a run file, each as the arrow bits the game was answered
// (bit 0 left, 1 up, 2 right, 3 down); the CRCs are the reader's business,
// not this one's.
function runSleeps(bytes) {
  const b = Buffer.from(bytes);
  let at = b.indexOf(10) + 1;
  const sleeps = [];
  const leb = (i) => {
    let v = 0, shift = 0, x;
    do { x = b[i.at++]; v += (x & 0x7f) * 2 ** shift; shift += 7; } while (x & 0x80);
    return v;
  };
  while (at < b.length && b[at] === 0x1e) {
    const i = { at: at + 1 };
    const len = leb(i);
    const end = i.at + len;
    while (i.at < end) {
      const step = b[i.at++], kind = step >> 5, state = step & 0x1f;
      if (kind === 0) sleeps.push(state & 15);
      else if (kind === 1) { const n = leb(i); for (let k = 0; k < n; k++) sleeps.push(state & 15); }
      else if (kind === 2) leb(i);
      else if (kind === 4) i.at += 4;
      else if (kind === 5) { leb(i); leb(i); leb(i); }
    }
    at = end + 4;
  }
  return sleeps;
}

// The stretches of sleeps in which `bit` was held: [first, length] each.
function stretches(sleeps, bit) {
  const out = [];
  sleeps.forEach((s, i) => {
    if (!(s & bit)) return;
    const last = out[out.length - 1];
    if (last && last[0] + last[1] === i) last[1]++;
    else out.push([i, 1]);
  });
  return out;
}

module.exports = { skip, serve, needs, open, screen, waitScreen, waitStatus, check, downloadAndVerify, focusGame, playToWin, runSleeps, stretches };
