// harness.js: what the browser tests share: a real gorbulin-scores serving the web game on
// loopback, Debian's chromium driven headless through puppeteer-core (software WebGL), the
// page's console, and waiting for the game.
//
// Environment (set by tests/web/extra.cmake): GORBULIN_SCORES (the server), GORBULIN_WEB_SITE
// (the site folder), GORBULIN_CHROMIUM (the browser), NODE_PATH (where puppeteer-core lies).
'use strict';

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const puppeteer = require('puppeteer-core');

function env(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (tests/web/extra.cmake sets it)`);
  return value;
}

// A folder that is removed when the test ends.
function tempDir(prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  process.on('exit', () => fs.rmSync(dir, {recursive: true, force: true}));
  return dir;
}

// Starts gorbulin-scores on a free loopback port with a fresh database, serving `site` (the
// built site unless given). Resolves to {url, port, log(), stop()}.
async function startServer(site) {
  const work = tempDir('gorbulin-web-server-');
  const args = ['--listen', '127.0.0.1:0', '--database', path.join(work, 'scores.sqlite'),
                '--web', site || env('GORBULIN_WEB_SITE'), '--rate-limit', '0'];
  const child = childProcess.spawn(env('GORBULIN_SCORES'), args, {stdio: ['ignore', 'ignore', 'pipe']});
  let log = '';
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the server did not start:\n' + log)), 10000);
    child.stderr.on('data', (chunk) => {
      log += chunk;
      const m = /listening on 127\.0\.0\.1:(\d+)/.exec(log);
      if (m) {
        clearTimeout(timer);
        resolve(Number(m[1]));
      }
    });
    child.on('exit', (code) => reject(new Error(`the server ended (${code}):\n${log}`)));
  });
  process.on('exit', () => child.kill('SIGKILL'));
  return {
    port,
    url: `http://127.0.0.1:${port}`,
    log: () => log,
    stop: () => new Promise((resolve) => {
      if (child.exitCode !== null) return resolve();
      child.on('exit', resolve);
      child.kill('SIGTERM');
    }),
  };
}

// Debian's chromium, headless, with SwiftShader's software WebGL and nothing that phones home.
async function launchBrowser() {
  const profile = tempDir('gorbulin-chromium-');
  const browser = await puppeteer.launch({
    executablePath: process.env.GORBULIN_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update',
           '--no-first-run', '--disable-sync', '--disable-default-apps', '--mute-audio',
           '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--autoplay-policy=user-gesture-required'],
  });
  process.on('exit', () => { try { browser.process().kill('SIGKILL'); } catch (e) { /* gone */ } });
  return browser;
}

// A page whose console errors, failed requests and uncaught exceptions are collected in
// page.problems (Content-Security-Policy violations show there as console errors).
async function openPage(browser, options = {}) {
  const page = await browser.newPage();
  page.problems = [];
  page.lines = [];
  page.on('console', (m) => {
    page.lines.push(m.text());
    if (m.type() === 'error') page.problems.push('console error: ' + m.text());
  });
  page.on('pageerror', (e) => page.problems.push('page error: ' + e.message));
  page.on('requestfailed', (r) => {
    // Aborted on purpose: a score request the game gave up (a newer one replaces it), or a
    // journal download handed to the browser's download manager.
    if (r.failure().errorText === 'net::ERR_ABORTED') return;
    page.problems.push(`request failed: ${r.url()} ${r.failure().errorText}`);
  });
  await page.setViewport({width: options.width || 640, height: options.height || 480,
                          deviceScaleFactor: options.scale || 1, hasTouch: !!options.touch,
                          isMobile: !!options.touch});
  return page;
}

// Waits until the page has drawn the first frame of the title menu (the game marks it).
async function waitForTitle(page, timeout = 60000) {
  await page.waitForFunction(() => performance.getEntriesByName('gorbulin-title').length > 0,
                             {timeout, polling: 100});
}

// Waits until the title menu takes keys: its first frame, then the menu's entrance (64 updates,
// about a second; a slow machine runs them slower), during which it takes none.
async function waitForMenu(page) {
  await waitForTitle(page);
  await sleep(2000);
}

// Waits for n animation frames of the page.
async function waitFrames(page, n) {
  await page.evaluate((count) => new Promise((resolve) => {
    let left = count;
    const step = () => (--left <= 0 ? resolve() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }), n);
}

async function sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

// Presses and lets go of a key, holding it `ms` milliseconds, then leaves the game a few
// frames before the next key (on a busy machine frames come slowly, and a second tap of a key
// within one update is no second press to the menus).
async function tapKey(page, key, ms = 80) {
  await page.keyboard.down(key);
  await sleep(ms);
  await page.keyboard.up(key);
  await sleep(220);
}

// The page's screenshot as {width, height, data}: RGBA bytes, row by row.
async function screenshotPixels(page) {
  return decodePng(await page.screenshot({type: 'png'}));
}

// Decodes an 8-bit, non-interlaced PNG (greyscale, RGB or RGBA, as chromium and the tests'
// helper write them) into RGBA bytes.
function decodePng(bytes) {
  const buf = Buffer.from(bytes);
  assert.equal(buf.toString('latin1', 1, 4), 'PNG', 'not a PNG file');
  let width = 0, height = 0, depth = 0, colour = 0;
  const chunks = [];
  for (let at = 8; at < buf.length;) {
    const length = buf.readUInt32BE(at);
    const type = buf.toString('latin1', at + 4, at + 8);
    const body = buf.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      colour = body[9];
      assert.equal(body[12], 0, 'interlaced PNG');
    } else if (type === 'IDAT') {
      chunks.push(body);
    }
    at += 12 + length;
  }
  assert.equal(depth, 8, 'PNG of ' + depth + ' bits');
  const channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour];
  const raw = zlib.inflateSync(Buffer.concat(chunks));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * stride + x] = v & 255;
    }
  }
  const data = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    const p = rows.subarray(i * channels, (i + 1) * channels);
    data[i * 4] = p[0];
    data[i * 4 + 1] = channels >= 3 ? p[1] : p[0];
    data[i * 4 + 2] = channels >= 3 ? p[2] : p[0];
    data[i * 4 + 3] = channels === 4 ? p[3] : channels === 2 ? p[1] : 255;
  }
  return {width, height, data};
}

// Runs the test body; any failure prints and ends the process with status 1.
function run(name, body) {
  body().then(() => {
    console.log(`${name}: passed`);
    process.exit(0);
  }, (e) => {
    console.error(`${name}: FAILED: ${e && e.stack || e}`);
    process.exit(1);
  });
}

module.exports = {assert, env, tempDir, startServer, launchBrowser, openPage, waitForTitle, waitForMenu, waitFrames,
                  sleep, tapKey, screenshotPixels, decodePng, run};
