// The page of one show: loads its module, starts it on the first key or click (which also
// unlocks the sound), shows its frames at 4:3 with sharp scaling, plays its sound through an
// AudioWorklet and types the page's keys on the emulated PC's keyboard.
//
// The query string takes the show's command-line options (docs/cli.md) as args=..., and for
// checking a run against a headless one, capture=N,N,... (those frames' pixels) and
// capture-sound (every sample): window.show holds them.
import {pcKeyName} from './keys.js';

const kSampleRate = 48000;
const kBatchSamples = 4096;  // at most this much sound to the worklet in one message
const kDropAboveMs = 250;    // sound queued this far ahead is dropped, as the window does
const kOutcomes = ['exited', 'time_limit', 'fault', 'stopped'];

const showName = document.documentElement.dataset.show;
const params = new URLSearchParams(location.search);
const stage = document.getElementById('stage');
const screen = document.getElementById('screen');
const startButton = document.getElementById('start');
const statusLine = document.getElementById('status');

// What a test or a curious user can read: the state, the captured frames and sound, the
// result, the sound handed to the audio thread, the gaps in it, the pacing restarts, and the time the emulation ran.
const show = {
  state: 'loading',
  frames: {},
  sound: params.has('capture-sound') ? [] : null,
  output: params.has('capture-sound') ? [] : null,
  result: null,
  stats: {frames: 0, gaps: 0, restarts: 0, runMs: 0, handed: 0},
};
window.show = show;
const captureFrames = new Set((params.get('capture') || '').split(',').filter(Boolean).map(Number));

let module = null;
const held = new Set();

function setStatus(text, failed = false) {
  statusLine.textContent = text;
  statusLine.classList.toggle('failed', failed);
}

function fail(text) {
  show.state = 'failed';
  startButton.hidden = true;
  setStatus(text, true);
}

// --- The picture: the frame at its own size, enlarged by whole factors on the canvas, reduced
// smoothly to its 4:3 place by the page's compositor.

const source = document.createElement('canvas');
const sourceContext = source.getContext('2d');
const screenContext = screen.getContext('2d');
let latest = null;  // the last frame the PC displayed: its number and pixels in module memory
let presentedNumber = -1;
let placedFor = '';  // the stage and frame sizes the screen was last placed for

// The module's 0x00RRGGBB pixels as the canvas's RGBA bytes.
function frameImage(frame) {
  const image = new ImageData(frame.width, frame.height);
  const from =
      new Uint32Array(frame.bytes.buffer, frame.bytes.byteOffset, frame.width * frame.height);
  const to = new Uint32Array(image.data.buffer);
  for (let i = 0; i < from.length; i++) {
    const p = from[i];
    to[i] = 0xff000000 | ((p & 0xff) << 16) | (p & 0xff00) | ((p >>> 16) & 0xff);
  }
  return image;
}

// Sizes the screen canvas to the whole-number enlargement and places it on the 4:3 area.
function placeScreen() {
  const scale = window.devicePixelRatio || 1;
  const areaWidth = Math.max(1, Math.round(stage.clientWidth * scale));
  const areaHeight = Math.max(1, Math.round(stage.clientHeight * scale));
  const key = [areaWidth, areaHeight, source.width, source.height].join();
  if (key === placedFor) return;
  placedFor = key;
  const at = module._web_layout(areaWidth, areaHeight, source.width, source.height) >> 2;
  const [x, y, width, height, xFactor, yFactor] = module.HEAP32.subarray(at, at + 6);
  screen.width = source.width * xFactor;
  screen.height = source.height * yFactor;
  Object.assign(screen.style, {
    left: `${x / scale}px`,
    top: `${y / scale}px`,
    width: `${width / scale}px`,
    height: `${height / scale}px`,
  });
}

function drawScreen() {
  screenContext.imageSmoothingEnabled = false;
  screenContext.drawImage(source, 0, 0, screen.width, screen.height);
}

function present() {
  if (!latest || latest.number === presentedNumber) return;
  if (source.width !== latest.width || source.height !== latest.height) {
    source.width = latest.width;
    source.height = latest.height;
  }
  sourceContext.putImageData(frameImage(latest), 0, 0);
  presentedNumber = latest.number;
  placeScreen();
  drawScreen();
}

new ResizeObserver(() => {
  if (presentedNumber < 0) return;
  placeScreen();
  drawScreen();
}).observe(stage);

// --- The sound: the samples of each stretch of the run to the worklet, its reports back.

const sound = {
  context: null,
  node: null,
  posted: 0,
  consumed: 0,
  pending: new Float32Array(kBatchSamples),
  pendingCount: 0,
};

async function openSound() {
  try {
    sound.context = new AudioContext({sampleRate: kSampleRate, latencyHint: 'interactive'});
    const resumed = sound.context.resume();
    await sound.context.audioWorklet.addModule('audio.js');
    const leadSamples = Math.round((module.audioTargetMs * kSampleRate) / 1000);
    sound.node = new AudioWorkletNode(
        sound.context, 'show-sound', {outputChannelCount: [1], processorOptions: {leadSamples}});
    sound.node.port.onmessage = (event) => {
      // A report from before a 'clear' reached the worklet counts less than is gone.
      sound.consumed = Math.max(sound.consumed, event.data.consumed);
      show.stats.gaps = event.data.gaps;
    };
    sound.node.connect(sound.context.destination);
    if (show.output) {
      const tap = new AudioWorkletNode(sound.context, 'output-tap', {numberOfOutputs: 0});
      tap.port.onmessage = (event) => show.output.push(event.data);
      sound.node.connect(tap);
    }
    await resumed;
  } catch (error) {
    sound.node = null;
    setStatus(`No sound (${error.message}); the show runs in silence.`);
  }
}

