// The video of a show, made in a worker of its own: the module runs the show at full speed with
// the keys and the end of the page's command line (web/web_video.cpp) and hands over each frame,
// already scaled and in 4:2:0, at the emulated time its picture began, and the card's sound; the
// browser's WebCodecs encoders encode them and mediabunny writes the file, MP4 (H.264, AAC) or
// WebM (VP9 or VP8, Opus). The page (video_maker.js) hears the progress and gets the file.
import {giveImage, loadModule} from './load.js';

const kSampleRate = 48000;
// A frame's length at the mode 13h rate (25.175 MHz / (800 x 449)): the last frame's.
const kFrameSeconds = 1796 / 125875;
// The samples of one frame of each sound codec. The encoder pads the sound after its lead (the
// pre-skip an Opus stream starts with) to whole frames, so the sound is made to end on one, the
// nearest to its end: no padding outlasts the picture by more than half a codec frame.
const kCodecFrameSamples = {aac: 1024, opus: 960};
const kOpusLead = 312;  // libopus's pre-skip at 48 kHz, where the encoder does not say it

// The pre-skip of an Opus stream from the encoder's decoder configuration (its OpusHead).
function opusLead(meta) {
  const description = meta?.decoderConfig?.description;
  if (!description) return null;
  const bytes = ArrayBuffer.isView(description)
      ? new Uint8Array(description.buffer, description.byteOffset, description.byteLength)
      : new Uint8Array(description);
  if (bytes.length < 12 || new TextDecoder().decode(bytes.subarray(0, 8)) !== 'OpusHead') return null;
  return bytes[10] | (bytes[11] << 8);
}
const kProgressEveryMs = 250;
// Frames and sound handed to the encoders and not yet taken: past this the run waits.
const kMaxInFlight = 6;

const kContainers = {
  mp4: {video: ['avc'], audio: ['aac'], type: 'video/mp4', extension: 'mp4'},
  webm: {video: ['vp9', 'vp8'], audio: ['opus'], type: 'video/webm', extension: 'webm'},
};
const kCodecNames = {avc: 'H.264', vp9: 'VP9', vp8: 'VP8', aac: 'AAC', opus: 'Opus'};

let mediabunny = null;

async function library() {
  mediabunny ||= await import('./mediabunny.js');
  return mediabunny;
}

function tell(message, transfer = []) {
  self.postMessage(message, transfer);
}

function videoBitrate(width, height) {
  // About 7 bits a pixel a second: sharp pixel edges need more than camera pictures do.
  return Math.round(width * height * 7);
}

// Which container each browser encoder allows at this size: for each, the video and audio codec
// it would use, or the names of what is missing.
async function encoders(width, height) {
  const {canEncodeVideo, canEncodeAudio} = await library();
  const found = {};
  for (const [name, container] of Object.entries(kContainers)) {
    let video = null;
    for (const codec of container.video) {
      if (await canEncodeVideo(codec, {width, height, bitrate: videoBitrate(width, height)})) {
        video = codec;
        break;
      }
    }
    let audio = null;
    for (const codec of container.audio) {
      if (await canEncodeAudio(codec, {numberOfChannels: 1, sampleRate: kSampleRate,
                                       bitrate: 128000})) {
        audio = codec;
        break;
      }
    }
    const missing = [];
    if (!video) missing.push(container.video.map((c) => kCodecNames[c]).join(' or '));
    if (!audio) missing.push(container.audio.map((c) => kCodecNames[c]).join(' or '));
    found[name] = {video, audio, missing,
                   codecs: video && audio ? `${kCodecNames[video]}, ${kCodecNames[audio]}` : ''};
  }
  return found;
}

// --- The file: mediabunny's muxer over the browser's encoders.

const made = {
  output: null,
  video: null,
  audio: null,
  held: null,  // the last frame, sent once the next one gives it its length
  inFlight: 0,
  drained: null,  // resolves when the encoders have taken enough
  failure: null,
  pending: null,  // a few codec frames of sound
  pendingCount: 0,
  frameSamples: 0,
  lead: 0,
  samples: 0,
  frames: 0,
  startedMs: 0,
  toldMs: 0,
  plan: null,
};

function track(promise) {
  made.inFlight++;
  promise.then(() => {
    made.inFlight--;
    if (made.drained && made.inFlight < kMaxInFlight / 2) {
      made.drained();
      made.drained = null;
    }
  }, (error) => {
    made.failure ||= error;
    made.inFlight--;
    made.drained?.();
    made.drained = null;
  });
}

async function openFile(container, plan) {
  const mb = await library();
  const found = await encoders(plan.width, plan.height);
  const chosen = found[container];
  if (chosen.missing.length) {
    const [other, can] = Object.entries(found).find(([name]) => name !== container);
    const instead = can.missing.length ? '' : `; it can make a ${other.toUpperCase()} (${
        can.codecs}): ?video=${other}`;
    throw new Error(`this browser has no ${chosen.missing.join(' and no ')} encoder for ` +
                    `${container.toUpperCase()}${instead}`);
  }
  const format = container === 'mp4' ? new mb.Mp4OutputFormat({fastStart: 'in-memory'})
                                     : new mb.WebMOutputFormat();
  made.output = new mb.Output({format, target: new mb.BufferTarget()});
  made.video = new mb.VideoSampleSource({
    codec: chosen.video,
    bitrate: videoBitrate(plan.width, plan.height),
    keyFrameInterval: 2,
    latencyMode: 'quality',
  });
  made.lead = chosen.audio === 'opus' ? kOpusLead : 0;
  made.audio = new mb.AudioSampleSource({
    codec: chosen.audio,
    bitrate: 128000,
    onEncodedPacket(packet, meta) {
      if (chosen.audio === 'opus') made.lead = opusLead(meta) ?? made.lead;
    },
  });
  made.frameSamples = kCodecFrameSamples[chosen.audio];
  made.pending = new Int16Array(5 * made.frameSamples);
  made.output.addVideoTrack(made.video);
  made.output.addAudioTrack(made.audio);
  await made.output.start();
  return chosen;
}

