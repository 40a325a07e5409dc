// The studio's import: a true-colour PNG photo and a 44.1 kHz stereo WAV, picked in the studio,
// become the content files that show-import makes of them with the same choices, byte for byte,
// with show-import's report lines; the show then runs with them.
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import {cpSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {before, describe, test} from 'node:test';
import {unzipSync} from 'fflate';
import {PNG} from 'pngjs';

import {nativeDir, newPage, siteAndBrowser} from './harness.js';

const kContent = resolve(nativeDir, '../content');
const kScrollshowFiles = ['show.txt', 'end_screen.txt', 'end_screen_attributes.txt', 'picture.png',
                          'font.png'];
const kZoomshowFiles = ['palette.png', 'first-zoom.png', 'second-zoom.png', 'stamp.png',
                        'stamp-places.txt', 'rising.png', 'frame1.png', 'frame2.png', 'frame3.png',
                        'sample.wav', 'credits.txt'];

// A photo of smooth colours and grain, of a shape other than the screen's, as true colour.
function writePhoto(file, width, height) {
  const png = new PNG({width, height, colorType: 2, inputHasAlpha: true});
  let seed = 12345;
  const grain = () => ((seed = (seed * 1103515245 + 12345) >>> 0) >>> 24) % 24 - 12;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const at = 4 * (y * width + x);
      const sky = Math.max(0, Math.min(255, 40 + 200 * y / height));
      png.data[at] = Math.max(0, Math.min(255, 255 * x / width + grain()));
      png.data[at + 1] = Math.max(0, Math.min(255, sky * (0.5 + 0.5 * Math.sin(x / 37)) + grain()));
      png.data[at + 2] = Math.max(0, Math.min(255, 255 - sky + grain()));
      png.data[at + 3] = 255;
    }
  }
  writeFileSync(file, PNG.sync.write(png, {colorType: 2}));
}

// A 16-bit stereo WAV: a voice-like tone on the left, another with noise on the right.
function writeVoice(file, rate, seconds) {
  const frames = rate * seconds;
  const bytes = Buffer.alloc(44 + frames * 4);
  bytes.write('RIFF', 0);
  bytes.writeUInt32LE(36 + frames * 4, 4);
  bytes.write('WAVEfmt ', 8);
  bytes.writeUInt32LE(16, 16);
  bytes.writeUInt16LE(1, 20);
  bytes.writeUInt16LE(2, 22);
  bytes.writeUInt32LE(rate, 24);
  bytes.writeUInt32LE(rate * 4, 28);
  bytes.writeUInt16LE(4, 32);
  bytes.writeUInt16LE(16, 34);
  bytes.write('data', 36);
  bytes.writeUInt32LE(frames * 4, 40);
  let seed = 7;
  for (let f = 0; f < frames; f++) {
    const t = f / rate;
    const noise = ((seed = (seed * 1103515245 + 12345) >>> 0) >>> 16) / 65536 - 0.5;
    const left = 0.6 * Math.sin(2 * Math.PI * 220 * t) * Math.sin(2 * Math.PI * 3 * t);
    const right = 0.4 * Math.sin(2 * Math.PI * 330 * t) + 0.2 * noise;
    bytes.writeInt16LE(Math.round(left * 32767), 44 + 4 * f);
    bytes.writeInt16LE(Math.round(right * 32767), 46 + 4 * f);
  }
  writeFileSync(file, bytes);
}

