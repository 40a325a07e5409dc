// The speed of the video made in the page against the native --video on the same machine: one
// emulated minute (--max-time 60s) of scrollshow-demo and of zoomshow at each height, WebM (the
// container every browser here encodes; MP4 too where the browser has H.264 and AAC), made from
// the page's address (?video=), against the native executable writing the same container;
// emulated seconds per wall second for each, the frames and the file's size.
//   node bench/video_speed.js [HEIGHT...]       default 480 1080; BROWSER=firefox for Firefox ESR
// Needs the site (./build-web.sh) and the page tests' packages (npm ci in web/).
import {execFileSync} from 'node:child_process';
import {mkdtempSync, rmSync, statSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import puppeteer from 'puppeteer-core';

import {launchBrowser, nativeDir, newPage, serveSite} from '../tests/harness.js';

const heights = process.argv.length > 2 ? process.argv.slice(2).map(Number) : [480, 1080];
const kShows = [
  ['scrollshow-demo', ''],
  ['zoomshow', '--keys 0:y,0:2,0:7'],
];
const kSeconds = 60;

async function browserToUse() {
  if (process.env.BROWSER !== 'firefox') return launchBrowser();
  return puppeteer.launch({browser: 'firefox', executablePath: 'firefox-esr', headless: true});
}

function nativeSpeed(show, args, height, container, dir) {
  const out = join(dir, `native.${container}`);
  const start = performance.now();
  try {
    execFileSync(join(nativeDir, show),
                 ['--headless', ...args.split(' ').filter(Boolean), '--max-time', `${kSeconds}s`,
                  '--video-height', String(height), '--video', out, '--text-dump', 'none'],
                 {stdio: 'ignore'});
  } catch (error) {
    if (error.status !== 3) throw error;  // 3: the --max-time bound that ends the minute
  }
  const wall = (performance.now() - start) / 1000;
  return {speed: kSeconds / wall, wall, bytes: statSync(out).size};
}

async function pageSpeed(browser, site, show, args, height, container) {
  const page = await newPage(browser);
  const line = `${args} --max-time ${kSeconds}s --video-height ${height}`.trim();
  await page.goto(`${site.url}/${show}.html?video=${container}&args=${encodeURIComponent(line)}`);
  await page.waitForFunction(() => ['done', 'failed'].includes(window.video.state),
                             {timeout: 0, polling: 500});
  const made = await page.evaluate(() => ({state: window.video.state, message: window.video.message,
                                           result: window.video.result,
                                           bytes: window.video.blob?.size}));
  await page.close();
  if (made.state !== 'done') return {failed: made.message};
  const wall = made.result.wallMs / 1000;
  return {speed: made.result.endMs / 1000 / wall, wall, frames: made.result.frames,
          bytes: made.bytes};
}

const site = await serveSite();
const browser = await browserToUse();
const dir = mkdtempSync(join(tmpdir(), 'video-speed-'));
const version = await browser.version();
console.log(`${version}, ${kSeconds} emulated s each, emulated seconds per wall second`);
try {
  for (const [show, args] of kShows) {
    for (const height of heights) {
      for (const container of ['webm', 'mp4']) {
        const inPage = await pageSpeed(browser, site, show, args, height, container);
        if (inPage.failed) {
          console.log(`${show.padEnd(16)} ${height}p .${container}: page: ${inPage.failed}`);
          continue;
        }
        const native = nativeSpeed(show, args, height, container, dir);
        console.log(`${show.padEnd(16)} ${String(height).padStart(4)}p .${container.padEnd(4)}: ` +
                    `page ${inPage.speed.toFixed(2)} x (${inPage.wall.toFixed(1)} s, ` +
                    `${inPage.frames} frames, ${(inPage.bytes / 1e6).toFixed(1)} MB), ` +
                    `native ${native.speed.toFixed(2)} x (${native.wall.toFixed(1)} s, ` +
                    `${(native.bytes / 1e6).toFixed(1)} MB)`);
      }
    }
  }
} finally {
  await browser.close();
  site.close();
  rmSync(dir, {recursive: true, force: true});
}
