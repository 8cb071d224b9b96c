// The page in Debian's chromium, played as a player would: the prompt, a
// wrong code, the field drawn cell by cell as the game's own screen, a hold
// of → and a tap of ↑ as the run file kept them, the run quit, downloaded
// and verified by the Linux build, a .run file dropped and replayed, bad
// files told in one line, a codes file loaded and used.
//   node page_test.js WEB_DIR LINUX_FLIPSIDE TESTS_DIR
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const lib = require('./lib.js');

const [webDir, linuxFlipside, testsDir] = process.argv.slice(2);
lib.needs(webDir);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'flipside-page-'));
const has = (text) => (lines) => lines.some((l) => l.includes(text));
const FRAME_MS = 55;  // wave 0's frame time

// The console's sixteen colours by attribute nibble, as the game was drawn for.
const CONSOLE = ['#000000', '#000080', '#008000', '#008080', '#800000', '#800080', '#808000', '#c0c0c0',
                 '#808080', '#0000ff', '#00ff00', '#00ffff', '#ff0000', '#ff00ff', '#ffff00', '#ffffff'];
// xterm's palette index for a console colour: red and blue change places.
const ansi = (n) => (n & 8) | ((n & 1) << 2) | (n & 2) | ((n & 4) >> 2);
const rgb = (hex) => 'rgb(' + [1, 3, 5].map((i) => parseInt(hex.substr(i, 2), 16)).join(', ') + ')';

const waitStatus = lib.waitStatus;

// Every cell xterm shows against the game's screen: glyph, its columns, colours.
async function sameCells(page) {
  const model = await page.evaluate(() => window.flipside.model());
  const shown = await page.evaluate(() => {
    const b = window.flipside.term.buffer.active;
    const cells = [];
    for (let y = 0; y < 37; y++) {
      const line = b.getLine(y);
      for (let x = 0; x < 60; x++) {
        const c = line.getCell(x);
        cells.push({ ch: c.getChars(), width: c.getWidth(), fg: c.isFgDefault() ? -1 : c.getFgColor(),
                     bg: c.isBgDefault() ? 0 : c.getBgColor() });
      }
    }
    return cells;
  });
  const bad = [];
  for (let i = 0; i < model.length; i++) {
    const m = model[i], s = shown[i];
    const ch = String.fromCodePoint(m & 0x1fffff), attr = (m >> 21) & 0xff, wide = (m >> 29) & 1, cont = (m >> 30) & 1;
    const where = 'line ' + Math.floor(i / 60) + ' column ' + (i % 60);
    if (s.bg !== ansi(attr >> 4)) bad.push(where + ': background ' + s.bg + ', the game has ' + (attr >> 4));
    if (cont) {
      // The right half: the second column of a two-column glyph, or the
      // partner the narrow terminal gets (the line or block again, or a blank).
      const lead = String.fromCodePoint(model[i - 1] & 0x1fffff);
      if (!(s.width === 0 || (s.width === 1 && (s.ch === lead || s.ch === ' '))))
        bad.push(where + ': "' + s.ch + '" beside "' + lead + '"');
      continue;
    }
    if ((s.ch || ' ') !== ch) bad.push(where + ': "' + s.ch + '", the game has "' + ch + '"');
    if (ch !== ' ' && s.fg !== ansi(attr & 15)) bad.push(where + ': colour ' + s.fg + ', the game has ' + (attr & 15));
    if (ch !== ' ' && !wide && s.width !== 1) bad.push(where + ': ' + s.width + ' columns for "' + ch + '"');
  }
  lib.check(bad.length === 0, 'the terminal differs from the game\'s screen:\n' + bad.slice(0, 20).join('\n'));
  return model;
}

// The colours the page paints: the console's own.
async function paintedColours(page, model) {
  const seen = new Map();
  for (let i = 0; i < model.length && seen.size < 6; i++) {
    const ch = model[i] & 0x1fffff, fg = (model[i] >> 21) & 15;
    if (ch > 32 && ch < 127 && !seen.has(fg)) seen.set(fg, i);
  }
  // The terminal's rows take no pointer; for the look-up below they must.
  await page.addStyleTag({ content: '.xterm-rows, .xterm-rows * { pointer-events: auto !important; }' });
  for (const [fg, i] of seen) {
    const got = await page.evaluate(([x, y]) => {
      const rows = document.querySelector('.xterm-rows').getBoundingClientRect();
      const at = document.elementsFromPoint(rows.left + (x + 0.5) * rows.width / 60, rows.top + (y + 0.5) * rows.height / 37);
      const el = at.find((e) => e.closest('.xterm-rows') && e.parentElement.closest('.xterm-rows'));
      return el ? getComputedStyle(el).color + ' ' + el.textContent.trim().slice(0, 3) : 'nothing';
    }, [i % 60, Math.floor(i / 60)]);
    lib.check(got.startsWith(rgb(CONSOLE[fg]) + ' '), 'colour ' + fg + ' is painted ' + got + ', not ' + CONSOLE[fg]);
  }
}