// A WAV of the given PCM or float kind: a falling tone and noise in each channel.
function writeWav(file, {rate, channels, bits, float = false}, seconds) {
  const frames = Math.round(rate * seconds);
  const width = bits / 8;
  const data = Buffer.alloc(frames * channels * width);
  let seed = 99;
  for (let i = 0; i < frames * channels; i++) {
    const t = Math.floor(i / channels) / rate;
    const noise = ((seed = (seed * 1103515245 + 12345) >>> 0) >>> 16) / 65536 - 0.5;
    const v = 0.7 * Math.sin(2 * Math.PI * (500 - 60 * t) * t * (1 + i % channels)) + 0.25 * noise;
    const at = i * width;
    if (float && bits === 32) data.writeFloatLE(v, at);
    else if (float) data.writeDoubleLE(v, at);
    else if (bits === 8) data.writeUInt8(Math.round(128 + 127 * v), at);
    else if (bits === 16) data.writeInt16LE(Math.round(32767 * v), at);
    else if (bits === 24) data.writeIntLE(Math.round(8388607 * v), at, 3);
    else data.writeInt32LE(Math.round(2147483647 * v), at);
  }
  const header = Buffer.alloc(44);
  header.write('RIFF', 0);
  header.writeUInt32LE(36 + data.length, 4);
  header.write('WAVEfmt ', 8);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(float ? 3 : 1, 20);
  header.writeUInt16LE(channels, 22);
  header.writeUInt32LE(rate, 24);
  header.writeUInt32LE(rate * channels * width, 28);
  header.writeUInt16LE(channels * width, 32);
  header.writeUInt16LE(bits, 34);
  header.write('data', 36);
  header.writeUInt32LE(data.length, 40);
  writeFileSync(file, Buffer.concat([header, data]));
}

// show-import run in dir on names relative to it, as the studio names the files; its report line.
function showImport(dir, args) {
  const run = spawnSync(join(nativeDir, 'show-import'), args, {cwd: dir, encoding: 'utf8'});
  assert.equal(run.status, 0, `show-import ${args.join(' ')}: ${run.stderr}`);
  return run.stderr.trim();
}

// The studio, with the blob of each download kept as what the user would have saved; in a
// context of its own, whose storage holds no content of another test's, once it runs the show it
// starts from.
async function openStudio(browser, site) {
  const page = await newPage(await browser.createBrowserContext());
  await page.evaluateOnNewDocument(() => {
    window.saved = {};
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
      if (this.download) {
        window.saved[this.download] = fetch(this.href).then((r) => r.arrayBuffer())
            .then((b) => window.base64(new Uint8Array(b)));
        return;
      }
      click.call(this);
    };
  });
  await page.goto(`${site.url}/studio.html`);
  await page.waitForFunction(() => window.studio.restarts === 1);
  return page;
}

async function contentZip(page, name) {
  await page.click('#download-content');
  const text = await page.evaluate((n) => window.saved[n], name);
  return unzipSync(Buffer.from(text, 'base64'));
}

// The zip's files against those of dir, byte for byte.
function assertSameFiles(zip, dir, files, whose) {
  for (const file of files) {
    assert.ok(Buffer.from(zip[file]).equals(readFileSync(join(dir, file))), `${file} differs from ${whose}`);
  }
}

async function pick(page, ...paths) {
  const restarts = await page.evaluate(() => window.studio.restarts);
  await (await page.$('#files')).uploadFile(...paths);
  await page.waitForFunction((n) => window.studio.restarts > n || window.studio.state === 'faulty',
                             {}, restarts);
  assert.equal(await page.evaluate(() => window.studio.state), 'running',
               (await page.evaluate(() => window.studio.faults)).join('\n'));
}

