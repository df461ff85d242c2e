// web_bench.js: figures of the game in a browser (Debian's chromium, headless, software WebGL),
// served by a real gorbulin-scores on loopback:
//   1. what a first visit transfers (page, scripts, WebAssembly, data; compressed as sent), file
//      by file;
//   2. the time from navigation to the first frame of the title menu, beside the same page with an
//      empty program of the same toolchain (bench/web_floor.cpp): the floor; median of 5 first
//      visits each;
//   3. update plus render per frame on the heaviest play scene (bench/play_frame.cpp) in the
//      browser, beside the same program on the desktop under Xvfb (Mesa's software renderer).
// Usage, from a build made with -DGORBULIN_WEB=ON (the benchmark site is built with the
// benchmarks):
//   NODE_PATH=/usr/local/lib/gorbulin-tests/node_modules node bench/web_bench.js BUILD_DIR
'use strict';

const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const build = path.resolve(process.argv[2] || 'build');
process.env.GORBULIN_SCORES = process.env.GORBULIN_SCORES || path.join(build, 'server/gorbulin-scores');
process.env.GORBULIN_WEB_SITE = path.join(build, 'web/bench-site');
const h = require(path.join(__dirname, '../tests/web/harness.js'));

const kRuns = 5;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kib = (n) => (n / 1024).toFixed(1) + ' KiB';

// Loads `page` in a fresh browser context (nothing cached) and returns the time of the
// 'gorbulin-title' mark from navigation, and what each response transferred.
async function visit(browser, url, viewport) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport || {width: 800, height: 600});
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  const urls = new Map();
  const sizes = new Map();
  cdp.on('Network.responseReceived', (e) => urls.set(e.requestId, e.response.url));
  cdp.on('Network.loadingFinished', (e) => sizes.set(e.requestId, e.encodedDataLength));
  await page.goto(url);
  await page.waitForFunction(() => performance.getEntriesByName('gorbulin-title').length > 0,
                             {timeout: 120000, polling: 10});
  const ms = await page.evaluate(() => performance.getEntriesByName('gorbulin-title')[0].startTime);
  const first = await page.evaluate(() => {
    const e = performance.getEntriesByName('gorbulin-first-frame')[0];
    return e ? e.startTime : 0;
  });
  const transfers = [];
  for (const [id, bytes] of sizes) transfers.push({url: urls.get(id) || id, bytes});
  await context.close();
  return {ms, first, transfers};
}

function nativeFrame() {
  const out = childProcess.execFileSync('xvfb-run', ['-a', '-s', '-screen 0 1280x1024x24', path.join(build, 'bench/play_frame'), build],
                                        {env: {...process.env, ALSOFT_DRIVERS: 'null'}}).toString();
  return parseFrame(out);
}

function parseFrame(text) {
  const m = /median ([\d.]+) ms, mean ([\d.]+) ms, 90th percentile ([\d.]+) ms/.exec(text);
  if (!m) throw new Error('no frame figures in: ' + text);
  return {median: Number(m[1]), mean: Number(m[2]), p90: Number(m[3]), line: text.trim()};
}

h.run('web_bench', async () => {
  const server = await h.startServer();
  const browser = await h.launchBrowser();

  // 1. The first visit's transfer.
  const first = await visit(browser, server.url + '/play/');
  let total = 0;
  console.log('first visit, as transferred (gzip where the server has a copy):');
  for (const t of first.transfers.sort((a, b) => b.bytes - a.bytes)) {
    total += t.bytes;
    console.log(`  ${kib(t.bytes).padStart(12)}  ${new URL(t.url).pathname}`);
  }
  console.log(`  ${kib(total).padStart(12)}  in all (${(total / 1e6).toFixed(2)} MB)`);

  // 2. Navigation to the first title-menu frame, and to the floor's frame.
  const game = [], floor = [], firstFrame = [];
  for (let i = 0; i < kRuns; ++i) {
    const v = await visit(browser, server.url + '/play/');
    game.push(v.ms);
    firstFrame.push(v.first);
    floor.push((await visit(browser, server.url + '/play/floor.html')).ms);
  }
  const g = median(game), f = median(floor);
  console.log(`navigation to the game's first frame (its loading screen, which then shows for 60 updates, one ` +
              `second): median ${median(firstFrame).toFixed(0)} ms`);
  console.log(`navigation to the first title-menu frame: median ${g.toFixed(0)} ms of ${kRuns} first visits ` +
              `(${game.map((x) => x.toFixed(0)).join(', ')})`);
  console.log(`navigation to the empty program's first frame (the floor): median ${f.toFixed(0)} ms ` +
              `(${floor.map((x) => x.toFixed(0)).join(', ')}); the game takes ${(g / f).toFixed(2)} x the floor`);

  // 3. Update plus render per frame on the heaviest play scene.
  const page = await browser.newPage();
  await page.setViewport({width: 800, height: 600});
  let line = '';
  page.on('console', (m) => { if (/^play_frame:/.test(m.text())) line = m.text(); });
  await page.goto(server.url + '/play/bench.html');
  await page.waitForFunction(() => performance.getEntriesByName('gorbulin-bench-done').length > 0,
                             {timeout: 300000, polling: 100});
  const web = parseFrame(line);
  const native = nativeFrame();
  console.log(`browser: ${web.line}`);
  console.log(`desktop: ${native.line}`);
  console.log(`the browser takes ${(web.median / native.median).toFixed(2)} x the desktop's time per frame (medians)`);
  await browser.close();
  await server.stop();
});
