// The browser game as a player meets it, in Debian's Chromium: the title picture is the
// runner's to the pixel, before and after the canvas is scaled; a level-5 game played
// with keys, paused on a hidden page, ends with the screen and the record the runner
// gives when it replays the page's own input log; the record is still there after a
// reload; a level-5 game the runner recorded, picked on the page, plays to the runner's
// final screen and closing line without touching the page's record, while a damaged
// replay or one named past the page's folder is refused with its reason alone; a replay
// that waits at a menu through hundreds of polls after its last key ends at its recorded
// time; a damaged store is set aside and said once, and the record kept anew; two tabs
// racing for the record while a third holder stalls keep the best of them; a program the
// browser cannot fetch or compile is told on the page in the player's words; and no
// other error reaches the console.
//
//   node page_test.mjs --web BUILD-WEB --runner QUILLENMARSH-HEADLESS
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import process from 'node:process';
import zlib from 'node:zlib';
import {
  launch, open, parseArguments, serve, showsOhNo, waitForState, watchErrors,
} from './support.mjs';

const args = parseArguments(process.argv.slice(2), ['web', 'runner']);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qm-page-test-'));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function runner(...options) {
  const run = spawnSync(args.runner, options, { encoding: 'utf8' });
  if (run.error) throw run.error;
  return run;
}

// How many pixels of the picture `got` (a URL; the canvas itself when none) differ from
// the PNG at `url` (served beside the page), and the first that does.
function compareCanvasWith(page, url, got = null) {
  return page.evaluate(async (url, gotUrl) => {
    async function pixels(source) {
      const image = new Image();
      image.src = source;
      await image.decode();
      const flat = new OffscreenCanvas(image.width, image.height).getContext('2d');
      flat.drawImage(image, 0, 0);
      return flat.getImageData(0, 0, image.width, image.height).data;
    }
    const want = await pixels(url);
    const raster = Module.qm.raster();
    const got = gotUrl ? await pixels(gotUrl)
      : raster.getContext('2d').getImageData(0, 0, raster.width, raster.height).data;
    if (want.length !== got.length) return { sizes: [want.length, got.length] };
    let differing = 0;
    let first = null;
    for (let i = 0; i < want.length; i += 4) {
      if (want[i] !== got[i] || want[i + 1] !== got[i + 1] || want[i + 2] !== got[i + 2]) {
        differing += 1;
        if (first === null) first = { at: i / 4, want: [...want.slice(i, i + 3)],
                                      got: [...got.slice(i, i + 3)] };
      }
    }
    return { differing, first };
  }, url, got);
}

// The canvas as the player sees it, scaled on the page: every game pixel is drawn as a
// block of its own colour, softened at its edges at most, so the middle of each block is
// that pixel.
async function compareScaledWithCanvas(page) {
  const element = await page.$('#screen');
  const box = await element.boundingBox();
  const shot = await element.screenshot({ encoding: 'base64' });
  return page.evaluate(async (shot, box) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + shot;
    await image.decode();
    const flat = new OffscreenCanvas(image.width, image.height).getContext('2d');
    flat.drawImage(image, 0, 0);
    const seen = flat.getImageData(0, 0, image.width, image.height).data;
    const source = Module.qm.raster().getContext('2d').getImageData(0, 0, 320, 200).data;
    const sx = image.width / 320;
    const sy = image.height / 200;
    let differing = 0;
    for (let y = 0; y < 200; y += 1) {
      for (let x = 0; x < 320; x += 1) {
        const px = Math.floor((x + 0.5) * sx);
        const py = Math.floor((y + 0.5) * sy);
        const a = (py * image.width + px) * 4;
        const b = (y * 320 + x) * 4;
        if (seen[a] !== source[b] || seen[a + 1] !== source[b + 1] ||
            seen[a + 2] !== source[b + 2]) differing += 1;
      }
    }
    return { differing, width: box.width, height: box.height };
  }, shot, box);
}

// The bytes IndexedDB keeps for the page's BrickDat.brk, as hex; null when none.
function storedRecord(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('/save');
    request.onerror = () => reject(new Error('no IndexedDB'));
    request.onsuccess = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve(null); return; }
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA')
        .get('/save/BrickDat.brk');
      get.onsuccess = () => {
        db.close();
        const entry = get.result;
        resolve(entry && entry.contents
          ? Array.from(entry.contents, (b) => b.toString(16).padStart(2, '0')).join('')
          : null);
      };
      get.onerror = () => reject(get.error);
    };
  }));
}

const waitFor = (page, test, what, timeout = 60000, ...values) =>
  waitForState(page, test, what, work, timeout, ...values);

// Presses `key`, then waits until the screen has shown `more` changes and stood still
// for `ms`: the program waits for the next key.
async function press(page, key, what, more = 1, ms = 500) {
  const from = await page.evaluate(() => seen.shows);
  await page.keyboard.press(key);
  await waitFor(page, (n, ms) => seen.shows >= n && performance.now() - seen.lastShow > ms,
                what, 120000, from + more, ms);
}

