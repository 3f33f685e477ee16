// The Sampler edition's page in Debian's Chromium (headless, WebGL 2 in SwiftShader), played as
// a child plays it: the course choice, Easy pressed with the mouse, the first level built with
// mouse drags and finger taps on the canvas, the run, the result popup's stars, and the stars
// still there after a reload, also with the network cut off (the service worker's copy), and the
// course choice in the browser's language. Run by
// scripts/test-web, which serves build-web/site/ and sets ZIMBLY_WEB_URL (its sampler/);
// screenshots go to ZIMBLY_SCREENSHOT_DIR.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

const url = process.env.ZIMBLY_WEB_URL;
const shots = process.env.ZIMBLY_SCREENSHOT_DIR || 'build-web/screenshots';
mkdirSync(shots, { recursive: true });

let browser;
before(async () => {
  assert.ok(url, 'ZIMBLY_WEB_URL names the served page (scripts/test-web sets it)');
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    // WebGL in software: headless Chromium has no graphics card to draw with.
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
  });
});
after(async () => { await browser?.close(); });

// A page of its own, its console kept for the failure messages.
async function openPage(context, address = url) {
  const page = await context.newPage();
  page.logs = [];
  page.on('console', (m) => page.logs.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => page.logs.push(`pageerror: ${e.message}`));
  await page.goto(address);
  return page;
}

const call = (page, name, ...args) =>
  page.evaluate(([n, a]) => Module.ccall(n, 'string', a.map(() => 'string'), a), [name, args]);
const scene = (page) => call(page, 'ZimblyActiveScene');

// Where an interface object is drawn on the page: {x, y, width, height} in CSS pixels, or null.
async function locate(page, path) {
  const text = await call(page, 'ZimblyLocate', path);
  if (!text) return null;
  const [x, y, width, height] = text.split(' ').map(Number);
  return { x, y, width, height, cx: x + width / 2, cy: y + height / 2 };
}

async function until(page, what, check, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`${what} did not happen; the page said:\n${page.logs.slice(-20).join('\n')}`);
    await page.waitForTimeout(100);
  }
}
const sceneIs = (page, name) => until(page, `the scene ${name}`, async () => (await scene(page)) === name);

async function started(page) {
  await page.waitForFunction(() => document.body.dataset.state, null, { timeout: 60000 });
  const state = await page.evaluate(() => document.body.dataset.state);
  assert.equal(state, 'playing', `the page did not start: ${page.logs.join('\n')}`);
}

async function click(page, path) {
  const at = await until(page, `${path} on the screen`, () => locate(page, path));
  await page.mouse.move(at.cx, at.cy);
  await page.mouse.down();
  await page.waitForTimeout(80);
  await page.mouse.up();
  await page.waitForTimeout(300);
}

// A real drag: pressed on the block, moved across the canvas in steps, let go over the box.
async function drag(page, from, to) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.waitForTimeout(80);
  await page.mouse.move(to.x, to.y, { steps: 12 });
  await page.waitForTimeout(80);
  await page.mouse.up();
  await page.waitForTimeout(400);
}

// The colour on the page at a point, as the screen shows it.
async function pixelAt(page, x, y) {
  const png = await page.screenshot({ clip: { x: Math.round(x), y: Math.round(y), width: 1, height: 1 } });
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = canvas.height = 1;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return Array.from(context.getImageData(0, 0, 1, 1).data.slice(0, 3));
  }, png.toString('base64'));
}

async function touchTap(page, x, y) {
  await page.touchscreen.tap(x, y);
  await page.waitForTimeout(400);
}

const commandsIn = async (page, box) => (await call(page, 'ZimblyChildren', box)).split('\n').filter((n) => n.startsWith('Forward'));

// The course choice, then Easy, the first topic's page and its video page, whose "Play the level"
// button opens the first level.
async function openFirstLevel(page) {
  await sceneIs(page, 'SamplerSplash');
  await click(page, 'Easy Button');
  await sceneIs(page, 'SamplerLevelSelect');
  await click(page, 'Canvas/Level Buttons/Slide1/Level Button 0');
  await sceneIs(page, 'SamplerIntroTemplate');
  await click(page, 'Continue Button');
  await sceneIs(page, 'Intro-Video');
  await click(page, 'Play Level Button');
  await sceneIs(page, 'Sampler-Forward-Demo');
  await page.waitForTimeout(500);
}

