// The studio's import in Chromium: from picking a 12-megapixel JPEG (made by the browser's own
// encoder: gradients and grain, quality 0.9) while the demo's content runs, to the import's
// report and to the first frame that the new show's run displays in the preview; and the show
// pages' first view (load to ready) with the studio's import files on the server and without
// them, with the files each page fetched, none of which may be the import's.
//   node bench/import_speed.js [RUNS]        default 5; medians
// Needs the site (./build-web.sh) and the page tests' packages (npm ci in web/).
import {mkdtempSync, readdirSync, rmSync, statSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';

import {launchBrowser, nativeDir, newPage, serveSite} from '../tests/harness.js';

const runs = Number(process.argv[2] || 5);
const kDemo = resolve(nativeDir, '../content/scrollshow-demo');
const kImportFiles = ['import.js', 'import.wasm', 'studio_import.js'];
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function makeJpeg(browser, site, file) {
  const page = await newPage(browser);
  await page.goto(`${site.url}/index.html`);
  const data = await page.evaluate(async () => {
    const canvas = new OffscreenCanvas(4000, 3000);
    const context = canvas.getContext('2d');
    const gradient = context.createLinearGradient(0, 0, 4000, 3000);
    gradient.addColorStop(0, '#2050a0');
    gradient.addColorStop(0.5, '#f0a040');
    gradient.addColorStop(1, '#103020');
    context.fillStyle = gradient;
    context.fillRect(0, 0, 4000, 3000);
    const grain = context.getImageData(0, 0, 4000, 3000);
    let seed = 1;
    for (let i = 0; i < grain.data.length; i += 4) {
      seed = (seed * 1103515245 + 12345) >>> 0;
      const g = (seed >>> 26) - 32;
      for (let c = 0; c < 3; c++) grain.data[i + c] += g;
    }
    context.putImageData(grain, 0, 0);
    const blob = await canvas.convertToBlob({type: 'image/jpeg', quality: 0.9});
    return window.base64(new Uint8Array(await blob.arrayBuffer()));
  });
  writeFileSync(file, Buffer.from(data, 'base64'));
  await page.close();
}

// Milliseconds from the pick to the import's report and to the new run's first frame.
async function importOnce(browser, site, jpeg) {
  // A context of its own: the studio opens on its first start, with nothing kept from before.
  const context = await browser.createBrowserContext();
  const page = await newPage(context);
  await page.goto(`${site.url}/studio.html?capture=1`);
  await page.waitForFunction(() => window.studio.restarts === 1, {timeout: 30000});
  await (await page.$('#files')).uploadFile(...readdirSync(kDemo).map((f) => join(kDemo, f)));
  await page.waitForFunction(() => window.studio.state === 'running' && window.studio.restarts === 2);
  await page.evaluate(() => {
    window.picked = 0;
    document.getElementById('files').addEventListener('change', () => {
      window.picked = performance.timeOrigin + performance.now();
    }, {capture: true});
  });
  await (await page.$('#files')).uploadFile(jpeg);
  await page.waitForFunction(() => window.studio.imports, {polling: 'raf', timeout: 30000});
  const imported = await page.evaluate(() => performance.timeOrigin + performance.now());
  const frame = await page.waitForFrame((f) => f.url().includes('preview=3'), {timeout: 30000});
  await frame.waitForFunction(() => window.show && window.show.frames[1], {polling: 'raf', timeout: 30000});
  const shown = await frame.evaluate(() => performance.timeOrigin + performance.now());
  const picked = await page.evaluate(() => window.picked);
  const report = await page.evaluate(() => window.studio.imports);
  await context.close();
  return {report: imported - picked, frame: shown - picked, lines: report};
}

// Load to ready (the start screen) of each show page, and the files it fetched.
async function firstViews(browser, site) {
  const views = {};
  for (const show of ['scrollshow', 'scrollshow-demo', 'zoomshow']) {
    const times = [];
    let fetched = [];
    for (let i = 0; i < runs; i++) {
      // A context of its own each time, its cache empty: a first view.
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      const files = [];
      page.on('response', (response) => {
        const name = new URL(response.url()).pathname.slice(1);
        files.push(response.buffer().then((bytes) => `${name} ${bytes.length}`, () => `${name} 0`));
      });
      const start = Date.now();
      await page.goto(`${site.url}/${show}.html`);
      await page.waitForFunction(() => window.show && window.show.state !== 'loading', {polling: 'raf'});
      times.push(Date.now() - start);
      fetched = await Promise.all(files);
      await context.close();
    }
    views[show] = {ms: median(times), fetched};
  }
  return views;
}

const dir = mkdtempSync(join(tmpdir(), 'import-bench-'));
const browser = await launchBrowser();
const site = await serveSite();
try {
  const jpeg = join(dir, 'photo.jpg');
  await makeJpeg(browser, site, jpeg);
  const results = [];
  for (let i = 0; i < runs; i++) results.push(await importOnce(browser, site, jpeg));
  console.log(`12-megapixel JPEG (4000 x 3000, ${statSync(jpeg).size} bytes) picked to the ` +
              `import's report: ${median(results.map((r) => r.report)).toFixed(0)} ms, to the new ` +
              `show's first frame: ${median(results.map((r) => r.frame)).toFixed(0)} ms ` +
              `(medians of ${runs}; each: ${results.map((r) => r.frame.toFixed(0)).join(', ')} ms)`);
  console.log(`  ${results[0].lines.join('\n  ')}`);

  // The first views in a browser of their own, which the imports' pages have not worked in.
  const viewer = await launchBrowser();
  const withImport = await firstViews(viewer, site);
  const without = await serveSite(kImportFiles);
  const withoutImport = await firstViews(viewer, without);
  await viewer.close();
  without.close();
  for (const show of Object.keys(withImport)) {
    const fetched = withImport[show].fetched;
    const bytes = fetched.reduce((sum, line) => sum + Number(line.split(' ')[1]), 0);
    const importFetched = fetched.filter((line) => kImportFiles.some((f) => line.startsWith(f)));
    console.log(`${show}.html first view: ${withImport[show].ms} ms with the import's files on the ` +
                `server, ${withoutImport[show].ms} ms without them; ${fetched.length} files, ` +
                `${bytes} bytes, of them the import's: ${importFetched.length ? importFetched : 'none'}`);
  }
} finally {
  await browser.close();
  site.close();
  rmSync(dir, {recursive: true, force: true});
}
