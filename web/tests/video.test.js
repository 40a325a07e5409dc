// The video made in the page: asked for in the address (?video=) it comes as a download, from the
// Video button as a file to download; ffprobe finds its streams, and ffmpeg decodes it to the
// frames of the native lossless --video of the same run (the --record frames scaled, as that
// export's own tests check), each within 40 dB PSNR in the 4:2:0 both lossy formats store, with
// as many frames and the same duration within a frame; its sound correlates with --wav within a
// frame. A container the browser cannot encode is said so, with the missing encoder named and
// the other container offered.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {after, describe, test} from 'node:test';
import {zipSync} from 'fflate';

import {downloaded, downloadsOf, nativeDir, newPage, siteAndBrowser} from './harness.js';

const kDemo = resolve(nativeDir, '../content/scrollshow-demo');
const kFrameSeconds = 1796 / 125875;
const kSampleRate = 48000;
const kMinPsnr = 40;
const kMinCorrelation = 0.98;

const kRuns = [
  // From the address: the file comes as a download.
  {show: 'zoomshow', keys: '0:y,0:2,0:7,5s:space', height: 480, how: 'address', sound: true},
  // From the button, at the default height: the container the browser can encode.
  {show: 'scrollshow-demo', keys: '6s:kp-minus', height: 1080, how: 'button'},
  // The studio's Video opens its preview's panel, which makes the video of the studio's content.
  {show: 'scrollshow', content: kDemo, keys: '6s:kp-minus', height: 480, how: 'studio'},
];

const kProbes = {
  mp4: {format: 'mov,mp4,m4a,3gp,3g2,mj2', video: ['h264'], audio: ['aac']},
  webm: {format: 'matroska,webm', video: ['vp9', 'vp8'], audio: ['opus']},
};

function probe(file) {
  const text = execFileSync('ffprobe', ['-v', 'error', '-count_frames', '-of', 'json',
                                        '-show_entries',
                                        'stream=codec_type,codec_name,width,height,pix_fmt,' +
                                            'nb_read_frames,duration:format=format_name,duration',
                                        file], {encoding: 'utf8'});
  const {streams, format} = JSON.parse(text);
  return {
    format: format.format_name,
    duration: Number(format.duration),
    video: streams.find((s) => s.codec_type === 'video'),
    audio: streams.find((s) => s.codec_type === 'audio'),
  };
}

// The PSNR of each frame of the video against the reference's frame of the same number, both
// in 4:2:0 BT.709 of limited range, as ffmpeg's psnr filter reckons it.
function framePsnr(file, reference, dir) {
  const stats = join(dir, 'psnr.txt');
  const byNumber = 'settb=1/1000,setpts=N*1000';
  execFileSync('ffmpeg', ['-v', 'error', '-i', file, '-i', reference, '-lavfi',
                          `[0:v]format=yuv420p,${byNumber}[a];` +
                              `[1:v]scale=out_color_matrix=bt709:out_range=tv,format=yuv420p,${byNumber}[b];` +
                              `[a][b]psnr=stats_file=${stats}`,
                          '-f', 'null', '-']);
  return readFileSync(stats, 'utf8').trim().split('\n').map((line) => {
    const value = /psnr_avg:(\S+)/.exec(line)[1];
    return value === 'inf' ? Infinity : Number(value);
  });
}

function decodedSound(file) {
  const raw = execFileSync('ffmpeg', ['-v', 'error', '-i', file, '-vn', '-f', 's16le', '-ac', '1',
                                      '-ar', String(kSampleRate), '-'],
                           {maxBuffer: 1 << 28});
  return new Int16Array(raw.buffer, raw.byteOffset, raw.length >> 1);
}

function wavSamples(file) {
  const bytes = readFileSync(file);
  let at = 12;
  while (bytes.toString('latin1', at, at + 4) !== 'data') at += 8 + bytes.readUInt32LE(at + 4);
  return new Int16Array(bytes.buffer.slice(bytes.byteOffset + at + 8,
                                           bytes.byteOffset + at + 8 + bytes.readUInt32LE(at + 4)));
}