// Sound made and not yet played, that not yet handed over included.
function queuedMs() {
  return ((sound.posted + sound.pendingCount - sound.consumed) * 1000) / kSampleRate;
}

function queueSound(samples) {
  if (show.sound && show.state === 'running') show.sound.push(Int16Array.from(samples));
  if (!sound.node) return;
  for (let i = 0; i < samples.length; i++) {
    if (sound.pendingCount === kBatchSamples) flushSound();
    sound.pending[sound.pendingCount++] = samples[i] / 32768;
  }
}

// Hands what the run made since the last yield to the worklet, in one message.
function flushSound() {
  if (!sound.node || sound.pendingCount === 0) return;
  if (((sound.posted - sound.consumed) * 1000) / kSampleRate > kDropAboveMs) {
    sound.node.port.postMessage('clear');
    sound.consumed = sound.posted;
  }
  const chunk = sound.pending.slice(0, sound.pendingCount);
  // Counted before the transfer empties it.
  sound.posted += sound.pendingCount;
  sound.pendingCount = 0;
  sound.node.port.postMessage(chunk, [chunk.buffer]);
  show.stats.handed = sound.posted;
}

// --- The module's calls (web/web_library.js).

let lastRefreshMs = 0;  // the time of the last display refresh seen

const page = {
  frame(number, width, height, bytes) {
    latest = {number, width, height, bytes};
    show.stats.frames = number;
    if (captureFrames.has(number)) {
      show.frames[number] = {width, height, rgba: frameImage(latest).data};
    }
  },
  audio: queueSound,
  audioQueuedMs() { return sound.node ? queuedMs() : -1; },
  // Resumes the run at the display refresh that shows the frame closest to its due time.
  wait(deadlineMs, resume) {
    flushSound();
    const refresh = (time) => {
      // Half a refresh interval early is closer than half an interval late.
      const interval = Math.min(Math.max(time - lastRefreshMs, 4), 50);
      lastRefreshMs = time;
      if (time + interval / 2 < deadlineMs) {
        requestAnimationFrame(refresh);
        return;
      }
      present();
      show.stats.restarts = module._web_pacing_restarts();
      const resumed = performance.now();
      resume();
      show.stats.runMs += performance.now() - resumed;
    };
    requestAnimationFrame(refresh);
  },
  ended(outcome, exitCode, message, endMs) {
    show.state = 'ended';
    show.result = {outcome: kOutcomes[outcome], exitCode, message, endMs};
    const seconds = (endMs / 1000).toFixed(1);
    if (outcome === 0) {
      setStatus(`The show has ended (exit code ${exitCode}) after ${seconds} s.`);
    } else {
      setStatus(`The show stopped after ${seconds} s: ${message}.`, outcome === 2);
    }
    releaseAll();
  },
  failed: fail,
};

// --- Keys: the page's keyboard, the on-screen keys.

function sendKey(name, down) {
  if (show.state !== 'running') return;
  if (down)
    held.add(name);
  else
    held.delete(name);
  // Names are short and ASCII; web_key takes it from the module's own buffer.
  const at = module._web_key_name();
  module.HEAPU8.set([...name].map((c) => c.charCodeAt(0)).concat(0), at);
  module._web_key(down ? 1 : 0);
}

function releaseAll() {
  for (const name of held) sendKey(name, false);
  held.clear();
}

document.addEventListener('keydown', (event) => {
  if (show.state === 'ready') {
    event.preventDefault();
    start();
    return;
  }
  const name = pcKeyName(event.code);
  if (!name || show.state !== 'running') return;
  event.preventDefault();
  // The PC keyboard repeats a held key itself.
  if (!event.repeat && !held.has(name)) sendKey(name, true);
});
document.addEventListener('keyup', (event) => {
  const name = pcKeyName(event.code);
  if (name && held.has(name)) {
    event.preventDefault();
    sendKey(name, false);
  }
});
window.addEventListener('blur', releaseAll);
// A hidden page gets no display refreshes, so the run waits; the sound waits with it rather than
// running dry, and the pacing restarts when the page is seen again.
document.addEventListener('visibilitychange', () => {
  if (!sound.context) return;
  if (document.hidden)
    sound.context.suspend();
  else
    sound.context.resume();
});

for (const button of document.querySelectorAll('#keys button')) {
  const name = button.dataset.key;
  button.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    if (show.state === 'ready')
      start();
    else if (!held.has(name))
      sendKey(name, true);
  });
  for (const type of ['pointerup', 'pointerleave', 'pointercancel']) {
    button.addEventListener(type, () => {
      if (held.has(name)) sendKey(name, false);
    });
  }
}

document.getElementById('fullscreen').addEventListener('click', () => {
  if (document.fullscreenElement)
    document.exitFullscreen();
  else
    stage.requestFullscreen().catch((error) => setStatus(`No full screen: ${error.message}`));
});

// --- Loading and starting.

async function start() {
  show.state = 'starting';
  startButton.hidden = true;
  await openSound();
  if (show.state === 'failed') return;
  show.state = 'running';
  module.ccall('web_start', null, ['string'], [params.get('args') || ''], {async : true});
}

startButton.addEventListener('click', () => {
  if (show.state === 'ready') start();
});

async function load() {
  try {
    const {default: createShow} = await import(`./${showName}.js`);
    module = await createShow({page});
  } catch (error) {
    fail(`The show could not be loaded (${showName}.js, ${showName}.wasm): ${
        error.message || error}`);
    return;
  }
  module.audioTargetMs = module._web_audio_target_ms();
  show.state = 'ready';
  startButton.textContent = 'Press a key or click to start';
}

load();
