// The show's run, off the page's main thread: the module runs the emulated PC here, paced by this
// worker's display refreshes; the frames are drawn on the page's canvas, handed over as an
// OffscreenCanvas, and the sound goes straight to the audio worklet through a port of its own.
// The page (show.js) keeps the keys, the audio context and what it says; it hears from here
// what a test or a user reads (window.show).
import {giveImage, loadModule} from './load.js';
import {createPicture, shownFrame} from './picture.js';

const kSampleRate = 48000;
const kBatchSamples = 4096;  // at most this much sound to the worklet in one message
const kDropAboveMs = 250;    // sound queued this far ahead is dropped, as the window does
const kStatsEveryMs = 100;   // how often the page hears the figures of the run
const kFramesPerSecond = 70.086;  // of the emulated VGA, in either mode
const kPaceEveryMs = 2000;

let module = null;
let picture = null;
let canvas = null;
let settings = null;  // the page's load message: show, capture, slow
let running = false;  // from the start to the program's end: the made sound is captured then

// held: the run waits for the hidden page to be seen again.
const stats = {frames: 0, gaps: 0, restarts: 0, runMs: 0, handed: 0, held: false};
let statsPostedMs = 0;

function tell(message, transfer = []) {
  self.postMessage(message, transfer);
}

// --- The picture: the frame enlarged by whole factors on the canvas, which the page places on
// the 4:3 area of its stage.

let latest = null;  // the last frame the PC displayed: its number and pixels in module memory
let presentedNumber = -1;
let placedFor = '';
let latestSize = [0, 0];
const stage = {width: 1, height: 1, scale: 1};  // in device pixels, and the pixel ratio

// Sizes the canvas for the frame and the stage, and tells the page where it goes; true when
// either has changed.
function placeScreen(frameWidth, frameHeight) {
  const key = [stage.width, stage.height, stage.scale, frameWidth, frameHeight].join();
  if (key === placedFor) return false;
  placedFor = key;
  const at = module._web_layout(stage.width, stage.height, frameWidth, frameHeight) >> 2;
  const [x, y, width, height, xFactor, yFactor] = module.HEAP32.subarray(at, at + 6);
  const css = (value) => value / stage.scale;
  tell({place: {left: css(x), top: css(y), width: css(width), height: css(height)}});
  canvas.width = frameWidth * xFactor;
  canvas.height = frameHeight * yFactor;
  return true;
}

function draw(frame, capture = false) {
  if (frame.width !== latestSize[0] || frame.height !== latestSize[1]) {
    latestSize = [frame.width, frame.height];
    placeScreen(frame.width, frame.height);
  }
  picture.draw(frame);
  presentedNumber = frame.number;
  if (capture) {
    const {number, width, height} = frame;
    const rgba = shownFrame(picture, canvas, width, height);
    tell({captured: {number, width, height, rgba}}, [rgba.buffer]);
  }
}

function present() {
  if (latest && latest.number !== presentedNumber) draw(latest);
}

// --- The sound: what each stretch of the run made, to the worklet at the yield; its reports of
// what it has taken come back on the same port.

const sound = {
  port: null,
  posted: 0,
  consumed: 0,  // as the worklet last reported it
  reportedMs: Infinity,  // this worker's time of that report, while playing
  pending: new Float32Array(kBatchSamples),
  pendingCount: 0,
  made: [],  // the samples made, for a page that captures them
};

function openFeed(port) {
  sound.port = port;
  port.onmessage = ({data}) => {
    // A report from before a 'clear' reached the worklet counts less than is gone.
    if (data.consumed >= sound.consumed) {
      sound.consumed = data.consumed;
      sound.reportedMs = data.playing ? performance.now() : Infinity;
    }
    stats.gaps = data.gaps;
  };
}

// What the worklet has taken: as last reported, and since then at the sample rate, as it plays
// on (a gap aside).
function consumedNow() {
  const since = Math.max(0, ((performance.now() - sound.reportedMs) * kSampleRate) / 1000);
  return Math.min(sound.posted, sound.consumed + since);
}

function queueSound(samples) {
  if (settings.captureSound && running) sound.made.push(Int16Array.from(samples));
  if (!sound.port) return;
  for (let i = 0; i < samples.length; i++) {
    if (sound.pendingCount === kBatchSamples) flushSound();
    sound.pending[sound.pendingCount++] = samples[i] / 32768;
  }
}

// Hands what the run made since the last yield to the worklet, in one message.
function flushSound() {
  if (sound.made.length) {
    tell({sound: sound.made});
    sound.made = [];
  }
  if (!sound.port || sound.pendingCount === 0) return;
  if (((sound.posted - consumedNow()) * 1000) / kSampleRate > kDropAboveMs) {
    sound.port.postMessage('clear');
    sound.consumed = sound.posted;
  }
  const chunk = sound.pending.slice(0, sound.pendingCount);
  // Counted before the transfer empties it.
  sound.posted += sound.pendingCount;
  sound.pendingCount = 0;
  sound.port.postMessage(chunk, [chunk.buffer]);
  stats.handed = sound.posted;
}

// --- Keeping up: the speed the run reaches over spans of two seconds, for the page's line.

const pace = {sinceMs: -1, sinceFrame: 0, sinceGaps: 0, sinceSlowedMs: 0};

