// A page that cannot run its show says why, large and centred in place of the picture, before
// anyone presses start: opened from disk, a file missing on the server, options that are wrong
// or that the page cannot do. --help shows the options, and a page that works logs no error.
import assert from 'node:assert/strict';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {launchBrowser, runHeadless, serveSite, siteDir} from './harness.js';

describe('a page that cannot run its show', () => {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(() => browser.close());

  // Opens a page and waits for its message; returns the message, its size and its place.
  async function messageOf(url) {
    const page = await browser.newPage();
    await page.setViewport({width: 800, height: 600});
    await page.goto(url);
    await page.waitForFunction(() => !document.getElementById('message').hidden);
    const seen = await page.evaluate(() => {
      const stage = document.getElementById('stage').getBoundingClientRect();
      const text = document.querySelector('#message > *');
      const box = text.getBoundingClientRect();
      return {
        text: text.textContent,
        fontPx: parseFloat(getComputedStyle(text).fontSize),
        offCentre: [box.x + box.width / 2 - (stage.x + stage.width / 2),
                    box.y + box.height / 2 - (stage.y + stage.height / 2)],
        startShown: !document.getElementById('start').hidden,
        state: window.show?.state,
      };
    });
    await page.close();
    return seen;
  }

  function assertFailure(seen, message) {
    assert.match(seen.text, message);
    assert.ok(seen.fontPx >= 20, `${seen.fontPx}px is small for "${seen.text}"`);
    assert.ok(seen.offCentre.every((d) => Math.abs(d) <= 2), `off centre by ${seen.offCentre}`);
    assert.equal(seen.startShown, false, 'the start is still offered');
  }

  test('opened from disk', async () => {
    const seen = await messageOf(`file://${join(siteDir, 'zoomshow.html')}`);
    assertFailure(seen, /must be served over HTTP.*python3 -m http\.server 8000/);
  });

  const missing = [
    ['show.js', /could not load its script, show\.js, from the server/],
    ['show_worker.js', /show_worker\.js is missing on the server/],
    ['zoomshow.js', /zoomshow\.js is missing on the server/],
    ['zoomshow.wasm', /zoomshow\.wasm is missing on the server/],
    ['zoomshow.image', /zoomshow\.image is missing on the server/],
  ];
  for (const [file, message] of missing) {
    test(`without ${file}`, async () => {
      const site = await serveSite([file]);
      assertFailure(await messageOf(`${site.url}/zoomshow.html`), message);
      site.close();
    });
  }

  describe('options in the address', () => {
    let site;
    before(async () => {
      site = await serveSite();
    });
    after(() => site.close());

    const refusals = [
      ['--keys 5:nosuchkey', /nosuchkey/],
      ['--wav out.wav', /--wav writes a file/],
      ['--video show.mp4', /--video writes a file/],
      ['--export-web site', /--export-web writes a file/],
      ['--headless', /--headless/],
      ['--no-such-option', /--no-such-option/],
    ];
    for (const [args, message] of refusals) {
      test(`with ${args}, said before the start`, async () => {
        const seen =
            await messageOf(`${site.url}/scrollshow.html?args=${encodeURIComponent(args)}`);
        assertFailure(seen, message);
        assert.equal(seen.state, 'failed');
      });
    }

    test('--help shows the options', async () => {
      const seen = await messageOf(`${site.url}/zoomshow.html?args=--help`);
      for (const option of ['--keys', '--max-time', '--sb', '?args=']) {
        assert.ok(seen.text.includes(option), `${option} is not in the help`);
      }
      assert.equal(seen.state, 'help');
      assert.equal(seen.startShown, false);
    });

    test('--version shows the version that the executable prints', async () => {
      const seen = await messageOf(`${site.url}/zoomshow.html?args=--version`);
      // After the page's line on where its options go.
      const lastLine = seen.text.trim().split('\n').pop();
      assert.equal(lastLine, runHeadless('zoomshow', ['--version']).trim());
      assert.equal(seen.state, 'help');
      assert.equal(seen.startShown, false);
    });

    test('a page that works logs no error and fetches nothing that is missing', async () => {
      const page = await browser.newPage();
      const problems = [];
      page.on('console', (m) => m.type() === 'error' && problems.push(m.text()));
      page.on('response', (r) => r.status() >= 400 && problems.push(`${r.status()} ${r.url()}`));
      await page.goto(`${site.url}/zoomshow.html`);
      await page.waitForFunction(() => window.show?.state === 'ready');
      await page.keyboard.press('KeyY');
      await page.waitForFunction(() => window.show.stats.frames > 70);
      // A headless browser asks for no icon; the one a browser would ask for is there.
      const icon = () => fetch(document.querySelector('link[rel~=icon]')?.href ||
                               new URL('/favicon.ico', location.href)).then((r) => r.ok);
      assert.ok(await page.evaluate(icon), 'the page\'s icon is missing');
      await page.goto(`${site.url}/index.html`);
      assert.ok(await page.evaluate(icon), 'the index\'s icon is missing');
      assert.deepEqual(problems, []);
      await page.close();
    });
  });
});
