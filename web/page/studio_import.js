// The studio's import: a photo or a sound of any kind the browser decodes becomes a content file,
// made by show-import's own library compiled into the import module (import.js), so that the
// same pixels or samples give the same bytes as show-import with the same choices. The browser
// decodes; the module does the rest and says what it did in show-import's words.
//
// A photo becomes scrollshow's picture.png, the entries that the script's {cycle} and {copy}
// commands change kept free, and the font follows onto its palette; in zoomshow it becomes
// rising.png (or the picture of its name) on palette.png. A sound becomes sample.wav. Only the
// studio loads this file and the module, so the show pages are no heavier for it.

const kPictureName = /\.(jpe?g|jfif|png|webp|gif|avif|bmp)$/i;
const kSoundName = /\.(wav|wave|mp3|ogg|oga|opus|flac|m4a|aac|mp4|webm)$/i;
const kZoomPictures = ['rising.png', 'first-zoom.png', 'second-zoom.png', 'stamp.png',
                       'frame1.png', 'frame2.png', 'frame3.png'];
const kAspects = {fit: 0, crop: 1, stretch: 2};
const kContentPictures = ['picture.png', 'font.png', 'palette.png', ...kZoomPictures];

let modulePromise = null;
let fontSheet = null;  // the font sheet the font follows from: the font.png given, not one made here
let fontMade = null;   // the font.png made here last
let controls = null;

// The import module, loaded once (and early, so that the first import does not wait for it).
export function importModule() {
  modulePromise ??= import('./import.js').then(({default: create}) => create());
  return modulePromise;
}

// --- What the script changes: the entries to keep free.

// The palette entries that the script's {cycle F E D} (F to E - 1) and {copy F E D} (D on, E - F
// of them) change, merged and in order.
export function keepFreeRanges(showText) {
  const ranges = [];
  for (const [, command, f, e, d] of showText.matchAll(/\{(cycle|copy)\s+(\d+)\s+(\d+)\s+(\d+)\}/g)) {
    const [first, end, to] = [Number(f), Number(e), Number(d)];
    if (end <= first) continue;
    const range = command === 'cycle' ? [first, end - 1] : [to, to + end - first - 1];
    if (range[0] <= 255) ranges.push([range[0], Math.min(range[1], 255)]);
  }
  ranges.sort((a, b) => a[0] - b[0]);
  const merged = [];
  for (const range of ranges) {
    const last = merged[merged.length - 1];
    if (last && range[0] <= last[1] + 1) last[1] = Math.max(last[1], range[1]);
    else merged.push([...range]);
  }
  return merged;
}

const rangesText = (ranges) => ranges.map(([first, last]) => `${first}-${last}`).join(',');

// --- Which files are imported rather than taken as content.

async function head(file, count) {
  return new Uint8Array(await file.slice(0, count).arrayBuffer());
}

// 'picture', 'sound' or null (a content file as it stands: an indexed PNG, or a WAV already
// mono, 8-bit and 6,500 Hz).
export async function importKind(file) {
  const name = file.name.toLowerCase();
  const type = file.type || '';
  if (name.endsWith('.png')) {
    // An indexed PNG under a content file's name is that file; any other PNG is a picture.
    const bytes = await head(file, 26);
    const indexed = bytes.length === 26 && bytes[25] === 3;
    return indexed && kContentPictures.includes(name) ? null : 'picture';
  }
  if (type.startsWith('image/') || kPictureName.test(name)) return 'picture';
  if (name.endsWith('.wav') || name.endsWith('.wave')) {
    try {
      const wav = parseWav(await head(file, 1 << 16), false);
      return wav.tag === 1 && wav.channels === 1 && wav.bits === 8 && wav.rate === 6500 ? null
                                                                                        : 'sound';
    } catch {
      return 'sound';
    }
  }
  if (type.startsWith('audio/') || kSoundName.test(name)) return 'sound';
  return null;
}

// --- Pictures: decoded by the browser, turned upright as their EXIF orientation says.

