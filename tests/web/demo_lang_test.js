// The page's demo and its choice of language: "Watch the demo" plays the
// shipped run with its bottom line on how to play; English chosen on the
// page shows the prompt and the field in English, survives a reload, goes
// to the demo, and is recorded in the run, which replays in its own
// language whatever the page shows next.
//   node demo_lang_test.js WEB_DIR
'use strict';
const lib = require('./lib.js');

const [webDir] = process.argv.slice(2);
lib.needs(webDir);
const has = (text) => (lines) => lines.some((l) => l.includes(text));
const field = (hp) => (l) => has(hp)(l) && l[20].startsWith('====');
const demoLine = (l) => l[36].includes('DEMO') && l[36].includes('to play: New game (codes below)');

const waitStatus = lib.waitStatus;

(async () => {
  const { page, url, close } = await lib.open(webDir, '?seed=7');
  try {
    await page.goto(url);
    await lib.waitScreen(page, 'the code prompt in Chinese', has('请输入密码:'));

    // The demo, in the game's own language; q stops it.
    await page.click('#demo');
    await lib.waitScreen(page, 'the demo\'s field and bottom line', (l) => field('血量')(l) && demoLine(l));
    await lib.focusGame(page);
    await page.keyboard.press('q');
    await waitStatus(page, 'the demo stopped', /That was the demo\..*Enter starts a new game/);

    // English chosen between games: a new game at once, its prompt in
    // English; still English after a reload.
    await page.selectOption('#lang', 'en');
    await lib.waitScreen(page, 'the English prompt', (l) => has('Enter code:')(l) && !has('请输入密码')(l));
    await page.reload();
    await lib.waitScreen(page, 'the English prompt after a reload', has('Enter code:'));
    lib.check((await page.inputValue('#lang')) === 'en', 'the language shown after a reload: ' +
              (await page.inputValue('#lang')));

    // A run played in English, quit and kept.
    await lib.focusGame(page);
    await page.keyboard.type('Elk Rope at Sun');
    await page.keyboard.press('Enter');
    await lib.waitScreen(page, 'the field in English', (l) => field('  HP: ')(l) && !has('血量')(l));
    await page.waitForTimeout(500);
    await page.keyboard.press('Escape');
    await waitStatus(page, 'that the run was quit', /Quit \(Esc\)/);

    // The demo in English.
    await page.click('#demo');
    await lib.waitScreen(page, 'the demo in English', (l) => field('  HP: ')(l) && !has('血量')(l) && demoLine(l));
    await lib.focusGame(page);
    await page.keyboard.press('q');
    await waitStatus(page, 'the English demo stopped', /That was the demo\./);

    // Back to Chinese; the English run replays in English, unwarned.
    await page.selectOption('#lang', 'zh');
    await lib.waitScreen(page, 'the Chinese prompt again', has('请输入密码:'));
    await page.waitForSelector('#run-table tbody tr >> text=lost (quit)', { timeout: 60000 });
    await page.click('#run-table tbody tr:has-text("lost (quit)") >> text=replay');
    await lib.waitScreen(page, 'the English run replayed in English',
                         (l) => l[36].includes('REPLAY') && field('  HP: ')(l) && !has('血量')(l));
    const line = await page.textContent('#status');
    lib.check(/^Replaying /.test(line), 'the replay\'s line: ' + line);
    await lib.focusGame(page);
    await page.keyboard.press('q');
    await waitStatus(page, 'the replay stopped', /stopped at frame/);
    console.log('demo and language test passed');
  } finally {
    await close();
  }
})().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
