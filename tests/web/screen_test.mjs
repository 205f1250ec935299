// The page's picture and its keys as a player meets them, in Debian's Chromium at desktop
// and phone sizes: every game pixel the same size at any size of the page, measured on
// the screen as the window's sharp scaling is; full screen keeps the picture 4:3 in the
// middle, on black, with the on-screen keys inside it; a whole game played by touch on a
// phone, the name typed through the system's keyboard, paused with the page's button,
// sounding at the kept volume as loud as the window does, its link watched and stopped
// there; the keys in sight and playing on a phone on its side and in full screen; and no
// error on the console.
//
//   node screen_test.mjs --web BUILD-WEB
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import process from 'node:process';
import { launch, open, parseArguments, serve, showsOhNo, waitForState } from './support.mjs';

const args = parseArguments(process.argv.slice(2), ['web']);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qm-screen-test-'));
const waitFor = (page, test, what, timeout = 20000, ...values) =>
  waitForState(page, test, what, work, timeout, ...values);

// Where the picture stands on the page, in CSS pixels, once its canvas has taken the
// size it shows at.
async function pictureBox(page) {
  await waitFor(page, () => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    return canvas.width === Math.round(box.width * devicePixelRatio) &&
           canvas.height === Math.round(box.height * devicePixelRatio) && box.width > 320;
  }, 'a canvas of the size it is shown at');
  return page.evaluate(() => {
    const box = document.getElementById('screen').getBoundingClientRect();
    return { x: box.x, y: box.y, width: box.width, height: box.height };
  });
}

// Draws stripes through the page's own picture (every other game row, or column, white
// on black), then measures on a screenshot, as the window's scaling test does, how much
// white each white game pixel gives along the middle line: its size in screen pixels,
// whatever the blend at its edges. Gives the share every game pixel should have, the
// least and the most any had, and the most blended screen pixels any had.
async function pixelSizes(page, axis) {
  // Drawn once the title stands, waiting for its key, so that no frame of the game's
  // comes between the stripes and the screenshot.
  await waitFor(page, () => performance.now() - seen.lastShow > 500, 'the title standing');
  const shows = await page.evaluate((axis) => {
    const raster = Module.qm.raster();
    const image = new ImageData(raster.width, raster.height);
    for (let y = 0; y < raster.height; y += 1) {
      for (let x = 0; x < raster.width; x += 1) {
        const i = (y * raster.width + x) * 4;
        image.data.fill((axis === 'rows' ? y : x) % 2 === 0 ? 255 : 0, i, i + 3);
        image.data[i + 3] = 255;
      }
    }
    Module.qm.picture().draw(image);
    return seen.shows;
  }, axis);
  // The whole screen, device pixel for device pixel: a shot of the element alone may be
  // scaled to fit its box's rounding.
  const shot = await page.screenshot({ encoding: 'base64' });
  assert.equal(await page.evaluate(() => seen.shows), shows, 'the game drew over the stripes');
  return page.evaluate(async (shot, axis) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + shot;
    await image.decode();
    // The picture's own pixels of the screen's.
    const box = document.getElementById('screen').getBoundingClientRect();
    const ratio = image.width / innerWidth;
    const area = { width: Math.round(box.width * ratio), height: Math.round(box.height * ratio) };
    const flat = new OffscreenCanvas(area.width, area.height).getContext('2d');
    flat.drawImage(image, -Math.round(box.left * ratio), -Math.round(box.top * ratio));
    const seen = flat.getImageData(0, 0, area.width, area.height).data;
    const raster = Module.qm.raster();
    const rows = axis === 'rows';
    const count = rows ? raster.height : raster.width;
    const length = rows ? area.height : area.width;
    const middle = Math.floor((rows ? area.width : area.height) / 2);
    const level = (j) => seen[((rows ? j * area.width + middle : middle * area.width + j)) * 4] / 255;
    const share = length / count;
    let least = Infinity;
    let most = 0;
    let blended = 0;
    for (let g = 0; g < count; g += 2) {
      // The white pixel and half of each black one beside it, where its edges blend.
      let weight = 0;
      let grey = 0;
      for (let j = Math.max(0, Math.floor((g - 0.5) * share));
           j < Math.min(length, Math.ceil((g + 1.5) * share)); j += 1) {
        if (j + 0.5 < (g - 0.5) * share || j + 0.5 >= (g + 1.5) * share) continue;
        const v = level(j);
        weight += v;
        // A phone's screenshot strays by a few levels in 255 from what the page drew.
        if (v > 0.05 && v < 0.95) grey += 1;
      }
      least = Math.min(least, weight);
      most = Math.max(most, weight);
      blended = Math.max(blended, grey);
    }
    return { share, least, most, blended };
  }, shot, axis);
}

