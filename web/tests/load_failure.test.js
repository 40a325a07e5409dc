// A page whose module does not load says so on the page instead of staying on "Loading".
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openShow, serveSite } from './harness.js';

describe('a module that does not load', () => {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(() => browser.close());

  for (const missing of ['zoomshow.js', 'zoomshow.wasm']) {
    test(`without ${missing}`, async () => {
      const site = await serveSite([missing]);
      const page = await openShow(browser, site.url, 'zoomshow');
      assert.equal(await page.evaluate(() => window.show.state), 'failed');
      const status = await page.$eval('#status', (element) => element.textContent);
      assert.match(status, /could not be loaded/);
      assert.equal(await page.$eval('#start', (element) => element.hidden), true);
      await page.close();
      site.close();
    });
  }
});
