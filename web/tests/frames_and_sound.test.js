// The page runs the shows as the headless run does: its screen canvas shows the frames at given
// numbers, the last one before the end included, as --screenshot files do, and the sound that
// leaves its sound node equals --wav; so does the one file of each show, opened from disk.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, readFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {pathToFileURL} from 'node:url';
import {before, describe, test} from 'node:test';

import {assertSameFrame, capturedFrame, inFirefox, lastHeadlessFrame, nativeDir, openShow, runHeadless, runToEnd, sideBySide, siteAndBrowser} from './harness.js';

const kRuns = [
  // The 2D canvas draws the picture where the browser has no WebGL.
  {show: 'scrollshow', keys: '12s:esc', frames: [100, 600], canvas: '2d'},
  {show: 'scrollshow-demo', keys: '21s:kp-minus', frames: [100, 600, 1400]},
  {show: 'zoomshow', keys: '0:y,0:2,0:7,15s:space', frames: [100, 600], sound: true},
];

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

// The samples of a list of Int16Arrays in window.show (by its path, a.b), as one Int16Array.
async function allSamples(page, path) {
  const text = await page.evaluate((p) => {
    const list = p.split('.').reduce((object, key) => object[key], window.show);
    const all = new Int16Array(list.reduce((n, c) => n + c.length, 0));
    list.reduce((at, c) => (all.set(c, at), at + c.length), 0);
    return base64(new Uint8Array(all.buffer));
  }, path);
  const bytes = Buffer.from(text, 'base64');
  return new Int16Array(bytes.buffer, bytes.byteOffset, bytes.length / 2);
}

function firstSound(samples) { return samples.findIndex((s) => s !== 0); }

// What the worklet played from the end of its lead on, the silence of its gaps (each a start
// and a length) taken out.
function withoutGaps(played, playedFrom, gaps) {
  assert.ok(playedFrom >= 0, 'the worklet never began to play');
  const pieces = [];
  let at = playedFrom;
  for (const [gapAt, length] of gaps) {
    pieces.push(played.subarray(at, gapAt));
    at = gapAt + length;
  }
  pieces.push(played.subarray(at));
  const all = new Int16Array(pieces.reduce((n, p) => n + p.length, 0));
  pieces.reduce((n, p) => (all.set(p, n), n + p.length), 0);
  return all;
}

// The show's sound without what the worklet dropped from its queue, each drop at the count of
// samples taken before it.
function withoutDrops(samples, drops) {
  return withoutGaps(samples, 0, drops);
}

// The tap began recording a few quanta before or after the sound node: aligned at the first
// sound, the two streams are the same from there to the end of the shorter.
function assertSameStream(got, expected, label) {
  const first = firstSound(got);
  assert.ok(first >= 0, `${label}: no sound reached it`);
  const shift = first - firstSound(expected);
  const length = Math.min(got.length - first, expected.length - firstSound(expected));
  assertSameSamples(got.subarray(first, first + length),
                    expected.subarray(first - shift, first - shift + length), label);
}

function assertSameSamples(got, expected, label) {
  assert.equal(got.length, expected.length, `${label}: samples`);
  const at = got.findIndex((s, i) => s !== expected[i]);
  assert.equal(at, -1, `${label}: sample ${at} is ${got[at]}, not ${expected[at]}`);
}

// While the show runs, the worklet gets sound at the rate it plays it, about 48,000 a second.
async function assertRealTimeHandover(page, show) {
  await page.waitForFunction(() => window.show.stats.frames > 140);
  const at = () => page.evaluate(() => ({handed: window.show.stats.handed, ms: performance.now()}));
  const first = await at();
  await new Promise((done) => setTimeout(done, 4000));
  const second = await at();
  const rate = ((second.handed - first.handed) * 1000) / (second.ms - first.ms);
  // Loose enough for a busy machine; a page that pads or loses its sound is far outside.
  assert.ok(Math.abs(rate / kSampleRate - 1) < 0.2, `${show}: ${Math.round(rate)} samples a second`);
}

