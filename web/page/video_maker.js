// The page's video: behind the Video button (or asked for in the address, ?video=mp4 or
// ?video=webm), the show runs again at full speed in a worker of its own (video_worker.js) with
// the keys and the end of the page's args=, and comes back as an MP4 or WebM file to download.
// The panel says which container this browser can encode, shows the progress with the time
// left, and offers the file; window.video holds the state and the file for a test.
import {showImage} from './show_image.js';

const showName = document.documentElement.dataset.show;
const moduleName = document.documentElement.dataset.module;
const params = new URLSearchParams(location.search);
const args = params.get('args') || '';
const kHeights = [480, 720, 1080, 1440, 2160];
const kDefaultSeconds = 60;

const video = {state: 'idle', message: '', progress: null, encoders: null, blob: null, name: ''};
window.video = video;

const button = document.getElementById('video');
// The one-file page carries no muxer: its video is the served page's.
button.hidden = Boolean(window.oneFile);
const panel = document.createElement('section');
panel.id = 'video-panel';
panel.hidden = true;
panel.setAttribute('aria-label', 'Video');
panel.innerHTML = `
  <label>File <select id="video-container">
    <option value="mp4">MP4</option><option value="webm">WebM</option></select></label>
  <label>Height <select id="video-height">${
    kHeights.map((h) => `<option${h === 1080 ? ' selected' : ''}>${h}</option>`).join('')}
  </select></label>
  <label id="video-end">Length (s) <input id="video-seconds" type="number" min="1" max="600"
    value="${kDefaultSeconds}"></label>
  <button id="video-make" type="button">Make the video</button>
  <button id="video-cancel" type="button" hidden>Cancel</button>
  <progress id="video-progress" max="1" value="0" hidden></progress>
  <p id="video-status" role="status"></p>
  <a id="video-download" hidden>Download</a>`;
document.querySelector('main').append(panel);
const pick = (id) => panel.querySelector(`#${id}`);
const statusLine = pick('video-status');
const bar = pick('video-progress');
const link = pick('video-download');

function has(option) {
  return args.split(' ').includes(option);
}

// The run's command line: the page's, with the height and an end where it names none.
function videoArgs(height, seconds) {
  let line = args;
  if (height && !has('--video-height')) line += ` --video-height ${height}`;
  if (seconds && !has('--max-time')) line += ` --max-time ${seconds}s`;
  return line.trim();
}

function say(text, state) {
  statusLine.textContent = text;
  video.message = text;
  if (state) video.state = state;
}

// "12.3 s of about 63.0 s, 11.6x real time, 4 s left", as --video says it on a terminal.
function progressText({doneMs, wallMs}, plan) {
  const done = doneMs / 1000;
  const known = plan.totalMs > 0 && !(plan.estimate && doneMs > plan.totalMs);
  const about = plan.estimate ? 'about ' : '';
  let text = `${done.toFixed(1)} s`;
  if (known) text += ` of ${about}${(plan.totalMs / 1000).toFixed(1)} s`;
  if (wallMs > 0) {
    const speed = done / (wallMs / 1000);
    text += `, ${speed.toFixed(1)}x real time`;
    if (known && speed > 0) {
      text += `, ${about}${Math.max(0, (plan.totalMs / 1000 - done) / speed).toFixed(0)} s left`;
    }
  }
  return text;
}

let worker = null;

function newWorker() {
  worker?.terminate();
  worker = new Worker('video_worker.js', {type: 'module'});
  worker.onerror = (event) => {
    event.preventDefault();
    say(`The video could not be made: ${event.message || 'its worker, video_worker.js, failed'}`,
        'failed');
    ended();
  };
  return worker;
}

// Which containers this browser can encode at the height chosen; one it cannot is said so,
// naming the missing encoder, and the other is offered.
let asking = null;  // the worker that asks, apart from the one that makes a video

