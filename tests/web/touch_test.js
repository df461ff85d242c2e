// touch_test.js: the game on a phone-sized touch screen at device scale 2: the canvas's backing
// store has twice its CSS size, and taps (a touch's start and end with no hold) land on what is
// drawn: they choose menu entries and the name entry's Finish button, and roll the blob along
// the first Easy level of seed 10410 to its goal.
'use strict';

const childProcess = require('node:child_process');
const h = require('./harness.js');
const {assert} = h;

// The first level of seed 10410 on Easy and how to roll through it (see play_test.js).
const kRoute = 'Down:3 Left:4 Up:4 Left:4 Down:4 Right:2 Up:8 Left:4 Down:4';
const kStep = {Up: [0, -1], Down: [0, 1], Left: [-1, 0], Right: [1, 0]};

h.run('web_touch', async () => {
  // Where play draws the level's cells on the 800 x 600 virtual screen, from the level printer.
  const level = JSON.parse(childProcess.execFileSync(h.env('GORBULIN_LEVEL_TOOL'),
                                                     ['--seed', '8675', '--type', '1']).toString());
  assert.equal(level.seed, 10410);
  const [originX, originY] = level.origin;
  const cell = level.cell_pixels;

  const server = await h.startServer();
  const browser = await h.launchBrowser();
  // 400 x 300 CSS pixels at scale 2: the canvas has 800 x 600 device pixels, the whole virtual
  // screen, so one virtual pixel is one device pixel and half a CSS pixel.
  const page = await h.openPage(browser, {width: 400, height: 300, scale: 2, touch: true});
  const tap = async (vx, vy) => {
    await page.touchscreen.tap(vx / 2, vy / 2);
    await h.sleep(250);
  };
  await page.goto(server.url + '/play/?seed=10410');
  await h.waitForTitle(page);
  const size = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return [c.width, c.height, c.getBoundingClientRect().width, c.getBoundingClientRect().height, devicePixelRatio];
  });
  assert.deepEqual(size, [800, 600, 400, 300, 2]);
  await h.sleep(2000);  // the menu's entrance, during which it takes no taps

  const stored = () => page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('gorbulin', 1);
    open.onsuccess = () => {
      const get = open.result.transaction('state').objectStore('state').get('profile');
      get.onsuccess = () => resolve(get.result ? get.result.length : 0);
    };
  }));
  assert.equal(await stored(), 0, 'a fresh browser already has a profile');

  // "Name" (the second entry): the first tap selects it, the second chooses it; the name
  // entry's Finish button in the top-left corner saves the profile.
  await tap(300, 440);
  await tap(300, 440);
  await h.sleep(300);
  await tap(48, 38);
  await h.sleep(300);
  assert.ok(await stored() > 0, 'the taps did not reach the name entry\'s Finish button');

  // "Start Game", then "Easy".
  await tap(300, 400);
  await tap(300, 400);
  await h.sleep(400);
  await tap(250, 456);
  await tap(250, 456);
  await h.sleep(1500);

  // Each roll: a tap three cells away from the blob in its direction.
  let [x, y] = level.start;
  let previous = 0;
  for (const move of kRoute.split(' ')) {
    const [direction, cells] = move.split(':');
    await h.sleep((previous * 5 / 60 * 2.5 + 0.2) * 1000);
    const [dx, dy] = kStep[direction];
    await tap(originX + cell * (x + 3 * dx), originY + cell * (y + 3 * dy));
    x += dx * Number(cells);
    y += dy * Number(cells);
    previous = Number(cells);
  }
  assert.deepEqual([x, y], level.goal);
  await h.sleep((previous * 5 / 60 * 2.5 + 0.1) * 1000);
  // The next level: a tap far above the blob rolls it up off its floor, ending the game.
  await h.sleep(2500);
  await tap(400, 1);
  await h.sleep(6000);

  // The game went through: the score of the first level is the best on Easy.
  const bytes = Buffer.from(await page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('gorbulin', 1);
    open.onsuccess = () => {
      const get = open.result.transaction('state').objectStore('state').get('profile');
      get.onsuccess = () => resolve(Array.from(get.result));
    };
  })));
  const fs = require('node:fs');
  const path = require('node:path');
  const dir = h.tempDir('gorbulin-touch-');
  fs.writeFileSync(path.join(dir, '.kestlestate'), bytes);
  const best = /^best (\d+) /.exec(childProcess.execFileSync(h.env('GORBULIN_PROFILE_DUMP'), {cwd: dir}).toString());
  assert.ok(best && Number(best[1]) > 0, 'the taps did not roll the blob to the goal');
  console.log(`rolled by taps to the goal: best on Easy ${best[1]}`);
  assert.deepEqual(page.problems, [], 'the page reported problems');
  await browser.close();
  await server.stop();
});
