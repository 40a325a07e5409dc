// The picture's place and scaling: the canvas holds the frame enlarged by whole factors to just
// above the largest centred 4:3 area of the stage, and is shown reduced to that area.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {openShow, siteAndBrowser} from './harness.js';

describe('the picture', () => {
  const shared = siteAndBrowser();

  // Viewports wider and narrower than 4:3, at two pixel ratios; the text screen (720 x 400)
  // comes after scrollshow's end, mode 13h (320 x 400 scan lines) before it.
  const cases = [
    {width: 1000, height: 700, scale: 1},
    {width: 500, height: 900, scale: 1},
    {width: 640, height: 560, scale: 2},
  ];
  // Where the picture is against the stage, and what it should be; empty when it is right.
  const misplaced = ({stage, box, canvas}, frame, scale) => {
    const wrong = [];
    const areaWidth = Math.min(stage.width, (stage.height * 4) / 3);
    if (Math.abs(box.width - areaWidth) > 1) wrong.push(`width ${box.width} of ${areaWidth}`);
    if (Math.abs(box.width * 3 - box.height * 4) > 4) wrong.push(`${box.width} x ${box.height}`);
    if (Math.abs(box.x - stage.x - (stage.width - box.width) / 2) > 1) wrong.push('not centred across');
    if (Math.abs(box.y - stage.y - (stage.height - box.height) / 2) > 1) wrong.push('not centred down');
    for (const axis of [0, 1]) {
      const factor = canvas[axis] / frame[axis];
      const shown = (axis === 0 ? box.width : box.height) * scale;
      if (!Number.isInteger(factor)) wrong.push(`canvas ${canvas} for a frame of ${frame}`);
      if (canvas[axis] < shown - 1) wrong.push(`canvas ${canvas[axis]} below ${shown}`);
      if (factor !== 1 && (factor - 1) * frame[axis] >= shown) wrong.push(`factor ${factor} too large`);
    }
    return wrong;
  };

  for (const {width, height, scale} of cases) {
    test(`${width} x ${height} at ${scale}x`, async () => {
      const page = await openShow(shared.browser, shared.site.url, 'scrollshow');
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
        // The show's worker places the picture a moment after the page's layout changes (a
        // status line that comes with the state shortens the stage): it is judged once it
        // has followed, on the frames the page shows, or by the last look when it never does.
        let wrong = [];
        for (const until = Date.now() + 60000; Date.now() < until;) {
          wrong = misplaced(await place(), frame, scale);
          if (!wrong.length) break;
          await page.evaluate(() => new Promise((shown) => requestAnimationFrame(shown)));
        }
        assert.deepEqual(wrong, [], state);
        // Escape ends scrollshow; its text screen follows.
        if (state === 'running') await page.keyboard.press('Escape');
      }
      await page.close();
    });
  }

  test('in a small window the keys leave the picture most of the height', async () => {
    const page = await openShow(shared.browser, shared.site.url, 'scrollshow');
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
    const page = await openShow(shared.browser, shared.site.url, 'scrollshow');
    await page.keyboard.press('Space');
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'stage');
    await page.evaluate(() => document.exitFullscreen());
    await page.close();
  });
});
