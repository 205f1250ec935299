// The page as an app in Debian's Chromium: loaded once, it is reported installable and
// keeps its files for its version; with the browser offline (the page's and its service
// worker's network both cut by the DevTools protocol) a reload starts the game from those
// files alone, a level-5 game sets a record, and the next offline reload starts with that
// record. A newer version's bundle then served at the same address is what the next load
// plays; its files replace the old version's cache, and the record is still there.
// Nothing is ever asked of another origin.
//
//   node offline_test.mjs --web BUILD-WEB --update NEWER-BUILD-WEB
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import process from 'node:process';
import { launch, parseArguments, serve, watchErrors } from './support.mjs';

const args = parseArguments(process.argv.slice(2), ['web', 'update']);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qm-offline-test-'));
const site = path.join(work, 'site');

// The files a build's site is made of, put where the server serves them, in place of the
// ones there: the same address, another version.
function publish(build) {
  fs.rmSync(site, { recursive: true, force: true });
  const files = fs.readFileSync(path.join(build, 'site-files.txt'), 'utf8').split('\n')
    .filter((line) => line !== '');
  for (const file of files) {
    fs.mkdirSync(path.dirname(path.join(site, file)), { recursive: true });
    fs.copyFileSync(path.join(build, file), path.join(site, file));
  }
  const version = /<span id="version">([^<]+)<\/span>/.exec(
    fs.readFileSync(path.join(build, 'index.html'), 'utf8'))[1];
  return { version, files: files.filter((file) => !['sw.js', 'LICENSE'].includes(file)) };
}

// On a failure the page's screen is kept beside the test's other files.
const waitFor = (page, test, what, timeout = 60000, ...values) =>
  page.waitForFunction(test, { timeout, polling: 50 }, ...values).catch(async () => {
    await page.screenshot({ path: path.join(work, 'failed.png') }).catch(() => {});
    throw new Error(`the page never got to ${what}`);
  });

// A load of the page, to its first frame; counts its shows and tones and tells its end.
async function load(page, url) {
  await page.goto(url);
  await waitFor(page, () => window.Module && Module.qm && Module.qm.firstShow() !== null,
                'its first frame', 20000);
  await page.evaluate(() => {
    window.seen = { shows: 0, lastShow: performance.now(), tones: 0, ended: null };
    Module.qm.on('show', () => { seen.shows += 1; seen.lastShow = performance.now(); });
    Module.qm.on('tone', () => { seen.tones += 1; });
    Module.qm.on('end', (status) => { seen.ended = status; });
  });
  return page.evaluate(() => document.getElementById('version').textContent);
}

// Presses `key`, then waits until the screen has shown `more` changes and stood still
// for `ms`: the program waits for the next key.
async function press(page, key, what, more = 1, ms = 500) {
  const from = await page.evaluate(() => seen.shows);
  await page.keyboard.press(key);
  await waitFor(page, (n, ms) => seen.shows >= n && performance.now() - seen.lastShow > ms,
                what, 120000, from + more, ms);
}

// The record the program began with, as its replay tells: BrickDat.brk's bytes in hex,
// or "none". Leaves the game from the main menu ("4", then "Ta ta!" and a key).
async function recordAtStart(page) {
  await press(page, 'x', 'the main menu after the calibration', 20);
  await press(page, '4', '"Ta ta!"');
  await page.keyboard.press('x');
  await waitFor(page, () => seen.ended !== null, 'the end of the program', 10000);
  const replay = await page.evaluate(() => Module.qm.replay());
  return /^record (\S+)$/m.exec(replay)[1];
}

// The version's cache and what it holds, as paths beside the page.
function cached(page) {
  return page.evaluate(async () => {
    const names = await caches.keys();
    const held = {};
    for (const name of names) {
      const requests = await (await caches.open(name)).keys();
      held[name] = requests.map((request) => new URL(request.url).pathname.slice(1)).sort();
    }
    return held;
  });
}

// The page's network and its service worker's, cut or given back. The DevTools keep a
// network's conditions per session, so each worker keeps the one that cut it.
const workerSessions = new Map();
async function setOffline(context, page, url, offline) {
  await page.setOfflineMode(offline);
  // The newest worker: the one of the version in charge, once an update has come.
  const isWorker = (target) => target.type() === 'service_worker' && target.url().startsWith(url);
  await context.waitForTarget(isWorker);
  const worker = context.targets().filter(isWorker).pop();
  if (!workerSessions.has(worker)) {
    const session = await worker.createCDPSession();
    await session.send('Network.enable');
    workerSessions.set(worker, session);
  }
  await workerSessions.get(worker).send('Network.emulateNetworkConditions',
                                         { offline, latency: 0, downloadThroughput: -1,
                                           uploadThroughput: -1 });
}

