// journal_test.js: the game's logic gives the same bits in a browser as on the desktop. A run
// recorded in the browser (?record, "Save journal") replays headless on the desktop to the digest
// the page showed; journals recorded on the desktop (the game's seed corpus, real play) replay in
// the browser (?replay=URL) to the digests the desktop prints.
'use strict';

const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness.js');
const {assert} = h;

// The digest the desktop game prints for a journal replayed headless.
function desktopDigest(journal) {
  const work = h.tempDir('gorbulin-replay-');
  const run = childProcess.spawnSync(h.env('GORBULIN_GAME'), ['--replay', journal, '--headless'],
                                     {cwd: work, env: {...process.env, ALSOFT_DRIVERS: 'null'}});
  const out = run.stdout.toString();
  const m = /digest ([0-9a-f]{16})\s*$/.exec(out);
  assert.ok(m, `the desktop printed no digest for ${journal} (status ${run.status}):\n${out}${run.stderr}`);
  return m[1];
}

async function pageDigest(page, timeout = 120000) {
  await page.waitForFunction(() => document.body.dataset.digest, {timeout, polling: 100});
  return page.evaluate(() => document.body.dataset.digest);
}

h.run('web_journal', async () => {
  // Desktop journals and a journal of the browser's own are served from one folder: the site
  // and the journals beside it (the page may only fetch from its own origin).
  const site = h.tempDir('gorbulin-site-');
  for (const name of fs.readdirSync(h.env('GORBULIN_WEB_SITE'))) {
    fs.copyFileSync(path.join(h.env('GORBULIN_WEB_SITE'), name), path.join(site, name));
  }
  const corpus = h.env('GORBULIN_JOURNAL_CORPUS');
  const journals = h.env('GORBULIN_JOURNALS').split(':');
  assert.ok(journals.length > 0);
  for (const name of journals) fs.copyFileSync(path.join(corpus, name), path.join(site, name));

  const server = await h.startServer(site);
  const browser = await h.launchBrowser();

  // --- Desktop to browser ---
  for (const name of journals) {
    const want = desktopDigest(path.join(corpus, name));
    const page = await h.openPage(browser);
    await page.goto(`${server.url}/play/?replay=${encodeURIComponent(name)}`);
    const got = await pageDigest(page);
    console.log(`${name}: desktop ${want}, browser ${got}`);
    assert.equal(got, want, `${name} replays to another digest in the browser`);
    assert.deepEqual(page.problems, [], 'the page reported problems');
    await page.close();
  }

  // --- Browser to desktop: a recorded run with enemies (Normal), rolls and the pause toy ---
  const page = await h.openPage(browser);
  const downloads = h.tempDir('gorbulin-downloads-');
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  await page.goto(server.url + '/play/?record&seed=5150');
  await h.waitForMenu(page);
  await h.tapKey(page, 'Enter');  // Start Game
  await h.sleep(400);
  await h.tapKey(page, 'Enter');  // Normal
  await h.sleep(1500);
  for (const key of ['ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown', 'ArrowLeft', 'ArrowUp']) {
    await h.tapKey(page, key, 120);
    await h.sleep(700);
  }
  await h.tapKey(page, 'Escape');  // the pause menu and its toy
  await h.sleep(300);
  await h.tapKey(page, 'ArrowLeft', 600);
  await h.sleep(1500);
  await page.click('#save-journal');
  const digest = await pageDigest(page);
  const file = path.join(downloads, 'gorbulin.jrnl');
  for (let i = 0; i < 100 && !fs.existsSync(file); ++i) await h.sleep(100);
  assert.ok(fs.existsSync(file), 'the journal was not offered as a download');
  await h.sleep(300);  // the download is complete once its file has its final name
  const replayed = desktopDigest(file);
  console.log(`browser journal (${fs.statSync(file).size} bytes): browser ${digest}, desktop ${replayed}`);
  assert.equal(replayed, digest, 'the browser\'s journal replays to another digest on the desktop');
  assert.deepEqual(page.problems, [], 'the page reported problems');
  await browser.close();
  await server.stop();
});