// The speed leaves out the pacing's own slowing while it follows the sound queue (up to 3.5%
// as the queue fills at the start): that is not a device falling behind.
function checkPace(nowMs) {
  if (pace.sinceMs >= 0 && nowMs - pace.sinceMs < kPaceEveryMs) return false;
  const measured = pace.sinceMs >= 0;
  const slowedMs = module._web_pacing_slowed_ms();
  if (measured) {
    const slowedInSpan = Math.max(0, slowedMs - pace.sinceSlowedMs);
    const spanMs = Math.max(1, nowMs - pace.sinceMs - slowedInSpan);
    stats.speed = (stats.frames - pace.sinceFrame) / kFramesPerSecond / (spanMs / 1000);
    stats.spanGaps = stats.gaps - pace.sinceGaps;
  }
  Object.assign(pace, {sinceMs: nowMs, sinceFrame: stats.frames, sinceGaps: stats.gaps,
                       sinceSlowedMs: slowedMs});
  return measured;
}

function postStats(nowMs, force) {
  if (!force && nowMs - statsPostedMs < kStatsEveryMs) return;
  statsPostedMs = nowMs;
  tell({stats});
}

// --- The module's calls (web/web_library.js).

let lastRefreshMs = 0;  // the time of the last display refresh seen
let hidden = false;     // the page is not seen: the run waits for it
let heldRefresh = null;  // the refresh that found the page hidden

// A device slower by this factor, for trying the page on one: after each stretch of work the
// worker stays busy for that much longer again.
function actSlow(sinceMs) {
  if (settings.slow <= 1) return;
  const until = performance.now() + (performance.now() - sinceMs) * (settings.slow - 1);
  while (performance.now() < until) {
    // busy, as a slower processor would be
  }
}

const page = {
  frame(number, width, height, bytes) {
    latest = {number, width, height, bytes};
    stats.frames = number;
    // A frame to check is drawn at once, since the display may never show it.
    if (settings.capture.includes(number)) draw(latest, true);
  },
  audio: queueSound,
  audioQueuedMs() {
    return sound.port ? ((sound.posted + sound.pendingCount - consumedNow()) * 1000) / kSampleRate
                      : -1;
  },
  // Resumes the run at the display refresh that shows the frame closest to its due time.
  wait(deadlineMs, resume) {
    flushSound();
    const refresh = (time) => {
      if (hidden) {
        heldRefresh = refresh;
        return;
      }
      // Half a refresh interval early is closer than half an interval late.
      const interval = Math.min(Math.max(time - lastRefreshMs, 4), 50);
      lastRefreshMs = time;
      if (time + interval / 2 < deadlineMs) {
        requestAnimationFrame(refresh);
        return;
      }
      const began = performance.now();
      present();
      stats.restarts = module._web_pacing_restarts();
      const resumed = performance.now();
      resume();
      const done = performance.now();
      stats.runMs += done - resumed;
      actSlow(began);
      postStats(done, checkPace(resumed));
    };
    requestAnimationFrame(refresh);
  },
  ended(outcome, exitCode, message, endMs) {
    flushSound();
    running = false;
    postStats(performance.now(), true);
    tell({ended: {outcome, exitCode, message, endMs}});
  },
  failed(message) {
    tell({failed: message});
  },
};

// --- Loading, the start, and what the page sends while the show runs.

let imageArrived = null;  // resolves with the page's image message
const image = new Promise((resolve) => {
  imageArrived = resolve;
});

async function load(data) {
  settings = data;
  canvas = data.canvas;
  picture = createPicture(canvas, data.want2d);
  try {
    module = await loadModule(data.module, {page}, data.inlined);
  } catch (error) {
    return tell({failed: `The show could not be loaded: ${error.message || error}`});
  }
  const given = await image;
  if (given.failed) return tell({failed: given.failed});
  try {
    giveImage(module, given);
  } catch (error) {
    return tell({failed: error.message});
  }
  // The options are checked before the start, so that a wrong one is said at once.
  const checked = module.ccall('web_check', 'number', ['string'], [data.args]);
  const text = module.ccall('web_checked_text', 'string', [], []);
  tell({checked, text, audioTargetMs: module._web_audio_target_ms()});
}

function sendKey(name, down) {
  // Names are short and ASCII; web_key takes it from the module's own buffer.
  const at = module._web_key_name();
  module.HEAPU8.set([...name].map((c) => c.charCodeAt(0)).concat(0), at);
  module._web_key(down ? 1 : 0);
}

self.onmessage = ({data}) => {
  if (data.load) {
    load(data.load);
  } else if (data.image) {
    imageArrived(data.image);
  } else if (data.stage) {
    Object.assign(stage, data.stage);
    if (presentedNumber >= 0 && placeScreen(...latestSize)) picture.redraw();
  } else if (data.start) {
    if (data.start.feed) openFeed(data.start.feed);
    running = true;
    module.ccall('web_start', null, ['string'], [settings.args], {async: true});
  } else if (data.feed) {
    // The sound, started after the show (the browser waited for a gesture or a device).
    openFeed(data.feed);
  } else if (data.key) {
    sendKey(data.key, data.down);
  } else if (data.visible !== undefined) {
    // The show waits while the page is hidden, as its sound does; the pacing restarts when it is
    // seen again.
    hidden = !data.visible;
    pace.sinceMs = -1;
    // No frame comes after this while the page stays hidden: the page hears the last figures.
    stats.held = hidden;
    postStats(performance.now(), true);
    if (!hidden && heldRefresh) {
      requestAnimationFrame(heldRefresh);
      heldRefresh = null;
    }
  }
};

// The page learns that this worker runs: a worker that cannot load says nothing.
tell({hello: Boolean(self.requestAnimationFrame)});