async function main() {
  const first = publish(args.web);
  const server = await serve(site);
  const browser = await launch();
  try {
    // The browser's own profile (a fresh one, puppeteer's), not an incognito context, in
    // which no app can be installed.
    const context = browser.defaultBrowserContext();
    const page = await context.newPage();
    const errors = watchErrors(page);
    const asked = [];
    page.on('request', (request) => asked.push(request.url()));
    await page.setViewport({ width: 1200, height: 1000 });
    await page.bringToFront();

    // Once online: the app is installable and its files are kept for its version.
    assert.equal(await load(page, server.url), first.version);
    await waitFor(page, () => navigator.serviceWorker.controller !== null,
                  'a service worker in charge', 20000);
    const cacheName = `quillenmarsh-${first.version}`;
    await waitFor(page, (name, n) => caches.open(name).then((c) => c.keys())
      .then((keys) => keys.length >= n), 'its files cached', 20000, cacheName,
                  first.files.length + 1);
    assert.deepEqual(await cached(page), { [cacheName]: ['', ...first.files].sort() },
                     'the page, and every file it needs, kept under the version\'s name');
    const cdp = await page.createCDPSession();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, [], 'no installability errors');
    const { errors: manifestErrors, data } = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifestErrors, [], 'the manifest reads without errors');
    const manifest = JSON.parse(data);
    assert.equal(manifest.orientation, 'landscape');
    assert.ok(['fullscreen', 'standalone'].includes(manifest.display), manifest.display);
    assert.equal(manifest.theme_color, '#000000');

    // Offline: the game starts and a level-5 game sets a record with nothing asked of the
    // server.
    await setOffline(context, page, server.url, true);
    const before = server.asked().length;
    assert.equal(await load(page, server.url), first.version, 'the offline reload');
    await press(page, 'x', 'the main menu after the calibration', 20);
    await press(page, '1', 'the difficulty menu');
    await page.keyboard.press('5');
    await waitFor(page, () => seen.tones > 0, 'the game-over tune', 120000);
    await waitFor(page, () => performance.now() - seen.lastShow > 500, 'the wait after "OH NO!"');
    const beforeSlides = await page.evaluate(() => seen.shows);
    await page.keyboard.press('x');
    await waitFor(page, (n) => seen.shows >= n && performance.now() - seen.lastShow > 2500,
                  'the name asked for', 120000, beforeSlides + 25);
    for (const key of ['Backspace', 'Backspace', 'O', 'f', 'f']) await page.keyboard.press(key);
    await press(page, 'Enter', '"Congratulations!"');
    await press(page, ' ', 'the play-again question');
    await page.keyboard.press('n');
    await waitFor(page, () => seen.ended !== null, 'the end of the program', 10000);
    assert.match(await page.evaluate(() => Module.qm.replay()), /^record none$/m,
                 'the first game began with no record');

    // Offline again, the next start has that record.
    assert.equal(await load(page, server.url), first.version, 'the second offline reload');
    const record = await recordAtStart(page);
    assert.match(record, /^4f6666/, `the record set offline, with its name "Off" (${record})`);
    // But for the browser's own look for a new service worker at each load, which the
    // DevTools' offline leaves alone and a real network's loss would fail.
    assert.deepEqual(server.asked().slice(before).filter((asked) => asked !== '/sw.js'), [],
                     'nothing of the page was asked of the server while offline');

    // A newer version at the same address: the next load plays it, its files replace the
    // old version's, and the record is still there.
    const second = publish(args.update);
    assert.notEqual(second.version, first.version, 'the update is of another version');
    await setOffline(context, page, server.url, false);
    assert.equal(await load(page, server.url), second.version, 'the load after the update');
    const newName = `quillenmarsh-${second.version}`;
    await waitFor(page, (name) => caches.keys().then((names) =>
      names.length === 1 && names[0] === name), 'the old version\'s cache dropped', 20000, newName);
    assert.deepEqual(await cached(page), { [newName]: ['', ...second.files].sort() });
    assert.equal(await recordAtStart(page), record, 'the record kept across the update');
    await setOffline(context, page, server.url, true);
    assert.equal(await load(page, server.url), second.version, 'offline, the new version');

    const origin = new URL(server.url).origin;
    assert.deepEqual(asked.filter((url) => new URL(url).origin !== origin), [],
                     'nothing asked of another origin');
    assert.deepEqual(errors.filter((error) => !/ERR_INTERNET_DISCONNECTED/.test(error)), [],
                     'no errors on the console');
  } finally {
    await browser.close();
    await server.close();
  }
  fs.rmSync(work, { recursive: true, force: true });
  console.log('offline test: all passed');
}

main().catch((error) => {
  console.error(error);
  console.error(`offline test: failed; its files are in ${work}`);
  process.exit(1);
});
