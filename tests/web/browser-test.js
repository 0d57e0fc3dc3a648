// The browser test of the web build: the page in Debian's chromium (headless, WebGL 2 on
// SwiftShader), driven by puppeteer-core, served on 127.0.0.1 only.
//
//   node --test tests/web/browser-test.js   (scripts/test-web sets the environment below)
//   FF_WEB_PAGE     the page's folder (build/web)
//   FF_WEB_NATIVE   the desktop's headless flexfling (build/release/flexfling): the reference
//   FF_WEB_FIXTURES where tests/web/TutorialRecordingTest.cpp wrote tutorial-win.steps
//   FF_WEB_OUT      where the screenshots and the figures go (build/web-test)
//   CHROMIUM        the browser (default: chromium on PATH)
//
// What is checked:
// - the first frame is drawn, and the page's frame 1 matches the native offscreen `shot` of
//   frame 1 within kImageTolerance;
// - the tutorial's winning recording replays in the page (?replay=) to OnLevelCompleted, and
//   its trace equals `flexfling sim --script` of the same file: the same events in the same
//   order, at the same frames, with the same arguments, numbers within kFloatTolerance;
// - played by hand in the page (?trace prints its events): sound is open and runs once the
//   screen was touched, a touch hold and release throws,
//   mouse presses throw too, the tutorial is won, and after a reload and after a browser
//   restart the saved level has advanced (the next level is generated);
// - a hidden page pauses the game and saves, and a shown one goes on;
// - nothing is uploaded (no collector is configured), and no page logs a console error.
// Screenshots of the start, a throw and the completed level are kept in FF_WEB_OUT, and the
// figures (time to the first frame, frames per second) are printed and written to
// FF_WEB_OUT/figures.json.
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const {serve} = require('./serve');

// Floats in the trace: the page and the desktop run the same code, but the C libraries'
// sin, cos, exp and pow may differ in the last bit, and a differing bit can grow through the
// physics of a few frames. Single precision has 24 bits (about 6e-8 relative); 1e-5 relative
// (with 1e-5 absolute near zero) allows well over a hundred ulps yet is far below anything a
// player could see or a real fault would give (a wrong frame or event is compared exactly).
const kFloatTolerance = {relative: 1e-5, absolute: 1e-5};
// Pictures: SwiftShader and Mesa's llvmpipe rasterise edges and blend differently, and the
// page's canvas is composited; on the same frame the mean difference per channel must stay
// under 4 (of 255) and at most 3 % of the pixels may differ by more than 48 in a channel.
const kImageTolerance = {meanPerChannel: 4, farPixels: 0.03, far: 48};

const env = (name, dflt) => process.env[name] || dflt;
const root = path.resolve(__dirname, '../..');
const pageDir = path.resolve(env('FF_WEB_PAGE', path.join(root, 'build/web')));
const native = path.resolve(env('FF_WEB_NATIVE', path.join(root, 'build/release/flexfling')));
const fixtures = path.resolve(env('FF_WEB_FIXTURES', path.join(root, 'build/release/web-fixtures')));
const out = path.resolve(env('FF_WEB_OUT', path.join(root, 'build/web-test')));
const chromium = env('CHROMIUM', (() => {
  try { return execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim(); } catch { return '/usr/bin/chromium'; }
})());

const figures = {};
const consoleErrors = [];
let server, browser, base, profile;

function launch() {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
    '--disable-component-update', '--no-first-run', '--disable-sync', '--disable-quic', '--autoplay-policy=user-gesture-required'];
  // Chromium refuses to start as root with its sandbox; users are not root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: chromium, headless: true, args, userDataDir: profile,
    defaultViewport: {width: 540, height: 960, deviceScaleFactor: 1, isMobile: true, hasTouch: true},
  });
}