// `larger`: the least share a game pixel must have; the text screen's 400 rows are
// smaller than the graphics screen's 200.
async function assertEvenPixels(page, where, larger = 2) {
  for (const axis of ['rows', 'columns']) {
    const { share, least, most, blended } = await pixelSizes(page, axis);
    const said = `${where}, ${axis}: ${share.toFixed(3)} screen pixels each, ` +
                 `from ${least.toFixed(3)} to ${most.toFixed(3)}, ${blended} blended`;
    assert.ok(share > larger, `${said}: the picture is scaled up`);
    assert.ok(share - least < 0.15 && most - share < 0.15, `every game pixel alike (${said})`);
    assert.ok(blended <= 2, `an edge blends over one screen pixel at most (${said})`);
  }
}

function assertFourByThree(box, what) {
  assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.005,
            `${what}: the picture is 4:3, not ${box.width}x${box.height}`);
}

// Every on-screen key, the Pause button and the text field, each wholly inside `frame`
// (the viewport, or the full-screen element's box).
async function assertKeysInside(page, frame, what) {
  const outside = await page.evaluate((frame) => {
    const far = [];
    for (const key of document.querySelectorAll('#touch button:not([hidden]), #touch input')) {
      const box = key.getBoundingClientRect();
      if (box.width === 0 || box.left < frame.x || box.top < frame.y ||
          box.right > frame.x + frame.width + 0.5 || box.bottom > frame.y + frame.height + 0.5) {
        far.push(`${key.id || key.dataset.key} at ${box.left},${box.top} ${box.width}x${box.height}`);
      }
    }
    return far;
  }, frame);
  assert.deepEqual(outside, [], `${what}: every on-screen key in sight`);
}

// The loudest sample the page's sound reached since the last call, as the speakers get
// it: a tap on every node that feeds an AudioContext's output, set up before the page's
// own scripts run.
function tapSound(page) {
  return page.evaluateOnNewDocument(() => {
    window.loudest = 0;
    const connect = AudioNode.prototype.connect;
    AudioNode.prototype.connect = function (target, ...more) {
      if (target === this.context.destination) {
        const analyser = this.context.createAnalyser();
        analyser.fftSize = 2048;
        connect.call(this, analyser);
        const samples = new Float32Array(analyser.fftSize);
        setInterval(() => {
          analyser.getFloatTimeDomainData(samples);
          for (const v of samples) window.loudest = Math.max(window.loudest, Math.abs(v));
        }, 10);
      }
      return connect.call(this, target, ...more);
    };
  });
}

// Taps `selector` (the picture, an on-screen key), then waits until the screen has shown
// `more` changes and stood still for half a second: the program waits for the next key.
async function tap(page, selector, what, more = 1) {
  const from = await page.evaluate(() => seen.shows);
  await page.tap(selector);
  await waitFor(page, (n) => seen.shows >= n && performance.now() - seen.lastShow > 500,
                what, 120000, from + more);
}

// Every console error of every page the test opens, to be found empty at the end.
const allErrors = [];
async function openPage(...how) {
  const opened = await open(...how);
  allErrors.push(opened.errors);
  return opened;
}

