// The page of one show: starts it on the first key or click (which also unlocks the sound),
// places its picture at 4:3, plays its sound through an AudioWorklet and types the page's keys
// on the emulated PC's keyboard. The run itself, the drawing and the sound's feed are a worker's
// (show_worker.js), so that the page's own thread stays free.
//
// The query string takes the show's command-line options (docs/cli.md) as args=..., and for
// checking a run against a headless one, capture=N,N,... (those frames' pixels) and
// capture-sound (every sample): window.show holds them. canvas=2d draws without WebGL, and
// slow=N runs the worker as on a device N times slower.
import {pcKeyName} from './keys.js';
import {whyNotLoaded} from './load.js';
import {showImage, studioPreview} from './show_image.js';
// The Video button and ?video= (video_maker.js).
import './video_maker.js';

const kSampleRate = 48000;
const kOutcomes = ['exited', 'time_limit', 'fault', 'stopped'];
const kSlowBelow = 0.97;  // of real time
const kGapsHeard = 10;    // short quanta in a span that are heard as a broken sound
const kNoWorkerDrawing = 'This browser cannot run the show: it cannot draw from a worker. ' +
    'A current Chrome, Firefox or Safari can.';

// The keys each program asks for, said on the start screen (the on-screen keys have them too).
const kAsks = {
  zoomshow: 'The show asks whether there is a Sound Blaster: Y; its port: 2 (220); its IRQ: 7. ' +
      'Then any key ends it.',
  scrollshow: 'Esc, or the keypad\'s minus or plus, ends the show.',
};

const showName = document.documentElement.dataset.show;
// A one-file page (docs/web.md) holds its scripts, module and image: URLs and bytes of its own.
const oneFile = window.oneFile || null;
const pageScript = (file) => (oneFile ? oneFile.url(file) : file);
// The program's module, which runs this show's image.
const moduleName = document.documentElement.dataset.module;
const params = new URLSearchParams(location.search);
const stage = document.getElementById('stage');
const screen = document.getElementById('screen');
const startButton = document.getElementById('start');
const statusLine = document.getElementById('status');

// What a test or a curious user can read: the state, the captured frames and sound, the
// result, and the worker's figures: the sound handed to the audio thread, the gaps in it, the
// pacing restarts and the time the emulation ran.
const show = {
  state: 'loading',
  frames: {},
  sound: params.has('capture-sound') ? [] : null,
  played: params.has('capture-sound') ? {recorded: [], playedFrom: -1, gaps: [], drops: []} : null,
  output: params.has('capture-sound') ? [] : null,
  result: null,
  silent: false,  // the show runs without its sound, which the browser did not start
  stats: {frames: 0, gaps: 0, restarts: 0, runMs: 0, handed: 0, held: false},
};
window.show = show;
const args = params.get('args') || '';

let run = null;  // the worker
let audioTargetMs = 0;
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

// --- The picture: the worker sizes and draws the canvas and says where it goes on the stage,
// whose size in device pixels it hears from here; the page's compositor reduces it smoothly to
// that place.

function placeScreen({left, top, width, height}) {
  Object.assign(screen.style,
                {left: `${left}px`, top: `${top}px`, width: `${width}px`, height: `${height}px`});
}

// The stage in device pixels, so that a new pixel ratio places the screen again too.
new ResizeObserver(() => {
  const scale = window.devicePixelRatio || 1;
  run?.postMessage({
    stage: {
      width: Math.max(1, Math.round(stage.clientWidth * scale)),
      height: Math.max(1, Math.round(stage.clientHeight * scale)),
      scale,
    },
  });
}).observe(stage, {box: 'device-pixel-content-box'});

// --- The sound: the audio context and its worklet are the page's; the worker feeds the worklet
// through a port of its own and hears its reports there.

const sound = {context: null, node: null};

// Opens the sound; resolves with the port the worker feeds it through, or null for a silent show.
// It may never resolve: without a sound device a browser can keep the context suspended for ever.
async function openSound() {
  try {
    sound.context = new AudioContext({sampleRate: kSampleRate, latencyHint: 'interactive'});
    const resumed = sound.context.resume();
    await sound.context.audioWorklet.addModule(pageScript('audio.js'));
    const leadSamples = Math.round((audioTargetMs * kSampleRate) / 1000);
    sound.node = new AudioWorkletNode(sound.context, 'show-sound', {
      outputChannelCount: [1],
      processorOptions: {leadSamples, record: show.played !== null},
    });
    sound.node.port.onmessage = ({data}) => keepPlayed(data);
    sound.node.connect(sound.context.destination);
    if (show.output) {
      const tap = new AudioWorkletNode(sound.context, 'output-tap', {numberOfOutputs: 0});
      tap.port.onmessage = ({data}) => show.output.push(data.recorded);
      sound.node.connect(tap);
    }
    await resumed;
    const feed = new MessageChannel();
    sound.node.port.postMessage({feed: feed.port1}, [feed.port1]);
    return feed.port2;
  } catch (error) {
    sound.node = null;
    setStatus(`No sound (${error.message}); the show runs in silence.`);
    return null;
  }
}

// The show starts at once when its sound does not: the picture runs, a line says why it is
// silent, and the sound joins the run if the browser starts it later (after a click or a key,
// where it waited for one).
const kSoundWaitMs = 400;
const kNoSound = 'No sound: the browser has not started it (no sound device, or it waits for a ' +
    'click or a key). The show runs in silence.';