let extra = null;  // what the server gives besides the build, added to as the test goes

const kDesktop = { width: 1200, height: 1000 };

// A best score set on level 5 with the name "Al", and "n" to the play-again question.
const kLevel5Keys = '0.1:Space 3:1 4:5 9:x 11:A 11.5:l 12:Enter 14:x 15:n';

// The runner's recording of a level-5 game, its closing line when it plays it back, and
// its screen just before the end.
function recordLevel5Game() {
  const file = path.join(work, 'level5.rpl');
  const shot = path.join(work, 'level5.png');
  const recordDir = path.join(work, 'level5-recorded');
  const playDir = path.join(work, 'level5-played');
  fs.mkdirSync(recordDir);
  fs.mkdirSync(playDir);
  const made = runner('--dir', recordDir, '--keys', kLevel5Keys, '--record', file);
  assert.equal(made.status, 0, made.stderr);
  const end = Number(/ended at ([0-9.]+)/.exec(made.stdout)[1]);
  const played = runner('--dir', playDir, '--replay', file,
                        '--shot', `${(end - 1e-6).toFixed(6)}:${shot}`);
  assert.equal(played.status, 0, played.stdout + played.stderr);
  const line = /^replay: reached the recorded end, final score \d+$/m.exec(played.stdout);
  assert.ok(line, played.stdout);
  return { file, text: fs.readFileSync(file, 'latin1'), line: line[0], shot: fs.readFileSync(shot) };
}

// FNV-1a 64 of a replay's text, as its check line gives it.
function replayCheck(text) {
  let hash = 0xcbf29ce484222325n;
  for (const byte of Buffer.from(text, 'latin1')) {
    hash = ((hash ^ BigInt(byte)) * 0x100000001b3n) & 0xffffffffffffffffn;
  }
  return hash.toString(16).padStart(16, '0');
}

// A run that waits at the main menu until it is stopped, given `more` idle polls past its
// last key (as a window that wakes for every event makes), its check made again; and the
// runner's closing line for it.
function recordLongWait(more) {
  const recorded = path.join(work, 'wait.rpl');
  const dir = path.join(work, 'wait-recorded');
  fs.mkdirSync(dir);
  const made = runner('--dir', dir, '--keys', '0.1:Space', '--until', '4', '--record', recorded);
  assert.equal(made.status, 124, made.stderr);
  const text = fs.readFileSync(recorded, 'latin1')
    .replace(/^end (\d+) (\d+) /m, (all, polls, steps) =>
      `end ${Number(polls) + more} ${Number(steps) + more} `)
    .replace(/^check [0-9a-f]+\n$/m, '');
  const forged = `${text}check ${replayCheck(text)}\n`;
  const file = path.join(work, 'long-wait.rpl');
  fs.writeFileSync(file, forged, 'latin1');
  const playDir = path.join(work, 'wait-played');
  fs.mkdirSync(playDir);
  const played = runner('--dir', playDir, '--replay', file);
  // Stopped as the recording was, by its time running out.
  assert.equal(played.status, 124, played.stdout + played.stderr);
  const line = /^replay: reached the recorded end, final score \d+$/m.exec(played.stdout);
  assert.ok(line, played.stdout);
  return { text: forged, line: line[0] };
}

// A level-5 game with no steering, from the title to its name entry: the ball falls at
// once, "OH NO!" waits for a key, and the final score slides in.
async function playToNameEntry(page) {
  await press(page, 'x', 'the main menu after the calibration', 20);
  await press(page, '1', 'the difficulty menu');
  await page.keyboard.press('5');
  await waitFor(page, () => seen.tones > 0, 'the game-over tune', 120000);
  await waitFor(page, () => performance.now() - seen.lastShow > 500, 'the wait after "OH NO!"');
  const beforeSlides = await page.evaluate(() => seen.shows);
  if (await showsOhNo(page)) await page.keyboard.press(' ');
  await waitFor(page, (n) => seen.shows >= n, 'the slides of the final score', 120000,
                beforeSlides + 25);
}

// From the name entry's end to the program's: the score of the game, from its replay.
async function finishAndScore(page) {
  await press(page, ' ', 'the play-again question');
  await page.keyboard.press('n');
  await waitFor(page, () => seen.ended !== null, 'the end of the program', 10000);
  const replay = await page.evaluate(() => Module.qm.replay());
  return Number(/^end .* score (\d+)$/m.exec(replay)[1]);
}

// The 25 bytes of a record, as the game writes them: the name in 15, the score's text in 10.
const recordBytes = (name, score) => name.padEnd(15) + ` ${score}`.padEnd(10);
const hex = (text) => Buffer.from(text, 'latin1').toString('hex');

// A page of the game's origin that runs nothing, to set up and look at its storage.
const kBlank = '/blank.html';