async function setFile(page, input, name, bytes) {
  await page.setInputFiles(input, { name, mimeType: 'application/octet-stream', buffer: Buffer.from(bytes) });
}

async function drop(page, name, bytes) {
  await page.evaluate(([n, b]) => {
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array(b)], n));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, [name, Array.from(bytes)]);
}

(async () => {
  const { page, context, url, close } = await lib.open(webDir, '?seed=5');
  try {
    // A browser without WebAssembly: one line, no blank page (in a browser
    // of its own: a second page would take the keyboard from the first).
    const other = await lib.open(webDir);
    try {
      await other.page.addInitScript(() => { delete window.WebAssembly; });
      await other.page.goto(other.url);
      await waitStatus(other.page, 'that WebAssembly is needed', /needs WebAssembly/);
    } finally {
      await other.close();
    }
    // A touch screen without a keyboard: told that the game needs one.
    const touch = await lib.open(webDir, '', { hasTouch: true, isMobile: true, viewport: { width: 400, height: 800 } });
    try {
      await touch.page.goto(touch.url);
      await waitStatus(touch.page, 'that a keyboard is needed', /needs a keyboard/);
    } finally {
      await touch.close();
    }

    await page.goto(url);
    await lib.waitScreen(page, 'the code prompt', has('请输入密码:'));
    await lib.focusGame(page);
    await page.keyboard.type('nope');
    // Enter held as a player holds it: the game ends before the key is let go.
    await page.keyboard.down('Enter');
    await lib.waitScreen(page, 'the wrong code\'s answer', has('密码错误'));
    await waitStatus(page, 'that the code was not recognised', /code not recognised.*Enter starts a new game/);
    // Its release, after the end, leaves the answer on the screen: only an
    // Enter pressed between games starts the next one.
    await page.keyboard.up('Enter');
    lib.check((await lib.screen(page)).some((l) => l.includes('密码错误')),
              'the release of the Enter that ended the game started another');

    // A new game, the immortal code, the field.
    await page.keyboard.press('Enter');
    await lib.waitScreen(page, 'the prompt of a new game', (l) => has('请输入密码:')(l) && !has('密码错误')(l));
    await page.keyboard.type('Elk Rope at Sun');
    await page.keyboard.press('Enter');
    await lib.waitScreen(page, 'the field', (l) => has('血量')(l) && l[20].startsWith('===='));
    await page.evaluate(() => {
      window.keyTimes = [];
      window.addEventListener('keydown', (e) => window.keyTimes.push([e.key, 'down', performance.now()]), true);
      window.addEventListener('keyup', (e) => window.keyTimes.push([e.key, 'up', performance.now()]), true);
    });
    await page.waitForTimeout(500);
    // One tap of ↑; then → held for a second.
    await page.keyboard.down('ArrowUp');
    await page.waitForTimeout(40);
    await page.keyboard.up('ArrowUp');
    await page.waitForTimeout(700);
    await page.keyboard.down('ArrowRight');
    await page.waitForTimeout(1000);
    await page.keyboard.up('ArrowRight');
    await page.waitForTimeout(700);
    // ← held when the page loses the keyboard: released then, whenever
    // its keyup comes.
    await page.keyboard.down('ArrowLeft');
    await page.waitForTimeout(300);
    await page.evaluate(() => { window.blurAt = performance.now(); window.dispatchEvent(new Event('blur')); });
    await page.waitForTimeout(1000);
    await page.keyboard.up('ArrowLeft');
    await page.waitForTimeout(300);

    // Paused, the screen stands still: every cell as the game has it.
    await page.keyboard.press(' ');
    await lib.waitScreen(page, 'the pause prompt', has('请按任意键继续'));
    const model = await sameCells(page);
    await paintedColours(page, model);
    await page.keyboard.press('x');
    await lib.waitScreen(page, 'the pause to end', (l) => !has('请按任意键继续')(l));

    // Esc quits; the run is kept, listed, downloaded and verified by Linux.
    await page.keyboard.press('Escape');
    await waitStatus(page, 'that the run was quit', /Quit \(Esc\)/);
    const { runFile, verified } = await lib.downloadAndVerify(page, 'lost (quit)', scratch, linuxFlipside);
    lib.check(/^\d{8}T\d{6}\.\d{3}Z-immortal-quit\.run$/.test(path.basename(runFile)), 'run named ' + runFile);
    lib.check(/^immortal seed 5: reached wave 1 of 8, lost \(quit\)/.test(verified), 'Linux verified: ' + verified);

    // What the game was answered, frame by frame: one short stretch of ↑
    // (one jump), one stretch of → as long as the key was down.
    const sleeps = lib.runSleeps(fs.readFileSync(runFile));
    const ups = lib.stretches(sleeps, 2), rights = lib.stretches(sleeps, 4);
    lib.check(ups.length === 1 && ups[0][1] <= 2, 'one tap of up answered as ' + JSON.stringify(ups));
    const times = await page.evaluate(() => window.keyTimes);
    const t = (k, how) => times.find((e) => e[0] === k && e[1] === how)[2];
    const heldMs = t('ArrowRight', 'up') - t('ArrowRight', 'down');
    lib.check(rights.length === 1, 'one hold of right answered as ' + JSON.stringify(rights));
    lib.check(rights[0][1] <= Math.ceil(heldMs / FRAME_MS) + 1 && rights[0][1] >= Math.floor(heldMs / FRAME_MS / 1.5),
              'right held ' + heldMs.toFixed(0) + ' ms, answered held in ' + rights[0][1] + ' frames');

    console.log('right held ' + heldMs.toFixed(0) + ' ms: held in ' + rights[0][1] + ' frames of ' + FRAME_MS + ' ms');
    const lefts = lib.stretches(sleeps, 1);
    const leftMs = (await page.evaluate(() => window.blurAt)) - t('ArrowLeft', 'down');
    lib.check(lefts.length === 1 && lefts[0][1] <= Math.ceil(leftMs / FRAME_MS) + 1,
              'left held ' + leftMs.toFixed(0) + ' ms up to the blur (and 1 s after), answered as ' + JSON.stringify(lefts));

    // A kept run from the terminal builds dropped on the page: replayed,
    // verified, listed.
    const won = fs.readFileSync(path.join(testsDir, 'e2e/data/immortal_win.run'));
    await drop(page, 'immortal_win.run', won);
    await lib.waitScreen(page, 'the replay\'s line', (l) => l[36].includes('REPLAY'));
    await waitStatus(page, 'the dropped run verified', /^Verified: immortal seed 3: reached wave 8 of 8, won/);
    await page.waitForSelector('#run-table tbody tr >> text=won', { timeout: 60000 });
    await page.keyboard.press('q');
    await waitStatus(page, 'the replay stopped', /stopped at frame/);

    // A damaged run: one line naming it.
    const damaged = Buffer.from(won);
    damaged[Math.floor(damaged.length / 2)] ^= 0x55;
    await drop(page, 'damaged.run', damaged);
    const said = await waitStatus(page, 'the damaged run told', /^damaged\.run: /);
    lib.check(await page.$eval('#status', (e) => e.classList.contains('bad')), 'the damage told as a problem: ' + said);

    // Codes files: one with an error is told and not kept; a good one is
    // kept and picks the mode from the next game on.
    await setFile(page, '#open-codes', 'bad.codes', Buffer.from('normal = hold on 3\n'));
    await waitStatus(page, 'the codes file\'s error', /^bad\.codes:1: /);
    await setFile(page, '#open-codes', 'mine.codes', Buffer.from('fragile = "小tiny"\n'));
    await waitStatus(page, 'the codes file kept', /Codes from mine\.codes are kept/);
    await page.click('#new-game');
    await lib.waitScreen(page, 'the prompt with the loaded codes', has('请输入密码:'));
    await lib.focusGame(page);
    // Text as an input method gives it (no key events), then keys.
    await page.keyboard.insertText('小');
    await page.keyboard.type('tiny');
    await page.keyboard.press('Enter');
    await lib.waitScreen(page, 'the field of the loaded code', (l) => has('血量')(l) && l[20].startsWith('===='));

    // The storage full: one line, and the game plays on.
    const cdp = await context.newCDPSession(page);
    await cdp.send('Storage.overrideQuotaForOrigin', { origin: new URL(url).origin, quotaSize: 1 });
    await page.waitForSelector('#storage:not([hidden])', { timeout: 60000 });
    const full = await lib.screen(page);
    await lib.waitScreen(page, 'the game to go on with its storage full', (l) => l.join('\n') !== full.join('\n'));
    console.log('page test passed');
  } finally {
    await close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
})().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