// One run against the headless run, the page at siteUrl (the site, or a directory of one-file
// pages on disk or served); label names its files in dir.
async function checkRun(browser, siteUrl, run, dir, label) {
  const args = ['--keys', run.keys];
  const last = lastHeadlessFrame(run.show, args, join(dir, `${label}.jsonl`));
  const frames = [...run.frames, last];
  const shots = frames.flatMap((n) => ['--screenshot', `${n}:${join(dir, `${label}-${n}.png`)}`]);
  const wav = join(dir, `${label}.wav`);
  runHeadless(run.show,
              [...args, ...shots, ...(run.sound ? ['--wav', wav] : []), '--text-dump', 'none']);

  const context = await browser.createBrowserContext();
  const query = `?args=${encodeURIComponent(args.join(' '))}&capture=${frames.join(',')}` +
      (run.sound ? '&capture-sound' : '') + (run.canvas ? `&canvas=${run.canvas}` : '');
  const page = await openShow(context, siteUrl, run.show, query);
  const ended = runToEnd(page, 60000);
  // Firefox without a sound device may leave the sound unstarted: the page then says so and the
  // show runs in silence, with the same frames and the same sound made.
  let soundPlays = Boolean(run.sound);
  if (run.sound) {
    await page.waitForFunction(() => window.show.stats.frames > 140);
    const {silent, said} = await page.evaluate(
        () => ({silent: window.show.silent, said: document.getElementById('status').textContent}));
    assert.ok(!silent || inFirefox, `${label}: "${said}"`);
    if (silent) assert.match(said, /^No sound: /);
    soundPlays = !silent;
  }
  if (soundPlays) await assertRealTimeHandover(page, label);
  const result = await ended;
  assert.deepEqual(
      {outcome: result.outcome, exitCode: result.exitCode}, {outcome: 'exited', exitCode: 0},
      label);
  // The end screen stays up: the PC goes on displaying frames after the program's end.
  await page.waitForFunction((n) => window.show.stats.frames > n + 10, {}, last);
  for (const n of frames) {
    const frame = await capturedFrame(page, n);
    assert.ok(frame, `${label}: frame ${n} was not captured`);
    assertSameFrame(frame, join(dir, `${label}-${n}.png`), `${label} frame ${n}`);
  }
  if (run.sound) {
    const headless = wavSamples(wav);
    assert.ok(headless.some((s) => s !== 0), `${label}: the headless run has sound`);
    assertSameSamples(await allSamples(page, 'sound'), headless, `${label}: made`);
  }
  if (soundPlays) {
    const headless = wavSamples(wav);
    // Once the worklet has played past the show's end: what it played, its lead and its
    // gaps taken out, is the show's sound, and that is what left the node.
    await page.waitForFunction(
        (n) => [window.show.played.recorded, window.show.output].every(
            (list) => list.reduce((k, c) => k + c.length, 0) > n),
        {}, headless.length + 2 * kSampleRate);
    const {playedFrom, gaps, drops} = await page.evaluate(() => window.show.played);
    const played = await allSamples(page, 'played.recorded');
    const heard = withoutGaps(played, playedFrom, gaps);
    const made = withoutDrops(headless, drops);
    assertSameSamples(heard.subarray(0, made.length), made,
                      `${label}: played (${gaps.length} gaps, ${drops.length} drops)`);
    assertSameStream(await allSamples(page, 'output'), played, `${label}: output`);
  }
  await context.close();
}

describe('the page against the headless run', {concurrency: sideBySide}, () => {
  const shared = siteAndBrowser();
  const dir = mkdtempSync(join(tmpdir(), 'web-frames-'));

  // The shows run in real time, so they run side by side, each in a window of its own.
  for (const run of kRuns) {
    test(run.show, () => checkRun(shared.browser, shared.site.url, run, dir, run.show));
  }
});

// The one file that --export-html writes plays the same frames and sound opened from disk, with
// no server at all, and served.
describe('the one-file page against the headless run', {concurrency: sideBySide}, () => {
  const dir = mkdtempSync(join(tmpdir(), 'web-one-file-'));
  const pages = join(dir, 'pages');
  const kOneFileRuns = [...kRuns.map((run) => ({...run, from: 'disk'})),
                        {...kRuns[kRuns.length - 1], from: 'server'}];
  before(async () => {
    mkdirSync(pages);
    for (const {show} of kRuns) {
      execFileSync(join(nativeDir, show), ['--export-html', join(pages, `${show}.html`)]);
    }
  });
  const shared = siteAndBrowser({directory: pages});

  for (const run of kOneFileRuns) {
    const label = `${run.show} one file from ${run.from}`;
    const from = () => (run.from === 'disk' ? pathToFileURL(pages).href : shared.site.url);
    test(label, () => checkRun(shared.browser, from(), run, dir, label.replaceAll(' ', '-')));
  }
});
