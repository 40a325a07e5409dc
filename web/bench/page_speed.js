// The page's speed in Chromium: main-thread CPU per emulated second for each show (all of the
// page's tasks, and the emulation's own share), and whether it keeps real time with the CPU
// throttled (sound underruns, pacing restarts).
//   node bench/page_speed.js [SECONDS] [THROTTLE]     defaults: 20 s, 4x
// Needs the site (./build-web.sh) and the page tests' packages (npm ci in web/).
import {launchBrowser, openShow, serveSite} from '../tests/harness.js';

const seconds = Number(process.argv[2] || 20);
const throttle = Number(process.argv[3] || 4);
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
  await page.waitForFunction(() => window.show.stats.frames > 70);
  const task = async () => {
    const {metrics} = await session.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value;
  };
  const start = {
    task: await task(),
    ...(await page.evaluate(() => ({...window.show.stats, now: performance.now()})))
  };
  await new Promise((done) => setTimeout(done, seconds * 1000));
  const end = {
    task: await task(),
    ...(await page.evaluate(() => ({...window.show.stats, now: performance.now()})))
  };
  await page.close();
  const emulated = (end.frames - start.frames) / 70.086;
  return {
    show,
    throttle: rate,
    page_cpu_ms_per_emulated_s: Math.round(((end.task - start.task) * 1000) / emulated),
    emulation_ms_per_emulated_s: Math.round((end.runMs - start.runMs) / emulated),
    emulated_per_real: +(emulated / ((end.now - start.now) / 1000)).toFixed(3),
    underruns: end.underruns - start.underruns,
    restarts: end.restarts - start.restarts,
  };
}

const site = await serveSite();
const browser = await launchBrowser();
try {
  for (const rate of [1, throttle]) {
    for (const [show, args] of kShows) {
      console.log(JSON.stringify(await measure(browser, site.url, show, args, rate)));
    }
  }
} finally {
  await browser.close();
  site.close();
}
