// What the page tests share: the built site served over HTTP, Debian's Chromium or Firefox ESR
// (PAGE_BROWSER=chromium or firefox; web/run-tests.sh runs both) driven by puppeteer-core, and
// the native build's show executables for the headless runs to compare with.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {createReadStream, existsSync, mkdtempSync, readFileSync, statSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {dirname, extname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {PNG} from 'pngjs';
import puppeteer from 'puppeteer-core';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const siteDir = resolve(process.env.WEB_SITE_DIR || join(root, 'build-web/site'));
export const nativeDir = resolve(process.env.NATIVE_BUILD_DIR || join(root, 'build'));

const kTypes = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
};

// A static file server for the site (or another directory) on a free port; missing lists files
// that answer 404.
export async function serveSite(missing = [], directory = siteDir) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = join(directory, path);
    if (!file.startsWith(directory) || missing.includes(path.slice(1)) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': kTypes[extname(file)] || 'application/octet-stream'});
    createReadStream(file).pipe(response);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  // Closed with its open connections, so that a page finds no server at all afterwards.
  const close = () => {
    server.close();
    server.closeAllConnections();
  };
  return {url: `http://127.0.0.1:${server.address().port}`, close};
}

// The browser the tests run in.
export const browserName = process.env.PAGE_BROWSER || 'chromium';
if (!['chromium', 'firefox'].includes(browserName)) {
  throw new Error(`PAGE_BROWSER=${browserName}: chromium or firefox`);
}
export const inFirefox = browserName === 'firefox';
// Tests whose shows run side by side, each in a page of its own: Firefox shows one tab of a
// window at a time and a hidden page's show waits, so there they run one after the other.
export const sideBySide = !inFirefox;

function executable(names, install) {
  for (const name of names) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {
      // not this name
    }
  }
  throw new Error(`no ${names[0]} on PATH: install Debian's ${install}`);
}

// Where a browser's downloads land: Firefox's are set when it starts, Chromium's for each page.
const downloadDirs = new WeakMap();

export async function launchBrowser() {
  if (inFirefox) {
    const downloads = mkdtempSync(join(tmpdir(), 'web-downloads-'));
    const browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: executable(['firefox-esr', 'firefox'], 'firefox-esr'),
      headless: true,
      extraPrefsFirefox: {
        // Sound may start without a gesture, as Chromium's flag below allows.
        'media.autoplay.default': 0,
        'media.autoplay.blocking_policy': 0,
        // Downloads go to a directory of the test's without asking.
        'browser.download.folderList': 2,
        'browser.download.dir': downloads,
        'browser.download.useDownloadDir': true,
        'browser.download.always_ask_before_handling_new_types': false,
        'browser.helperApps.neverAsk.saveToDisk': 'application/octet-stream,application/zip,video/webm,video/mp4',
        'browser.download.manager.showWhenStarting': false,
      },
    });
    downloadDirs.set(browser, downloads);
    return browser;
  }
  const args = ['--autoplay-policy=no-user-gesture-required', '--mute-audio'];
  // Chromium's sandbox cannot start as root, the way CI runs.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch(
      {executablePath: executable(['chromium', 'chromium-browser'], 'chromium'), headless: true, args});
}

