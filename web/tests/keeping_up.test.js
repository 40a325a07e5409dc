// A device too slow for the show: the page says in one line how fast it runs, and counts the
// gaps in its sound; once the device keeps up again the line goes.
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {inFirefox, launchBrowser, openShow, serveSite, slowMainThread} from './harness.js';

describe('keeping up', () => {
  let site;
  let browser;
  before(async () => {
    site = await serveSite();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser.close();
    site.close();
  });

  const speedLine = (page) => page.evaluate(
      () => ({said: document.getElementById('speed').textContent, ...window.show.stats}));

  // DevTools' CPU throttle reaches the page's own thread only; slow=N slows the show's worker.
  // The worker has less to do than the page had when the show ran there, hence a factor of 200.
  test('on a device 200 times slower the page says so', async () => {
    const page =
        await openShow(browser, site.url, 'zoomshow', '?args=--keys+0:y,0:2,0:7&slow=200');
    await slowMainThread(page, 200);
    await page.keyboard.press('Space');
    // Once its sound has begun to play, with the gaps it then has (Firefox without a sound
    // device runs it in silence, and says so: no gaps to count there).
    await page.waitForFunction(
        () => !document.getElementById('speed').hidden &&
            (window.show.stats.gaps > 0 || window.show.silent),
        {timeout: 30000});
    // Read at once: the line and the figure change every two seconds.
    const {said, speed, gaps} = await speedLine(page);
    const percent = Number(/runs at (\d+)% of its speed/.exec(said)?.[1]);
    assert.ok(percent < 97, `"${said}"`);
    assert.ok(Math.abs(percent - speed * 100) <= 1, `"${said}" at a speed of ${speed}`);
    const silent = await page.evaluate(() => window.show.silent);
    assert.ok(!silent || inFirefox, 'the sound did not start');
    if (!silent) assert.ok(gaps > 0);
    await page.close();
  });

  test('with the page\'s own thread 20 times slower the show keeps time', async () => {
    const page = await openShow(browser, site.url, 'zoomshow', '?args=--keys+0:y,0:2,0:7');
    await slowMainThread(page, 20);
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.show.stats.frames > 70, {timeout: 20000});
    const at = () =>
        page.evaluate(() => ({frames: window.show.stats.frames, ms: performance.now()}));
    const from = await at();
    await new Promise((done) => setTimeout(done, 6000));
    const to = await at();
    const speed = (to.frames - from.frames) / 70.086 / ((to.ms - from.ms) / 1000);
    assert.ok(speed > 0.97, `the show ran at ${speed} of real time`);
    assert.ok(await page.evaluate(() => document.getElementById('speed').hidden));
    await page.close();
  });

  test('a hidden page\'s show waits for it to be seen again', async () => {
    const page = await openShow(browser, site.url, 'zoomshow', '?args=--keys+0:y,0:2,0:7');
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.show.stats.frames > 70);
    const other = await browser.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.hidden);
    // Once the show's worker has heard that the page is hidden, no frame comes while it stays so.
    await page.waitForFunction(() => window.show.stats.held);
    const frames = () => page.evaluate(() => window.show.stats.frames);
    const hiddenAt = await frames();
    await new Promise((done) => setTimeout(done, 2000));
    assert.equal(await frames(), hiddenAt, 'the show ran on while hidden');
    await page.bringToFront();
    await page.waitForFunction((n) => window.show.stats.frames > n + 70, {}, hiddenAt);
    await other.close();
    await page.close();
  });

  // The worker is stalled in its debugger, which WebDriver BiDi does not reach.
  test('after the show\'s worker stalls the line comes and goes', {skip: inFirefox && 'no worker debugger over WebDriver BiDi'}, async () => {
    const page = await openShow(browser, site.url, 'zoomshow', '?args=--keys+0:y,0:2,0:7');
    const worker = new Promise((found) => page.once('workercreated', found));
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.show.stats.frames > 140);
    const {client} = page.workers()[0] || (await worker);
    await client.send('Debugger.enable');
    await client.send('Debugger.pause');
    await new Promise((done) => setTimeout(done, 3000));
    await client.send('Debugger.resume');
    await page.waitForFunction(() => !document.getElementById('speed').hidden);
    assert.match((await speedLine(page)).said, /too slow for the show/);
    await page.waitForFunction(() => document.getElementById('speed').hidden, {timeout: 20000});
    await page.close();
  });
});
