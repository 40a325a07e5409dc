// The page runs the shows as the headless run does: its frames at given numbers, the last one
// before the end included, equal --screenshot files, and its sound equals --wav.
import assert from 'node:assert/strict';
import {mkdtempSync, readFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';
import {PNG} from 'pngjs';

import {lastHeadlessFrame, launchBrowser, openShow, runHeadless, runToEnd, serveSite} from './harness.js';

const kRuns = [
  {show: 'scrollshow', keys: '12s:esc', frames: [100, 600]},
  {show: 'scrollshow-demo', keys: '21s:kp-minus', frames: [100, 600, 1400]},
  {show: 'zoomshow', keys: '0:y,0:2,0:7,15s:space', frames: [100, 600], sound: true},
];

// The page's frame against the PNG: a mode 13h PNG holds one row for each pair of scan lines.
function assertSameFrame(pageFrame, pngFile, label) {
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

// The samples of a 16-bit mono WAV file.
function wavSamples(file) {
  const bytes = readFileSync(file);
  let at = 12;
  while (bytes.toString('latin1', at, at + 4) !== 'data') at += 8 + bytes.readUInt32LE(at + 4);
  const length = bytes.readUInt32LE(at + 4);
  return new Int16Array(
      bytes.buffer.slice(bytes.byteOffset + at + 8, bytes.byteOffset + at + 8 + length));
}

describe('the page against the headless run', {concurrency: true}, () => {
  let site;
  let browser;
  const dir = mkdtempSync(join(tmpdir(), 'web-frames-'));
  before(async () => {
    site = await serveSite();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser.close();
    site.close();
  });

  // The shows run in real time, so they run side by side, each in a window of its own.
  for (const run of kRuns) {
    test(run.show, async () => {
      const args = ['--keys', run.keys];
      const last = lastHeadlessFrame(run.show, args, join(dir, `${run.show}.jsonl`));
      const frames = [...run.frames, last];
      const shots =
          frames.flatMap((n) => ['--screenshot', `${n}:${join(dir, `${run.show}-${n}.png`)}`]);
      const wav = join(dir, `${run.show}.wav`);
      runHeadless(
          run.show,
          [...args, ...shots, ...(run.sound ? ['--wav', wav] : []), '--text-dump', 'none']);

      const context = await browser.createBrowserContext();
      const query = `?args=${encodeURIComponent(args.join(' '))}&capture=${frames.join(',')}` +
          (run.sound ? '&capture-sound' : '');
      const page = await openShow(context, site.url, run.show, query);
      const result = await runToEnd(page, 60000);
      assert.deepEqual(
          {outcome: result.outcome, exitCode: result.exitCode}, {outcome: 'exited', exitCode: 0},
          run.show);
      // The end screen stays up: the PC goes on displaying frames after the program's end.
      await page.waitForFunction((n) => window.show.stats.frames > n + 10, {}, last);
      for (const n of frames) {
        const frame = await page.evaluate((k) => {
          const f = window.show.frames[k];
          return f && {width: f.width, height: f.height, rgba: base64(f.rgba)};
        }, n);
        assert.ok(frame, `${run.show}: frame ${n} was not captured`);
        frame.rgba = Buffer.from(frame.rgba, 'base64');
        assertSameFrame(frame, join(dir, `${run.show}-${n}.png`), `${run.show} frame ${n}`);
      }
      if (run.sound) {
        const pageSound = await page.evaluate(() => {
          const all = new Int16Array(window.show.sound.reduce((n, c) => n + c.length, 0));
          window.show.sound.reduce((at, c) => (all.set(c, at), at + c.length), 0);
          return base64(new Uint8Array(all.buffer));
        });
        const pageBytes = Buffer.from(pageSound, 'base64');
        const headlessSound = wavSamples(wav);
        assert.equal(pageBytes.length / 2, headlessSound.length, `${run.show}: samples`);
        assert.ok(headlessSound.some((s) => s !== 0), `${run.show}: the headless run has sound`);
        assert.ok(
            pageBytes.equals(Buffer.from(headlessSound.buffer)), `${run.show}: samples differ`);
      }
      await context.close();
    });
  }
});