// The best normalised correlation of got against expected, and its lag in samples, over lags of
// up to three frames either way.
function bestCorrelation(got, expected) {
  const maxLag = Math.round(3 * kFrameSeconds * kSampleRate);
  let best = {correlation: -1, lag: 0};
  for (let lag = -maxLag; lag <= maxLag; lag++) {
    let dot = 0;
    let gotPower = 0;
    let expectedPower = 0;
    const from = Math.max(0, -lag);
    const to = Math.min(expected.length, got.length - lag);
    for (let i = from; i < to; i++) {
      const a = got[i + lag];
      const b = expected[i];
      dot += a * b;
      gotPower += a * a;
      expectedPower += b * b;
    }
    const correlation = dot / Math.sqrt(gotPower * expectedPower);
    if (correlation > best.correlation) best = {correlation, lag};
  }
  return best;
}

// The video the page (or its frame) made, as it holds it.
async function madeVideo(page) {
  const text = await page.evaluate(
      async () => base64(new Uint8Array(await window.video.blob.arrayBuffer())));
  return Buffer.from(text, 'base64');
}

async function videoEnded(page, label) {
  await page.waitForFunction(() => ['done', 'failed'].includes(window.video.state),
                             {timeout: 240000, polling: 250});
  const {state, message} = await page.evaluate(() => window.video);
  assert.equal(state, 'done', `${label}: ${message}`);
}

// The encoders the page found, once it has asked the browser.
async function pageEncoders(page) {
  await page.waitForFunction(() => window.video.encoders !== null);
  return page.evaluate(() => window.video.encoders);
}