// A page whose console is collected: `lines` every message, trace lines parsed into `events`.
async function open(query) {
  const page = await browser.newPage();
  const log = {lines: [], events: []};
  page.on('console', (m) => {
    const text = m.text();
    log.lines.push(text);
    if (m.type() === 'error') consoleErrors.push(`${query}: ${text}`);
    if (text.startsWith('{"frame":')) log.events.push(JSON.parse(text));
  });
  page.on('pageerror', (e) => consoleErrors.push(`${query}: page error: ${e.message}`));
  await page.goto(`${base}/${query}`);
  return {page, log};
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(what, check, ms = 60000) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

const count = (log, event) => log.events.filter((e) => e.event === event).length;

function nativeTrace(script) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'ff-web-native-'));
  try {
    const text = execFileSync(native, ['sim', '--script', script, '--trace', '--data', data], {encoding: 'utf8', maxBuffer: 1 << 26});
    return text.split('\n').filter((l) => l.startsWith('{"frame":')).map((l) => JSON.parse(l));
  } finally { fs.rmSync(data, {recursive: true, force: true}); }
}

// Where `a` and `b` differ beyond the tolerance ("" when they do not).
function differs(a, b, where) {
  if (typeof a === 'number' && typeof b === 'number') {
    const d = Math.abs(a - b);
    if (d > kFloatTolerance.absolute && d > kFloatTolerance.relative * Math.max(Math.abs(a), Math.abs(b)))
      return `${where}: ${a} vs ${b}`;
    return '';
  }
  if (Array.isArray(a) && Array.isArray(b)) {
    if (a.length !== b.length) return `${where}: ${a.length} vs ${b.length} values`;
    for (let i = 0; i < a.length; i++) { const d = differs(a[i], b[i], `${where}[${i}]`); if (d) return d; }
    return '';
  }
  return JSON.stringify(a) === JSON.stringify(b) ? '' : `${where}: ${JSON.stringify(a)} vs ${JSON.stringify(b)}`;
}

function largestDifference(x, y, acc = {max: 0}) {
  if (typeof x === 'number' && typeof y === 'number') acc.max = Math.max(acc.max, Math.abs(x - y));
  else if (Array.isArray(x) && Array.isArray(y)) x.forEach((v, i) => largestDifference(v, y[i], acc));
  return acc.max;
}

