// What the browser game costs, measured in one run of Debian's Chromium beside floor
// pages, interleaved, three rounds: the CPU of all Chromium's processes while the game
// waits at its title against a static page, and while a game runs against a page that
// only draws a 320x200 canvas at the game's 36.4 frames a second; the first frame of a
// cold load (a fresh profile with nothing cached, in a browser already running), each
// beside a page that draws one canvas and nothing else; the frame starts of a minute's
// play; the sizes of the .wasm and the runtime script. The first frame is also set beside a
// page that compiles the same .wasm as the game's page does and then draws its canvas
// once, running none of it: what the game adds to the browser's own cost of its code.
//
//   node bench/web/page_bench.mjs --web BUILD-WEB [--rounds N] [--seconds S] [--idle S]
//                                 [--minute S] [--loads N]
// A page at rest costs a few milliseconds of CPU a second, much of it the browser's own
// housekeeping, which comes in bursts: the two resting pages are measured for longer
// (--idle).
import fs from 'node:fs';
import path from 'node:path';
import process from 'node:process';
import zlib from 'node:zlib';
import { launch, serve } from '../../tests/web/support.mjs';

const options = { rounds: 3, seconds: 10, idle: 40, minute: 60, loads: 10 };
let web = null;
for (let i = 2; i < process.argv.length; i += 2) {
  const name = process.argv[i].replace(/^--/, '');
  const value = process.argv[i + 1];
  if (name === 'web') web = value;
  else if (name in options && Number(value) > 0) options[name] = Number(value);
  else throw new Error(`unknown option ${process.argv[i]}`);
}
if (!web) throw new Error('usage: page_bench.mjs --web BUILD-WEB');

// A frame is its pacing tone: 16 periods of the 1193180/2048 Hz timer.
const kFramePeriod = 16 * 2048 / 1193180;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The floor pages: the game's page with its canvas, drawn once, or redrawn whole on the
// game's schedule with one small change a frame, by the same putImageData the host uses.
const page = (body) => `<!doctype html><html><head><meta charset="utf-8"><title>floor</title>
<link rel="icon" href="data:,"><style>html,body{margin:0;height:100%;background:#000}
body{display:flex;justify-content:center}canvas{width:min(96vw,calc((100vh - 90px)*4/3));
aspect-ratio:4/3;image-rendering:pixelated}</style></head><body>
<canvas id="screen" width="320" height="200"></canvas><script>
const c = document.getElementById('screen').getContext('2d', { alpha: false });
const image = c.createImageData(320, 200);
for (let i = 0; i < image.data.length; i += 4) {
  image.data[i] = (i >> 2) % 320; image.data[i + 1] = 40; image.data[i + 2] = 90;
  image.data[i + 3] = 255;
}
c.putImageData(image, 0, 0);
window.drawn = performance.now();
${body}
</script></body></html>`;
const staticPage = page('');
// Compiled from its <head> exactly as index.html does, then one canvas drawn.
const compilePage = `<!doctype html><html><head><meta charset="utf-8"><title>floor</title>
<link rel="icon" href="data:,"><script>
window.compiled = WebAssembly.compileStreaming(fetch('../quillenmarsh.wasm'));
</script><style>html,body{margin:0;height:100%;background:#000}
body{display:flex;justify-content:center}canvas{width:min(96vw,calc((100vh - 90px)*4/3));
aspect-ratio:4/3;image-rendering:pixelated}</style></head><body>
<canvas id="screen" width="320" height="200"></canvas><script>
compiled.then(() => {
  const c = document.getElementById('screen').getContext('2d', { alpha: false });
  const image = c.createImageData(320, 200);
  for (let i = 3; i < image.data.length; i += 4) image.data[i] = 255;
  c.putImageData(image, 0, 0);
  window.drawn = performance.now();
});
</script></body></html>`;
const drawingPage = page(`
const start = performance.now();
let frame = 0;
function draw() {
  frame += 1;
  const x = frame % 300;
  for (let y = 90; y < 100; y += 1) image.data.fill(255, (y * 320 + x) * 4, (y * 320 + x + 8) * 4);
  c.putImageData(image, 0, 0);
  setTimeout(draw, Math.max(0, start + frame * ${kFramePeriod * 1000} - performance.now()));
}
draw();`);

