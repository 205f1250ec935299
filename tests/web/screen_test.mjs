// The page's picture and its keys as a player meets them, in Debian's Chromium at desktop
// and phone sizes: every game pixel the same size at any size of the page, measured on
// the screen as the window's sharp scaling is; full screen keeps the picture 4:3 in the
// middle, on black, with the on-screen keys inside it.
//
//   node screen_test.mjs --web BUILD-WEB
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import process from 'node:process';
import { launch, open, parseArguments, serve, waitForState } from './support.mjs';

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
  const shot = await (await page.$('#screen')).screenshot({ encoding: 'base64' });
  assert.equal(await page.evaluate(() => seen.shows), shows, 'the game drew over the stripes');
  return page.evaluate(async (shot, axis) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + shot;
    await image.decode();
    const flat = new OffscreenCanvas(image.width, image.height).getContext('2d');
    flat.drawImage(image, 0, 0);
    const seen = flat.getImageData(0, 0, image.width, image.height).data;
    const raster = Module.qm.raster();
    const rows = axis === 'rows';
    const count = rows ? raster.height : raster.width;
    const length = rows ? image.height : image.width;
    const middle = Math.floor((rows ? image.width : image.height) / 2);
    const level = (j) => seen[((rows ? j * image.width + middle : middle * image.width + j)) * 4] / 255;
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
        if (v > 0.02 && v < 0.98) grey += 1;
      }
      least = Math.min(least, weight);
      most = Math.max(most, weight);
      blended = Math.max(blended, grey);
    }
    return { share, least, most, blended };
  }, shot, axis);
}

async function assertEvenPixels(page, where) {
  for (const axis of ['rows', 'columns']) {
    const { share, least, most, blended } = await pixelSizes(page, axis);
    const said = `${where}, ${axis}: ${share.toFixed(3)} screen pixels each, ` +
                 `from ${least.toFixed(3)} to ${most.toFixed(3)}, ${blended} blended`;
    assert.ok(share > 2, `${said}: the picture is scaled up`);
    assert.ok(share - least < 0.15 && most - share < 0.15, `every game pixel alike (${said})`);
    assert.ok(blended <= 2, `an edge blends over one screen pixel at most (${said})`);
  }
}

function assertFourByThree(box, what) {
  assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.005,
            `${what}: the picture is 4:3, not ${box.width}x${box.height}`);
}

async function main() {
  const server = await serve(args.web);
  const browser = await launch();
  try {
    // At sizes that are no whole multiple of the picture, every game pixel is as large
    // as the next; rows of 2 and 3 screen rows side by side are what pixelated gives.
    for (const [width, height] of [[800, 600], [1280, 800]]) {
      const context = await browser.createBrowserContext();
      const { page } = await open(context, server.url, { width, height });
      const box = await pictureBox(page);
      assertFourByThree(box, `${width}x${height}`);
      await assertEvenPixels(page, `a page of ${width}x${height}`);
      await context.close();
    }

    // Full screen on a 16:9 screen: 4:3 in the middle, on black, the pixels still even.
    {
      const context = await browser.createBrowserContext();
      const { page } = await open(context, server.url, { width: 1920, height: 1080 });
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
  } finally {
    await browser.close();
    await server.close();
  }
  fs.rmSync(work, { recursive: true, force: true });
  console.log('screen test: all passed');
}

main().catch((error) => {
  console.error(error);
  console.error(`screen test: failed; its files are in ${work}`);
  process.exit(1);
});
