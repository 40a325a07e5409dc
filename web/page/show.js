// The page of one show: loads its module, starts it on the first key or click (which also
// unlocks the sound), shows its frames at 4:3 with sharp scaling, plays its sound through an
// AudioWorklet and types the page's keys on the emulated PC's keyboard.
//
// The query string takes the show's command-line options (docs/cli.md) as args=..., and for
// checking a run against a headless one, capture=N,N,... (those frames' pixels) and
// capture-sound (every sample): window.show holds them.
import {pcKeyName} from './keys.js';
import {loadModule} from './load.js';
import {createPicture, shownFrame} from './picture.js';
import {giveImage, studioPreview} from './show_image.js';

const kSampleRate = 48000;
const kBatchSamples = 4096;  // at most this much sound to the worklet in one message
const kDropAboveMs = 250;    // sound queued this far ahead is dropped, as the window does
const kOutcomes = ['exited', 'time_limit', 'fault', 'stopped'];

const showName = document.documentElement.dataset.show;
// The program's module, which runs this show's image.
const moduleName = document.documentElement.dataset.module;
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
  played: params.has('capture-sound') ? {recorded: [], playedFrom: -1, gaps: [], drops: []} : null,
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

const messageBox = document.getElementById('message');

// A message in place of the picture, large and centred: why the page cannot run the show, or
// the options for --help.
function showMessage(text, failed, preformatted = false) {
  startButton.hidden = true;
  messageBox.hidden = false;
  messageBox.className = failed ? 'failed' : 'help';
  messageBox.replaceChildren(document.createElement(preformatted ? 'pre' : 'p'));
  messageBox.firstChild.textContent = text;
}

function fail(text) {
  show.state = 'failed';
  showMessage(text, true);
}

// --- The picture: the frame enlarged by whole factors on the canvas, reduced smoothly to its
// 4:3 place by the page's compositor. A worker draws it where the browser lets a worker draw on
// the page's canvas; otherwise the page itself does.

let latest = null;  // the last frame the PC displayed: its number and pixels in module memory
let presentedNumber = -1;
let placedFor = '';  // the stage and frame sizes the screen was last placed for
const canvasSize = {width: 0, height: 0};
let latestSize = [0, 0];  // the size of the frame last drawn
const drawer = openDrawer(params.get('canvas') === '2d');

function openDrawer(want2d) {
  if (screen.transferControlToOffscreen) {
    const worker = new Worker('picture_worker.js', {type: 'module'});
    const offscreen = screen.transferControlToOffscreen();
    worker.postMessage({canvas: offscreen, want2d}, [offscreen]);
    // The worker hands each frame's buffer back for the next frame.
    const spare = [];
    worker.onmessage = ({data}) => {
      if (data.rgba) show.frames[data.number] = data;
      if (data.bytes) spare.push(data.bytes);
    };
    return (frame, capture) => {
      if (!frame) return worker.postMessage(canvasSize);
      const size = frame.width * frame.height * 4;
      let bytes = spare.pop();
      if (!bytes || bytes.length !== size) bytes = new Uint8Array(size);
      bytes.set(frame.bytes.subarray(0, size));
      const {number, width, height} = frame;
      worker.postMessage(
          {...canvasSize, frame: {number, width, height, bytes}, capture}, [bytes.buffer]);
    };
  }
  const picture = createPicture(screen, want2d);
  return (frame, capture) => {
    if (screen.width !== canvasSize.width || screen.height !== canvasSize.height) {
      screen.width = canvasSize.width;
      screen.height = canvasSize.height;
      if (!frame) picture.redraw();
    }
    if (!frame) return;
    picture.draw(frame);
    if (capture) {
      const {number, width, height} = frame;
      show.frames[number] = {width, height, rgba: shownFrame(picture, screen, width, height)};
    }
  };
}

// Works out the canvas's whole-number enlargement and places it on the 4:3 area of the stage,
// whose size the ResizeObserver keeps; true when either has changed.
const stageSize = {width: 1, height: 1};
function placeScreen(frameWidth, frameHeight) {
  const key = [stageSize.width, stageSize.height, frameWidth, frameHeight].join();
  if (key === placedFor) return false;
  placedFor = key;
  const at = module._web_layout(stageSize.width, stageSize.height, frameWidth, frameHeight) >> 2;
  const [x, y, width, height, xFactor, yFactor] = module.HEAP32.subarray(at, at + 6);
  canvasSize.width = frameWidth * xFactor;
  canvasSize.height = frameHeight * yFactor;
  const scale = window.devicePixelRatio || 1;
  Object.assign(screen.style, {
    left: `${x / scale}px`,
    top: `${y / scale}px`,
    width: `${width / scale}px`,
    height: `${height / scale}px`,
  });
  return true;
}

