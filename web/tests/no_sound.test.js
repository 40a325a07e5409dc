// A show starts even when the browser does not start its sound (no sound device: the audio
// context's resume() never settles, as in Firefox on a machine without one): the picture runs,
// a line says there is no sound, and the show keeps its frames.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {newPage, siteAndBrowser} from './harness.js';

// The sound device that never answers, in the page and in the frames it opens.
async function withoutSoundDevice(page) {
  await page.evaluateOnNewDocument(() => {
    AudioContext.prototype.resume = () => new Promise(() => {});
  });
}

describe('without a sound device', () => {
  const shared = siteAndBrowser();

  // zoomshow's questions answered so that it plays its sample.
  for (const [show, args] of [['scrollshow', ''], ['zoomshow', '?args=--keys+0:y,0:2,0:7']]) {
    test(`${show} runs in silence and says so`, async () => {
      const page = await newPage(shared.browser);
      await withoutSoundDevice(page);
      await page.goto(`${shared.site.url}/${show}.html${args}`);
      await page.waitForFunction(() => window.show?.state === 'ready');
      await page.keyboard.press('Space');
      await page.waitForFunction(() => window.show.stats.frames > 140);
      const seen = await page.evaluate(() => ({
        state: window.show.state,
        silent: window.show.silent,
        said: document.getElementById('status').textContent,
        handed: window.show.stats.handed,
      }));
      assert.equal(seen.state, 'running');
      assert.equal(seen.silent, true);
      assert.match(seen.said, /^No sound: the browser has not started it/);
      assert.equal(seen.handed, 0, 'sound went to a worklet that does not play');
      await page.close();
    });
  }

  test('the studio\'s preview runs in silence and says so', async () => {
    const context = await shared.browser.createBrowserContext();
    const page = await newPage(context);
    await withoutSoundDevice(page);
    await page.goto(`${shared.site.url}/studio.html`);
    const frame = await page.waitForFrame((f) => f.url().includes('preview=1'));
    await frame.waitForFunction(() => window.show?.stats.frames > 140);
    const seen = await frame.evaluate(() => ({
      silent: window.show.silent, said: document.getElementById('status').textContent}));
    assert.equal(seen.silent, true);
    assert.match(seen.said, /^No sound: the browser has not started it/);
    await context.close();
  });
});
