// The picture's place and scaling: the canvas holds the frame enlarged by whole factors to just
// above the largest centred 4:3 area of the stage, and is shown reduced to that area.
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {launchBrowser, openShow, serveSite} from './harness.js';

describe('the picture', () => {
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

  // Viewports wider and narrower than 4:3, at two pixel ratios; the text screen (720 x 400)
  // comes after scrollshow's end, mode 13h (320 x 400 scan lines) before it.
  const cases = [
    {width: 1000, height: 700, scale: 1},
    {width: 500, height: 900, scale: 1},
    {width: 640, height: 560, scale: 2},
  ];
  for (const {width, height, scale} of cases) {
    test(`${width} x ${height} at ${scale}x`, async () => {
      const page = await openShow(browser, site.url, 'scrollshow', '?args=--keys+2s:esc');
      await page.setViewport({width, height, deviceScaleFactor: scale});
      await page.keyboard.press('Space');
      const place = () => page.evaluate(() => {
        const stage = document.getElementById('stage').getBoundingClientRect();
        const screen = document.getElementById('screen');
        const box = screen.getBoundingClientRect();
        return {
          stage: {x: stage.x, y: stage.y, width: stage.width, height: stage.height},
          box: {x: box.x, y: box.y, width: box.width, height: box.height},
          canvas: [screen.width, screen.height],
        };
      });
      for (const [state, frame] of [['running', [320, 400]], ['ended', [720, 400]]]) {
        await page.waitForFunction(
            (s) => window.show.state === s && window.show.stats.frames > 0, {}, state);
        await page.waitForFunction(
            (w) => document.getElementById('screen').width % w === 0 &&
                document.getElementById('screen').width > 0,
            {}, frame[0]);
        const {stage, box, canvas} = await place();
        const areaWidth = Math.min(stage.width, (stage.height * 4) / 3);
        assert.ok(
            Math.abs(box.width - areaWidth) <= 1, `${state}: width ${box.width} of ${areaWidth}`);
        assert.ok(
            Math.abs(box.width * 3 - box.height * 4) <= 4,
            `${state}: ${box.width} x ${box.height}`);
        assert.ok(
            Math.abs(box.x - stage.x - (stage.width - box.width) / 2) <= 1,
            `${state}: centred across`);
        assert.ok(
            Math.abs(box.y - stage.y - (stage.height - box.height) / 2) <= 1,
            `${state}: centred down`);
        for (const axis of [0, 1]) {
          const factor = canvas[axis] / frame[axis];
          const shown = (axis === 0 ? box.width : box.height) * scale;
          assert.ok(Number.isInteger(factor), `${state}: canvas ${canvas} for a frame of ${frame}`);
          assert.ok(canvas[axis] >= shown - 1, `${state}: ${canvas[axis]} below ${shown}`);
          assert.ok(
              factor === 1 || (factor - 1) * frame[axis] < shown,
              `${state}: factor ${factor} too large`);
        }
      }
      await page.close();
    });
  }

  test('in a small window the keys leave the picture most of the height', async () => {
    const page = await openShow(browser, site.url, 'scrollshow');
    await page.setViewport({width: 320, height: 240});
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.show.stats.frames > 10);
    const {picture, keyTops} = await page.evaluate(() => ({
      picture: document.getElementById('screen').getBoundingClientRect().height,
      keyTops: [...document.querySelectorAll('#controls button')].map((b) => b.offsetTop),
    }));
    assert.ok(picture >= 0.75 * 240, `the picture is ${picture} of 240 high`);
    assert.equal(new Set(keyTops).size, 1, 'the keys take more than one row');
    await page.close();
  });

  test('the full screen button shows the stage alone', async () => {
    const page = await openShow(browser, site.url, 'scrollshow');
    await page.keyboard.press('Space');
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'stage');
    await page.evaluate(() => document.exitFullscreen());
    await page.close();
  });
});