function soundOrSilence() {
  const opened = openSound();
  const timeout = new Promise((done) => setTimeout(() => done(undefined), kSoundWaitMs));
  return Promise.race([opened, timeout]).then((feed) => {
    if (feed !== undefined) return feed;
    show.silent = true;
    setStatus(kNoSound);
    const retry = () => sound.context?.resume();
    document.addEventListener('pointerdown', retry);
    document.addEventListener('keydown', retry);
    opened.then((late) => {
      document.removeEventListener('pointerdown', retry);
      document.removeEventListener('keydown', retry);
      if (!late || show.state !== 'running') return;
      show.silent = false;
      if (statusLine.textContent === kNoSound) setStatus('');
      run.postMessage({feed: late}, [late]);
    });
    return null;
  });
}

function keepPlayed({recorded, playedFrom, gaps, drops}) {
  show.played.recorded.push(recorded);
  if (playedFrom !== undefined) show.played.playedFrom = playedFrom;
  if (gaps) show.played.gaps.push(...gaps);
  if (drops) show.played.drops.push(...drops);
}

// --- Keeping up: the speed the run reaches, said in one line while the device falls behind.

const speedLine = document.getElementById('speed');

function showPace({speed, spanGaps}) {
  if (speed === undefined) return;
  speedLine.hidden = speed >= kSlowBelow && spanGaps <= kGapsHeard;
  const breaksUp = spanGaps > kGapsHeard ? ' and its sound breaks up' : '';
  speedLine.textContent = `This device is too slow for the show: it runs at ${
      Math.round(speed * 100)}% of its speed${breaksUp}.`;
}

// --- What the worker says.

function ended({outcome, exitCode, message, endMs}) {
  show.state = 'ended';
  show.result = {outcome: kOutcomes[outcome], exitCode, message, endMs};
  const seconds = (endMs / 1000).toFixed(1);
  if (outcome === 0) {
    setStatus(`The show has ended (exit code ${exitCode}) after ${seconds} s.`);
  } else {
    setStatus(`The show stopped after ${seconds} s: ${message}.`, outcome === 2);
  }
  releaseAll();
}

const kHelpNote = 'In this page the options go in the address, as ?args= with + for spaces ' +
    '(zoomshow.html?args=--sb+240,5); those that write files are refused and those of the ' +
    'window do nothing.\n\n';

// The options, checked as soon as the module is loaded, so that a wrong one is said at once.
function checked({checked: code, text, audioTargetMs: targetMs}) {
  audioTargetMs = targetMs;
  if (code === 2) return fail(`The options in the address (?args=) cannot be run: ${text}`);
  if (code === 1) {
    show.state = 'help';
    showMessage(kHelpNote + text, false, true);
    return;
  }
  show.state = 'ready';
  startButton.replaceChildren('Press a key or click to start');
  if (kAsks[moduleName]) {
    const asks = document.createElement('small');
    asks.id = 'asks';
    asks.textContent = kAsks[moduleName];
    startButton.append(asks);
  }
  // The studio's preview starts at once: the studio had the user's gesture.
  if (studioPreview()) start();
}

function heard({data}) {
  if (data.hello === false) {
    fail(kNoWorkerDrawing);
  } else if (data.checked !== undefined) {
    checked(data);
  } else if (data.place) {
    placeScreen(data.place);
  } else if (data.stats) {
    Object.assign(show.stats, data.stats);
    showPace(data.stats);
  } else if (data.captured) {
    show.frames[data.captured.number] = data.captured;
  } else if (data.sound) {
    show.sound?.push(...data.sound);
  } else if (data.ended) {
    ended(data.ended);
  } else if (data.failed) {
    fail(data.failed);
  }
}

// --- Keys: the page's keyboard, the on-screen keys.

function sendKey(name, down) {
  if (show.state !== 'running') return;
  if (down)
    held.add(name);
  else
    held.delete(name);
  run.postMessage({key: name, down});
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
// A hidden page's show waits, and its sound with it rather than running dry; the pacing restarts
// when the page is seen again.
document.addEventListener('visibilitychange', () => {
  run?.postMessage({visible: !document.hidden});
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
  const feed = await soundOrSilence();
  if (show.state === 'failed') return;
  show.state = 'running';
  run.postMessage({start: {feed}}, feed ? [feed] : []);
}

startButton.addEventListener('click', () => {
  if (show.state === 'ready') start();
});

// The worker loads the module while the page fetches the show's image for it.
async function load() {
  run = new Worker(pageScript('show_worker.js'), {type: 'module'});
  let heardFrom = false;
  run.onmessage = (event) => {
    heardFrom = true;
    heard(event);
  };
  run.onerror = async (event) => {
    event.preventDefault();
    fail(heardFrom ? `The show stopped: ${event.message}`
                   : await whyNotLoaded('show_worker.js',
                                        'The page could not start its worker, show_worker.js.'));
  };
  const canvas = screen.transferControlToOffscreen();
  const capture = (params.get('capture') || '').split(',').filter(Boolean).map(Number);
  const inlined = oneFile && {factory: oneFile.factory, wasm: await oneFile.wasm};
  run.postMessage({
    load: {
      canvas,
      module: moduleName,
      inlined,
      want2d: params.get('canvas') === '2d',
      args,
      capture,
      captureSound: show.sound !== null,
      slow: Number(params.get('slow')) || 1,
    },
  }, [canvas]);
  try {
    run.postMessage({image: await showImage(showName)});
  } catch (error) {
    run.postMessage({image: {failed: error.message}});
  }
}

if (screen.transferControlToOffscreen) {
  // A one-file page whose module does not inflate says so.
  load().catch((error) => fail(`The show could not be loaded: ${error.message}`));
} else {
  fail(kNoWorkerDrawing);
}