function draw(frame, capture = false) {
  if (frame.width !== latestSize[0] || frame.height !== latestSize[1]) {
    latestSize = [frame.width, frame.height];
    placeScreen(frame.width, frame.height);
  }
  drawer(frame, capture);
  presentedNumber = frame.number;
}

function present() {
  if (latest && latest.number !== presentedNumber) draw(latest);
}

// The stage in device pixels, so that a new pixel ratio places the screen again too.
new ResizeObserver(() => {
  const scale = window.devicePixelRatio || 1;
  stageSize.width = Math.max(1, Math.round(stage.clientWidth * scale));
  stageSize.height = Math.max(1, Math.round(stage.clientHeight * scale));
  if (presentedNumber >= 0 && placeScreen(...latestSize)) drawer(null);
}).observe(stage, {box: 'device-pixel-content-box'});

// --- The sound: the samples of each stretch of the run to the worklet, its reports back.

const sound = {
  context: null,
  node: null,
  posted: 0,
  consumed: 0,  // as the worklet last reported it
  reportedAt: Infinity,  // the context's time then, in samples
  pending: new Float32Array(kBatchSamples),
  pendingCount: 0,
};

async function openSound() {
  try {
    sound.context = new AudioContext({sampleRate: kSampleRate, latencyHint: 'interactive'});
    const resumed = sound.context.resume();
    await sound.context.audioWorklet.addModule('audio.js');
    const leadSamples = Math.round((module.audioTargetMs * kSampleRate) / 1000);
    sound.node = new AudioWorkletNode(sound.context, 'show-sound', {
      outputChannelCount: [1],
      processorOptions: {leadSamples, record: show.played !== null},
    });
    sound.node.port.onmessage = ({data}) => {
      if (data.recorded) return keepPlayed(data);
      // A report from before a 'clear' reached the worklet counts less than is gone.
      if (data.consumed >= sound.consumed) {
        sound.consumed = data.consumed;
        sound.reportedAt = data.at;
      }
      show.stats.gaps = data.gaps;
    };
    sound.node.connect(sound.context.destination);
    if (show.output) {
      const tap = new AudioWorkletNode(sound.context, 'output-tap', {numberOfOutputs: 0});
      tap.port.onmessage = ({data}) => show.output.push(data.recorded);
      sound.node.connect(tap);
    }
    await resumed;
  } catch (error) {
    sound.node = null;
    setStatus(`No sound (${error.message}); the show runs in silence.`);
  }
}

function keepPlayed({recorded, playedFrom, gaps, drops}) {
  show.played.recorded.push(recorded);
  if (playedFrom !== undefined) show.played.playedFrom = playedFrom;
  if (gaps) show.played.gaps.push(...gaps);
  if (drops) show.played.drops.push(...drops);
}

// What the worklet has taken: as last reported, and since then by the audio context's clock,
// which runs on as it plays (a gap aside).
function consumedNow() {
  const since = Math.max(0, sound.context.currentTime * kSampleRate - sound.reportedAt);
  return Math.min(sound.posted, sound.consumed + since);
}