// The orientation tag (1 to 8) of a JPEG's EXIF data; 1 without one.
function exifOrientation(bytes) {
  if (bytes[0] !== 0xFF || bytes[1] !== 0xD8) return 1;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  for (let at = 2; at + 4 <= bytes.length && bytes[at] === 0xFF;) {
    const marker = bytes[at + 1];
    const length = view.getUint16(at + 2);
    if (marker === 0xDA) break;  // the image data: no EXIF came before it
    const data = at + 4;
    if (marker === 0xE1 && String.fromCharCode(...bytes.subarray(data, data + 4)) === 'Exif') {
      const tiff = data + 6;
      const little = view.getUint16(tiff) === 0x4949;
      const u16 = (p) => view.getUint16(p, little);
      const ifd = tiff + view.getUint32(tiff + 4, little);
      for (let i = 0, n = u16(ifd); i < n; i++) {
        const entry = ifd + 2 + 12 * i;
        if (u16(entry) === 0x0112 && u16(entry + 2) === 3) {
          const turn = u16(entry + 8);
          return turn >= 1 && turn <= 8 ? turn : 1;
        }
      }
      return 1;
    }
    at = data + length - 2;
  }
  return 1;
}

// Decodes the picture into the module's memory (import_pixels); its orientation tag.
async function decodePicture(module, file) {
  const orientation = exifOrientation(new Uint8Array(await file.slice(0, 1 << 16).arrayBuffer()));
  let bitmap;
  try {
    bitmap = await createImageBitmap(file, {imageOrientation: 'from-image', premultiplyAlpha: 'none',
                                            colorSpaceConversion: 'none'});
  } catch {
    throw new Error(`${file.name}: not a picture this browser can decode`);
  }
  const {width, height} = bitmap;
  const canvas = new OffscreenCanvas(width, height);
  const context = canvas.getContext('2d', {willReadFrequently: true});
  context.drawImage(bitmap, 0, 0);
  bitmap.close();
  const rgba = context.getImageData(0, 0, width, height).data;
  const at = module._import_pixels(width, height);
  if (!at) throw new Error(`${file.name}: a picture of ${width} x ${height} pixels cannot be imported`);
  module.HEAPU8.set(rgba, at);
  return orientation;
}

// --- Sounds: a WAV read here as libsndfile reads it, other kinds decoded by the browser at their
// own rate (the module resamples, as show-import does).

const kWavFormats = {1: 'PCM', 3: 'float'};

// The fmt and data chunks of a WAV file; with samples, its frames as interleaved floats scaled
// as libsndfile scales them.
function parseWav(bytes, samples = true) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const tag4 = (at) => String.fromCharCode(...bytes.subarray(at, at + 4));
  if (bytes.length < 12 || tag4(0) !== 'RIFF' || tag4(8) !== 'WAVE') throw new Error('not a WAV file');
  let fmt = null;
  let data = null;
  for (let at = 12; at + 8 <= bytes.length;) {
    const size = view.getUint32(at + 4, true);
    if (tag4(at) === 'fmt ') fmt = at + 8;
    if (tag4(at) === 'data') data = {at: at + 8, size: Math.min(size, bytes.length - at - 8)};
    at += 8 + size + (size & 1);
  }
  if (fmt === null || data === null) throw new Error('a WAV file without its fmt or data chunk');
  let tag = view.getUint16(fmt, true);
  const extensible = tag === 0xFFFE;
  if (extensible) tag = view.getUint16(fmt + 24, true);
  const wav = {tag, extensible, channels: view.getUint16(fmt + 2, true),
               rate: view.getUint32(fmt + 4, true), bits: view.getUint16(fmt + 14, true)};
  if (!samples) return wav;
  const width = wav.bits / 8;
  const known = (tag === 1 && [1, 2, 3, 4].includes(width)) || (tag === 3 && [4, 8].includes(width));
  if (!known || wav.channels < 1) return null;  // the browser's decoder may know it
  const values = Math.floor(data.size / width / wav.channels) * wav.channels;
  const out = new Float32Array(values);
  const p = data.at;
  if (tag === 3 && width === 4) for (let i = 0; i < values; i++) out[i] = view.getFloat32(p + 4 * i, true);
  else if (tag === 3) for (let i = 0; i < values; i++) out[i] = view.getFloat64(p + 8 * i, true);
  else if (width === 1) for (let i = 0; i < values; i++) out[i] = (bytes[p + i] - 128) / 128;
  else if (width === 2) for (let i = 0; i < values; i++) out[i] = view.getInt16(p + 2 * i, true) / 32768;
  else if (width === 3) {
    for (let i = 0; i < values; i++) {
      const at = p + 3 * i;
      out[i] = ((bytes[at] << 8 | bytes[at + 1] << 16 | bytes[at + 2] << 24) >> 8) / 8388608;
    }
  } else for (let i = 0; i < values; i++) out[i] = Math.fround(view.getInt32(p + 4 * i, true)) / 2147483648;
  const kind = extensible ? 'WAVEX (Microsoft)' : 'WAV (Microsoft)';
  const depth = tag === 3 ? `${wav.bits} bit float`
                          : width === 1 ? 'Unsigned 8 bit PCM' : `Signed ${wav.bits} bit PCM`;
  return {rate: wav.rate, channels: wav.channels, frames: values / wav.channels,
          format: `${kind}, ${depth}`, interleaved: out};
}

