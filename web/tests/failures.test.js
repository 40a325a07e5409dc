// A page that cannot run its show says so on the page instead of staying on "Loading" or on a
// blank screen: a module that does not load, options that are wrong or that the page cannot do.
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {launchBrowser, openShow, serveSite} from './harness.js';

describe('a page that cannot run its show', () => {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(() => browser.close());

  async function statusOf(page) {
    assert.equal(await page.evaluate(() => window.show.state), 'failed');
    assert.equal(await page.$eval('#start', (element) => element.hidden), true);
    return page.$eval('#status', (element) => element.textContent);
  }

  for (const missing of ['zoomshow.js', 'zoomshow.wasm']) {
    test(`without ${missing}`, async () => {
      const site = await serveSite([missing]);
      const page = await openShow(browser, site.url, 'zoomshow');
      assert.match(await statusOf(page), /could not be loaded/);
      await page.close();
      site.close();
    });
  }

  const refusals = [
    ['--keys 5:nosuchkey', /nosuchkey/],
    ['--wav out.wav', /--wav writes a file/],
    ['--video show.mp4', /--video writes a file/],
    ['--headless', /--headless/],
  ];
  for (const [args, message] of refusals) {
    test(`with ${args}`, async () => {
      const site = await serveSite();
      const page =
          await openShow(browser, site.url, 'scrollshow', `?args=${encodeURIComponent(args)}`);
      await page.keyboard.press('Space');
      await page.waitForFunction(
          () => window.show.state !== 'starting' && window.show.state !== 'ready');
      assert.match(await statusOf(page), message);
      await page.close();
      site.close();
    });
  }
});