describe('the video made in the page', () => {
  const shared = siteAndBrowser();
  const dir = mkdtempSync(join(tmpdir(), 'web-video-'));
  let encoders = null;
  after(async () => {
    rmSync(dir, {recursive: true, force: true});
  });

  for (const run of kRuns) {
    test(`${run.show} from the ${run.how}`, async () => {
      const label = `${run.show} (${run.how})`;
      const runDir = join(dir, run.show);
      mkdirSync(runDir);
      const args = ['--keys', run.keys, '--video-height', String(run.height)];
      const reference = join(runDir, 'reference.mkv');
      const wav = join(runDir, 'run.wav');
      const content = run.content ? ['--content', run.content] : [];
      execFileSync(join(nativeDir, run.show), ['--headless', ...content, ...args, '--video', reference,
                                               '--wav', wav, '--text-dump', 'none']);

      // A context of its own: the studio starts from no content another test kept.
      const context = await shared.browser.createBrowserContext();
      const page = await newPage(context);
      const downloads = await downloadsOf(page);
      let container;
      let file;
      if (run.how === 'address') {
        container = 'webm';
        await page.goto(`${shared.site.url}/${run.show}.html?video=${container}&args=${
            encodeURIComponent(args.join(' '))}`);
        await videoEnded(page, label);
        file = join(downloads, `${run.show}.${container}`);
        assert.ok((await downloaded(file)).equals(await madeVideo(page)),
                  `${label}: the download is not the file the page made`);
      } else {
        // The address gives the keys; the panel the height and the container.
        const keys = `args=${encodeURIComponent(['--keys', run.keys].join(' '))}`;
        let show = page;
        if (run.how === 'studio') {
          await page.goto(`${shared.site.url}/studio.html?${keys}`);
          await page.waitForFunction(() => window.studio.restarts === 1);
          const zip = join(runDir, 'content.zip');
          writeFileSync(zip, zipSync(Object.fromEntries(
                                 readdirSync(run.content).map((f) => [f, readFileSync(join(run.content, f))]))));
          await (await page.$('#files')).uploadFile(zip);
          await page.waitForFunction(() => window.studio.restarts === 2 && window.studio.state === 'running');
          show = await page.waitForFrame((f) => f.url().includes('preview=2'));
          await show.waitForFunction(() => window.video && window.show?.state === 'running');
          await page.click('#download-video');
        } else {
          await page.goto(`${shared.site.url}/${run.show}.html?${keys}`);
          await page.waitForFunction(() => window.show && window.show.state === 'ready');
          await page.click('#video');
        }
        encoders = await pageEncoders(show);
        assert.equal(await show.$eval('#video-height', (s) => s.value), '1080', 'the default height');
        container = encoders.mp4.missing.length ? 'webm' : 'mp4';
        assert.equal(await show.$eval('#video-container', (s) => s.value), container,
                     `${label}: the container offered`);
        if (run.height !== 1080) await show.select('#video-height', String(run.height));
        await show.click('#video-make');
        await videoEnded(show, label);
        file = join(runDir, `made.${container}`);
        writeFileSync(file, await madeVideo(show));
        assert.equal(await show.$eval('#video-download', (a) => a.download),
                     `${run.show}.${container}`);
      }
      await context.close();

      const made = probe(file);
      const expected = probe(reference);
      const kind = kProbes[container];
      assert.equal(made.format, kind.format, `${label}: container`);
      assert.ok(kind.video.includes(made.video.codec_name), `${label}: ${made.video.codec_name}`);
      assert.ok(kind.audio.includes(made.audio.codec_name), `${label}: ${made.audio.codec_name}`);
      assert.deepEqual([made.video.width, made.video.height, made.video.pix_fmt],
                       [expected.video.width, expected.video.height, 'yuv420p'], `${label}: picture`);
      assert.equal(made.video.nb_read_frames, expected.video.nb_read_frames, `${label}: frames`);
      assert.ok(Math.abs(made.duration - expected.duration) <= kFrameSeconds,
                `${label}: ${made.duration} s, not ${expected.duration} s`);

      const psnr = framePsnr(file, reference, runDir);
      assert.equal(psnr.length, Number(expected.video.nb_read_frames));
      const worst = psnr.reduce((w, value, i) => (value < psnr[w] ? i : w), 0);
      assert.ok(psnr[worst] > kMinPsnr, `${label}: frame ${worst} at ${psnr[worst]} dB`);

      const sound = decodedSound(file);
      assert.ok(Math.abs(sound.length / kSampleRate - expected.duration) <= kFrameSeconds,
                `${label}: ${sound.length} samples of sound`);
      if (run.sound) {
        const headless = wavSamples(wav);
        assert.ok(headless.some((s) => s !== 0), `${label}: the headless run has sound`);
        const {correlation, lag} = bestCorrelation(sound, headless);
        assert.ok(correlation > kMinCorrelation, `${label}: sound correlates by ${correlation}`);
        assert.ok(Math.abs(lag) <= kFrameSeconds * kSampleRate,
                  `${label}: the sound is ${lag} samples from the picture's`);
      }
    });
  }

  // A container the browser cannot encode says which encoder is missing and offers the other;
  // one it can is made.
  test('?video=mp4 where the browser has no H.264 or AAC encoder', async () => {
    const page = await newPage(shared.browser);
    await page.goto(`${shared.site.url}/scrollshow.html?video=mp4&args=--keys+1s:esc+--video-height+240`);
    await page.waitForFunction(() => ['done', 'failed'].includes(window.video.state),
                               {timeout: 120000, polling: 250});
    const {state, message} = await page.evaluate(() => window.video);
    const found = await pageEncoders(page);
    if (found.mp4.missing.length) {
      assert.equal(state, 'failed', message);
      assert.ok(message.includes(`has no ${found.mp4.missing.join(' and no ')} encoder for MP4`),
                message);
      assert.match(message, found.webm.missing.length ? /MP4$/ : /WEBM \(.*\): \?video=webm$/);
      const option = await page.$eval('#video-container option[value=mp4]',
                                      (o) => ({disabled: o.disabled, text: o.textContent}));
      assert.ok(option.disabled, 'MP4 is offered');
      assert.match(option.text, new RegExp(`no ${found.mp4.missing[0]} encoder`));
    } else {
      assert.equal(state, 'done', message);
      const file = join(dir, 'asked.mp4');
      writeFileSync(file, await madeVideo(page));
      const made = probe(file);
      assert.deepEqual([made.video.codec_name, made.audio.codec_name], ['h264', 'aac']);
    }
    await page.close();
  });
});