function sendHeld(duration) {
  const {planes, timestamp} = made.held;
  made.held = null;
  const sample = new mediabunny.VideoSample(planes, {
    format: 'I420',
    codedWidth: made.plan.width,
    codedHeight: made.plan.height,
    timestamp,
    duration,
    colorSpace: {primaries: 'bt709', transfer: 'bt709', matrix: 'bt709', fullRange: false},
  });
  track(made.video.add(sample).finally(() => sample.close()));
}

function sendSound() {
  if (made.pendingCount === 0) return;
  const data = made.pending.slice(0, made.pendingCount);
  const sample = new mediabunny.AudioSample({
    data,
    format: 's16',
    numberOfChannels: 1,
    sampleRate: kSampleRate,
    timestamp: (made.samples - made.pendingCount) / kSampleRate,
  });
  made.pendingCount = 0;
  track(made.audio.add(sample).finally(() => sample.close()));
}

function progress(doneMs, force = false) {
  const now = performance.now();
  if (!force && now - made.toldMs < kProgressEveryMs) return;
  made.toldMs = now;
  tell({progress: {doneMs, frames: made.frames, wallMs: now - made.startedMs}});
}

// The module's calls (web/web_library.js).
const page = {
  videoFrame(startUs, width, height, planes) {
    const timestamp = startUs / 1e6;
    if (made.held) sendHeld(timestamp - made.held.timestamp);
    made.held = {planes: planes.slice(), timestamp};
    made.frames++;
    progress(startUs / 1000);
    return made.inFlight >= kMaxInFlight || made.failure ? 1 : 0;
  },
  audio(samples) {
    for (let i = 0; i < samples.length; i++) {
      made.pending[made.pendingCount++] = samples[i];
      made.samples++;
      if (made.pendingCount === made.pending.length) sendSound();
    }
  },
  audioQueuedMs() { return -1; },
  now() { return performance.now(); },
  // The run yields: it goes on once the encoders have taken enough, after their output and the
  // page's messages have had their turn.
  wait(deadlineMs, resume) {
    const goOn = () => {
      if (made.failure) return fail(made.failure);
      setTimeout(resume, 0);
    };
    if (made.inFlight >= kMaxInFlight) {
      new Promise((done) => {
        made.drained = done;
      }).then(goOn);
    } else {
      goOn();
    }
  },
  ended(outcome, exitCode, message, endMs) {
    finish({outcome, exitCode, message, endMs}).catch(fail);
  },
  failed(message) {
    tell({failed: message});
  },
  frame() {},
};

async function finish(result) {
  if (made.held) sendHeld(kFrameSeconds);
  const over = (made.samples + made.lead) % made.frameSamples;
  if (over >= made.frameSamples / 2) {
    made.pending.fill(0, made.pendingCount, made.pendingCount + made.frameSamples - over);
    made.pendingCount += made.frameSamples - over;
    made.samples += made.frameSamples - over;
  } else {
    made.pendingCount -= over;
    made.samples -= over;
  }
  sendSound();
  progress(result.endMs, true);
  await made.output.finalize();
  if (made.failure) throw made.failure;
  const buffer = made.output.target.buffer;
  tell({done: {buffer, result, frames: made.frames, wallMs: performance.now() - made.startedMs}},
       [buffer]);
}

function fail(error) {
  tell({failed: `The video could not be made: ${error.message || error}`});
}

async function make({module: moduleName, image, args, container}) {
  let module;
  try {
    module = await loadModule(moduleName, {page});
    giveImage(module, image);
  } catch (error) {
    return tell({failed: error.message});
  }
  const at = module.ccall('web_video_plan', 'number', ['string'], [args]) >> 3;
  if (!at) {
    module.ccall('web_check', 'number', ['string'], [args]);
    return tell({failed: module.ccall('web_checked_text', 'string', [], [])});
  }
  const [width, height, totalMs, estimate] = module.HEAPF64.subarray(at, at + 4);
  made.plan = {width, height, totalMs, estimate: estimate === 1};
  let chosen;
  try {
    chosen = await openFile(container, made.plan);
  } catch (error) {
    return fail(error);
  }
  tell({started: {...made.plan, codecs: chosen.codecs, type: kContainers[container].type,
                  extension: kContainers[container].extension}});
  made.startedMs = performance.now();
  module.ccall('web_video_start', null, ['string'], [args], {async: true});
}

self.onmessage = ({data}) => {
  if (data.make) {
    make(data.make);
  } else if (data.encoders) {
    const {width, height} = data.encoders;
    encoders(width, height).then((found) => tell({encoders: found}), fail);
  }
};