test('the Sampler is played in the browser and keeps its stars after a reload', async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, hasTouch: true });
  const page = await openPage(context);
  await started(page);
  await sceneIs(page, 'SamplerSplash');
  assert.equal(await page.title(), 'Zimbly');
  await page.waitForTimeout(500);
  await page.screenshot({ path: join(shots, 'web-course-choice.png') });

  await openFirstLevel(page);
  const palette = await call(page, 'ZimblyChildren', 'Commands');
  const walk = palette.split('\n').find((n) => n.startsWith('Forward'));
  assert.ok(walk, `the palette offers the Walk block: ${palette}`);
  const block = await locate(page, `Commands/${walk}/Button`);
  const program = await locate(page, 'Program');
  assert.ok(block, `the Walk block is on the screen: ${walk}`);
  assert.ok(program, 'the Program box is on the screen');
  const end = { x: program.x + program.width - 20, y: program.y + 30 };

  // Two blocks dragged in with the mouse, two tapped in with a finger (the box is chosen by the
  // first drop, so a tap on the palette adds to it).
  for (let i = 1; i <= 2; ++i) {
    await drag(page, { x: block.cx, y: block.cy }, end);
    assert.equal((await commandsIn(page, 'Program')).length, i, `drag ${i} put a Walk block in the Program box`);
  }
  for (let i = 3; i <= 4; ++i) {
    await touchTap(page, block.cx, block.cy);
    assert.equal((await commandsIn(page, 'Program')).length, i, `tap ${i} put a Walk block in the Program box`);
  }
  await page.screenshot({ path: join(shots, 'web-level-built.png') });

  // The run: the cat walks (its pixels change), and the popup shows three stars.
  const world = { x: 640, y: 60, width: 600, height: 400 };
  const before = await page.screenshot({ clip: world });
  await click(page, 'Execute Button');
  await page.waitForTimeout(1500);
  const during = await page.screenshot({ clip: world });
  assert.ok(!before.equals(during), 'the cat moves on the screen');
  await until(page, 'the result popup', () => locate(page, 'Level Complete Popup'), 30000);
  await page.waitForTimeout(2500);
  await page.screenshot({ path: join(shots, 'web-result.png') });
  // Earned stars are drawn gold, missing ones as a grey shadow: the whole star, its points as
  // well as its middle (a miscompiled picture once drew the points black).
  for (const star of ['Left Star', 'Middle Star', 'Right Star']) {
    const at = await locate(page, `Level Complete Popup/Stars/${star}`);
    assert.ok(at, `the popup has its ${star}`);
    const side = Math.min(at.width, at.height);
    const places = { middle: [at.cx, at.cy], 'top point': [at.cx, at.cy - side * 0.25] };
    for (const [place, [x, y]] of Object.entries(places)) {
      const [r, g, b] = await pixelAt(page, x, y);
      assert.ok(r > 200 && g > 160 && b < 140, `the ${star} is gold in its ${place}: ${r},${g},${b}`);
    }
  }

  // The save reached IndexedDB; a reload shows the level's stars on the level select.
  await until(page, 'the save kept in IndexedDB', () => page.evaluate(() => Module.zimblyStorage.saves > 0 && !Module.zimblyStorage.busy));
  assert.equal(await page.evaluate(() => Module.zimblyStorage.failures), 0);
  await page.reload();
  page.logs.length = 0;
  await started(page);
  await sceneIs(page, 'SamplerSplash');
  await click(page, 'Easy Button');
  await sceneIs(page, 'SamplerLevelSelect');
  await page.waitForTimeout(800);
  await page.screenshot({ path: join(shots, 'web-after-reload.png') });
  for (const star of ['Star1', 'Star2', 'Star3']) {
    assert.ok(await locate(page, `Canvas/Level Buttons/Slide1/Level Button 1/${star}`), `the first level keeps its ${star}`);
  }

  // Offline: the service worker's copy of this build starts the page without any network.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await until(page, 'the page under its service worker', () => page.evaluate(() => !!navigator.serviceWorker.controller));
  await context.setOffline(true);
  await page.reload();
  page.logs.length = 0;
  await started(page);
  await sceneIs(page, 'SamplerSplash');
  await click(page, 'Easy Button');
  await sceneIs(page, 'SamplerLevelSelect');
  await page.waitForTimeout(800);
  await page.screenshot({ path: join(shots, 'web-offline.png') });
  for (const star of ['Star1', 'Star2', 'Star3']) {
    assert.ok(await locate(page, `Canvas/Level Buttons/Slide1/Level Button 1/${star}`), `offline, the first level keeps its ${star}`);
  }
  await context.close();
});

test('a save that the browser does not keep says "Saving failed!"', async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, serviceWorkers: 'block' });
  // IndexedDB refuses every write, as on a full disk; reading works.
  await context.addInitScript(() => {
    IDBObjectStore.prototype.put = function () { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
  });
  const page = await openPage(context);
  await started(page);
  await openFirstLevel(page);
  const walk = (await call(page, 'ZimblyChildren', 'Commands')).split('\n').find((n) => n.startsWith('Forward'));
  const block = await locate(page, `Commands/${walk}/Button`);
  const program = await locate(page, 'Program');
  for (let i = 0; i < 4; ++i) await drag(page, { x: block.cx, y: block.cy }, { x: program.x + program.width - 20, y: program.y + 30 });
  await click(page, 'Execute Button');
  const said = await until(page, 'the save\'s outcome', async () => {
    const text = await call(page, 'ZimblyText', 'Send Data Panel/Text');
    return text && text !== 'Saving data...' ? text : null;
  }, 30000);
  assert.equal(said, 'Saving failed!');
  assert.ok(await page.evaluate(() => Module.zimblyStorage.failures > 0));
  assert.ok(!(await page.isVisible('#notice')), 'the game says it, not a banner over the page');
  await context.close();
});

