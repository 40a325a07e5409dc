// A device too slow for the show: the page says in one line how fast it runs, and counts the
// gaps in its sound; once the device keeps up again the line goes.
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {launchBrowser, openShow, serveSite} from './harness.js';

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

  test('with the CPU 50 times slower the page says so', async () => {
    const page = await openShow(browser, site.url, 'zoomshow', '?args=--keys+0:y,0:2,0:7');
    const session = await page.createCDPSession();
    await session.send('Emulation.setCPUThrottlingRate', {rate: 50});
    await page.keyboard.press('Space');
    await page.waitForFunction(() => !document.getElementById('speed').hidden, {timeout: 30000});
    // Read at once: the line and the figure change every two seconds.
    const {said, speed, gaps} = await page.evaluate(
        () => ({said: document.getElementById('speed').textContent, ...window.show.stats}));
    const percent = Number(/runs at (\d+)% of its speed/.exec(said)?.[1]);
    assert.ok(percent < 97, `"${said}"`);
    assert.ok(Math.abs(percent - speed * 100) <= 1, `"${said}" at a speed of ${speed}`);
    assert.ok(gaps > 0, 'no gap counted in the sound of a page this slow');

    await session.send('Emulation.setCPUThrottlingRate', {rate: 1});
    await page.waitForFunction(() => document.getElementById('speed').hidden, {timeout: 20000});
    await page.close();
  });
});