// Every IndexedDB database of the page's origin with everything in it, for comparing.
function everyStore(page) {
  return page.evaluate(async () => {
    const asked = (r) => new Promise((resolve, reject) => {
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
    const out = {};
    for (const { name } of await indexedDB.databases()) {
      const db = await asked(indexedDB.open(name));
      out[name] = {};
      for (const storeName of db.objectStoreNames) {
        const store = db.transaction(storeName).objectStore(storeName);
        const [keys, values] = await Promise.all([asked(store.getAllKeys()),
                                                  asked(store.getAll())]);
        out[name][storeName] = keys.map((key, i) => {
          const v = values[i];
          const shown = v && v.contents instanceof Uint8Array
            ? { mode: v.mode, contents: new TextDecoder('latin1').decode(v.contents) }
            : v && typeof v === 'object' && 'mode' in v ? { mode: v.mode } : v;
          return [String(key).replace(/set aside [0-9-]+ [0-9:]+/, 'set aside WHEN'), shown];
        });
      }
      db.close();
    }
    const named = {};
    for (const name of Object.keys(out)) {
      named[name.replace(/set aside [0-9-]+ [0-9:]+/, 'set aside WHEN')] = out[name];
    }
    return named;
  });
}

// The store as a damaged page left it: a database "/save" at `version` whose upgrade puts
// in `stores` (object store name to [key, value] pairs; contents given as text).
function plantStore(page, version, stores) {
  return page.evaluate((version, stores) => new Promise((resolve, reject) => {
    const request = indexedDB.open('/save', version);
    request.onupgradeneeded = () => {
      for (const [storeName, entries] of Object.entries(stores)) {
        const store = request.result.createObjectStore(storeName);
        for (const [key, value] of entries) {
          const v = value && value.contents !== undefined
            ? { ...value, timestamp: new Date(),
                contents: Uint8Array.from(value.contents, (c) => c.charCodeAt(0)) }
            : value;
          store.put(v, key);
        }
      }
    };
    request.onsuccess = () => { request.result.close(); resolve(); };
    request.onerror = () => reject(request.error);
  }), version, stores);
}

// Each damaged store the page meets is set aside whole, or the damaged entry in it, and
// said once; a new record is then kept as on a first visit. An older store of the page's
// own making is taken up without a word.
async function damagedStores(browser, server) {
  const kFile = 0o100644;
  const kFolder = 0o40755;
  const old = recordBytes('Old', 580);
  const fresh = (extra) => ({ '/save': { FILE_DATA: extra } });
  const rows = [
    { what: 'a store of another version',
      version: 30, stores: { FILE_DATA: [['/save/BrickDat.brk', { mode: kFile, contents: old }]] },
      said: 'of another version',
      after: { '/save (set aside WHEN)': { FILE_DATA: [['/save/BrickDat.brk',
                                                        { mode: kFile, contents: old }]] } } },
    { what: 'a store without its object store',
      version: 21, stores: { notes: [['note', 'kept']] },
      said: 'without its files',
      after: { '/save (set aside WHEN)': { notes: [['note', 'kept']] } } },
    { what: 'a folder in place of BrickDat.brk',
      version: 21, stores: { FILE_DATA: [['/save/BrickDat.brk', { mode: kFolder }]] },
      said: 'BrickDat.brk was no file',
      after: fresh([['/save/BrickDat.brk (set aside WHEN)', { mode: kFolder }]]) },
    { what: 'an older store of the page\'s', version: 1, stores: {}, said: null, after: {} },
    { what: 'the store as an earlier page kept it', version: 21,
      stores: { FILE_DATA: [['/save', { mode: kFolder }],
                            ['/save/BrickDat.brk', { mode: kFile, contents: recordBytes('Old', 1) }]] },
      said: null, after: fresh([['/save', { mode: kFolder }]]) },
  ];
  await Promise.all(rows.map(async (row) => {
    const context = await browser.createBrowserContext();
    const setUp = await context.newPage({ type: 'window' });
    await setUp.goto(server.url + kBlank.slice(1));
    await plantStore(setUp, row.version, row.stores);
    const { page, errors } = await open(context, server.url, { width: 1200, height: 1000 },
                                         undefined, { type: 'window' });
    if (row.said) {
      await waitFor(page, () => !document.getElementById('store-notice').hidden,
                    `the word on ${row.what}`, 30000);
    }
    await playToNameEntry(page);
    for (const key of ['N', 'e', 'w']) await page.keyboard.press(key);
    await press(page, 'Enter', `"Congratulations!" after ${row.what}`);
    const score = await finishAndScore(page);
    const notice = await page.evaluate(() => {
      const n = document.getElementById('store-notice');
      return n.hidden ? null : n.textContent;
    });
    if (row.said) {
      assert.ok(notice && notice.includes(row.said), `${row.what}: the page says "${notice}"`);
    } else {
      assert.equal(notice, null, `${row.what}: nothing to say`);
    }
    const stored = await everyStore(setUp);
    const record = recordBytes('New', score);
    const files = [...((row.after['/save'] || {}).FILE_DATA || []),
                   ['/save/BrickDat.brk', { mode: kFile, contents: record }]];
    files.sort(([a], [b]) => (a < b ? -1 : 1));
    assert.deepEqual(stored, { ...row.after, '/save': { FILE_DATA: files } },
                     `${row.what}: what the browser keeps`);
    // Said once: the next visit finds a sound store and the record in it.
    await page.reload();
    await page.waitForFunction(() => Module.qm && Module.qm.firstShow() !== null);
    await page.evaluate(() => {
      window.seen = { shows: 0, lastShow: performance.now(), tones: 0, ended: null };
      Module.qm.on('show', () => { seen.shows += 1; seen.lastShow = performance.now(); });
    });
    await press(page, 'x', 'the main menu after the calibration', 20);
    await press(page, '3', 'the best of the best');
    assert.equal(await page.evaluate(() => document.getElementById('store-notice').hidden), true,
                 `${row.what}: said only once`);
    assert.equal(await storedRecord(page), hex(record), `${row.what}: the record kept`);
    assert.deepEqual(errors, [], `${row.what}: no errors on the console`);
    await context.close();
  }));
}

// Two tabs end their games while a third holder of the record's lock stalls for 5 s and
// then stores a record of its own: each tab waits for it, says so, reads the record again
// and writes only a better one. The best of the three is kept, whole.
async function racingTabs(browser, server) {
  const rows = [
    { what: 'a holder that stores a better record', holder: ['Zed', 99999] },
    { what: 'a holder that stores a worse record', holder: ['Low', 1] },
  ];
  await Promise.all(rows.map(async (row) => {
    const context = await browser.createBrowserContext();
    const holder = await context.newPage({ type: 'window' });
    await holder.goto(server.url + kBlank.slice(1));
    const tabs = [];
    for (const name of ['Ann', 'Bob']) {
      const { page, errors } = await open(context, server.url, { width: 1200, height: 1000 },
                                         undefined, { type: 'window' });
      tabs.push({ name, page, errors });
    }
    await Promise.all(tabs.map(async ({ name, page }) => {
      await playToNameEntry(page);
      for (const key of name) await page.keyboard.press(key);
    }));
    await holder.evaluate(() => new Promise((taken) => {
      navigator.locks.request('quillenmarsh /save/BrickDat.brk', () => {
        window.takenAt = performance.now();
        taken();
        return new Promise((letGo) => { window.letGo = letGo; });
      });
    }));
    for (const { page } of tabs) await page.keyboard.press('Enter');
    for (const { name, page } of tabs) {
      await waitFor(page, () => document.getElementById('waiting').classList.contains('on'),
                    `${name}'s word that another game has the record`, 30000);
      assert.equal(await page.evaluate(() => document.getElementById('waiting').textContent),
                   'waiting for another game to finish with the record');
    }
    // The holder stalls for 5 s in all, then stores its record and lets go.
    await holder.evaluate((bytes) => new Promise((done) => {
      setTimeout(() => {
        const request = indexedDB.open('/save', 21);
        request.onsuccess = () => {
          const db = request.result;
          const t = db.transaction('FILE_DATA', 'readwrite');
          t.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 0o100644,
            contents: Uint8Array.from(bytes, (c) => c.charCodeAt(0)) }, '/save/BrickDat.brk');
          t.oncomplete = () => { db.close(); window.letGo(); done(); };
        };
      }, Math.max(0, window.takenAt + 5000 - performance.now()));
    }), recordBytes(...row.holder));
    const scores = [];
    for (const { name, page } of tabs) {
      await waitFor(page, () => !document.getElementById('waiting').classList.contains('on'),
                    `${name}'s turn at the record`, 30000);
      await waitFor(page, () => performance.now() - seen.lastShow > 500,
                    `${name}'s word on the record`);
      scores.push(await finishAndScore(page));
    }
    const entries = [[row.holder[0], row.holder[1]], ['Ann', scores[0]], ['Bob', scores[1]]];
    const best = Math.max(...entries.map(([, s]) => s));
    const stored = Buffer.from(await storedRecord(tabs[0].page), 'hex').toString('latin1');
    assert.ok(entries.some(([name, s]) => s === best && stored === recordBytes(name, s)),
              `${row.what}: "${stored}" is the best of ${JSON.stringify(entries)}`);
    for (const { errors } of tabs) assert.deepEqual(errors, [], `${row.what}: no errors`);
    await context.close();
  }));
}