// Sound made and not yet played, that not yet handed over included.
function queuedMs() {
  return ((sound.posted + sound.pendingCount - consumedNow()) * 1000) / kSampleRate;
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
  if (((sound.posted - consumedNow()) * 1000) / kSampleRate > kDropAboveMs) {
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

// --- Keeping up: the speed the run reaches, said in one line while the device falls behind.

const kFramesPerSecond = 70.086;  // of the emulated VGA, in either mode
const kPaceEveryMs = 2000;
const kSlowBelow = 0.97;   // of real time
const kGapsHeard = 10;     // short quanta in a span that are heard as a broken sound
const speedLine = document.getElementById('speed');
const pace = {sinceMs: -1, sinceFrame: 0, sinceGaps: 0};

function checkPace(nowMs) {
  if (pace.sinceMs >= 0 && nowMs - pace.sinceMs < kPaceEveryMs) return;
  if (pace.sinceMs >= 0) {
    const speed = (show.stats.frames - pace.sinceFrame) / kFramesPerSecond /
        ((nowMs - pace.sinceMs) / 1000);
    const gaps = show.stats.gaps - pace.sinceGaps;
    show.stats.speed = speed;
    speedLine.hidden = speed >= kSlowBelow && gaps <= kGapsHeard;
    speedLine.textContent = `This device is too slow for the show: it runs at ${
        Math.round(speed * 100)}% of its speed${gaps > kGapsHeard ? ' and its sound breaks up' : ''}.`;
  }
  Object.assign(pace, {sinceMs: nowMs, sinceFrame: show.stats.frames, sinceGaps: show.stats.gaps});
}

// --- The module's calls (web/web_library.js).

let lastRefreshMs = 0;  // the time of the last display refresh seen

const page = {
  frame(number, width, height, bytes) {
    latest = {number, width, height, bytes};
    show.stats.frames = number;
    // A frame to check is drawn at once, since the display may never show it.
    if (captureFrames.has(number)) draw(latest, true);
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
      checkPace(resumed);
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

// The browser keeps its shortcuts (a key with Ctrl, Alt or Meta held) and the function keys;
// the modifiers themselves reach the PC too, but are not taken from the browser.
const kModifiers = new Set(
    ['ShiftLeft', 'ShiftRight', 'ControlLeft', 'ControlRight', 'AltLeft', 'AltRight',
     'MetaLeft', 'MetaRight']);
function browserKeeps(event) {
  return event.ctrlKey || event.altKey || event.metaKey || /^F\d+$/.test(event.code);
}

// On the start screen a key starts the show, but for Tab (the focus moves on), the modifiers,
// the browser's keys, and Enter or Space on a focused button, which presses that button.
function startsShow(event) {
  if (event.code === 'Tab' || kModifiers.has(event.code) || browserKeeps(event)) return false;
  const onButton = event.target instanceof HTMLButtonElement;
  return !(onButton && ['Enter', 'NumpadEnter', 'Space'].includes(event.code));
}

document.addEventListener('keydown', (event) => {
  if (show.state === 'ready') {
    if (!startsShow(event)) return;
    event.preventDefault();
    start();
    return;
  }
  const name = pcKeyName(event.code);
  if (!name || show.state !== 'running') return;
  const modifier = kModifiers.has(event.code);
  if (!modifier && browserKeeps(event)) return;
  if (!modifier) event.preventDefault();
  // The PC keyboard repeats a held key itself.
  if (!event.repeat && !held.has(name)) sendKey(name, true);
});
document.addEventListener('keyup', (event) => {
  const name = pcKeyName(event.code);
  if (name && held.has(name)) {
    if (!kModifiers.has(event.code)) event.preventDefault();
    sendKey(name, false);
  }
});
window.addEventListener('blur', releaseAll);
// A hidden page gets no display refreshes, so the run waits; the sound waits with it rather than
// running dry, and the pacing restarts when the page is seen again.
document.addEventListener('visibilitychange', () => {
  pace.sinceMs = -1;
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
  // Pressed from the keyboard (Enter or Space on the focused button): a press and a release.
  button.addEventListener('click', (event) => {
    if (event.detail !== 0) return;
    if (show.state === 'ready') {
      start();
    } else if (!held.has(name)) {
      sendKey(name, true);
      setTimeout(() => sendKey(name, false), 50);
    }
  });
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

const kHelpNote = 'In this page the options go in the address, as ?args= with + for spaces ' +
    '(zoomshow.html?args=--sb+240,5); those that write files are refused and those of the ' +
    'window do nothing.\n\n';

async function load() {
  try {
    module = await loadModule(moduleName, {page});
  } catch (error) {
    fail(`The show could not be loaded: ${error.message || error}`);
    return;
  }
  try {
    await giveImage(module, showName);
  } catch (error) {
    fail(error.message);
    return;
  }
  module.audioTargetMs = module._web_audio_target_ms();
  // The options are checked before the start, so that a wrong one is said at once.
  const checked = module.ccall('web_check', 'number', ['string'], [params.get('args') || '']);
  const text = module.ccall('web_checked_text', 'string', [], []);
  if (checked === 2) {
    fail(`The options in the address (?args=) cannot be run: ${text}`);
    return;
  }
  if (checked === 1) {
    show.state = 'help';
    showMessage(kHelpNote + text, false, true);
    return;
  }
  show.state = 'ready';
  startButton.textContent = 'Press a key or click to start';
  // The studio's preview starts at once: the studio had the user's gesture.
  if (studioPreview()) start();
}

load();
