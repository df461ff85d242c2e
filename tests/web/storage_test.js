// storage_test.js: the profile in the browser's storage. A save is one IndexedDB transaction, so
// a tab closed right after a save keeps the profile before it or the one after it, whole; a
// browser that refuses storage (private windows, a full quota) gets a clear message on the page
// and the game still plays.
'use strict';

const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness.js');
const {assert} = h;

const storedProfile = (page) => page.evaluate(() => new Promise((resolve, reject) => {
  const open = indexedDB.open('gorbulin', 1);
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    const get = open.result.transaction('state').objectStore('state').get('profile');
    get.onsuccess = () => resolve(get.result ? Array.from(get.result) : null);
  };
}));

// The name in a profile as the game reads it (empty for a profile the game would refuse).
function nameIn(bytes) {
  const dir = h.tempDir('gorbulin-storage-');
  fs.writeFileSync(path.join(dir, '.kestlestate'), Buffer.from(bytes));
  const out = childProcess.execFileSync(h.env('GORBULIN_PROFILE_DUMP'), ['--name'], {cwd: dir}).toString();
  return /^name (.*)$/m.exec(out)[1];
}

// Opens the name entry from the title, steps the first letter `steps` times and saves.
async function saveName(page, steps) {
  await h.tapKey(page, 'ArrowDown');
  await h.tapKey(page, 'Enter');
  await h.sleep(400);
  for (let i = 0; i < steps; ++i) await h.tapKey(page, 'ArrowUp');
  await h.tapKey(page, 'Enter');
}

async function messages(page) {
  return page.evaluate(() => Array.from(document.querySelectorAll('#messages p'), (p) => p.textContent));
}

h.run('web_storage', async () => {
  const server = await h.startServer();
  const browser = await h.launchBrowser();

  // --- A tab closed right after a save: the profile is the one before or the one after ---
  let page = await h.openPage(browser);
  await page.goto(server.url + '/play/');
  await h.waitForMenu(page);
  await saveName(page, 1);
  await h.sleep(500);
  const first = await storedProfile(page);
  assert.ok(first, 'no profile was saved');
  const firstName = nameIn(first);
  await h.tapKey(page, 'ArrowUp');  // back to the first entry: the name entry is the second
  await saveName(page, 2);
  await page.close({runBeforeUnload: false});
  page = await h.openPage(browser);
  await page.goto(server.url + '/play/');
  await h.waitForTitle(page);
  const after = await storedProfile(page);
  const afterName = nameIn(after);
  // The old profile to the byte, or the new one: its name with the first letter stepped on.
  const old = Buffer.from(after).equals(Buffer.from(first));
  const whole = afterName.length === firstName.length && afterName[0] !== firstName[0] &&
                afterName.slice(1) === firstName.slice(1);
  assert.ok(old || whole, `the profile after a closed save is neither the old nor the new one: "${afterName}"`);
  console.log(`a tab closed right after a save kept the ${old ? 'previous' : 'new'} profile`);
  assert.deepEqual(page.problems, [], 'the page reported problems');
  await page.close();

  // --- No storage at all: a message, and the game plays ---
  page = await h.openPage(browser);
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(window, 'indexedDB', {
      get() { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); },
    });
  });
  await page.goto(server.url + '/play/');
  await h.waitForMenu(page);
  let said = await messages(page);
  assert.equal(said.length, 1, 'no message about the refused storage');
  assert.match(said[0], /does not let the game keep its saved data/);
  await saveName(page, 1);  // the game goes on: the name entry and back
  await h.sleep(500);
  await h.tapKey(page, 'ArrowUp');
  await h.tapKey(page, 'Enter');  // Start Game: the difficulty menu
  await h.sleep(300);
  assert.equal((await messages(page)).length, 1, 'the message was repeated');
  assert.deepEqual(page.problems, [], 'the page reported problems');
  await page.close();

  // --- A save refused (the quota is full): the message comes with it ---
  page = await h.openPage(browser);
  await page.evaluateOnNewDocument(() => {
    IDBObjectStore.prototype.put = function () {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    };
  });
  await page.goto(server.url + '/play/');
  await h.waitForMenu(page);
  assert.equal((await messages(page)).length, 0);
  await saveName(page, 1);
  await h.sleep(500);
  said = await messages(page);
  assert.equal(said.length, 1, 'no message about the refused save');
  assert.match(said[0], /quota/i);
  assert.deepEqual(page.problems, [], 'the page reported problems');
  await browser.close();
  await server.stop();
});
