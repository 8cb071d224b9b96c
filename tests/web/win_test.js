// A whole run won in the page in real time (about 5 minutes): the immortal
// code, no keys but the talent offers declined, "YOU WIN !", the result line, the run kept as won and
// verified by the Linux build.
//   node win_test.js WEB_DIR LINUX_FLIPSIDE
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const lib = require('./lib.js');

const [webDir, linuxFlipside] = process.argv.slice(2);
lib.needs(webDir);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'flipside-win-'));

(async () => {
  const { page, url, close } = await lib.open(webDir, '?seed=3');
  try {
    await page.goto(url);
    await lib.playToWin(page);
    const said = await lib.waitStatus(page, 'the end of the run', /Enter starts a new game/);
    lib.check(/^immortal: reached wave 8 of 8, won, \d+ frames, 0 deaths; kept in \/runs\/\d{8}T\d{6}\.\d{3}Z-immortal-won\.run/.test(said),
              'the page says: ' + said);
    const { verified } = await lib.downloadAndVerify(page, 'won', scratch, linuxFlipside);
    lib.check(/^immortal seed 3: reached wave 8 of 8, won, \d+ frames, 0 deaths/.test(verified), 'Linux verified: ' + verified);
    console.log(said + '\nLinux: ' + verified.trim());
  } finally {
    await close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
})().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