// The page's last words once its program ended: the closing line of a playback, or why
// the replay could not be played.
async function endLineOf(page, what, timeout) {
  await waitFor(page, () => window.Module && Module.qm && Module.qm.endLine() !== null, what,
                timeout);
  return page.evaluate(() => [Module.qm.endLine(),
    getComputedStyle(document.getElementById('ended')).display,
    document.getElementById('end-line').textContent]);
}

// A replay's text with its check made again for what it holds, as a writer's would be.
function withCheck(text) {
  const body = text.slice(0, text.indexOf('check ') >= 0 ? text.lastIndexOf('\ncheck ') + 1 : 0);
  let hash = 0xcbf29ce484222325n;
  for (const byte of Buffer.from(body, 'latin1')) {
    hash = ((hash ^ BigInt(byte)) * 0x100000001b3n) & 0xffffffffffffffffn;
  }
  return `${body}check ${hash.toString(16).padStart(16, '0')}\n`;
}

async function main() {
  const title = path.join(work, 'title.png');
  const shots = runner('--dir', work, '--shot', `1.0:${title}`, '--until', '1.5');
  assert.equal(shots.status, 124, shots.stderr);
  const level5 = recordLevel5Game();
  const longWait = recordLongWait(400);
  // One clock reading changed by a digit, its check left as it was.
  const damaged = level5.text.replace(/^(clock \d+ \d*)(\d)/m,
                                      (all, head, digit) => head + ((Number(digit) + 1) % 10));
  assert.notEqual(damaged, level5.text);
  extra = { '/shots/title.png': fs.readFileSync(title), '/shots/level5.png': level5.shot,
            '/level5.rpl': level5.text, '/damaged.rpl': damaged,
            '/long-wait.rpl': longWait.text, [kBlank]: '<!doctype html><title>blank</title>' };
  const server = await serve(args.web, extra);
  const browser = await launch();
  const allErrors = [];
  try {
    // The title picture, pixel for pixel as the runner shows it, and as big as the page
    // lets it be at 4:3 with every pixel a sharp block.
    {
      const context = await browser.createBrowserContext();
      const { page, errors } = await open(context, server.url, kDesktop);
      await sleep(300);
      const flat = await compareCanvasWith(page, '/shots/title.png');
      assert.deepEqual(flat, { differing: 0, first: null }, 'the title picture in the canvas');
      const scaled = await compareScaledWithCanvas(page);
      assert.equal(scaled.differing, 0, 'the scaled canvas shows each pixel as a block');
      assert.ok(Math.abs(scaled.width / scaled.height - 4 / 3) < 0.01,
                `the picture is 4:3, not ${scaled.width}x${scaled.height}`);
      assert.ok(scaled.width >= 960, `the picture fills the page (${scaled.width} wide)`);
      allErrors.push(...errors);
      await context.close();
    }

    // The canvas takes the raster of the screen's mode, 360x400 at the main menu (the text
    // mode's 9x16 cells) and 320x200 in a game, and either stands 4:3 at every size of
    // the page.
    {
      const context = await browser.createBrowserContext();
      const { page, errors } = await open(context, server.url, { width: 1200, height: 1000 });
      const raster = () => page.evaluate(() => {
        const r = Module.qm.raster();
        return `${r.width}x${r.height}`;
      });
      const shownAt4To3 = async (what) => {
        for (const [width, height] of [[1200, 1000], [800, 600], [1366, 768], [600, 900]]) {
          await page.setViewport({ width, height });
          await waitFor(page, () => {
            const canvas = document.getElementById('screen');
            const box = canvas.getBoundingClientRect();
            return box.width > 0 && canvas.width === Math.round(box.width * devicePixelRatio);
          }, `${what}: the canvas at ${width}x${height}`);
          const box = await page.evaluate(() => {
            const b = document.getElementById('screen').getBoundingClientRect();
            return { width: b.width, height: b.height };
          });
          assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01,
                    `${what} at ${width}x${height}: ${box.width}x${box.height} is not 4:3`);
        }
        await page.setViewport({ width: 1200, height: 1000 });
      };
      assert.equal(await raster(), '320x200', 'the title picture');
      await press(page, 'x', 'the main menu after the calibration', 20);
      assert.equal(await raster(), '360x400', 'the main menu in the text mode');
      await shownAt4To3('the main menu');
      await press(page, '1', 'the difficulty menu');
      await page.keyboard.press('5');
      await waitFor(page, () => Module.qm.raster().width === 320, 'the game on the graphics screen');
      assert.equal(await raster(), '320x200', 'a game');
      await shownAt4To3('a game');
      allErrors.push(...errors);
      await context.close();
    }

    // A whole game on level 5, a pause on the way, a new record, the page's end; then a
    // reload finds the record kept.
    {
      const context = await browser.createBrowserContext();
      await context.overridePermissions(server.url.replace(/\/$/, ''),
                                        ['clipboard-read', 'clipboard-sanitized-write']);
      const { page, errors } = await open(context, server.url, kDesktop);
      assert.equal(await storedRecord(page), null, 'a new page keeps no record yet');
      await press(page, 'x', 'the main menu after the calibration', 20);
      await press(page, '1', 'the difficulty menu');
      await page.keyboard.press('5');
      await sleep(300);
      // Steering for a while, the same moves every run; then the ball falls.
      let seed = 5;
      for (let i = 0; i < 16; i += 1) {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        await page.keyboard.press(seed % 2 ? 'a' : 'd');
        await sleep(60 + (seed % 120));
      }

      // A hidden page holds the game: nothing moves and the clock stands.
      const before = await page.evaluate(() => [seen.shows, Module.qm.now()]);
      const other = await context.newPage();
      await other.bringToFront();
      await waitFor(page, () => document.hidden && Module.qm.paused(), 'a pause when hidden',
                    5000);
      const held = await page.evaluate(() => [seen.shows, Module.qm.now()]);
      await sleep(2000);
      const after = await page.evaluate(() => [seen.shows, Module.qm.now(),
        getComputedStyle(document.getElementById('paused')).display]);
      assert.deepEqual(after.slice(0, 2), held, 'nothing moved while the page was hidden');
      assert.equal(after[2], 'flex', 'the page marks the pause');
      assert.ok(held[1] - before[1] < 1, 'the clock stopped as the page was hidden');
      await page.bringToFront();
      await other.close();
      await page.keyboard.press('q');  // the key that resumes is the page's
      await waitFor(page, () => !Module.qm.paused() && seen.shows > 0, 'the end of the pause');

      await waitFor(page, () => seen.tones > 0, 'the game-over tune', 120000);
      await waitFor(page, () => performance.now() - seen.lastShow > 500, 'the wait after "OH NO!"');
      // The tune sounds on an audio clock that runs only while there is sound.
      assert.equal(await page.evaluate(() => Module.qm.audioState()), 'running',
                   'the sound runs for the tune');
      // Three lines slide in, one column a step, then the name is asked for under a
      // cursor that never stands still. A steering key the last frames had no time to
      // take ends the wait by itself; a Space pressed then would wait in the queue and
      // become the name's first letter.
      const beforeSlides = await page.evaluate(() => seen.shows);
      if (await showsOhNo(page)) await page.keyboard.press(' ');
      await waitFor(page, (n) => seen.shows >= n, 'the slides of the final score', 120000,
                    beforeSlides + 25);
      // The page rests its sound 2 s after the last tone; a busy machine may take a while
      // to get there, but it must.
      await waitFor(page, () => Module.qm.audioState() === 'suspended',
                    'the sound resting once the game is quiet', 15000);
      // Should the Space have come after a steering key that ended the wait, it is the
      // name's first letter by now: cleared, as a player would.
      for (const key of ['Backspace', 'Backspace', 'W', 'e', 'b']) await page.keyboard.press(key);
      await press(page, 'Enter', '"Congratulations!"');
      const record = await storedRecord(page);
      assert.ok(record !== null && record.length === 50,
                `the new record is kept in IndexedDB (${record})`);
      assert.ok(record.startsWith('576562'), `the record holds the name "Web" (${record})`);
      await press(page, ' ', 'the play-again question');
      // The screen the game ends on, as the page shows it before its last key.
      const last = await page.evaluate(() => ({
        at: Module.qm.now(), png: Module.qm.raster().toDataURL('image/png') }));
      await page.keyboard.press('n');
      await waitFor(page, () => seen.ended !== null, 'the end of the program', 10000);
      assert.equal(await page.evaluate(() => seen.ended), 0);
      assert.equal(await page.evaluate(() =>
        getComputedStyle(document.getElementById('ended')).display), 'flex',
                   'the page says the program ended');

      // The runner, replaying the page's own input log, ends on the same screen with the
      // same record.
      const replay = await page.evaluate(() => Module.qm.replay());
      assert.ok(replay && replay.startsWith('quillenmarsh replay '), 'the page keeps a replay');
      const replayFile = path.join(work, 'page.rpl');
      const finalShot = path.join(work, 'final.png');
      fs.writeFileSync(replayFile, replay);
      const replayed = (name, ...more) => {
        const dir = path.join(work, name);
        fs.mkdirSync(dir);
        const run = runner('--replay', replayFile, '--dir', dir, ...more);
        assert.equal(run.status, 0, run.stdout + run.stderr);
        assert.match(run.stdout, /replay: reached the recorded end/);
        return { dir, out: run.stdout };
      };
      // The replay keeps the page's polls, not its times: the screen before the last key
      // is the one the runner shows just before its own end.
      const first = replayed('replayed');
      const end = Number(/ended at ([0-9.]+)/.exec(first.out)[1]);
      replayed('shot', '--shot', `${(end - 1e-6).toFixed(6)}:${finalShot}`);
      const replayDir = first.dir;
      extra['/shots/final.png'] = fs.readFileSync(finalShot);
      assert.deepEqual(await compareCanvasWith(page, '/shots/final.png', last.png),
                       { differing: 0, first: null }, 'the final screen, page and runner');
      assert.equal(fs.readFileSync(path.join(replayDir, 'BrickDat.brk')).toString('hex'), record,
                   'the record, page and runner');

      // "Copy a link to this run": a fresh profile opening the link watches the run to the
      // closing line and the last picture of the runner's --replay of the same run.
      await page.click('#copy-link');
      await waitFor(page, () => !document.getElementById('link-said').hidden, 'the link', 10000);
      const link = await page.$eval('#link', (field) => field.value);
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), link,
                   'the link is on the clipboard');
      assert.ok(link.startsWith(`${server.url}#run=`) && link.length < 2000,
                `a link of a level-5 game well under 2000 characters (${link.length})`);
      console.log(`page test: the level-5 game's link has ${link.length} characters`);
      {
        const fresh = await browser.createBrowserContext();
        const watched = await open(fresh, link, kDesktop);
        const closing = /^replay: .*$/m.exec(first.out)[0];
        assert.deepEqual(await endLineOf(watched.page, 'the end of the link\'s run', 60000),
                         [closing, 'flex', closing], 'the closing line, link and runner');
        assert.deepEqual(await compareCanvasWith(watched.page, '/shots/final.png'),
                         { differing: 0, first: null }, 'the last picture, link and runner');
        assert.equal(await watched.page.evaluate(() =>
          document.getElementById('playing').innerText),
                     'Played with no record kept\nReplay link.rpl: Pause holds it, Escape stops it',
                     'above the picture, the record the run was played against');
        allErrors.push(...watched.errors);
        await fresh.close();
      }

      // Started again, the page reads the record back before the program begins.
      const again = await page.$('#again');
      await Promise.all([page.waitForNavigation(), again.click()]);
      await page.waitForFunction(() => Module.qm && Module.qm.firstShow() !== null);
      assert.equal(await storedRecord(page), record, 'the record survives the reload');

      // The runner's level-5 game, picked on the page, plays in real time to the runner's
      // end; it sets a record of its own, but in the page's memory, not in IndexedDB.
      const picker = await page.$('#replay-file');
      await Promise.all([page.waitForNavigation(), picker.uploadFile(level5.file)]);
      const [line, shown, said] = await endLineOf(page, 'the end of the playback', 60000);
      assert.equal(line, level5.line, 'the closing line, page and runner');
      assert.deepEqual([shown, said], ['flex', level5.line], 'the page shows the closing line');
      assert.deepEqual(await compareCanvasWith(page, '/shots/level5.png'),
                       { differing: 0, first: null }, 'the playback\'s final screen');
      assert.equal(await storedRecord(page), record, 'a playback leaves the record alone');

      // The runner's link to its own level-5 game, given this page's address, plays here
      // to its recorded end, and the page's record stays as it was.
      const runnerLink = runner('--link', level5.file, '--page', server.url);
      assert.equal(runnerLink.status, 0, runnerLink.stderr);
      await page.goto('about:blank');
      await page.goto(runnerLink.stdout.trim());
      assert.deepEqual(await endLineOf(page, 'the end of the runner\'s link', 60000),
                       [level5.line, 'flex', level5.line], 'the runner\'s link, played');
      assert.deepEqual(await compareCanvasWith(page, '/shots/level5.png'),
                       { differing: 0, first: null }, 'the runner\'s link\'s final screen');
      assert.equal(await storedRecord(page), record, 'a link\'s playback leaves the record alone');

      // Pause holds a link's run, and Escape stops it short of its end.
      await page.goto('about:blank');
      await page.goto(runnerLink.stdout.trim());
      await waitFor(page, () => Module.qm.firstShow() !== null, 'a link\'s run under way', 20000);
      await page.keyboard.press('Pause');
      await waitFor(page, () => Module.qm.paused(), 'a link\'s run held', 5000);
      const heldAt = await page.evaluate(() => Module.qm.now());
      await sleep(500);
      assert.equal(await page.evaluate(() => Module.qm.now()), heldAt, 'a held run stands');
      await page.keyboard.press('q');
      await waitFor(page, () => !Module.qm.paused(), 'a link\'s run going on', 5000);
      await page.keyboard.press('Escape');
      const [stopped] = await endLineOf(page, 'a link\'s run stopped', 20000);
      assert.match(stopped, /^replay: did not reach the recorded end, final score \d+$/);

      // Replays the page will not play: each is told, and nothing else happens; the keys
      // of a playback that never began are not offered either.
      for (const [name, why] of [
        ['damaged.rpl', 'quillenmarsh: damaged.rpl: damaged: its check does not match what it holds'],
        ['../level5.rpl',
         'quillenmarsh: "../level5.rpl": a replay is named by a plain file name beside the page'],
      ]) {
        await page.goto(`${server.url}?replay=${encodeURIComponent(name)}`);
        assert.deepEqual(await endLineOf(page, `the refusal of ${name}`, 20000),
                         [why, 'flex', why], name);
        assert.equal(await page.evaluate(() => document.getElementById('playing').innerText),
                     '', `nothing but the reason for ${name}`);
      }
      assert.equal(await storedRecord(page), record, 'a refused replay leaves the record alone');

      // Past its last key a playback runs its polls at once and waits only for its
      // recorded end, 4 s in: a second a poll would be minutes.
      await page.goto(`${server.url}?replay=long-wait.rpl`);
      assert.deepEqual(await endLineOf(page, 'the recorded end of a long wait', 30000),
                       [longWait.line, 'flex', longWait.line], 'a long wait played at its pace');
      allErrors.push(...errors);
      await context.close();
    }

    // Links the page will not play: each refused with its line, nothing played, the page
    // still usable and the console quiet.
    {
      const context = await browser.createBrowserContext();
      const { page, errors } = await open(context, server.url, kDesktop);
      const code = (text) => zlib.deflateSync(Buffer.from(text, 'latin1')).toString('base64url');
      const level5Code = code(level5.text);
      const version = /^program (.*)$/m.exec(level5.text)[1];
      const otherVersion = withCheck(level5.text.replace(/^program .*$/m, 'program 0.9'));
      // A step count its recorded time cannot hold would keep the page playing for ever.
      const forged = withCheck(level5.text.replace(/^end \d+ \d+ /m,
                                                   'end 1000000000000000 1000000000000000 '));
      const forgedLines = forged.split('\n');
      const forgedEnd = forgedLines.findIndex((l) => l.startsWith('end '));
      const forgedTime = forgedLines[forgedEnd].split(' ')[3];
      for (const [what, run, why] of [
        ['an empty run', '', "the link carries no run"],
        ['no base64url', 'not*base64url', "the link's run is not base64url"],
        ['a truncated deflate', level5Code.slice(0, 200), "the link's run is cut short"],
        ['bytes after the end', level5Code + code('more'), "the link's run has bytes after its end"],
        ['40 KB inflating to 40 MiB', zlib.deflateSync(Buffer.alloc(40 << 20)).toString('base64url'),
         "the link's run inflates to more than 1 MiB, which no replay is"],
        ['100 MiB of zeros', zlib.deflateSync(Buffer.alloc(100 << 20)).toString('base64url'),
         "the link's run is longer than 65536 characters, which no replay's is"],
        ['a digit changed', code(damaged),
         'link.rpl: damaged: its check does not match what it holds'],
        ['another version', code(otherVersion),
         `link.rpl: recorded by Quillenmarsh 0.9, but this is ${version}`],
        ['a forged step count', code(forged),
         `link.rpl: line ${forgedEnd + 1}: the end's 1000000000000000 steps are more than its ` +
         `${forgedTime} seconds can hold`],
      ]) {
        await page.goto('about:blank');
        await page.goto(`${server.url}#run=${run}`);
        const line = `quillenmarsh: ${why}`;
        assert.deepEqual(await endLineOf(page, `the refusal of ${what}`, 20000),
                         [line, 'flex', line], what);
        assert.deepEqual(await page.evaluate(() => [document.getElementById('playing').innerText,
                                                    Module.qm.firstShow()]),
                         ['', null], `nothing of ${what} played`);
        await Promise.all([page.waitForNavigation(), page.click('#again')]);
        await page.waitForFunction(() => Module.qm && Module.qm.firstShow() !== null,
                                   { timeout: 20000 });
        assert.equal(await page.evaluate(() => Module.qm.givenReplay()), null,
                     `after ${what}, a game`);
      }
      allErrors.push(...errors);
      await context.close();
    }

    await damagedStores(browser, server);
    await racingTabs(browser, server);

    // A program the browser cannot fetch or compile is told on the page in the player's
    // words, not left as a black canvas; also when the compile has failed before the
    // page's script runs, which holding back the program's script makes sure of.
    for (const [what, served, why, alsoOnConsole] of [
      ['a missing program', null, "the game's program file could not be loaded (404)",
       /^request failed: .*\/quillenmarsh\.wasm$|Failed to load resource: .* 404/],
      ['a damaged download', Buffer.from('not a program'),
       "the game's program file is damaged; loading the page again may mend it", null],
    ]) {
      const broken = await serve(args.web, { '/quillenmarsh.wasm': served });
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      const errors = watchErrors(page);
      await page.setRequestInterception(true);
      page.on('request', (request) => {
        if (request.url().endsWith('/quillenmarsh.js')) setTimeout(() => request.continue(), 500);
        else request.continue();
      });
      await page.goto(broken.url);
      const line = `quillenmarsh: the program cannot start: ${why}`;
      assert.deepEqual(await endLineOf(page, `the page's word on ${what}`, 20000),
                       [line, 'flex', line], what);
      // The browser's own word on a missing file, and the page's: nothing else.
      const others = errors.filter((error) => !(alsoOnConsole && alsoOnConsole.test(error)));
      assert.equal(others.length, 1, others.join('\n'));
      assert.match(others[0], /the program cannot start/);
      await context.close();
      await broken.close();
    }
  } finally {
    await browser.close();
    await server.close();
  }
  assert.deepEqual(allErrors, [], 'no errors on the console');
  fs.rmSync(work, { recursive: true, force: true });
  console.log('page test: all passed');
}

main().catch((error) => {
  console.error(error);
  console.error(`page test: failed; its files are in ${work}`);
  process.exit(1);
});