function checkEncoders() {
  const height = Number(pick('video-height').value);
  const width = 2 * Math.floor((2 * height + 1) / 3);
  asking?.terminate();
  asking = new Worker('video_worker.js', {type: 'module'});
  asking.onmessage = ({data}) => {
    if (!data.encoders) return;
    video.encoders = data.encoders;
    const select = pick('video-container');
    for (const option of select.options) {
      const found = data.encoders[option.value];
      option.disabled = found.missing.length > 0;
      option.textContent = `${option.value.toUpperCase()} (${found.codecs ||
          `this browser has no ${found.missing.join(' and no ')} encoder`})`;
    }
    if (select.selectedOptions[0]?.disabled) {
      const other = [...select.options].find((option) => !option.disabled);
      if (other) select.value = other.value;
    }
    const none = [...select.options].every((option) => option.disabled);
    pick('video-make').disabled = none;
    if (none) say('This browser can encode neither an MP4 nor a WebM video.', 'unavailable');
  };
  asking.postMessage({encoders: {width, height}});
}

function ended() {
  pick('video-make').hidden = false;
  pick('video-cancel').hidden = true;
}

// Makes the file; download: hand it to the browser as a download when it is done.
async function make(container, line, download) {
  link.hidden = true;
  bar.hidden = false;
  bar.value = 0;
  pick('video-make').hidden = true;
  pick('video-cancel').hidden = false;
  video.blob = null;
  say('Starting the video…', 'making');
  const run = newWorker();
  let plan = null;
  run.onmessage = ({data}) => {
    if (data.started) {
      plan = data.started;
      video.name = `${showName}.${plan.extension}`;
      say(`Making ${video.name}, ${plan.width} x ${plan.height} (${plan.codecs})…`);
    } else if (data.progress) {
      video.progress = data.progress;
      if (plan.totalMs > 0) bar.value = Math.min(1, data.progress.doneMs / plan.totalMs);
      say(`${video.name}: ${progressText(data.progress, plan)}`);
    } else if (data.done) {
      const {buffer, result, frames, wallMs} = data.done;
      video.blob = new Blob([buffer], {type: plan.type});
      video.result = {...result, frames, wallMs};
      bar.value = 1;
      link.href = URL.createObjectURL(video.blob);
      link.download = video.name;
      link.textContent = `Download ${video.name} (${(buffer.byteLength / 1e6).toFixed(1)} MB)`;
      link.hidden = false;
      say(`${video.name}: ${(result.endMs / 1000).toFixed(1)} s, ${frames} frames, made in ${
          (wallMs / 1000).toFixed(1)} s.`, 'done');
      ended();
      run.terminate();
      if (download) link.click();
    } else if (data.failed) {
      say(data.failed, 'failed');
      ended();
      run.terminate();
    }
  };
  let image;
  try {
    image = await showImage(showName);
  } catch (error) {
    say(`The video could not be made: ${error.message}`, 'failed');
    return ended();
  }
  run.postMessage({make: {module: moduleName, image, args: line, container}});
}

button.addEventListener('click', () => {
  panel.hidden = !panel.hidden;
  // The page's address may already give the end.
  pick('video-end').hidden = has('--max-time');
  if (!panel.hidden) checkEncoders();
});
pick('video-height').addEventListener('change', checkEncoders);
pick('video-make').addEventListener('click', () => {
  const seconds = Number(pick('video-seconds').value) || kDefaultSeconds;
  make(pick('video-container').value, videoArgs(Number(pick('video-height').value), seconds),
       false);
});
pick('video-cancel').addEventListener('click', () => {
  worker?.terminate();
  say('The video was cancelled.', 'cancelled');
  bar.hidden = true;
  ended();
});

function start() {
  const asked = params.get('video');
  if (asked === null) return;
  panel.hidden = false;
  checkEncoders();
  if (asked === 'mp4' || asked === 'webm') {
    make(asked, videoArgs(0, 0), true);
  } else {
    say(`?video= takes mp4 or webm, not "${asked}".`, 'failed');
  }
}

// From the address, without a pointer: the keys and the end are args=' own (600 s at most).
if (window.oneFile) {
  video.state = 'unavailable';
} else {
  start();
}
