// The studio loses no work and starts from something: it opens with a shipped show running and
// each start choice runs; a zip it cannot read, a zip bomb or a zip with a name twice leaves the
// content as it was, saying why; on a phone the preview takes the screen's width.
import assert from 'node:assert/strict';
import {mkdtempSync, readdirSync, readFileSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {after, before, describe, test} from 'node:test';
import {crc32, deflateRawSync} from 'node:zlib';
import {unzipSync, zipSync} from 'fflate';

import {downloaded, downloadsOf, launchBrowser, nativeDir, newPage, serveSite, siteDir} from './harness.js';

const kContent = resolve(nativeDir, '../content');

// A zip of many entries that share one compressed body: small on disk, huge unpacked.
function zipOfCopies(names, body) {
  const packed = deflateRawSync(body, {level: 9});
  const crc = crc32(body);
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const name of names) {
    const nameBytes = Buffer.from(name);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt16LE(8, 8);
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(packed.length, 18);
    local.writeUInt32LE(body.length, 22);
    local.writeUInt16LE(nameBytes.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt16LE(8, 10);
    central.writeUInt32LE(crc, 16);
    central.writeUInt32LE(packed.length, 20);
    central.writeUInt32LE(body.length, 24);
    central.writeUInt16LE(nameBytes.length, 28);
    central.writeUInt32LE(offset, 42);
    locals.push(local, nameBytes, packed);
    centrals.push(central, nameBytes);
    offset += local.length + nameBytes.length + packed.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(names.length, 8);
  end.writeUInt16LE(names.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

describe('the studio keeps the content', () => {
  let site;
  let browser;
  const dir = mkdtempSync(join(tmpdir(), 'web-studio-keeps-'));
  before(async () => {
    site = await serveSite();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser.close();
    site.close();
  });

  async function openStudio(viewport) {
    const context = await browser.createBrowserContext();
    const page = await newPage(context);
    if (viewport) await page.setViewport(viewport);
    page.on('dialog', (dialog) => dialog.accept());
    await page.goto(`${site.url}/studio.html`);
    await page.waitForFunction(() => window.studio.restarts === 1 && window.studio.state === 'running',
                               {timeout: 20000});
    return {page, context};
  }

  // The preview's show, once it has run a second.
  async function previewRuns(page, start) {
    const frame = await page.waitForFrame((f) => f.url().includes(`preview=${start}`), {timeout: 20000});
    await frame.waitForFunction(() => window.show?.stats.frames > 70, {timeout: 20000});
    return frame;
  }

  test('each start choice runs', async () => {
    const {page, context} = await openStudio();
    await previewRuns(page, 1);
    let start = 1;
    for (const show of ['scrollshow-demo', 'zoomshow', 'scrollshow']) {
      await page.select('#start-from', show);
      await page.click('#start-again');
      start++;
      await page.waitForFunction((n) => window.studio.restarts === n, {timeout: 20000}, start);
      const shown = await page.evaluate(() => ({program: window.studio.program, name: window.studio.showName,
                                                state: window.studio.state}));
      const program = show === 'zoomshow' ? 'zoomshow' : 'scrollshow';
      assert.deepEqual(shown, {program, name: show, state: 'running'});
      const frame = await previewRuns(page, start);
      assert.equal(await frame.evaluate(() => document.documentElement.dataset.module), program);
      const listed = await page.$$eval('#file-list li', (items) => items.map((i) => i.textContent.split(' ')[0]));
      assert.deepEqual(listed.sort(), readdirSync(join(kContent, show)).sort());
    }
    await context.close();
  });

  const zeros = Buffer.alloc(16 << 20);
  const refusals = [
    ['not a zip', () => Buffer.from('this is no zip file at all'), /not a zip file this page can read/],
    // 300 entries of 16 MiB zeros, 4.8 GB unpacked: refused before anything is unpacked.
    ['a zip bomb', () => zipOfCopies(Array.from({length: 300}, (_, i) => `bomb/${i}/picture.png`), zeros),
     /bomb\/1\/picture\.png: a second picture\.png \(the first is bomb\/0\/picture\.png\)/],
    ['a zip of no content file', () => zipOfCopies(Array.from({length: 300}, (_, i) => `zeros-${i}.bin`), zeros),
     /holds no content file/],
    ['a name twice', () => Buffer.from(zipSync({'show.txt': new Uint8Array(3), 'other/SHOW.TXT': new Uint8Array(3)})),
     /other\/SHOW\.TXT: a second show\.txt \(the first is show\.txt\)/],
  ];
  for (const [label, make, said] of refusals) {
    test(`${label} leaves the content as it was`, async () => {
      const zip = join(dir, `${label.replaceAll(' ', '-')}.zip`);
      writeFileSync(zip, make());
      const {page, context} = await openStudio();
      const downloads = await downloadsOf(page);
      const before = await page.$eval('#file-list', (list) => list.textContent);
      await (await page.$('#files')).uploadFile(zip);
      await page.waitForFunction(() => window.studio.refused.length > 0, {timeout: 20000});
      const seen = await page.evaluate(() => ({refused: window.studio.refused, state: window.studio.state,
                                               restarts: window.studio.restarts,
                                               line: document.getElementById('state').textContent}));
      assert.ok(seen.refused.some((line) => said.test(line)), seen.refused.join('\n'));
      assert.match(seen.line, /not taken: the content is as it was/);
      assert.deepEqual([seen.state, seen.restarts], ['running', 1]);
      assert.equal(await page.$eval('#file-list', (list) => list.textContent), before);
      // The content zip still holds the show's files.
      await page.click('#download-content');
      const content = unzipSync(await downloaded(join(downloads, 'scrollshow-content.zip')));
      assert.deepEqual(Object.keys(content).sort(), readdirSync(join(kContent, 'scrollshow')).sort());
      for (const [file, bytes] of Object.entries(content)) {
        assert.ok(Buffer.from(bytes).equals(readFileSync(join(kContent, 'scrollshow', file))), `${file} differs`);
      }
      await context.close();
    });
  }

  test('a key typed on the studio reaches the show; the studio says its end and restarts it', async () => {
    const {page, context} = await openStudio();
    const frame = await previewRuns(page, 1);
    await page.keyboard.press('Escape');
    await frame.waitForFunction(() => window.show.state === 'ended');
    await page.waitForFunction(() => window.studio.state === 'ended');
    assert.match(await page.$eval('#state', (line) => line.textContent), /The show has ended \(exit code 0/);
    await page.click('#restart');
    await page.waitForFunction(() => window.studio.restarts === 2 && window.studio.state === 'running');
    await previewRuns(page, 2);
    await context.close();
  });

  test('the same file picked again is read again', async () => {
    const {page, context} = await openStudio();
    const picture = join(dir, 'picture.png');
    writeFileSync(picture, readFileSync(join(kContent, 'scrollshow-demo', 'picture.png')));
    for (const start of [2, 3]) {
      await (await page.$('#files')).uploadFile(picture);
      await page.waitForFunction((n) => window.studio.restarts === n, {timeout: 20000}, start);
    }
    await context.close();
  });

  test('opened from disk it says to serve it', async () => {
    const page = await newPage(browser);
    await page.goto(`file://${join(siteDir, 'studio.html')}`);
    assert.match(await page.$eval('#state', (line) => line.textContent),
                 /must be served over HTTP.*python3 -m http\.server 8000/);
    await page.close();
  });

  test('on a phone the preview is the screen\'s width, the editor under it', async () => {
    const {page, context} = await openStudio({width: 360, height: 640});
    const seen = await page.evaluate(() => {
      const main = getComputedStyle(document.querySelector('main'));
      const preview = document.getElementById('preview').getBoundingClientRect();
      const editor = document.getElementById('editor').getBoundingClientRect();
      return {width: preview.width, bottom: preview.bottom, editorTop: editor.top,
              room: document.documentElement.clientWidth - parseFloat(main.paddingLeft) -
                  parseFloat(main.paddingRight)};
    });
    assert.ok(Math.abs(seen.width - seen.room) <= 1, `the preview is ${seen.width} of ${seen.room} px wide`);
    assert.ok(seen.width > 300, `the preview is ${seen.width} px wide`);
    assert.ok(seen.editorTop > seen.bottom, 'the editor is not under the preview');
    await context.close();
  });
});