test('the page speaks the browser\'s language', async () => {
  for (const [locale, words] of [['fr-FR', 'Aide le chat à trouver son chemin\u00a0!'], ['de-AT', 'Hilf der Katze, ihren Weg zu finden!'],
                                 ['ja-JP', 'Help the cat find its way!']]) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, locale });
    const page = await openPage(context);
    await started(page);
    await sceneIs(page, 'SamplerSplash');
    assert.equal(await call(page, 'ZimblyText', 'Subtitle'), words, locale);
    await page.waitForTimeout(300);
    await page.screenshot({ path: join(shots, `web-splash-${locale}.png`) });
    await context.close();
  }
});

test('a new build served replaces the offline copy of the old one', async () => {
  const folder = process.env.ZIMBLY_WEB_DIR;
  assert.ok(folder, 'ZIMBLY_WEB_DIR is the served copy of sampler/ (scripts/test-web sets it)');
  const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
  const page = await openPage(context);
  await started(page);
  await until(page, 'the page under its service worker', () => page.evaluate(() => !!navigator.serviceWorker.controller));
  const caches = () => page.evaluate(() => caches.keys());
  const [old] = await caches();
  assert.match(old, /^zimbly-sampler-[0-9a-f]{16}$/);

  const worker = join(folder, 'sw.js');
  const text = readFileSync(worker, 'utf8');
  try {
    writeFileSync(worker, text.replace(/^const VERSION = .*$/m, 'const VERSION = "a-new-build";'));
    await page.reload();
    await started(page);
    await until(page, 'only the new build cached', async () => {
      const names = await caches();
      return names.length === 1 && names[0] === 'zimbly-sampler-a-new-build';
    });
  } finally {
    writeFileSync(worker, text);
  }
  await context.close();
});

test('the tutorial video is fetched only when tapped, and its frames are drawn on the video surface', async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, serviceWorkers: 'block' });
  const page = await context.newPage();
  page.logs = [];
  page.on('console', (m) => page.logs.push(`${m.type()}: ${m.text()}`));
  const videos = [];
  page.on('request', (r) => { if (r.url().includes('/video/')) videos.push(r.url()); });
  await page.goto(url);
  await started(page);
  await sceneIs(page, 'SamplerSplash');
  await click(page, 'Easy Button');
  await sceneIs(page, 'SamplerLevelSelect');
  await click(page, 'Canvas/Level Buttons/Slide1/Level Button 0');
  await sceneIs(page, 'SamplerIntroTemplate');
  await click(page, 'Continue Button');
  await sceneIs(page, 'Intro-Video');
  await page.waitForTimeout(500);
  assert.deepEqual(videos, [], 'no video is fetched before it is played');

  await click(page, 'Thumbnail Panel');
  await until(page, 'the video fetched', async () => videos.length > 0);
  assert.match(videos[0], /\/sampler\/video\/[a-z0-9-]+-video\.mp4$/);
  const surface = await until(page, 'the video surface', () => locate(page, 'Video Surface'));
  const clip = { x: surface.x + 10, y: surface.y + 10, width: surface.width - 20, height: surface.height - 120 };
  // The surface is white until a frame is drawn on it; the video's frames differ from one another.
  const first = await until(page, 'a video frame on the surface', async () => {
    const [r, g, b] = await pixelAt(page, surface.cx, surface.cy);
    return r + g + b < 740 ? await page.screenshot({ clip }) : null;
  });
  await page.waitForTimeout(1500);
  const later = await page.screenshot({ clip });
  await page.screenshot({ path: join(shots, 'web-video.png') });
  assert.ok(!first.equals(later), `the video moves on: ${page.logs.slice(-5).join('\n')}`);
  await context.close();
});

test('a browser without WebGL 2, and a page whose WebAssembly does not arrive, say so on the page', async () => {
  // Without the service worker, whose copy would answer for the blocked file.
  const context = await browser.newContext({ viewport: { width: 800, height: 600 }, serviceWorkers: 'block' });
  // No WebGL 2: the page's own check, before anything is loaded.
  await context.addInitScript(() => {
    if (location.hash === '#no-webgl2') {
      const original = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : original.call(this, kind, ...rest);
      };
    }
  });
  const cases = [
    { name: 'no-webgl2', address: `${url}#no-webgl2`, says: /no WebGL 2/ },
    { name: 'no-wasm', address: url, block: /zimbly\.[0-9a-f]{16}\.wasm$/, says: /could not be loaded/ },
  ];
  for (const c of cases) {
    const page = await context.newPage();
    if (c.block) await page.route(c.block, (route) => route.abort());
    await page.goto(c.address);
    await page.waitForFunction(() => document.body.dataset.state === 'failed', null, { timeout: 30000 });
    const message = await page.textContent('#message');
    assert.match(message, c.says, `${c.name}: ${message}`);
    assert.ok(await page.isVisible('#message'), `${c.name}: the message is shown`);
    await page.screenshot({ path: join(shots, `web-${c.name}.png`) });
    await page.close();
  }
  await context.close();
});
