// What the page tests and the page benchmark share: a static server for a build on
// 127.0.0.1 at a free port, Debian's Chromium through puppeteer-core, the page's console
// watched for errors, a page opened to its first frame and a wait for a state of it.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import process from 'node:process';
import puppeteer from 'puppeteer-core';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

// Serves the files of `root`, and `extra`: URL paths to what they give (a string or a
// Buffer, typed by the path's extension, or null for a file taken away), made on the
// spot; nothing outside them.
// Resolves to {url, close, asked}: asked() lists the paths asked of it so far.
export function serve(root, extra = {}) {
  const base = path.resolve(root);
  const asked = [];
  const server = http.createServer((request, response) => {
    asked.push(request.url);
    const url = new URL(request.url, 'http://127.0.0.1');
    if (extra[url.pathname] === null) {
      response.writeHead(404);
      response.end();
      return;
    }
    if (extra[url.pathname] !== undefined) {
      response.writeHead(200, {
        'Content-Type': kTypes[path.extname(url.pathname)] || 'text/html; charset=utf-8',
        'Cache-Control': 'no-store',
      });
      response.end(extra[url.pathname]);
      return;
    }
    const wanted = path.resolve(base, '.' + decodeURIComponent(url.pathname));
    const file = url.pathname.endsWith('/') ? path.join(wanted, 'index.html') : wanted;
    if (!file.startsWith(base + path.sep) || !fs.existsSync(file) ||
        !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => new Promise((done) => server.close(done)),
        asked: () => [...asked],
      });
    });
  });
}

export async function launch() {
  const args = ['--autoplay-policy=no-user-gesture-required', '--mute-audio'];
  // Chromium's sandbox cannot start as root (CI runs as root); nowhere else is it off.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
}

// Every console error and uncaught exception of a page, to be found empty at the end.
export function watchErrors(page) {
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => errors.push(`page: ${error.message}`));
  page.on('requestfailed', (request) => errors.push(`request failed: ${request.url()}`));
  return errors;
}

export function parseArguments(argv, names) {
  const out = {};
  for (let i = 0; i < argv.length; i += 2) {
    const name = argv[i].replace(/^--/, '');
    if (!names.includes(name) || i + 1 >= argv.length) {
      throw new Error(`usage: --${names.join(' DIR --')} DIR (not "${argv[i]}")`);
    }
    out[name] = argv[i + 1];
  }
  for (const name of names) if (out[name] === undefined) throw new Error(`--${name} is needed`);
  return out;
}

// Opens `url` in `context` at `viewport` (puppeteer's: width, height, hasTouch, isMobile)
// and resolves when the page has shown its first frame; counts its shows and tones in
// `seen`. `prepare` is given the page before it loads. A page opened with `options`
// {type: 'window'} has a window of its own, seen and played beside the others.
export async function open(context, url, viewport, prepare = async () => {},
                           options = undefined) {
  const page = await context.newPage(options);
  const errors = watchErrors(page);
  await page.setViewport(viewport);
  await prepare(page);
  await page.bringToFront();
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.qm && Module.qm.firstShow() !== null,
                             { timeout: 20000 });
  await page.evaluate(() => {
    window.seen = { shows: 0, lastShow: performance.now(), tones: 0, ended: null };
    Module.qm.on('show', () => { seen.shows += 1; seen.lastShow = performance.now(); });
    Module.qm.on('tone', () => { seen.tones += 1; });
    Module.qm.on('end', (status) => { seen.ended = status; });
  });
  return { page, errors };
}

// Waits until `test` holds on the page; on a failure the page's screen is kept as
// failed.png in `work` and the error says what the page was doing.
export function waitForState(page, test, what, work, timeout = 60000, ...values) {
  return page.waitForFunction(test, { timeout, polling: 50 }, ...values).catch(async () => {
    await page.screenshot({ path: path.join(work, 'failed.png') }).catch(() => {});
    const state = await page.evaluate(() => JSON.stringify({
      seen: window.seen, paused: Module.qm.paused(), hidden: document.hidden,
      sinceShow: window.seen && performance.now() - seen.lastShow })).catch((e) => e.message);
    throw new Error(`the page never got to ${what}: ${state}`);
  });
}

// Whether "OH NO!" still stands at row 10, column 15: the screen is cleared for the
// slides as soon as a key ends its wait.
export function showsOhNo(page) {
  return page.evaluate(() => {
    const cells = Module.qm.raster().getContext('2d').getImageData(14 * 8, 9 * 8, 6 * 8, 8).data;
    for (let i = 0; i < cells.length; i += 4) {
      if (cells[i] || cells[i + 1] || cells[i + 2]) return true;
    }
    return false;
  });
}
