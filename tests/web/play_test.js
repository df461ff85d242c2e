// play_test.js: a player in a browser enters a name, plays the first Easy level to its goal with
// the keyboard and ends the game in the next; the score reaches the score server that served the
// page (/scores.json), the profile in IndexedDB holds the name and the best score, and a reload
// keeps both: the reloaded game sends them again at its start.
'use strict';

const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness.js');
const {assert} = h;

// The level the desktop's end-to-end test plays: seed 10410, the first level on Easy, on the
// 800 x 600 virtual screen of a 640 x 480 view. Each move is a direction and the cells it rolls.
const kRoute = 'Down:3 Left:4 Up:4 Left:4 Down:4 Right:2 Up:8 Left:4 Down:4';
const kKey = {Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight'};

// The profile the page keeps in IndexedDB, as the bytes of the desktop's state file.
async function storedProfile(page) {
  return Buffer.from(await page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('gorbulin', 1);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction('state').objectStore('state').get('profile');
      get.onsuccess = () => resolve(get.result ? Array.from(get.result) : []);
      get.onerror = () => reject(get.error);
    };
  })));
}

// The best scores and the name in a profile, as the game reads them (the desktop's profile_dump).
function readProfile(bytes) {
  const dir = h.tempDir('gorbulin-profile-');
  fs.writeFileSync(path.join(dir, '.kestlestate'), bytes);
  const out = childProcess.execFileSync(h.env('GORBULIN_PROFILE_DUMP'), ['--name'], {cwd: dir}).toString();
  const best = /^best (\d+) (\d+) (\d+)$/m.exec(out);
  const name = /^name (.*)$/m.exec(out);
  assert.ok(best && name, 'profile_dump: ' + out);
  return {easy: Number(best[1]), name: name[1]};
}

async function easyBoard(server) {
  const json = await (await fetch(server.url + '/scores.json')).json();
  return json.tables.find((t) => t.gameType === 1).entries;
}

const scoreRequests = (server) => (server.log().match(/Scores\.php/g) || []).length;

h.run('web_play', async () => {
  const server = await h.startServer();
  const browser = await h.launchBrowser();
  const page = await h.openPage(browser);
  await page.goto(server.url + '/play/?seed=10410');
  await h.waitForMenu(page);

  // The name: "Name" is the second entry; Up twice changes its first letter, Enter saves it.
  await h.tapKey(page, 'ArrowDown');
  await h.tapKey(page, 'Enter');
  await h.sleep(400);
  await h.tapKey(page, 'ArrowUp');
  await h.tapKey(page, 'ArrowUp');
  await h.tapKey(page, 'Enter');
  await h.sleep(400);
  const named = readProfile(await storedProfile(page));
  assert.notEqual(named.name, '', 'the name entry saved no name');

  // Start Game, then Easy (one above the preselected Normal).
  await h.tapKey(page, 'ArrowUp');
  await h.tapKey(page, 'Enter');
  await h.sleep(400);
  await h.tapKey(page, 'ArrowUp');
  await h.tapKey(page, 'Enter');
  await h.sleep(1500);

  // The route to the goal: each direction is held until the roll before it has surely ended
  // (a roll takes 5 updates a cell; a key counts only while the blob stands).
  let previous = 0;
  for (const move of kRoute.split(' ')) {
    const [direction, cells] = move.split(':');
    await page.keyboard.down(kKey[direction]);
    await h.sleep((previous * 5 / 60 * 2.5 + 0.3) * 1000);
    await page.keyboard.up(kKey[direction]);
    await h.sleep(30);
    previous = Number(cells);
  }
  await h.sleep((previous * 5 / 60 * 2.5 + 0.1) * 1000);
  // The next level: rolling up off its floor ends the game, which goes back to the title.
  await h.sleep(2500);
  await page.keyboard.down('ArrowUp');
  await h.sleep(1500);
  await page.keyboard.up('ArrowUp');
  await h.sleep(5000);

  // The score: in the profile, and sent to the server after the first game.
  const played = readProfile(await storedProfile(page));
  assert.ok(played.easy > 0, 'no best score on Easy in the profile');
  assert.equal(played.name, named.name);
  let entries = [];
  for (let i = 0; i < 100 && !entries.length; ++i) {
    entries = await easyBoard(server);
    if (!entries.length) await h.sleep(100);
  }
  assert.equal(entries.length, 1, 'the score did not reach /scores.json:\n' + server.log());
  assert.equal(entries[0].name, played.name);
  assert.equal(entries[0].score, played.easy);
  console.log(`played: ${played.name} scored ${played.easy} on Easy`);
  assert.deepEqual(page.problems, [], 'the page reported problems');

  // A reload keeps the name and the best score: the game starts with them and sends them.
  const before = scoreRequests(server);
  await page.reload();
  await h.waitForTitle(page);
  for (let i = 0; i < 100 && scoreRequests(server) === before; ++i) await h.sleep(100);
  assert.ok(scoreRequests(server) > before, 'the reloaded game sent no scores: it lost its name');
  const reloaded = readProfile(await storedProfile(page));
  assert.deepEqual(reloaded, played);
  assert.deepEqual(page.problems, [], 'the page reported problems');
  await browser.close();
  await server.stop();
});
