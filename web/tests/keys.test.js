// Browser key events and the on-screen keys reach the emulated keyboard: they end the shows and
// answer zoomshow's questions; the map from KeyboardEvent.code names only keys that --keys knows.
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {pcKeyName} from '../page/keys.js';

import {launchBrowser, openShow, runHeadless, serveSite, sideBySide} from './harness.js';

describe('the key map', () => {
  test('codes by place, keypad minus and plus included', () => {
    const cases = [
      ['Escape', 'esc'],
      ['KeyY', 'y'],
      ['Digit7', '7'],
      ['Space', 'space'],
      ['Enter', 'enter'],
      ['NumpadSubtract', 'kp-minus'],
      ['NumpadAdd', 'kp-plus'],
      ['Numpad0', 'kp-0'],
      ['NumpadEnter', 'kp-enter'],
      ['ArrowUp', 'up'],
      ['F12', 'f12'],
      ['ShiftRight', 'rshift'],
      ['Pause', 'pause'],
      ['F13', undefined],
      ['IntlBackslash', undefined],
      ['MetaLeft', undefined],
      ['KeyAA', undefined],
    ];
    for (const [code, name] of cases) assert.equal(pcKeyName(code), name, code);
  });

  test('every name is one of the PC keyboard\'s', () => {
    const help = runHeadless('scrollshow', ['--help']);
    const known = new Set(help.slice(help.indexOf('Key names for --keys:')).split(/\s+/));
    const codes = [
      'Escape',
      'Minus',
      'Equal',
      'Backspace',
      'Tab',
      'BracketLeft',
      'BracketRight',
      'Enter',
      'ControlLeft',
      'Semicolon',
      'Quote',
      'Backquote',
      'ShiftLeft',
      'Backslash',

      'Comma',
      'Period',
      'Slash',
      'ShiftRight',
      'NumpadMultiply',
      'AltLeft',
      'Space',
      'CapsLock',
      'NumLock',
      'ScrollLock',
      'NumpadSubtract',
      'NumpadAdd',
      'NumpadDecimal',
      'NumpadEnter',
      'ControlRight',
      'NumpadDivide',
      'AltRight',
      'Home',
      'ArrowUp',
      'PageUp',
      'ArrowLeft',
      'ArrowRight',
      'End',
      'ArrowDown',
      'PageDown',
      'Insert',
      'Delete',
      'Pause',
      'KeyA',
      'KeyZ',
      'Digit0',
      'Digit9',
      'Numpad5',
      'F1',
      'F10',
      'F11'
    ];
    for (const code of codes) assert.ok(known.has(pcKeyName(code)), `${code}: ${pcKeyName(code)}`);
  });
});

describe('keys in the page', {concurrency: sideBySide}, () => {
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

  async function startedShow(show, query) {
    const context = await browser.createBrowserContext();
    const page = await openShow(context, site.url, show, query);
    await page.click('#start');
    await page.waitForFunction(() => window.show.stats.frames > 70);
    return {page, context};
  }

  // Waits until the show has run on for SECONDS of its own frames (70 a second), or ended.
  async function runsOn(page, seconds) {
    const from = await page.evaluate(() => window.show.stats.frames);
    await page.waitForFunction((n) => window.show.stats.frames >= n || window.show.state !== 'running',
                               {}, from + Math.round(seconds * 70));
  }

  async function endOf(page) {
    await page.waitForFunction(() => window.show.state === 'ended');
    return page.evaluate(() => window.show.result);
  }

  for (const code of ['Escape', 'NumpadSubtract', 'NumpadAdd']) {
    test(`${code} ends scrollshow`, async () => {
      const {page, context} = await startedShow('scrollshow');
      await page.keyboard.press(code);
      const result = await endOf(page);
      assert.equal(result.outcome, 'exited');
      await context.close();
    });
  }

  test('a key that scrollshow ignores does not end it', async () => {
    const {page, context} = await startedShow('scrollshow');
    await page.keyboard.press('Space');
    await runsOn(page, 1.5);
    assert.equal(await page.evaluate(() => window.show.state), 'running');
    await context.close();
  });

  // Answered yes, port 220 and IRQ 7 (the card's own): the sample plays; any key then ends it.
  const answerings = {
    keyboard: (page, key) => page.keyboard.press(key === 'y' ? 'KeyY' : `Digit${key}`),
    'on-screen keys': (page, key) => page.click(`#keys [data-key="${key}"]`),
  };
  for (const [way, answer] of Object.entries(answerings)) {
    test(`zoomshow's questions answered with the ${way}`, async () => {
      const {page, context} = await startedShow('zoomshow', '?capture-sound');
      for (const key of ['y', '2', '7']) await answer(page, key);
      await page.waitForFunction(
          () => window.show.sound.some((c) => c.some((s) => s !== 0)));
      await page.keyboard.press('Space');
      const result = await endOf(page);
      assert.deepEqual([result.outcome, result.exitCode], ['exited', 0]);
      await context.close();
    });
  }

  // Every keydown as the browser sees it once the page has handled it: cancelled or not.
  async function recordKeydowns(page) {
    await page.evaluate(() => {
      window.keydowns = [];
      window.addEventListener('keydown', (e) => window.keydowns.push([e.code, e.defaultPrevented]));
    });
  }

  test('on the start screen Tab moves the focus and modifiers do not start the show', async () => {
    const context = await browser.createBrowserContext();
    const page = await openShow(context, site.url, 'scrollshow');
    await recordKeydowns(page);
    const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.textContent);
    const seen = [await focused()];
    for (let i = 0; i < 3; i++) {
      await page.keyboard.press('Tab');
      seen.push(await focused());
    }
    assert.equal(new Set(seen).size, seen.length, `the focus went ${seen.join(', ')}`);
    for (const key of ['Control', 'Alt', 'Shift', 'F5', 'F12']) await page.keyboard.press(key);
    assert.equal(await page.evaluate(() => window.show.state), 'ready');
    assert.deepEqual(await page.evaluate(() => window.keydowns.filter(([, cancelled]) => cancelled)), []);
    await context.close();
  });

  test('while a show runs the browser keeps its own keys, and the show\'s reach it', async () => {
    const {page, context} = await startedShow('scrollshow');
    await recordKeydowns(page);
    const browserKeys = [['F5'], ['F11'], ['F12'], ['Control', 'KeyR'], ['Control', 'KeyL'],
                         ['Alt', 'ArrowLeft'], ['Control', 'Shift', 'KeyI'], ['Control', 'Escape']];
    for (const keys of browserKeys) {
      for (const key of keys) await page.keyboard.down(key);
      for (const key of keys.reverse()) await page.keyboard.up(key);
    }
    const cancelled = await page.evaluate(() => window.keydowns.filter(([, c]) => c).map(([k]) => k));
    assert.deepEqual(cancelled, []);
    // Ctrl+Escape was the browser's: the show goes on, and ends on a plain Escape.
    await runsOn(page, 0.5);
    assert.equal(await page.evaluate(() => window.show.state), 'running');
    await page.keyboard.press('Escape');
    assert.equal((await endOf(page)).outcome, 'exited');
    assert.deepEqual(await page.evaluate(() => window.keydowns.at(-1)), ['Escape', true]);
    await context.close();
  });

  test('zoomshow answered no stays silent', async () => {
    const {page, context} = await startedShow('zoomshow', '?capture-sound');
    await page.keyboard.press('KeyN');
    await runsOn(page, 3);
    await page.keyboard.press('Space');
    await endOf(page);
    assert.ok(await page.evaluate(() => window.show.sound.every((c) => c.every((s) => s === 0))));
    await context.close();
  });
});