async function main() {
  const server = await serve(args.web);
  const browser = await launch();
  try {
    // At sizes that are no whole multiple of the picture, every game pixel is as large
    // as the next; rows of 2 and 3 screen rows side by side are what pixelated gives.
    for (const [width, height] of [[800, 600], [1280, 800]]) {
      const context = await browser.createBrowserContext();
      const { page } = await openPage(context, server.url, { width, height });
      const box = await pictureBox(page);
      assertFourByThree(box, `${width}x${height}`);
      await assertEvenPixels(page, `a page of ${width}x${height}`);
      // The main menu's 360x400 dots, each its share as well.
      await page.keyboard.press('x');
      await waitFor(page, () => Module.qm.raster().height === 400 &&
                                performance.now() - seen.lastShow > 500, 'the main menu standing',
                    60000);
      assertFourByThree(await pictureBox(page), `the main menu at ${width}x${height}`);
      await assertEvenPixels(page, `the main menu at ${width}x${height}`, 1);
      await context.close();
    }

    // Full screen on a 16:9 screen: 4:3 in the middle, on black, the pixels still even.
    {
      const context = await browser.createBrowserContext();
      const { page } = await openPage(context, server.url, { width: 1920, height: 1080 });
      await page.click('#fullscreen');
      await waitFor(page, () => document.fullscreenElement !== null, 'full screen');
      await waitFor(page, () => document.getElementById('screen').getBoundingClientRect().height
                                === document.fullscreenElement.clientHeight,
                    'the picture as tall as the screen');
      const box = await pictureBox(page);
      assertFourByThree(box, 'full screen at 1920x1080');
      assert.deepEqual([box.x, box.y, box.height], [240, 0, 1080], 'in the middle, as tall as the screen');
      assert.deepEqual(await page.evaluate(() => [document.fullscreenElement.id,
        getComputedStyle(document.fullscreenElement).backgroundColor]),
                       ['player', 'rgb(0, 0, 0)'], 'the picture and its keys go full screen, on black');
      await assertEvenPixels(page, 'full screen at 1920x1080');
      await context.close();
    }
    // A phone held upright: the picture 4:3 above the keys, all in sight.
    const phone = { width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 2 };
    {
      const context = await browser.createBrowserContext();
      let { page } = await openPage(context, server.url, phone);
      assertFourByThree(await pictureBox(page), 'a phone upright');
      await assertKeysInside(page, { x: 0, y: 0, width: 390, height: 844 }, 'a phone upright');
      await assertEvenPixels(page, 'a phone upright');

      // The volume is kept: set here, it holds after a reload.
      await page.$eval('#volume', (slider) => {
        slider.value = '50';
        slider.dispatchEvent(new Event('input'));
      });
      await page.close();
      ({ page } = await openPage(context, server.url, phone, tapSound));
      assert.equal(await page.$eval('#volume', (slider) => slider.value), '50', 'the volume kept');

      // A tap on the picture is the key "Press any key" asks for.
      await tap(page, '#screen', 'the main menu after the calibration', 20);
      await tap(page, '#touch [data-key="1"]', 'the difficulty menu');
      await page.tap('#touch [data-key="5"]');
      await waitFor(page, () => seen.shows > 20, 'the game');
      // The page's Pause button holds the game, and a second tap lets it go on.
      await page.tap('#pause');
      await waitFor(page, () => Module.qm.paused(), 'a pause from the button', 5000);
      const held = await page.evaluate(() => [seen.shows, Module.qm.now(),
        getComputedStyle(document.getElementById('paused')).display,
        document.getElementById('pause').getAttribute('aria-pressed')]);
      assert.deepEqual(held.slice(2), ['flex', 'true'], 'the page marks the pause');
      await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 1000)));
      assert.deepEqual(await page.evaluate(() => [seen.shows, Module.qm.now()]), held.slice(0, 2),
                       'nothing moved while paused');
      await page.tap('#pause');
      await waitFor(page, () => !Module.qm.paused(), 'the end of the pause', 5000);
      for (const key of ['a', 'd', 'd', 'a']) await page.tap(`#touch [data-key="${key}"]`);

      // The game-over tune, at the kept volume: half the volume is a quarter of the
      // window's level at 100, a square wave peaking at 0.25.
      await waitFor(page, () => seen.tones > 0, 'the game-over tune', 120000);
      await waitFor(page, () => performance.now() - seen.lastShow > 500, 'the wait after "OH NO!"');
      const loudest = await page.evaluate(() => window.loudest);
      assert.ok(Math.abs(loudest - 0.25 * 0.5 * 0.5) < 0.006,
                `the tune at volume 50 peaks at 0.0625, not ${loudest}`);
      // A tap ends the wait under "OH NO!" (unless a steering tap the last frames had no
      // time to take ended it already), then three lines slide in and the name is asked
      // for; it is typed through the system's keyboard into the page's text field.
      const beforeSlides = await page.evaluate(() => seen.shows);
      if (await showsOhNo(page)) await page.tap('#screen');
      await waitFor(page, (n) => seen.shows >= n, 'the slides of the final score', 120000,
                    beforeSlides + 25);
      // Should that tap have come after a steering one that ended the wait, it is the
      // name's first letter by now: cleared, as a player would.
      for (const key of ['Backspace', 'Backspace']) await page.tap(`#touch [data-key="${key}"]`);
      await page.tap('#typing');
      await page.keyboard.type('Tom');
      await tap(page, '#touch [data-key="Enter"]', '"Congratulations!"');
      await tap(page, '#screen', 'the play-again question');
      await page.tap('#touch [data-key="n"]');
      await waitFor(page, () => seen.ended !== null, 'the end of the program', 10000);
      // The name's keys reached the game as typed keys, from the field as from a keyboard.
      const keys = (await page.evaluate(() => Module.qm.replay()))
        .split('\n').filter((line) => line.startsWith('key ')).map((line) => line.split(' ')[2]);
      assert.deepEqual(keys.slice(-6), ['T', 'o', 'm', 'Enter', 'Space', 'n'],
                       `the name typed, then Enter (${keys.join(' ')})`);

      // The run's link, watched on the phone: the Pause button holds it, Stop ends it.
      await page.tap('#copy-link');
      await waitFor(page, () => document.getElementById('link').value !== '', 'the link');
      const link = await page.$eval('#link', (field) => field.value);
      await page.close();
      ({ page } = await openPage(context, link, phone));
      assert.equal(await page.$eval('#stop', (button) => button.hidden), false,
                   'a Stop button for a playback');
      await page.tap('#pause');
      await waitFor(page, () => Module.qm.paused(), 'the link\'s run held', 5000);
      await page.tap('#stop');
      await waitFor(page, () => Module.qm.endLine() !== null, 'the link\'s run stopped', 10000);
      assert.match(await page.evaluate(() => Module.qm.endLine()),
                   /^replay: did not reach the recorded end, final score \d+$/);

      // Muted, and kept so.
      await page.tap('#mute');
      await page.close();
      ({ page } = await openPage(context, server.url, phone));
      assert.deepEqual(await page.$eval('#mute', (button) => [button.getAttribute('aria-pressed'),
                                                              button.textContent]),
                       ['true', 'Sound on'], 'the sound off is kept');
      await context.close();
    }

    // A phone on its side: the keys beside the picture, in sight; and in full screen,
    // upright or on its side, the keys go with the picture.
    for (const [width, height] of [[844, 390], [390, 844]]) {
      const where = `a phone of ${width}x${height}`;
      const context = await browser.createBrowserContext();
      const { page } = await openPage(context, server.url, { ...phone, width, height });
      if (width > height) {
        assertFourByThree(await pictureBox(page), where);
        await assertKeysInside(page, { x: 0, y: 0, width, height }, where);
      }
      await page.tap('#fullscreen');
      await waitFor(page, () => document.fullscreenElement !== null, `full screen on ${where}`);
      const frame = await page.evaluate(() => {
        const box = document.fullscreenElement.getBoundingClientRect();
        return { x: box.x, y: box.y, width: box.width, height: box.height };
      });
      assert.equal(await page.evaluate(() => document.fullscreenElement.contains(
        document.getElementById('touch'))), true, `${where}: the keys are in the full screen`);
      const box = await pictureBox(page);
      assertFourByThree(box, `full screen on ${where}`);
      assert.ok(box.x >= frame.x && box.x + box.width <= frame.x + frame.width + 0.5,
                `${where}: the picture inside the screen`);
      await assertKeysInside(page, frame, `full screen on ${where}`);
      await assertEvenPixels(page, `full screen on ${where}`);
      // And they play there: a tap on the picture, then the menu's keys.
      await tap(page, '#screen', `the main menu in full screen on ${where}`, 20);
      await tap(page, '#touch [data-key="1"]', `the difficulty menu in full screen on ${where}`);
      assert.equal(await page.evaluate(() => document.fullscreenElement !== null), true,
                   `${where}: still full screen`);
      await context.close();
    }
  } finally {
    await browser.close();
    await server.close();
  }
  assert.deepEqual(allErrors.flat(), [], 'no errors on the console');
  fs.rmSync(work, { recursive: true, force: true });
  console.log('screen test: all passed');
}

main().catch((error) => {
  console.error(error);
  console.error(`screen test: failed; its files are in ${work}`);
  process.exit(1);
});
