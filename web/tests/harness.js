// What the page tests share: the built site served over HTTP, Debian's Chromium driven by
// puppeteer-core, and the native build's show executables for the headless runs to compare with.
import {execFileSync} from 'node:child_process';
import {createReadStream, existsSync, readFileSync} from 'node:fs';
import {createServer} from 'node:http';
import {dirname, extname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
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

// A static file server for the site on a free port; missing lists files that answer 404.
export async function serveSite(missing = []) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = join(siteDir, path);
    if (!file.startsWith(siteDir) || missing.includes(path.slice(1)) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': kTypes[extname(file)] || 'application/octet-stream'});
    createReadStream(file).pipe(response);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return {url: `http://127.0.0.1:${server.address().port}`, close: () => server.close()};
}

function chromiumPath() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {
      // not this name
    }
  }
  throw new Error('no chromium on PATH: install Debian\'s chromium');
}

export async function launchBrowser() {
  const args = ['--autoplay-policy=no-user-gesture-required', '--mute-audio'];
  // Chromium's sandbox cannot start as root, the way CI runs.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({executablePath: chromiumPath(), headless: true, args});
}

// Opens a show's page with a query and waits until it is ready to start.
export async function openShow(browser, siteUrl, show, query = '') {
  const page = await browser.newPage();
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
