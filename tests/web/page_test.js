// page_test.js: the web game as a visitor meets it: the leaderboard's link to it, the page loading
// with no console error (a Content-Security-Policy violation would be one), the canvas following
// the page's size, the title menu drawn as the desktop draws it at the same update, fullscreen
// on F11, and the menu's Quit: a start screen that a key takes the player back from, never a
// dead canvas.
//   node page_test.js   (environment: see harness.js; GORBULIN_MENU_FRAME, GORBULIN_DATA_PARENT
//                        and XVFB_RUN for the desktop's frame)
'use strict';

const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness.js');
const {assert} = h;

// A seed makes the stars and the menu's animations the same in every run; 240 updates pass the
// loading screen and the menu's entrance.
const kSeed = 4242;
const kUpdates = 240;

// The desktop's frame at that update, under an X server of its own.
function desktopFrame(dir) {
  const out = path.join(dir, 'desktop.png');
  childProcess.execFileSync(h.env('XVFB_RUN'), ['-a', '-s', '-screen 0 1280x1024x24 -noreset', h.env('GORBULIN_MENU_FRAME'),
                                                h.env('GORBULIN_DATA_PARENT'), String(kSeed), String(kUpdates), out],
                            {stdio: ['ignore', 'inherit', 'inherit'], env: {...process.env, ALSOFT_DRIVERS: 'null'}});
  return h.decodePng(fs.readFileSync(out));
}

// How two pictures of the same size differ: the mean difference per channel (0..255), the share
// of pixels where a channel differs by more than 48, and the spread of the first's brightness
// (a blank picture would match a blank one).
function compare(a, b) {
  assert.equal(a.width, b.width);
  assert.equal(a.height, b.height);
  let sum = 0, far = 0, lum = 0, lum2 = 0;
  const n = a.width * a.height;
  for (let i = 0; i < n; ++i) {
    let worst = 0;
    for (let c = 0; c < 3; ++c) {
      const d = Math.abs(a.data[i * 4 + c] - b.data[i * 4 + c]);
      sum += d;
      worst = Math.max(worst, d);
    }
    if (worst > 48) ++far;
    const l = (a.data[i * 4] + a.data[i * 4 + 1] + a.data[i * 4 + 2]) / 3;
    lum += l;
    lum2 += l * l;
  }
  const mean = lum / n;
  return {meanDiff: sum / (3 * n), farShare: far / n, spread: Math.sqrt(lum2 / n - mean * mean)};
}

h.run('web_page', async () => {
  const server = await h.startServer();
  const browser = await h.launchBrowser();
  const page = await h.openPage(browser);

  // The leaderboard links to the game; a visitor follows the link.
  await page.goto(server.url + '/');
  await Promise.all([page.waitForNavigation(), page.click('a[href="play/"]')]);
  assert.equal(new URL(page.url()).pathname, '/play/');
  await h.waitForTitle(page);
  await h.waitFrames(page, 10);
  assert.deepEqual(page.problems, [], 'the page reported problems');
  // The canvas fills the view and its backing store has the view's size (device scale 1).
  const size = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return [c.width, c.height, c.clientWidth, c.clientHeight];
  });
  assert.deepEqual(size, [640, 480, 640, 480]);
  // The canvas follows the page's size.
  await page.setViewport({width: 500, height: 700});
  await page.waitForFunction(() => document.getElementById('canvas').width === 500, {timeout: 5000});
  assert.equal(await page.evaluate(() => document.getElementById('canvas').height), 700);
  await page.setViewport({width: 640, height: 480});

  // The title menu at update kUpdates: the same picture as the desktop's, within what two
  // software renderers (SwiftShader behind WebGL, Mesa's llvmpipe) differ by.
  await page.goto(`${server.url}/play/?seed=${kSeed}&stop-after=${kUpdates}`);
  await page.waitForFunction(() => performance.getEntriesByName('gorbulin-stopped').length > 0,
                             {timeout: 60000, polling: 100});
  await h.waitFrames(page, 3);
  const web = await h.screenshotPixels(page);
  const work = h.tempDir('gorbulin-page-test-');
  fs.writeFileSync(path.join(work, 'web.png'), await page.screenshot());
  const desktop = desktopFrame(work);
  const d = compare(web, desktop);
  console.log(`title menu at update ${kUpdates}: mean difference ${d.meanDiff.toFixed(2)} per channel, ` +
              `${(100 * d.farShare).toFixed(2)} % of pixels far apart, brightness spread ${d.spread.toFixed(1)}`);
  assert.ok(d.spread > 20, 'the browser drew an empty picture');
  assert.ok(d.meanDiff < 4, 'the browser\'s title menu differs from the desktop\'s');
  assert.ok(d.farShare < 0.01, 'too many pixels differ much from the desktop\'s');
  assert.deepEqual(page.problems, [], 'the page reported problems');

  // Quit from the menu (four entries below "Start Game"): the page shows its start screen; a
  // key takes the player back to the game, which goes on drawing.
  await page.goto(server.url + '/play/');
  await h.waitForMenu(page);
  for (let i = 0; i < 4; ++i) await h.tapKey(page, 'ArrowDown');
  await h.tapKey(page, 'Enter');
  await page.waitForSelector('#start:not([hidden])', {timeout: 10000});
  const quitShot = await page.screenshot();
  await h.tapKey(page, 'Space');
  await page.waitForFunction(() => document.getElementById('start').hidden, {timeout: 10000});
  await h.sleep(300);
  const back = await h.screenshotPixels(page);
  assert.notDeepEqual(Buffer.from(quitShot), await page.screenshot());
  // The game answers keys again: Up moves the menu's selection from Quit to Credits.
  await h.tapKey(page, 'ArrowUp');
  await h.sleep(300);
  assert.ok(compare(back, await h.screenshotPixels(page)).meanDiff > 0, 'the game did not go on after the start screen');
  // F11 asks the browser for fullscreen (the key counts as the player's gesture), and leaves it.
  const fullscreen = () => page.evaluate(() => document.fullscreenElement !== null);
  await h.tapKey(page, 'F11');
  await page.waitForFunction(() => document.fullscreenElement !== null, {timeout: 5000});
  await h.tapKey(page, 'F11');
  await page.waitForFunction(() => document.fullscreenElement === null, {timeout: 5000});
  assert.equal(await fullscreen(), false);
  // F4 quits as well, and Enter on the start screen's button comes back.
  await h.tapKey(page, 'F4');
  await page.waitForSelector('#start:not([hidden])', {timeout: 10000});
  await h.tapKey(page, 'Enter');
  await page.waitForFunction(() => document.getElementById('start').hidden, {timeout: 10000});
  assert.deepEqual(page.problems, [], 'the page reported problems');
  await browser.close();
  await server.stop();
});
