// A show of content other than the built-in one, in the page: the site --export-web writes
// shows it as --content runs it, and the studio, given the files through its file input, starts
// it at once, restarts it after an edit, lists the faults of bad content as --content prints
// them (the other program's content with the line that names that program) and the warnings of
// content that the program only guards (the show running all the same), downloads the DOS
// program that --export-dos writes, the site --export-web writes, the one file --export-html
// writes (which plays opened from disk) and the content as it stands, and works offline after
// one visit.
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import {cpSync, mkdtempSync, readdirSync, readFileSync, truncateSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {pathToFileURL} from 'node:url';
import {after, before, describe, test} from 'node:test';
import {unzipSync, zipSync} from 'fflate';

import {assertSameFrame, capturedFrame, downloaded, downloadsOf, launchBrowser, nativeDir, newPage,
        openShow, runHeadless, serveSite} from './harness.js';

const kDemo = resolve(nativeDir, '../content/scrollshow-demo');
// Frames after the text screen's fade, while the picture comes in: the entry effect shows.
const kFrames = [150, 250];

function screenshots(content, dir, label) {
  runHeadless('scrollshow', ['--content', content, '--keys', '4s:esc', '--text-dump', 'none',
                             ...kFrames.flatMap((n) => ['--screenshot', `${n}:${join(dir, `${label}-${n}.png`)}`])]);
}

async function assertFramesOf(pageOrFrame, dir, label) {
  for (const n of kFrames) {
    const frame = await capturedFrame(pageOrFrame, n);
    assert.ok(frame, `${label}: frame ${n} was not captured`);
    assertSameFrame(frame, join(dir, `${label}-${n}.png`), `${label} frame ${n}`);
  }
}

// The studio's preview frame once its run has captured the frames (its start count in the URL).
async function previewOf(page, start) {
  const frame = await page.waitForFrame((f) => f.url().includes(`preview=${start}`), {timeout: 20000});
  await frame.waitForFunction((n) => window.show && window.show.frames[n], {timeout: 30000, polling: 100},
                              kFrames[kFrames.length - 1]);
  return frame;
}

describe('a show of other content in the page', () => {
  let site;
  let browser;
  const dir = mkdtempSync(join(tmpdir(), 'web-studio-'));
  const out = join(dir, 'exported');
  before(async () => {
    site = await serveSite();
    browser = await launchBrowser();
    screenshots(kDemo, dir, 'demo');
  });
  after(async () => {
    await browser.close();
    site.close();
  });

  test('--export-web writes a site that shows it as --content runs it', async () => {
    execFileSync(join(nativeDir, 'scrollshow'), ['--content', kDemo, '--export-web', out]);
    const exported = await serveSite([], out);
    try {
      const page = await openShow(browser, exported.url, 'scrollshow', `?capture=${kFrames.join(',')}`);
      await page.keyboard.press('Space');
      await page.waitForFunction((n) => window.show.frames[n], {timeout: 30000, polling: 100},
                                 kFrames[kFrames.length - 1]);
      await assertFramesOf(page, dir, 'demo');
      await page.close();
    } finally {
      exported.close();
    }
  });

  test('the studio starts it at once from a zip, restarts it on an edit, writes its files', async () => {
    const context = await browser.createBrowserContext();
    const page = await newPage(context);
    const downloads = await downloadsOf(page);
    await page.goto(`${site.url}/studio.html?capture=${kFrames.join(',')}`);
    await page.waitForFunction(() => window.studio.restarts === 1, {timeout: 20000});

    const zip = join(dir, 'demo.zip');
    const entries = Object.fromEntries(readdirSync(kDemo).map((f) => [`demo/${f}`, readFileSync(join(kDemo, f))]));
    writeFileSync(zip, zipSync(entries));
    await (await page.$('#files')).uploadFile(zip);
    await page.waitForFunction(() => window.studio.restarts === 2 && window.studio.state === 'running');
    await assertFramesOf(await previewOf(page, 2), dir, 'demo');

    // The DOS program is the one the native export writes for the same content.
    const exe = join(dir, 'native.exe');
    execFileSync(join(nativeDir, 'scrollshow'), ['--content', kDemo, '--export-dos', exe]);
    await page.click('#download-dos');
    assert.ok((await downloaded(join(downloads, 'SCROLL.EXE'))).equals(readFileSync(exe)),
              'the EXE differs from --export-dos');
    // The stand-alone page is the site --export-web wrote, file for file.
    await page.click('#download-page');
    const standAlone = unzipSync(await downloaded(join(downloads, 'scrollshow-page.zip')));
    // With an index that opens the show.
    assert.deepEqual(Object.keys(standAlone).sort(), [...readdirSync(out), 'index.html'].sort());
    assert.match(Buffer.from(standAlone['index.html']).toString(), /url=scrollshow\.html/);
    delete standAlone['index.html'];
    for (const [file, bytes] of Object.entries(standAlone)) {
      assert.ok(Buffer.from(bytes).equals(readFileSync(join(out, file))), `${file} differs`);
    }
    // The one file is the page --export-html writes, byte for byte, and plays opened from disk.
    const html = join(dir, 'native.html');
    execFileSync(join(nativeDir, 'scrollshow'), ['--content', kDemo, '--export-html', html]);
    await page.click('#download-one-file');
    assert.ok((await downloaded(join(downloads, 'scrollshow.html'))).equals(readFileSync(html)),
              'the one file differs from --export-html');
    const opened = await openShow(browser, pathToFileURL(downloads).href, 'scrollshow',
                                  `?capture=${kFrames.join(',')}`);
    await opened.keyboard.press('Space');
    await opened.waitForFunction((n) => window.show.frames[n], {timeout: 30000, polling: 100},
                                 kFrames[kFrames.length - 1]);
    await assertFramesOf(opened, dir, 'demo');
    await opened.close();

    // An edit of show.txt: the entry effect a fade, not tiles; the show restarts with it.
    const edited = join(dir, 'edited');
    cpSync(kDemo, edited, {recursive: true});
    const showText = readFileSync(join(kDemo, 'show.txt'), 'utf8');
    assert.match(showText, /entry_effect = 3/);
    writeFileSync(join(edited, 'show.txt'), showText.replace('entry_effect = 3', 'entry_effect = 2'));
    screenshots(edited, dir, 'edited');
    assert.ok(kFrames.some((n) => !readFileSync(join(dir, `edited-${n}.png`))
                                        .equals(readFileSync(join(dir, `demo-${n}.png`)))),
              'the edit shows in none of the frames compared');
    await page.select('#text-file', 'show.txt');
    await page.evaluate(() => {
      const editor = document.getElementById('editor');
      editor.value = editor.value.replace('entry_effect = 3', 'entry_effect = 2');
      editor.dispatchEvent(new Event('input'));
    });
    await page.waitForFunction(() => window.studio.restarts === 3);
    await assertFramesOf(await previewOf(page, 3), dir, 'edited');
    // The content as a zip is the files as they stand, the edit included.
    await page.click('#download-content');
    const content = unzipSync(await downloaded(join(downloads, 'scrollshow-content.zip')));
    assert.deepEqual(Object.keys(content).sort(), readdirSync(edited).sort());
    for (const [file, bytes] of Object.entries(content)) {
      assert.ok(Buffer.from(bytes).equals(readFileSync(join(edited, file))), `${file} differs`);
    }
    // The edit is kept in the browser: after a reload the edited show runs again.
    await page.reload();
    await page.waitForFunction(() => window.studio.state === 'running', {timeout: 20000});
    await page.select('#text-file', 'show.txt');
    assert.match(await page.$eval('#editor', (e) => e.value), /entry_effect = 2/);
    await assertFramesOf(await previewOf(page, 1), dir, 'edited');
    await context.close();
  });

  test('the studio works offline after one visit', async () => {
    const visited = await serveSite();
    const context = await browser.createBrowserContext();
    const page = await newPage(context);
    await page.goto(`${visited.url}/studio.html?capture=${kFrames.join(',')}`);
    await page.waitForFunction(() => window.studio.state === 'running', {timeout: 20000});
    await page.evaluate(() => navigator.serviceWorker.ready);
    visited.close();
    await page.reload();
    await page.waitForFunction(() => window.studio.state === 'running', {timeout: 20000});
    await (await page.$('#files')).uploadFile(join(dir, 'demo.zip'));
    await page.waitForFunction(() => window.studio.restarts === 2);
    await previewOf(page, 2);
    // The site's root is its index there too.
    await page.goto(`${visited.url}/`);
    assert.deepEqual(await page.$$eval('#shows a', (links) => links.map((a) => a.textContent)),
                     ['scrollshow', 'scrollshow-demo', 'zoomshow']);
    await context.close();
  });

  test('the studio lists every fault with its file and line, as --content prints them', async () => {
    const bad = join(dir, 'bad');
    cpSync(kDemo, bad, {recursive: true});
    const showText = readFileSync(join(kDemo, 'show.txt'), 'utf8');
    writeFileSync(join(bad, 'show.txt'), showText.replace('slide_in_step = 8', 'slide_in_step = 7'));
    // A font sheet cut short, as an interrupted copy leaves it, and a picture far too large.
    writeFileSync(join(bad, 'font.png'), readFileSync(join(kDemo, 'font.png')).subarray(0, 700));
    truncateSync(join(bad, 'picture.png'), 17 << 20);
    const native = spawnSync(join(nativeDir, 'scrollshow'), ['--content', bad], {encoding: 'utf8'});
    assert.equal(native.status, 2);
    const expected = native.stderr.trim().split('\n').map((line) => line.replaceAll(`${bad}/`, ''));
    assert.ok(expected.some((line) => /show\.txt:\d+: /.test(line)), expected.join('\n'));
    assert.ok(expected.some((line) => line.includes('font.png')), expected.join('\n'));
    assert.ok(expected.some((line) => line.includes('picture.png: is 17825792 bytes')),
              expected.join('\n'));

    const context = await browser.createBrowserContext();
    const page = await newPage(context);
    await page.goto(`${site.url}/studio.html`);
    await page.waitForFunction(() => window.studio.state === 'running', {timeout: 20000});
    await (await page.$('#files')).uploadFile(...readdirSync(bad).map((f) => join(bad, f)));
    await page.waitForFunction(() => window.studio.state === 'faulty');
    const listed = await page.$$eval('#faults li', (items) => items.map((item) => item.textContent));
    assert.deepEqual(listed, expected);
    assert.equal(await page.$eval('#preview', (frame) => frame.hidden), true);
    await context.close();
  });

  test('the studio lists warnings as --content prints them, and runs and downloads the show', async () => {
    // Two commands that the program only guards: a drop with no cycle running, a copy past 255.
    const warned = join(dir, 'warned');
    cpSync(kDemo, warned, {recursive: true});
    const lines = readFileSync(join(kDemo, 'show.txt'), 'utf8').split('\n');
    const script = lines.indexOf('[script]') + 1;
    lines[script] = `{drop}${lines[script]}`;
    lines[script + 2] = `{copy 0 16 250}${lines[script + 2]}`;
    writeFileSync(join(warned, 'show.txt'), lines.join('\n'));
    const html = join(dir, 'warned.html');
    const native = spawnSync(join(nativeDir, 'scrollshow'), ['--content', warned, '--export-html', html],
                             {encoding: 'utf8'});
    assert.equal(native.status, 0, native.stderr);
    const told = native.stderr.trim().split('\n');
    assert.match(told.pop(), /^scrollshow: wrote /);
    const expected = told.map((line) => line.replaceAll(`${warned}/`, ''));
    assert.deepEqual(expected, [
      `scrollshow content: warning: show.txt:${script + 1}: {drop}: no cycle is running, so the program does nothing`,
      `scrollshow content: warning: show.txt:${script + 3}: {copy}: the copy reaches past colour 255, where the program cuts it`,
    ]);
    const exe = join(dir, 'WARNED.EXE');
    execFileSync(join(nativeDir, 'scrollshow'), ['--content', warned, '--export-dos', exe]);

    const context = await browser.createBrowserContext();
    const page = await newPage(context);
    const downloads = await downloadsOf(page);
    await page.goto(`${site.url}/studio.html?capture=${kFrames.join(',')}`);
    await page.waitForFunction(() => window.studio.restarts === 1, {timeout: 20000});
    await (await page.$('#files')).uploadFile(...readdirSync(warned).map((f) => join(warned, f)));
    await page.waitForFunction(() => window.studio.restarts === 2 && window.studio.state === 'running');
    assert.deepEqual(await page.$$eval('#warnings li', (items) => items.map((item) => item.textContent)),
                     expected);
    assert.equal(await page.$eval('#warnings', (list) => list.hidden), false);
    assert.equal(await page.$eval('#faults', (list) => list.hidden), true);
    assert.match(await page.$eval('#state', (line) => line.textContent), /The show runs .*2 warnings/);
    // The show runs: its frames come.
    await previewOf(page, 2);
    // A warning leads to its line in the editor.
    await page.click('#warnings li:nth-child(2)');
    assert.equal(await page.$eval('#text-file', (select) => select.value), 'show.txt');
    assert.equal(await page.$eval('#editor', (e) => e.value.slice(e.selectionStart, e.selectionEnd)),
                 lines[script + 2]);
    // The downloads are those of the native exports of the same content.
    await page.evaluate(() => {
      const name = document.getElementById('show-name');
      name.value = 'warned';
      name.dispatchEvent(new Event('change'));
    });
    await page.click('#download-dos');
    assert.ok((await downloaded(join(downloads, 'WARNED.EXE'))).equals(readFileSync(exe)),
              'the EXE differs from --export-dos');
    await page.click('#download-one-file');
    assert.ok((await downloaded(join(downloads, 'warned.html'))).equals(readFileSync(html)),
              'the one file differs from --export-html');
    // Mended, the content runs without a warning.
    await page.select('#text-file', 'show.txt');
    await page.evaluate(() => {
      const editor = document.getElementById('editor');
      editor.value = editor.value.replace('{drop}', '').replace('{copy 0 16 250}', '');
      editor.dispatchEvent(new Event('input'));
    });
    await page.waitForFunction(() => window.studio.restarts === 3);
    assert.deepEqual(await page.evaluate(() => window.studio.warnings), []);
    assert.equal(await page.$eval('#warnings', (list) => list.hidden), true);
    await context.close();
  });

  test('scrollshow content given to zoomshow ends with the line that --content ends with', async () => {
    const native = spawnSync(join(nativeDir, 'zoomshow'), ['--content', kDemo], {encoding: 'utf8'});
    assert.equal(native.status, 2);
    // The studio names dropped files alone, and the files together as "the content".
    const expected = native.stderr.trim().split('\n').map((line) =>
      line.replace(`${kDemo}/`, '').replace(`${kDemo}:`, 'the content:')
        .replace('cannot be opened (No such file or directory)', 'is missing'));
    assert.equal(expected.at(-1),
                 'zoomshow content: the content: looks like scrollshow content: run it with scrollshow');

    const context = await browser.createBrowserContext();
    const page = await newPage(context);
    await page.goto(`${site.url}/studio.html`);
    await page.waitForFunction(() => window.studio.restarts === 1, {timeout: 20000});
    await (await page.$('#files')).uploadFile(...readdirSync(kDemo).map((f) => join(kDemo, f)));
    await page.waitForFunction(() => window.studio.restarts === 2);
    await page.select('#program', 'zoomshow');
    await page.waitForFunction(() => window.studio.state === 'faulty');
    const listed = await page.$$eval('#faults li', (items) => items.map((item) => item.textContent));
    assert.deepEqual(listed, expected);
    await context.close();
  });
});