// Each thread of one process with its time on a core so far, in nanoseconds (schedstat),
// not the ticks of /proc/PID/stat: those are 10 ms each, counted process by process, and
// a page at rest costs a few of them a second over a dozen processes.
function threadTimes(pid, into = new Map()) {
  let tasks;
  try { tasks = fs.readdirSync(`/proc/${pid}/task`); } catch { return into; }
  for (const task of tasks) {
    try {
      into.set(`${pid}/${task}`, Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]));
    } catch { /* gone */ }
  }
  return into;
}
// CPU seconds between two readings of threadTimes, of the threads there at the second: a
// thread that ended in between takes its time with it, and must not take it off the sum.
function cpuBetween(before, after) {
  let ns = 0;
  for (const [thread, time] of after) ns += time - (before.get(thread) || 0);
  return ns / 1e9;
}
// The browser and every process below it, by process id.
function processTree(rootPid) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try { stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8'); } catch { continue; }
    const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(entry));
  }
  const found = [];
  const todo = [rootPid];
  while (todo.length) {
    const pid = todo.pop();
    found.push(pid);
    todo.push(...(children.get(pid) || []));
  }
  return found;
}
// Every thread of the browser and of every process below it, with its time so far.
const browserTimes = (rootPid) => {
  const times = new Map();
  for (const pid of processTree(rootPid)) threadTimes(pid, times);
  return times;
};
// The renderer processes below the browser.
function renderers(rootPid) {
  return processTree(rootPid).filter((pid) => {
    try { return fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer'); } catch { return false; }
  });
}

// The process that runs `tab`: the renderer whose CPU grows by most of the 300 ms the
// page is kept busy for. The browser's own housekeeping (its memory accounting, its
// thread pool, its other renderers) comes in bursts of several milliseconds a second on
// any page, which the whole browser's CPU counts as the page's: the page's renderer
// alone says what the page itself costs.
async function rendererOf(browser, tab) {
  const pids = renderers(browser.process().pid);
  const before = new Map(pids.map((pid) => [pid, threadTimes(pid)]));
  await tab.evaluate(() => { const end = performance.now() + 300; while (performance.now() < end) { /* busy */ } });
  let best = null;
  let most = 0;
  for (const pid of pids) {
    const grown = cpuBetween(before.get(pid), threadTimes(pid));
    if (grown > most) { most = grown; best = pid; }
  }
  if (best === null || most < 0.2) throw new Error('the page\'s renderer process was not found');
  return best;
}

// The CPU share of the whole browser and, given the page's renderer, of that process.
async function cpuShare(browser, seconds, renderer = null) {
  const pid = browser.process().pid;
  const t0 = performance.now();
  const all = browserTimes(pid);
  const own = renderer === null ? null : threadTimes(renderer);
  await sleep(seconds * 1000);
  const elapsed = (performance.now() - t0) / 1000;
  const share = cpuBetween(all, browserTimes(pid)) / elapsed;
  if (renderer === null) return share;
  return { share, renderer: cpuBetween(own, threadTimes(renderer)) / elapsed };
}

async function openPage(browser, url, ready) {
  const context = await browser.createBrowserContext();
  const tab = await context.newPage();
  await tab.setViewport({ width: 1200, height: 1000 });
  await tab.bringToFront();
  await tab.goto(url);
  if (ready) await tab.waitForFunction(ready, { timeout: 20000, polling: 20 });
  return { context, tab };
}

const gameReady = () => window.Module && Module.qm && Module.qm.firstShow() !== null;

async function settle(tab, ms = 500) {
  await tab.waitForFunction((ms) => performance.now() - window.lastShow > ms,
                            { timeout: 60000, polling: 50 }, ms);
}

// A game held alive for as long as it is measured: the cheat key for the calibration,
// then the ball pushed down to the floor, where the cheats hold it.
async function startHeldGame(tab) {
  await tab.evaluate(() => {
    window.lastShow = performance.now();
    window.frames = [];
    Module.qm.on('show', (t) => { window.lastShow = performance.now(); window.frames.push(t); });
  });
  // The cheat key waits in the queue behind the key that ends the title, for the
  // calibration's first look: both are typed in one turn of the page, since one typed in
  // a later turn may come after the calibration is over (and the cheats with it).
  await tab.evaluate(() => {
    for (const key of ['x', 'z']) {
      document.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
    }
  });
  await settle(tab);
  await tab.keyboard.press('1');
  await settle(tab);
  await tab.keyboard.press('1');
  await sleep(500);
  for (let i = 0; i < 12; i += 1) { await tab.keyboard.press('K'); await sleep(40); }
  await sleep(1000);
}

// Whether the labels beside the playfield have turned brown: the game scolds a cheat key
// it was not given leave for, and from then on prints its labels in the scolding's colour.
function scolded(tab) {
  return tab.evaluate(() => {
    const canvas = document.getElementById('screen');
    // "SCORE" at row 3, column 35 of the 8x8 cells.
    const label = canvas.getContext('2d').getImageData(34 * 8, 2 * 8, 5 * 8, 8).data;
    for (let i = 0; i < label.length; i += 4) {
      if (label[i] === 170 && label[i + 1] === 85 && label[i + 2] === 0) return true;
    }
    return false;
  });
}

function frameFigures(times) {
  const n = times.length;
  const intervals = times.slice(1).map((t, i) => (t - times[i]) * 1000);
  const sorted = [...intervals].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  // The schedule's own line through the first start: every start late by a little,
  // never by more and more.
  const lateness = times.map((t, i) => (t - times[0] - i * kFramePeriod) * 1000);
  const half = Math.floor(n / 2);
  const mean = (xs) => xs.reduce((s, x) => s + x, 0) / xs.length;
  return {
    frames: n,
    meanInterval: mean(intervals),
    p50: at(0.5),
    p99: at(0.99),
    drift: mean(lateness.slice(half)) - mean(lateness.slice(0, half)),
    maxLate: Math.max(...lateness),
    // A start more than a whole frame late lets the game's schedule start again from
    // then, as the PC's did after a stall; the drift counts those, so they are told.
    stalls: intervals.filter((ms) => ms > 2 * kFramePeriod * 1000).length,
  };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const range = (xs, digits = 1) => {
  const lo = Math.min(...xs).toFixed(digits);
  const hi = Math.max(...xs).toFixed(digits);
  return lo === hi ? lo : `${lo} to ${hi}`;
};

async function main() {
  const wasm = fs.readFileSync(path.join(web, 'quillenmarsh.wasm'));
  const gzip = zlib.gzipSync(wasm, { level: 9 }).length;
  const script = fs.statSync(path.join(web, 'quillenmarsh.js')).size;
  const server = await serve(web, { '/floor/static.html': staticPage,
                                    '/floor/drawing.html': drawingPage,
                                    '/floor/compile.html': compilePage });
  const browser = await launch();
  const rows = { first: [], started: [], floorFirst: [], compileFirst: [], ratioFirst: [],
                 idle: [], statik: [], idleOwn: [], statikOwn: [], play: [], floor: [], ratioIdle: [], ratioPlay: [],
                 frames: [], rates: [], scolded: [] };
  const failures = [];
  try {
    // A browser just started spends its first minute partly on itself (a burst of about
    // 3 % of a core some 20-40 s in, on any page), which would fall on the first round's
    // game page only: a page a player opens finds the browser running. Each round's pages
    // still start in a fresh profile, with nothing cached.
    {
      const { context } = await openPage(browser, server.url + 'floor/static.html');
      await sleep(45000);
      await context.close();
    }
    // Cold loads, each game page beside the floor's: what a new page costs the browser
    // before any script of ours runs is in both.
    for (let load = 0; load < options.loads; load += 1) {
      let { context, tab } = await openPage(browser, server.url, gameReady);
      rows.first.push(await tab.evaluate(() => Module.qm.firstShow()));
      rows.started.push(await tab.evaluate(() => Module.qm.started()));
      await context.close();
      ({ context, tab } = await openPage(browser, server.url + 'floor/static.html',
                                         () => window.drawn !== undefined));
      rows.floorFirst.push(await tab.evaluate(() => window.drawn));
      await context.close();
      ({ context, tab } = await openPage(browser, server.url + 'floor/compile.html',
                                         () => window.drawn !== undefined));
      rows.compileFirst.push(await tab.evaluate(() => window.drawn));
      rows.ratioFirst.push(rows.first[load] / rows.compileFirst[load]);
      await context.close();
      await sleep(1000);
    }
    const list = (xs) => xs.map((x) => x.toFixed(0)).join(' ');
    console.log(`first frames, cold: ${list(rows.first)} ms; the program started at ` +
                `${list(rows.started)} ms; the floor page drew at ${list(rows.floorFirst)} ms; ` +
                `the page compiling the .wasm drew at ${list(rows.compileFirst)} ms`);
    for (let round = 1; round <= options.rounds; round += 1) {
      let { context, tab } = await openPage(browser, server.url, gameReady);
      // Every page settles for the same 3 s, in which the browser also compiles the .wasm
      // a second time, optimised.
      let renderer = await rendererOf(browser, tab);
      await sleep(3000);
      const resting = await cpuShare(browser, options.idle, renderer);
      const idle = resting.share;
      await context.close();

      ({ context, tab } = await openPage(browser, server.url + 'floor/static.html'));
      renderer = await rendererOf(browser, tab);
      await sleep(3000);
      const still = await cpuShare(browser, options.idle, renderer);
      const statik = still.share;
      await context.close();

      ({ context, tab } = await openPage(browser, server.url, gameReady));
      await startHeldGame(tab);
      const play = await cpuShare(browser, options.seconds);
      await tab.evaluate(() => { window.frames = []; });
      await sleep(options.minute * 1000);
      const frames = frameFigures(await tab.evaluate(() => window.frames));
      const scolding = await scolded(tab);
      await context.close();

      ({ context, tab } = await openPage(browser, server.url + 'floor/drawing.html'));
      await sleep(3000);
      const floor = await cpuShare(browser, options.seconds);
      await context.close();

      rows.idle.push(idle * 100);
      rows.statik.push(statik * 100);
      rows.idleOwn.push(resting.renderer * 100);
      rows.statikOwn.push(still.renderer * 100);
      rows.play.push(play * 100);
      rows.floor.push(floor * 100);
      rows.ratioIdle.push(idle / statik);
      rows.ratioPlay.push(play / floor);
      rows.frames.push(frames);
      rows.rates.push(frames.frames / options.minute);
      rows.scolded.push(scolding);
      console.log(`round ${round}: title ${(idle * 100).toFixed(2)} % vs static ${(statik * 100).toFixed(2)} % ` +
                  `(their renderers ${(resting.renderer * 100).toFixed(3)} % vs ${(still.renderer * 100).toFixed(3)} %); ` +
                  `playing ${(play * 100).toFixed(1)} % vs floor ${(floor * 100).toFixed(1)} %; ` +
                  `${frames.frames} frames, mean ${frames.meanInterval.toFixed(3)} ms, ` +
                  `p50 ${frames.p50.toFixed(2)} p99 ${frames.p99.toFixed(2)} ms, ` +
                  `drift ${frames.drift.toFixed(2)} ms, latest ${frames.maxLate.toFixed(2)} ms, ` +
                  `${frames.stalls} stalls${scolding ? '; the game scolded a cheat key' : ''}`);
    }
  } finally {
    await browser.close();
    await server.close();
  }
  const f = rows.frames;
  // A floor that comes later than the game itself does more than the least its job takes.
  if (median(rows.compileFirst) > median(rows.first)) {
    failures.push('the page that only compiles the .wasm draws later than the game\'s');
  }
  // A held game lost to the calibration measures the game-over screen, not a game.
  const kLeastRate = 0.9 / kFramePeriod;
  rows.rates.forEach((rate, i) => {
    if (rate < kLeastRate) {
      failures.push(`round ${i + 1}: the held game showed ${rate.toFixed(1)} frames a second, ` +
                    `under ${kLeastRate.toFixed(1)}`);
    }
    if (rows.scolded[i]) failures.push(`round ${i + 1}: the held game scolded a cheat key`);
  });
  console.log(`
The browser game (${options.rounds} rounds, CPU summed over Chromium's processes, % of one core)
  .wasm                         ${(wasm.length / 1024).toFixed(0)} KB, ${(gzip / 1024).toFixed(0)} KB gzip (goals 500 KB, 130 KB)
  runtime script                ${(script / 1024).toFixed(1)} KB (${script} B)
  first frame, cold (${options.loads} loads)   median ${median(rows.first).toFixed(0)} ms, ${range(rows.first, 0)} (goal under 400 ms)
    the program started at      median ${median(rows.started).toFixed(0)} ms, ${range(rows.started, 0)}
    a page drawing one canvas   median ${median(rows.floorFirst).toFixed(0)} ms, ${range(rows.floorFirst, 0)}
    a page compiling the .wasm  median ${median(rows.compileFirst).toFixed(0)} ms, ${range(rows.compileFirst, 0)}: ${median(rows.ratioFirst).toFixed(2)}x, ${range(rows.ratioFirst, 2)}x (goal at most 1.3x)
  waiting at the title          ${range(rows.idle, 2)} %, static page ${range(rows.statik, 2)} %: ${range(rows.ratioIdle, 2)}x (goal at most 1.2x)
    the page's renderer alone   ${range(rows.idleOwn, 3)} %, the static page's ${range(rows.statikOwn, 3)} %
  playing                       ${range(rows.play)} %, floor page ${range(rows.floor)} %: ${range(rows.ratioPlay, 2)}x (goal at most 1.5x)
  frame starts over ${options.minute} s        mean ${range(f.map((x) => x.meanInterval), 3)} ms (schedule ${(kFramePeriod * 1000).toFixed(3)}), p99 ${range(f.map((x) => x.p99), 2)} ms
  drift, second half vs first   ${range(f.map((x) => x.drift), 2)} ms; latest start ${range(f.map((x) => x.maxLate), 2)} ms behind the schedule
  stalls (a frame over 2 long)  ${range(f.map((x) => x.stalls), 0)}
  held game                     ${range(rows.rates)} frames a second (at least ${kLeastRate.toFixed(1)})`);
  if (failures.length) throw new Error(`the page benchmark failed:\n  ${failures.join('\n  ')}`);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