before(async () => {
  for (const [what, p] of [['the page', path.join(pageDir, 'index.html')], ['the native flexfling', native],
    ['the tutorial recording', path.join(fixtures, 'tutorial-win.steps')]])
    if (!fs.existsSync(p)) throw new Error(`${what} is missing: ${p}`);
  fs.mkdirSync(out, {recursive: true});
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ff-web-profile-'));
  fs.writeFileSync(path.join(out, 'first-frame.steps'), 'frames 1\n');
  server = await serve({root: pageDir, port: 0, host: '127.0.0.1', more: [fixtures, out]});
  base = `http://127.0.0.1:${server.port}`;
  browser = await launch();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.server.close();
  if (profile) fs.rmSync(profile, {recursive: true, force: true});
  fs.writeFileSync(path.join(out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
  for (const [k, v] of Object.entries(figures)) console.log(`web figure: ${k}: ${v}`);
});

test('the first frame is drawn and matches the native shot of frame 1', async () => {
  const nativeShot = path.join(out, 'native-first-frame.png');
  execFileSync(native, ['shot', '--script', path.join(out, 'first-frame.steps'), '--size', '540x960', '--out', nativeShot,
    '--data', fs.mkdtempSync(path.join(os.tmpdir(), 'ff-web-shot-'))], {stdio: 'inherit'});
  const {page, log} = await open('index.html?replay=first-frame.steps');
  await until('the replay of one frame', () => page.evaluate(() => window.Module && Module.ffReplayFinished));
  const shot = path.join(out, 'web-first-frame.png');
  await (await page.$('#canvas')).screenshot({path: shot});
  assert.ok(log.lines.some((l) => l.startsWith('flexfling replay: finished at frame 1')), log.lines.join('\n'));
  const web = fs.readFileSync(shot).toString('base64');
  const ref = fs.readFileSync(nativeShot).toString('base64');
  const cmp = await page.evaluate(async (a, b, far) => {
    const load = (src) => new Promise((ok, bad) => { const i = new Image(); i.onload = () => ok(i); i.onerror = bad; i.src = src; });
    const [ia, ib] = await Promise.all([load('data:image/png;base64,' + a), load('data:image/png;base64,' + b)]);
    const pixels = (img) => {
      const c = document.createElement('canvas'); c.width = img.width; c.height = img.height;
      const g = c.getContext('2d'); g.drawImage(img, 0, 0); return g.getImageData(0, 0, img.width, img.height).data;
    };
    if (ia.width !== ib.width || ia.height !== ib.height) return {size: `${ia.width}x${ia.height} vs ${ib.width}x${ib.height}`};
    const pa = pixels(ia), pb = pixels(ib);
    let sum = 0, farCount = 0;
    for (let i = 0; i < pa.length; i += 4) {
      let worst = 0;
      for (let c = 0; c < 3; c++) { const d = Math.abs(pa[i + c] - pb[i + c]); sum += d; worst = Math.max(worst, d); }
      if (worst > far) farCount++;
    }
    const n = pa.length / 4;
    return {mean: sum / (3 * n), farShare: farCount / n};
  }, web, ref, kImageTolerance.far);
  await page.close();
  assert.equal(cmp.size, undefined, `picture sizes differ: ${cmp.size}`);
  figures['first frame vs native shot'] = `mean difference ${cmp.mean.toFixed(2)} per channel, ${(100 * cmp.farShare).toFixed(2)} % of pixels off by more than ${kImageTolerance.far}`;
  assert.ok(cmp.mean <= kImageTolerance.meanPerChannel, `mean difference ${cmp.mean}`);
  assert.ok(cmp.farShare <= kImageTolerance.farPixels, `${cmp.farShare} of the pixels differ by more than ${kImageTolerance.far}`);
});

test('the tutorial\'s winning recording replays in the page to the same trace as sim --script', async () => {
  const recording = path.join(fixtures, 'tutorial-win.steps');
  const expected = nativeTrace(recording);
  assert.equal(expected.filter((e) => e.event === 'OnLevelCompleted').length, 1, 'the native replay does not win');
  const {page, log} = await open('index.html?replay=tutorial-win.steps');
  await until('the replay to finish', () => log.lines.some((l) => l.startsWith('flexfling replay: ')), 120000);
  await page.close();
  assert.ok(log.lines.some((l) => l.startsWith('flexfling replay: finished')), log.lines.filter((l) => l.startsWith('flexfling')).join('\n'));
  const got = log.events;
  assert.equal(count(log, 'OnLevelCompleted'), 1);
  let largest = 0;
  for (let i = 0; i < Math.max(got.length, expected.length); i++) {
    const a = got[i], b = expected[i];
    assert.ok(a && b, `the traces differ in length (${got.length} in the page, ${expected.length} natively) at line ${i + 1}`);
    assert.equal(a.event, b.event, `line ${i + 1}: event`);
    assert.equal(a.frame, b.frame, `line ${i + 1} (${a.event}): frame`);
    const d = differs(a.args, b.args, `line ${i + 1} (${a.event} at frame ${a.frame}) args`) || differs(a.t, b.t, `line ${i + 1} t`);
    assert.equal(d, '', d);
    largest = Math.max(largest, largestDifference(a.args, b.args));
  }
  figures['replayed trace'] = `${got.length} events equal to sim --script; largest difference of a number ${largest}`;
});

test('played by touch and mouse: throws, the tutorial is won, the saved level survives a reload and a restart', async () => {
  const recording = fs.readFileSync(path.join(fixtures, 'tutorial-win.steps'), 'utf8');
  // The winning holds, in frames: each press to its release.
  const holds = [];
  let pressed = null;
  for (const line of recording.split('\n')) {
    const m = /^(press|release) (\d+) /.exec(line);
    if (!m) continue;
    if (m[1] === 'press') pressed = Number(m[2]);
    else { holds.push(Number(m[2]) - pressed); pressed = null; }
  }
  assert.ok(holds.length >= 2, recording);
  // What the bar read when each of the recording's releases reached the game (the native
  // replay's trace): the last bar value before the release's frame.
  const native = nativeTrace(path.join(fixtures, 'tutorial-win.steps'));
  const releases = [...recording.matchAll(/^release (\d+) /gm)].map((m) => Number(m[1]));
  const bars = releases.map((f) => native.filter((e) => e.event === 'OnThrowBarUpdate' && e.frame < f).pop().args[0]);

  const t0 = Date.now();
  let {page, log} = await open('index.html?trace');
  await until('the first frame', () => page.evaluate(() => window.Module && Module.ffFirstFrameMs));
  figures['time to the first frame (headless chromium, SwiftShader)'] = `${Math.round(await page.evaluate(() => Module.ffFirstFrameMs))} ms after navigation (${Date.now() - t0} ms with the browser's start-up of the page)`;
  assert.equal(log.events.find((e) => e.event === 'OnLevelGenerated').args[0], 'Level01');
  // The release at a bar value (below): the page watches its own trace lines.
  await page.evaluate(() => {
    const log = console.log.bind(console);
    console.log = (text, ...rest) => {
      log(text, ...rest);
      const r = window.ffRelease;
      if (!r || typeof text !== 'string' || !text.includes('"event":"OnThrowBarUpdate"')) return;
      if (JSON.parse(text).args[0] < r.at) return;
      window.ffRelease = null;
      setTimeout(() => Module.canvas.dispatchEvent(new MouseEvent('mouseup',
        {bubbles: true, cancelable: true, clientX: r.x, clientY: r.y, button: 0, buttons: 0})), 0);
    };
  });
  const f0 = await page.evaluate(() => Module.ffFrames);
  await sleep(3000);
  const f1 = await page.evaluate(() => Module.ffFrames);
  figures['frames per second (SwiftShader, 540x960)'] = ((f1 - f0) / 3).toFixed(1);
  await page.screenshot({path: path.join(out, 'start.png')});

  // Sound: a phone's browser keeps the audio context suspended until the first gesture and
  // SDL resumes it then; headless chromium may let it run from the start. Either way it is
  // running once the player has touched the screen.
  const audio = () => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
  assert.ok(['suspended', 'running'].includes(await audio()), `the audio context is ${await audio()}`);

  const canvas = await page.$('#canvas');
  const box = await canvas.boundingBox();
  const x = box.x + box.width / 2, y = box.y + box.height / 2;
  let syncsBeforeTheWin = 0;
  for (let i = 0; i < holds.length; i++) {
    const settled = count(log, 'OnPlayerPositionResetted');
    if (i === holds.length - 1) syncsBeforeTheWin = await page.evaluate(() => Module.ffSyncs || 0);
    if (i === 0) {
      // A real touch, held by the clock: the tutorial's first bar stops rising at the top of
      // its window, so any hold past the window's start lands, however the machine is loaded.
      await page.touchscreen.touchStart(x, y);
      await sleep(((holds[i] + 20) * 1000) / 60);
      await page.touchscreen.touchEnd();
    } else {
      // A real mouse press; the release is sent by the page as soon as the game's bar (its
      // trace line) reads the recording's value less 0.06. Up to 6 steps run in a display
      // frame, so the bar then stops within about 0.045 of that value either way: inside the
      // windows of these throws (0.2 wide and more), whatever the frame rate.
      await page.mouse.move(x, y);
      await page.evaluate((at, cx, cy) => { window.ffRelease = {at, x: cx, y: cy}; }, bars[i] - 0.06, x, y);
      await page.mouse.down();
      await until(`the release of throw ${i + 1}`, () => page.evaluate(() => !window.ffRelease), 20000);
      await page.mouse.up();  // puppeteer's own state; the game saw the release already
    }
    if (i === 0) {
      await until('sound after the first touch', async () => (await audio()) === 'running', 5000);
      await until('the touch throw', () => log.events.some((e) => e.event === 'OnThrowBarUpdate' && e.args[0] > 0) &&
        log.events.some((e) => e.event === 'OnPlayerPositionResetted' || e.event === 'OnLevelCompleted'));
      await sleep(200);
      await page.screenshot({path: path.join(out, 'throw.png')});
    }
    if (i < holds.length - 1)
      await until(`throw ${i + 1} to settle`, () => count(log, 'OnPlayerPositionResetted') > settled || count(log, 'OnLevelCompleted') > 0);
  }
  await until('the level to be completed', () => count(log, 'OnLevelCompleted') > 0, 90000);
  // The completion saves; the save is flushed to IndexedDB at the end of that frame.
  await until('the save to reach IndexedDB', () => page.evaluate((n) => (Module.ffSyncs || 0) > n, syncsBeforeTheWin));
  await sleep(1500);
  await page.screenshot({path: path.join(out, 'completed.png')});

  // A hidden page pauses (and saves); shown again, it goes on.
  const other = await browser.newPage();
  await other.bringToFront();
  await until('the hidden page to pause', () => log.lines.some((l) => l.includes('page hidden: the game is paused')), 10000);
  await page.bringToFront();
  await until('the page to go on', () => log.lines.some((l) => l.includes('page shown: the game goes on')), 10000);
  await other.close();

  await page.reload();
  log.events.length = 0;
  await until('the level after a reload', () => log.events.find((e) => e.event === 'OnLevelGenerated'));
  assert.equal(log.events.find((e) => e.event === 'OnLevelGenerated').args[0], 'Level02', 'a reload lost the progress');
  await page.close();

  await browser.close();
  browser = await launch();
  ({page, log} = await open('index.html?trace'));
  await until('the level after a browser restart', () => log.events.find((e) => e.event === 'OnLevelGenerated'));
  assert.equal(log.events.find((e) => e.event === 'OnLevelGenerated').args[0], 'Level02', 'a browser restart lost the progress');
  await page.close();
});

test('on a phone\'s screen the canvas is capped at twice the page\'s size and a touch lands where it is', async () => {
  const page = await browser.newPage();
  await page.setViewport({width: 360, height: 640, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
  const lines = [];
  page.on('console', (m) => { lines.push(m.text()); if (m.type() === 'error') consoleErrors.push(`phone: ${m.text()}`); });
  await page.goto(`${base}/index.html?trace`);
  await until('the first frame', () => page.evaluate(() => window.Module && Module.ffFirstFrameMs));
  await sleep(200);
  assert.deepEqual(await page.evaluate(() => [Module.canvas.width, Module.canvas.height]), [720, 1280]);
  await page.touchscreen.tap(90, 160);  // a quarter across, a quarter down
  const down = await until('the touch', () => lines.find((l) => l.startsWith('flexfling pointer: down')));
  const [, x, y, w, h] = /down (\S+) (\S+) of (\d+)x(\d+)/.exec(down).map(Number);
  assert.deepEqual([w, h], [720, 1280]);
  assert.ok(Math.abs(x - 180) <= 3 && Math.abs(y - 960) <= 3, down);  // origin bottom-left
  await page.close();
});

test('the single-file build plays on its own', {skip: !fs.existsSync(path.join(pageDir, 'flexfling.html')) && 'no build/web/flexfling.html (scripts/build web --single-file)'}, async () => {
  // Served from a folder that holds nothing else: the file needs no .js, .wasm or .data beside it.
  const alone = fs.mkdtempSync(path.join(os.tmpdir(), 'ff-web-single-'));
  fs.copyFileSync(path.join(pageDir, 'flexfling.html'), path.join(alone, 'index.html'));
  const single = await serve({root: alone, port: 0, host: '127.0.0.1'});
  try {
    const page = await browser.newPage();
    page.on('console', (m) => { if (m.type() === 'error') consoleErrors.push(`single file: ${m.text()}`); });
    page.on('pageerror', (e) => consoleErrors.push(`single file: page error: ${e.message}`));
    await page.goto(`http://127.0.0.1:${single.port}/?trace`);
    await until('the single file\'s first frame', () => page.evaluate(() => window.Module && Module.ffFirstFrameMs));
    await page.close();
    assert.deepEqual(single.stats.requests, 1, 'the single file asked for more than itself');
  } finally {
    single.server.close();
    fs.rmSync(alone, {recursive: true, force: true});
  }
});

test('nothing was uploaded and no page logged a console error', () => {
  assert.equal(server.stats.posts, 0, 'a request was sent though no collector is configured');
  assert.deepEqual(consoleErrors, []);
});