// The rate a file's own header gives (FLAC, Ogg Vorbis, Opus or FLAC, MP3, MP4), or 0.
function soundRate(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const text = (at, n) => String.fromCharCode(...bytes.subarray(at, at + n));
  if (text(0, 4) === 'fLaC') return bytes[18] << 12 | bytes[19] << 4 | bytes[20] >> 4;
  if (text(0, 4) === 'OggS') {
    const packet = 27 + bytes[26];
    if (text(packet + 1, 6) === 'vorbis') return view.getUint32(packet + 12, true);
    if (text(packet, 8) === 'OpusHead') return 48000;  // Opus decodes at 48 kHz whatever it was
    if (text(packet + 1, 4) === 'FLAC') return bytes[packet + 27] << 12 | bytes[packet + 28] << 4 | bytes[packet + 29] >> 4;
    return 0;
  }
  let at = 0;
  if (text(0, 3) === 'ID3') {
    at = 10 + ((bytes[6] & 127) << 21 | (bytes[7] & 127) << 14 | (bytes[8] & 127) << 7 | (bytes[9] & 127));
  }
  if (bytes[at] === 0xFF && (bytes[at + 1] & 0xE0) === 0xE0) {
    const version = (bytes[at + 1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const rate = [44100, 48000, 32000][(bytes[at + 2] >> 2) & 3];
    if (rate) return version === 3 ? rate : version === 2 ? rate / 2 : rate / 4;
  }
  // An MP4's audio sample entry ('mp4a' and its kin) holds the rate as 16.16 at its byte 32.
  const end = Math.min(bytes.length - 32, 64 << 20);
  for (let i = 4; i < end; i++) {
    if (bytes[i] === 0x6D && text(i, 4) === 'mp4a') return view.getUint16(i + 28);
  }
  return 0;
}

async function decodeSound(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (/\.wave?$/i.test(file.name) || String.fromCharCode(...bytes.subarray(0, 4)) === 'RIFF') {
    try {
      const wav = parseWav(bytes);
      if (wav) return wav;
    } catch {
      // the browser's decoder says what it makes of it
    }
  }
  const ownRate = soundRate(bytes);
  const rate = ownRate >= 8000 && ownRate <= 192000 ? ownRate : 48000;
  let buffer;
  try {
    buffer = await new OfflineAudioContext(1, 1, rate).decodeAudioData(bytes.buffer.slice(0));
  } catch {
    throw new Error(`${file.name}: not a sound file this browser can decode`);
  }
  const channels = buffer.numberOfChannels;
  const interleaved = new Float32Array(buffer.length * channels);
  for (let c = 0; c < channels; c++) {
    const channel = buffer.getChannelData(c);
    for (let f = 0; f < buffer.length; f++) interleaved[f * channels + c] = channel[f];
  }
  const kind = (file.name.match(/\.(\w+)$/) || [, 'sound'])[1].toUpperCase();
  const at = ownRate === rate ? '' : ` at ${rate} Hz, its own rate unknown`;
  return {rate, channels, frames: buffer.length, format: `${kind}, decoded by the browser${at}`,
          interleaved};
}

// --- Calling the module.

function copyIn(module, bytes) {
  const at = module._malloc(Math.max(1, bytes.byteLength));
  module.HEAPU8.set(new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength), at);
  return at;
}

// Calls the module's import function with the arguments, byte arrays copied into its memory;
// the file's bytes, or an Error with the module's fault.
function call(module, name, args) {
  const types = [];
  const values = [];
  const copies = [];
  for (const arg of args) {
    if (ArrayBuffer.isView(arg)) {
      const at = copyIn(module, arg);
      copies.push(at);
      types.push('number');
      values.push(at);
    } else {
      types.push(typeof arg === 'string' ? 'string' : 'number');
      values.push(arg);
    }
  }
  try {
    const status = module.ccall(name, 'number', types, values);
    const message = module.UTF8ToString(module._import_message());
    if (status !== 0) throw new Error(message);
    const at = module._import_output();
    return {bytes: module.HEAPU8.slice(at, at + module._import_output_size()), message};
  } finally {
    for (const at of copies) module._free(at);
  }
}

// --- Imports.

function options() {
  return {aspect: controls ? controls.aspect.value : 'fit',
          from: controls && controls.from.value !== '' ? Number(controls.from.value) : 0,
          zoomTarget: controls ? controls.zoomTarget.value : 'rising.png'};
}

async function importPicture(file, {files, program}, choices) {
  const module = await importModule();
  const orientation = await decodePicture(module, file);
  const aspect = kAspects[choices.aspect] ?? 0;
  const lines = [];
  if (program === 'zoomshow') {
    const target = kZoomPictures.includes(file.name.toLowerCase()) ? file.name.toLowerCase()
                                                                   : choices.zoomTarget;
    if (!files.has('palette.png')) throw new Error(`${target}: palette.png is needed, the picture is made onto it`);
    const palette = files.get('palette.png');
    const made = call(module, 'import_zoom_picture_file',
                      [orientation, aspect, target, palette, palette.length, 'palette.png']);
    files.set(target, made.bytes);
    lines.push(made.message);
    return lines;
  }
  const script = files.has('show.txt') ? new TextDecoder().decode(files.get('show.txt')) : '';
  const keepFree = rangesText(keepFreeRanges(script));
  if (file.name.toLowerCase() === 'font.png') {
    // A font sheet drawn in any colours, onto the picture's palette.
    if (!files.has('picture.png')) throw new Error('font.png: picture.png is needed, the font is made onto its palette');
    const picture = files.get('picture.png');
    fontSheet = new Uint8Array(await file.arrayBuffer());
    const follows = call(module, 'import_font_file',
                         ['font.png', picture, picture.length, 'picture.png', keepFree]);
    fontMade = follows.bytes;
    files.set('font.png', fontMade);
    return [follows.message];
  }
  const made = call(module, 'import_picture_file', [orientation, aspect, keepFree]);
  files.set('picture.png', made.bytes);
  lines.push(made.message);
  // The font follows onto the new palette, from the sheet that was given.
  const font = files.get('font.png');
  if (font && font !== fontMade) fontSheet = font;
  if (fontSheet) {
    await decodePicture(module, new File([fontSheet], 'font.png', {type: 'image/png'}));
    const follows = call(module, 'import_font_file',
                         ['font.png', made.bytes, made.bytes.length, 'picture.png', keepFree]);
    fontMade = follows.bytes;
    files.set('font.png', fontMade);
    lines.push(follows.message);
  }
  return lines;
}

async function importSound(file, {files}, choices) {
  const module = await importModule();
  const sound = await decodeSound(file);
  // Only the frames the sample takes go into the module's memory, however long the sound.
  if (module.ccall('import_sample_window', 'number', ['number', 'number', 'number', 'string', 'number'],
                   [sound.frames, sound.channels, sound.rate, file.name, choices.from]) !== 0) {
    throw new Error(module.UTF8ToString(module._import_message()));
  }
  const first = module._import_window_first() * sound.channels;
  const taken = sound.interleaved.subarray(first, first + module._import_window_count() * sound.channels);
  const made = call(module, 'import_sample_file',
                    [taken, taken.length / sound.channels, sound.frames, sound.channels, sound.rate,
                     file.name, sound.format, choices.from]);
  files.set('sample.wav', made.bytes);
  return [made.message];
}

// Imports each file into the content (files, a Map of name to bytes, for the program); returns
// the lines of what each did, or of its fault, as {line, failed}.
export async function importFiles(list, content) {
  const choices = options();
  const report = [];
  for (const {file, kind} of list) {
    try {
      const lines = kind === 'picture' ? await importPicture(file, content, choices)
                                       : await importSound(file, content, choices);
      for (const line of lines) report.push({line, failed: false});
    } catch (error) {
      report.push({line: error.message, failed: true});
    }
  }
  if (controls) {
    controls.report.replaceChildren(...report.map(({line, failed}) => {
      const item = document.createElement('li');
      item.textContent = line;
      item.classList.toggle('failed', failed);
      return item;
    }));
  }
  window.studio.imports = report.map(({line}) => line);
  return report;
}

// Splits picked or dropped files into content files and files to import.
export async function sortOut(list) {
  const content = [];
  const imports = [];
  for (const file of list) {
    const kind = await importKind(file);
    if (kind) imports.push({file, kind});
    else content.push(file);
  }
  return {content, imports};
}

// The import's choices, in the element given: how a photo is placed, which of zoomshow's
// pictures it becomes, where in a sound the sample starts; and the list of what was done.
export function setUpImport(container) {
  const select = (label, values) => {
    const element = document.createElement('select');
    element.append(...values.map((value) => new Option(value, value)));
    const wrap = document.createElement('label');
    wrap.append(`${label} `, element);
    container.append(wrap);
    return element;
  };
  const aspect = select('Photo:', Object.keys(kAspects));
  aspect.id = 'import-aspect';
  const zoomTarget = select('zoomshow\'s picture:', kZoomPictures);
  zoomTarget.id = 'import-zoom-target';
  const from = document.createElement('input');
  Object.assign(from, {id: 'import-from', type: 'number', min: '0', step: '0.1', value: '0'});
  const fromLabel = document.createElement('label');
  fromLabel.append('Sound from (seconds) ', from);
  container.append(fromLabel);
  const report = document.createElement('ul');
  report.id = 'import-report';
  report.setAttribute('aria-label', 'What the import did');
  container.append(report);
  controls = {aspect, zoomTarget, from, report};
  importModule().catch(() => {});  // loaded while the user chooses; a fault shows at the import
}

// --- The start from a photo and a sound: a shipped show's content (NAME-content.zip beside the
// studio) with the photo, and in zoomshow the sound, imported into it.

const kPhotoStarts = {
  'zoomshow': 'zoomshow: the photo rises into the sunset, the sound plays',
  'scrollshow-demo': 'scrollshow (the demo): the photo is the picture, its colours cycling',
};

// The choice in the element given; start(files) takes the content zip and the files to import
// as if they had been picked together.
export function setUpPhotoStart(container, start) {
  const show = document.createElement('select');
  show.id = 'photo-start-show';
  for (const [value, label] of Object.entries(kPhotoStarts)) show.append(new Option(label, value));
  const input = (id, accept, label) => {
    const element = Object.assign(document.createElement('input'), {id, type: 'file', accept});
    const wrap = document.createElement('label');
    wrap.append(`${label} `, element);
    return [element, wrap];
  };
  const [photo, photoLabel] = input('photo-start-photo', 'image/*', 'Photo');
  const [sound, soundLabel] = input('photo-start-sound', 'audio/*,.wav,.mp3,.ogg,.flac,.m4a', 'Sound');
  const make = Object.assign(document.createElement('button'),
                             {id: 'photo-start-make', type: 'button', textContent: 'Make the show'});
  const note = Object.assign(document.createElement('p'), {id: 'photo-start-note'});
  const showLabel = document.createElement('label');
  showLabel.append('Show ', show);
  container.append(showLabel, photoLabel, soundLabel, make, note);
  const update = () => {
    soundLabel.hidden = show.value !== 'zoomshow';
    make.disabled = !photo.files.length;
  };
  show.addEventListener('change', update);
  photo.addEventListener('change', update);
  update();
  make.addEventListener('click', async () => {
    const name = `${show.value}-content.zip`;
    note.textContent = '';
    try {
      const response = await fetch(name);
      if (!response.ok) throw new Error(`${name}: the server answered ${response.status}`);
      const zip = new File([await response.arrayBuffer()], name, {type: 'application/zip'});
      const picked = [zip, photo.files[0]];
      if (show.value === 'zoomshow' && sound.files.length) picked.push(sound.files[0]);
      await start(picked);
    } catch (error) {
      note.textContent = error.message;
      note.classList.add('failed');
    }
  });
}
