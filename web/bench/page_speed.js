// The page's speed in Chromium, for each show and CPU throttle (DevTools' emulation): the page's
// main-thread time per emulated second (all its tasks, from Chromium's own counters) and the
// emulation's share of it, the ratio of emulated to real time, the gaps in the sound (quanta the
// audio thread rendered short), the samples handed to the audio thread per real second and the
// pacing restarts.
//   node bench/page_speed.js [SECONDS] [THROTTLE...]     defaults: 12 s, throttles 1 4 6 12
// Needs the site (./build-web.sh) and the page tests' packages (npm ci in web/).
import {launchBrowser, openShow, serveSite} from '../tests/harness.js';

const seconds = Number(process.argv[2] || 12);
const throttles = process.argv.length > 3 ? process.argv.slice(3).map(Number) : [1, 4, 6, 12];
const kShows = [
  ['scrollshow', ''],
  ['scrollshow-demo', ''],
  ['zoomshow', '--keys 0:y,0:2,0:7'],
];

async function measure(browser, siteUrl, show, args, rate) {
  const page = await openShow(browser, siteUrl, show, `?args=${encodeURIComponent(args)}`);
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
    throttle: rate,
    page_cpu_ms_per_emulated_s: Math.round(((end.task - start.task) * 1000) / emulated),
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
