import {launchBrowser, openShow, serveSite} from '../tests/harness.js';
const site = await serveSite();
const browser = await launchBrowser();
const page = await openShow(browser, site.url, 'scrollshow', '');
const s = await page.createCDPSession();
await page.keyboard.press('Space');
await page.waitForFunction(() => window.show.stats.frames > 70);
await s.send('Profiler.enable');
await s.send('Profiler.setSamplingInterval', {interval: 200});
await s.send('Profiler.start');
await new Promise((d) => setTimeout(d, 8000));
const {profile} = await s.send('Profiler.stop');
const self = new Map();
const dt = profile.timeDeltas; const ids = profile.samples;
const byId = new Map(profile.nodes.map((n) => [n.id, n]));
for (let i = 0; i < ids.length; i++) {
  const n = byId.get(ids[i]); const k = `${n.callFrame.functionName || '(anon)'} ${n.callFrame.url.split('/').pop()}:${n.callFrame.lineNumber}`;
  self.set(k, (self.get(k) || 0) + (dt[i] || 0));
}
const total = [...self.values()].reduce((a, b) => a + b, 0);
console.log('total ms', total / 1000);
for (const [k, v] of [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, 25)) console.log((v / 1000).toFixed(1), k);
await browser.close(); site.close();