describe('the studio imports as show-import does', () => {
  const shared = siteAndBrowser();
  const dir = mkdtempSync(join(tmpdir(), 'web-import-'));
  before(async () => {
    writePhoto(join(dir, 'photo.png'), 900, 560);
    writeVoice(join(dir, 'voice.wav'), 44100, 5);
  });

  test('a photo becomes picture.png with the script\'s cycles kept free, the font following', async () => {
    const work = join(dir, 'scrollshow');
    cpSync(join(kContent, 'scrollshow-demo'), work, {recursive: true});
    cpSync(join(dir, 'photo.png'), join(work, 'photo.png'));
    // The demo's script cycles and copies into 48-55, 72-103 and 184-215.
    const keep = ['--keep-free', '48-55', '--keep-free', '72-103', '--keep-free', '184-215'];
    const report = [
      showImport(work, ['picture', 'photo.png', 'picture.png', '--aspect', 'crop', ...keep]),
      showImport(work, ['font', join(kContent, 'scrollshow-demo/font.png'), 'font.png',
                        '--palette', 'picture.png', ...keep]),
    ];

    const page = await openStudio(shared.browser, shared.site);
    await pick(page, ...kScrollshowFiles.map((f) => join(kContent, 'scrollshow-demo', f)));
    await page.select('#import-aspect', 'crop');
    await pick(page, join(dir, 'photo.png'));
    assert.deepEqual(await page.evaluate(() => window.studio.imports), report);
    assertSameFiles(await contentZip(page, 'scrollshow-content.zip'), work, ['picture.png', 'font.png'],
                    'show-import\'s');
    await page.browserContext().close();
  });

  test('a photo becomes rising.png on the palette and a sound sample.wav from a chosen start', async () => {
    const work = join(dir, 'zoomshow');
    cpSync(join(kContent, 'zoomshow'), work, {recursive: true});
    for (const f of ['photo.png', 'voice.wav']) cpSync(join(dir, f), join(work, f));
    const report = [
      showImport(work, ['zoom-picture', 'photo.png', 'rising.png', '--palette', 'palette.png']),
      showImport(work, ['sample', 'voice.wav', 'sample.wav', '--from', '1.5']),
    ];

    const page = await openStudio(shared.browser, shared.site);
    await pick(page, ...kZoomshowFiles.map((f) => join(kContent, 'zoomshow', f)));
    await page.$eval('#import-from', (input) => { input.value = '1.5'; });
    await pick(page, join(dir, 'photo.png'), join(dir, 'voice.wav'));
    assert.deepEqual(await page.evaluate(() => window.studio.imports), report);
    assertSameFiles(await contentZip(page, 'zoomshow-content.zip'), work, ['rising.png', 'sample.wav'],
                    'show-import\'s');
    await page.browserContext().close();
  });

  test('WAVs of every depth and kind become show-import\'s sample.wav', async () => {
    const cases = [
      {name: 'u8-stereo-22050.wav', rate: 22050, channels: 2, bits: 8, seconds: 2},
      {name: 's24-mono-48000.wav', rate: 48000, channels: 1, bits: 24, seconds: 5},
      {name: 's32-stereo-32000.wav', rate: 32000, channels: 2, bits: 32, seconds: 3},
      {name: 'f32-stereo-44100.wav', rate: 44100, channels: 2, bits: 32, float: true, seconds: 4.5},
      {name: 'f64-mono-8000.wav', rate: 8000, channels: 1, bits: 64, float: true, seconds: 1},
    ];
    const work = join(dir, 'wavs');
    cpSync(join(kContent, 'zoomshow'), work, {recursive: true});
    const page = await openStudio(shared.browser, shared.site);
    await pick(page, ...kZoomshowFiles.map((f) => join(kContent, 'zoomshow', f)));
    for (const wav of cases) {
      writeWav(join(work, wav.name), wav, wav.seconds);
      const line = showImport(work, ['sample', wav.name, `${wav.name}.out`]);
      await pick(page, join(work, wav.name));
      assert.deepEqual(await page.evaluate(() => window.studio.imports),
                       [line.replace(`${wav.name}.out:`, 'sample.wav:')], wav.name);
      const zip = await contentZip(page, 'zoomshow-content.zip');
      assert.ok(Buffer.from(zip['sample.wav']).equals(readFileSync(join(work, `${wav.name}.out`))),
                `${wav.name}: sample.wav differs from show-import's`);
    }
    await page.browserContext().close();
  });

  test('FLAC, OGG and MP3 are decoded at their own rate and resampled as show-import resamples', async () => {
    const work = join(dir, 'coded');
    cpSync(join(kContent, 'zoomshow'), work, {recursive: true});
    const page = await openStudio(shared.browser, shared.site);
    await pick(page, ...kZoomshowFiles.map((f) => join(kContent, 'zoomshow', f)));
    // The browser's decoder is not libsndfile's: the same rate, frames and fit, in other words
    // for the format.
    const format = (line) => line.replace(/ \([^,]*(, [^,]*)*?, (\d+ Hz)/, ' (FORMAT, $2');
    for (const [name, codec] of [['voice.flac', 'flac'], ['voice.ogg', 'libvorbis'], ['voice.mp3', 'libmp3lame']]) {
      execFileSync('ffmpeg', ['-loglevel', 'error', '-y', '-i', join(dir, 'voice.wav'), '-c:a', codec,
                              join(work, name)]);
      const line = showImport(work, ['sample', name, 'out.wav']).replace('out.wav:', 'sample.wav:');
      await pick(page, join(work, name));
      const [imported] = await page.evaluate(() => window.studio.imports);
      assert.match(imported, / \(\w+, decoded by the browser, 44100 Hz, 2 channels/, name);
      assert.equal(format(imported), format(line), name);
    }
    await page.browserContext().close();
  });

  test('a refused import says why and leaves the content as it was', async () => {
    const work = join(dir, 'refused');
    cpSync(join(kContent, 'zoomshow'), work, {recursive: true});
    cpSync(join(dir, 'voice.wav'), join(work, 'voice.wav'));
    cpSync(join(dir, 'voice.wav'), join(work, 'late.wav'));
    writeFileSync(join(work, 'broken.jpg'), Buffer.from('\xff\xd8\xff\xe0 not a picture at all'));
    const late = spawnSync(join(nativeDir, 'show-import'), ['sample', 'late.wav', 'out.wav', '--from', '9'],
                           {cwd: work, encoding: 'utf8'});
    assert.equal(late.status, 2);
    const page = await openStudio(shared.browser, shared.site);
    await pick(page, ...kZoomshowFiles.map((f) => join(kContent, 'zoomshow', f)));
    for (const [from, file, line] of [
      ['-2', 'voice.wav', 'the sound\'s start -2: expected seconds, 0 or more (as 12.5)'],
      ['9', 'late.wav', late.stderr.trim().replace('show-import: ', '')],
      ['0', 'broken.jpg', 'broken.jpg: not a picture this browser can decode'],
    ]) {
      await page.$eval('#import-from', (input, value) => { input.value = value; }, from);
      await pick(page, join(work, file));
      assert.deepEqual(await page.evaluate(() => window.studio.imports), [line]);
    }
    assertSameFiles(await contentZip(page, 'zoomshow-content.zip'), join(kContent, 'zoomshow'),
                    kZoomshowFiles, 'the content before the refused imports');
    await page.browserContext().close();
  });

  test('a JPEG is turned upright as its EXIF orientation says, as show-import turns it', async () => {
    const page = await openStudio(shared.browser, shared.site);
    // A 640 x 400 JPEG from the browser's encoder, with an EXIF block that says "turned 90
    // degrees clockwise" (orientation 6) put in after its start marker.
    const jpeg = Buffer.from(await page.evaluate(async () => {
      const canvas = new OffscreenCanvas(640, 400);
      const context = canvas.getContext('2d');
      context.fillStyle = '#357';
      context.fillRect(0, 0, 640, 400);
      context.fillStyle = '#fc3';
      context.fillRect(0, 0, 200, 100);
      const blob = await canvas.convertToBlob({type: 'image/jpeg', quality: 0.9});
      return window.base64(new Uint8Array(await blob.arrayBuffer()));
    }), 'base64');
    const tiff = Buffer.from('49492a000800000001001201030001000000060000000000', 'hex');
    const exif = Buffer.concat([Buffer.from('Exif\0\0'), tiff]);
    const segment = Buffer.concat([Buffer.from([0xFF, 0xE1, 0, exif.length + 2]), exif]);
    const work = join(dir, 'turned');
    mkdirSync(work);
    writeFileSync(join(work, 'turned.jpg'), Buffer.concat([jpeg.subarray(0, 2), segment, jpeg.subarray(2)]));
    const keep = ['--keep-free', '48-55', '--keep-free', '72-103', '--keep-free', '184-215'];
    const native = showImport(work, ['picture', 'turned.jpg', 'picture.png', ...keep]);
    assert.match(native, /400 x 640 .* \(turned 90 degrees clockwise as its EXIF orientation says\)/);
    await pick(page, ...kScrollshowFiles.map((f) => join(kContent, 'scrollshow-demo', f)));
    await pick(page, join(work, 'turned.jpg'));
    // The browser's JPEG decoder may round otherwise than libjpeg-turbo: the placement is the same.
    const [line] = await page.evaluate(() => window.studio.imports);
    assert.equal(line.split(';')[0], native.split(';')[0]);
    await page.browserContext().close();
  });

  test('PNGs from an image editor: a true-colour picture.png is imported, a font.png goes onto its palette', async () => {
    const editor = join(dir, 'editor');
    const work = join(dir, 'editor-made');
    mkdirSync(editor);
    cpSync(join(kContent, 'scrollshow-demo'), work, {recursive: true});
    // A 320 x 200 picture and a font sheet drawn in white and grey on black, saved as true colour.
    const truecolour = (name, colour) => {
      const png = new PNG({width: 320, height: 200, colorType: 2, inputHasAlpha: true});
      for (let i = 0; i < 320 * 200; i++) png.data.set([...colour(i % 320, Math.floor(i / 320)), 255], 4 * i);
      writeFileSync(join(editor, name), PNG.sync.write(png, {colorType: 2}));
    };
    truecolour('picture.png', (x, y) => [x * 255 / 319, y * 255 / 199, (x + y) % 256]);
    truecolour('font.png', (x, y) => {
      const ink = x % 8 < 5 && y % 10 < 7 ? (x + y) % 3 === 0 ? 160 : 255 : 0;
      return [ink, ink, ink];
    });
    const keep = ['--keep-free', '48-55', '--keep-free', '72-103', '--keep-free', '184-215'];
    const pictureLines = [
      showImport(work, ['picture', join(editor, 'picture.png'), 'picture.png', ...keep]),
      showImport(work, ['font', join(kContent, 'scrollshow-demo/font.png'), 'font.png', '--palette',
                        'picture.png', ...keep]),
    ];
    const pictureMade = readFileSync(join(work, 'picture.png'));
    const fontLine = showImport(work, ['font', join(editor, 'font.png'), 'font.png', '--palette',
                                       'picture.png', ...keep]);

    const page = await openStudio(shared.browser, shared.site);
    await pick(page, ...kScrollshowFiles.map((f) => join(kContent, 'scrollshow-demo', f)));
    await pick(page, join(editor, 'picture.png'));
    assert.deepEqual(await page.evaluate(() => window.studio.imports), pictureLines);
    assert.match(pictureLines[0], /pixel for pixel from 320 x 200/);
    assert.ok(Buffer.from((await contentZip(page, 'scrollshow-content.zip'))['picture.png']).equals(pictureMade),
              'picture.png differs from show-import\'s');
    await pick(page, join(editor, 'font.png'));
    assert.deepEqual(await page.evaluate(() => window.studio.imports), [fontLine]);
    assertSameFiles(await contentZip(page, 'scrollshow-content.zip'), work, ['picture.png', 'font.png'],
                    'show-import\'s');
    await page.browserContext().close();
  });

  test('the start from a photo and a sound makes zoomshow\'s show of the two', async () => {
    const work = join(dir, 'photo-start');
    cpSync(join(kContent, 'zoomshow'), work, {recursive: true});
    for (const f of ['photo.png', 'voice.wav']) cpSync(join(dir, f), join(work, f));
    const report = [
      showImport(work, ['zoom-picture', 'photo.png', 'rising.png', '--palette', 'palette.png']),
      showImport(work, ['sample', 'voice.wav', 'sample.wav']),
    ];

    const page = await openStudio(shared.browser, shared.site);
    await page.click('.photo-start summary');
    await (await page.$('#photo-start-photo')).uploadFile(join(dir, 'photo.png'));
    await (await page.$('#photo-start-sound')).uploadFile(join(dir, 'voice.wav'));
    await page.click('#photo-start-make');
    await page.waitForFunction(() => window.studio.restarts === 2);
    assert.equal(await page.evaluate(() => window.studio.state), 'running');
    assert.equal(await page.evaluate(() => window.studio.program), 'zoomshow');
    assert.deepEqual(await page.evaluate(() => window.studio.imports), report);
    const zip = await contentZip(page, 'zoomshow-content.zip');
    assert.deepEqual(Object.keys(zip).sort(), kZoomshowFiles.toSorted());
    assertSameFiles(zip, work, kZoomshowFiles, 'the content show-import makes');
    await page.browserContext().close();
  });
});
