// The page runs the shows as the headless run does: its screen canvas shows the frames at given
// numbers, the last one before the end included, as --screenshot files do, and the sound that
// leaves its sound node equals --wav.
import assert from 'node:assert/strict';
import {mkdtempSync, readFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';
import {PNG} from 'pngjs';

import {lastHeadlessFrame, launchBrowser, openShow, runHeadless, runToEnd, serveSite} from './harness.js';

const kRuns = [
  // The 2D canvas draws the picture where the browser has no WebGL.
  {show: 'scrollshow', keys: '12s:esc', frames: [100, 600], canvas: '2d'},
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

const kSampleRate = 48000;

// The samples of window.show[key], a list of Int16Arrays, as one Int16Array.
async function allSamples(page, key) {
  const text = await page.evaluate((k) => {
    const all = new Int16Array(window.show[k].reduce((n, c) => n + c.length, 0));
    window.show[k].reduce((at, c) => (all.set(c, at), at + c.length), 0);
    return base64(new Uint8Array(all.buffer));
  }, key);
  const bytes = Buffer.from(text, 'base64');
  return new Int16Array(bytes.buffer, bytes.byteOffset, bytes.length / 2);
}

function firstSound(samples) { return samples.findIndex((s) => s !== 0); }

function assertSameSamples(got, expected, label) {
  assert.equal(got.length, expected.length, `${label}: samples`);
  const at = got.findIndex((s, i) => s !== expected[i]);
  assert.equal(at, -1, `${label}: sample ${at} is ${got[at]}, not ${expected[at]}`);
}

// While the show runs, the worklet gets sound at the rate it plays it, about 48,000 a second.
async function assertRealTimeHandover(page, show) {
  await page.waitForFunction(() => window.show.stats.frames > 140, {timeout: 20000});
  const at = () => page.evaluate(() => ({handed: window.show.stats.handed, ms: performance.now()}));
  const first = await at();
  await new Promise((done) => setTimeout(done, 4000));
  const second = await at();
  const rate = ((second.handed - first.handed) * 1000) / (second.ms - first.ms);
  assert.ok(Math.abs(rate / kSampleRate - 1) < 0.05, `${show}: ${Math.round(rate)} samples a second`);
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
          (run.sound ? '&capture-sound' : '') + (run.canvas ? `&canvas=${run.canvas}` : '');
      const page = await openShow(context, site.url, run.show, query);
      const ended = runToEnd(page, 60000);
      if (run.sound) await assertRealTimeHandover(page, run.show);
      const result = await ended;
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
        const headlessSound = wavSamples(wav);
        assert.ok(headlessSound.some((s) => s !== 0), `${run.show}: the headless run has sound`);
        assertSameSamples(await allSamples(page, 'sound'), headlessSound, `${run.show}: made`);
        // What left the sound node, once it has rendered past the show's end.
        await page.waitForFunction(
            (n) => window.show.output.reduce((k, c) => k + c.length, 0) > n, {timeout: 10000},
            headlessSound.length + kSampleRate);
        const output = await allSamples(page, 'output');
        const offset = firstSound(output) - firstSound(headlessSound);
        assert.ok(firstSound(output) >= 0, `${run.show}: no sound reached the output`);
        const stats = await page.evaluate(() => window.show.stats);
        assertSameSamples(
            output.subarray(offset, offset + headlessSound.length), headlessSound,
            `${run.show}: output (${stats.gaps} gaps)`);
      }
      await context.close();
    });
  }
});