// The directory that the page's downloads go to.
export async function downloadsOf(page) {
  if (inFirefox) return downloadDirs.get(page.browser());
  const downloads = mkdtempSync(join(tmpdir(), 'web-downloads-'));
  const cdp = await page.createCDPSession();
  await cdp.send('Page.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  return downloads;
}

// The page's main thread made RATE times slower: by DevTools' CPU throttle in Chromium, by a task
// that keeps the thread busy (RATE - 1) / RATE of the time in Firefox, which has no throttle.
export async function slowMainThread(page, rate) {
  if (!inFirefox) {
    const session = await page.createCDPSession();
    await session.send('Emulation.setCPUThrottlingRate', {rate});
    return;
  }
  await page.evaluate((r) => {
    const kSliceMs = 50;
    const busy = () => {
      const until = performance.now() + (kSliceMs * (r - 1)) / r;
      while (performance.now() < until) {
        // busy, as a slower processor would be
      }
      setTimeout(busy, kSliceMs / r);
    };
    busy();
  }, rate);
}

// A downloaded file once it is whole: Firefox makes NAME empty, writes NAME.part and then moves
// it over NAME, so a file counts once it is there without its .part, not empty, at the same
// size on two looks in a row.
export async function downloaded(file) {
  const size = () => (existsSync(file) && !existsSync(`${file}.part`) ? statSync(file).size : 0);
  let last = -1;
  for (let i = 0; i < 300; i++) {
    const now = size();
    if (now > 0 && now === last) return readFileSync(file);
    last = now;
    await new Promise((done) => setTimeout(done, 100));
  }
  assert.fail(`${file} was not downloaded`);
}

// A new page whose frames have base64(bytes), in which large byte arrays leave the page.
export async function newPage(browser) {
  const page = await browser.newPage();
  // A busy machine (CI's, a build beside the tests) slows the shows down: a wait for what the
  // page shows has a minute before it counts as never.
  page.setDefaultTimeout(60000);
  keysByCode(page);
  await page.setViewport({width: 800, height: 700});
  // Large byte arrays leave the page as base64.
  await page.evaluateOnNewDocument(() => {
    window.base64 = (bytes) => {
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      }
      return btoa(text);
    };
  });
  return page;
}

// Keys are named by KeyboardEvent.code in the tests; WebDriver BiDi types the space bar as ' '.
function keysByCode(page) {
  if (!inFirefox) return;
  const keyboard = page.keyboard;
  for (const call of ['press', 'down', 'up']) {
    const typed = keyboard[call].bind(keyboard);
    keyboard[call] = (key, ...rest) => typed(key === 'Space' ? ' ' : key, ...rest);
  }
}

// Opens a show's page with a query and waits until it is ready to start.
export async function openShow(browser, siteUrl, show, query = '') {
  const page = await newPage(browser);
  await page.goto(`${siteUrl}/${show}.html${query}`);
  await page.waitForFunction(() => window.show && window.show.state !== 'loading');
  return page;
}

// Runs a show executable headless; returns its standard output.
export function runHeadless(show, args) {
  return execFileSync(join(nativeDir, show), ['--headless', ...args], {encoding: 'utf8'});
}

// The number of the last frame that a headless run with these options displays.
export function lastHeadlessFrame(show, args, traceFile) {
  runHeadless(
      show, [...args, '--trace', traceFile, '--trace-events', 'frame', '--text-dump', 'none']);
  const lines = readFileSync(traceFile, 'utf8').trim().split('\n');
  return JSON.parse(lines[lines.length - 1]).n;
}

// Starts the show as a user would, with a key on the start screen, and waits for its end.
export async function runToEnd(page, timeoutMs) {
  await page.keyboard.press('Space');
  await page.waitForFunction(
      () => window.show.state === 'ended', {timeout: timeoutMs, polling: 200});
  return page.evaluate(() => window.show.result);
}

// The page's frame against the PNG: a mode 13h PNG holds one row for each pair of scan lines.
export function assertSameFrame(pageFrame, pngFile, label) {
  const png = PNG.sync.read(readFileSync(pngFile));
  assert.equal(pageFrame.width, png.width, `${label}: width`);
  const lineStep = pageFrame.height / png.height;
  assert.ok(
      lineStep === 1 || lineStep === 2, `${label}: ${pageFrame.height} lines, PNG ${png.height}`);
  const rowBytes = png.width * 4;
  for (let y = 0; y < png.height; y++) {
    const pageRow = pageFrame.rgba.subarray(y * lineStep * rowBytes, (y * lineStep + 1) * rowBytes);
    const pngRow = png.data.subarray(y * rowBytes, (y + 1) * rowBytes);
    if (Buffer.compare(Buffer.from(pageRow), pngRow) !== 0)
      assert.fail(`${label}: row ${y} differs`);
  }
}

// Frame n as the page captured it (capture=...), from the page or one of its frames; null when
// it has not been captured.
export async function capturedFrame(pageOrFrame, n) {
  const frame = await pageOrFrame.evaluate((k) => {
    const f = window.show && window.show.frames[k];
    return f && {width: f.width, height: f.height, rgba: base64(f.rgba)};
  }, n);
  if (frame) frame.rgba = Buffer.from(frame.rgba, 'base64');
  return frame;
}
