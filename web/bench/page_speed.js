// The page's speed in Chromium, for each show and slowdown: the page's main-thread time per
// emulated second (all its tasks, from Chromium's own counters), the CPU time of the page's
// threads (main, the show's worker, the audio thread) and of the GPU process, as Linux counts it
// in /proc, the emulation's share of the worker's, the ratio of emulated to real time, the gaps in
// the sound (quanta the audio thread rendered short), the samples handed to the audio thread per
// real second and the pacing restarts. A slowdown of N is DevTools' CPU throttle on the main
// thread, which reaches no worker, and slow=N in the page's address on the worker.
//   node bench/page_speed.js [SECONDS] [SLOWDOWN...]     defaults: 12 s, slowdowns 1 4 6 12
// PAGE_QUERY adds to the pages' query (PAGE_QUERY='&canvas=2d' measures the 2D canvas).
// Needs the site (./build-web.sh) and the page tests' packages (npm ci in web/).
import {execFileSync} from 'node:child_process';
import {readdirSync, readFileSync} from 'node:fs';

import {launchBrowser, openShow, serveSite} from '../tests/harness.js';

const seconds = Number(process.argv[2] || 12);
const throttles = process.argv.length > 3 ? process.argv.slice(3).map(Number) : [1, 4, 6, 12];
const kShows = [
  ['scrollshow', ''],
  ['scrollshow-demo', ''],
  ['zoomshow', '--keys 0:y,0:2,0:7'],
];

const msPerTick = 1000 / Number(execFileSync('getconf', ['CLK_TCK'], {encoding: 'utf8'}));

// The threads of a process by name, with the CPU time (user and system) of each, in ms.
function threadsOf(pid) {
  return readdirSync(`/proc/${pid}/task`).map((tid) => {
    const stat = readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return {tid, name: /\((.*)\)/.exec(stat)[1], ms: (+fields[11] + +fields[12]) * msPerTick};
  });
}

// The CPU time so far of the renderer that runs the one open show's worker, by thread, and of
// the GPU process (which draws WebGL where there is no GPU).
function processorTimes() {
  const times = {main_thread: 0, worker_thread: 0, audio_thread: 0, gpu_process: 0};
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    let type;
    try {
      type = /--type=([a-z-]+)/.exec(readFileSync(`/proc/${pid}/cmdline`, 'utf8'))?.[1];
    } catch {
      continue;  // gone
    }
    if (type === 'gpu-process') {
      times.gpu_process += threadsOf(pid).reduce((sum, t) => sum + t.ms, 0);
    }
    if (type !== 'renderer') continue;
    const threads = threadsOf(pid);
    if (!threads.some((t) => t.name === 'DedicatedWorker')) continue;
    for (const {tid, name, ms} of threads) {
      if (tid === pid) times.main_thread += ms;
      if (name === 'DedicatedWorker') times.worker_thread += ms;
      if (name.startsWith('Realtime AudioW')) times.audio_thread += ms;
    }
  }
  return times;
}

async function measure(browser, siteUrl, show, args, rate) {
  const query = `?args=${encodeURIComponent(args)}&slow=${rate}${process.env.PAGE_QUERY || ''}`;
  const page = await openShow(browser, siteUrl, show, query);
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  await session.send('Emulation.setCPUThrottlingRate', {rate});
  await page.keyboard.press('Space');
  await page.waitForFunction(() => window.show.stats.frames > 70, {timeout: 60000});
  const task = async () => {
    const {metrics} = await session.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value;
  };
  const sample = async () => ({
    task: await task(),
    threads: processorTimes(),
    ...(await page.evaluate(() => ({...window.show.stats, now: performance.now()}))),
  });
  const start = await sample();
  await new Promise((done) => setTimeout(done, seconds * 1000));
  const end = await sample();
  await page.close();
  const emulated = (end.frames - start.frames) / 70.086;
  const real = (end.now - start.now) / 1000;
  return {
    show,
    slowdown: rate,
    page_cpu_ms_per_emulated_s: Math.round(((end.task - start.task) * 1000) / emulated),
    ...Object.fromEntries(Object.keys(end.threads).map((part) => [
      `${part}_cpu_ms_per_emulated_s`,
      Math.round((end.threads[part] - start.threads[part]) / emulated),
    ])),
    emulation_ms_per_emulated_s: Math.round((end.runMs - start.runMs) / emulated),
    emulated_per_real: +(emulated / real).toFixed(3),
    gaps: end.gaps - start.gaps,
    samples_per_real_s: Math.round((end.handed - start.handed) / real),
    restarts: end.restarts - start.restarts,
  };
}

const site = await serveSite();
const browser = await launchBrowser();
try {
  for (const rate of throttles) {
    for (const [show, args] of kShows) {
      console.log(JSON.stringify(await measure(browser, site.url, show, args, rate)));
    }
  }
} finally {
  await browser.close();
  site.close();
}
