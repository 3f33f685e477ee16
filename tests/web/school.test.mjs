// The school edition's page, served by a real zimbly-school-server (scripts/test-web starts it on
// a school of its own, one pupil in it): a pupil types the login into the drawn fields, presses
// Enter, opens the first topic, its video and its level, solves it with mouse drags and the run
// button, and the server's `progress` shows the stars; the requests the page's game makes are read
// by the real server ("News", then a pupil's "Login", then a request of the logged-in session);
// the server hands out the web build's files with the right types, compressed and cached as they
// should be, refuses paths outside the build; and the page says so when the server cannot be
// reached, also once a server of the test's own has stopped after the page loaded.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { request as httpRequest } from 'node:http';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { chromium } from 'playwright-core';

const url = process.env.ZIMBLY_SCHOOL_URL;
const [username, password] = (process.env.ZIMBLY_SCHOOL_LOGIN || '').split(' ');
const shots = process.env.ZIMBLY_SCREENSHOT_DIR || 'build-web/screenshots';
mkdirSync(shots, { recursive: true });

let browser;
before(async () => {
  assert.ok(url, 'ZIMBLY_SCHOOL_URL names the school server (scripts/test-web sets it)');
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
  });
});
after(async () => { await browser?.close(); });

async function openSchool(context) {
  const page = await context.newPage();
  page.logs = [];
  page.on('console', (m) => page.logs.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => page.logs.push(`pageerror: ${e.message}`));
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.state, null, { timeout: 60000 });
  assert.equal(await page.evaluate(() => document.body.dataset.state), 'playing', page.logs.join('\n'));
  return page;
}

const journal = (page) => page.evaluate(() => Module.ccall('ZimblySchoolJournal', 'string', [], []));

// One request of the page's game; the journal line its answer wrote.
async function ask(page, action, values = []) {
  const before = (await journal(page)).split('\n').filter(Boolean).length;
  await page.evaluate(([a, v]) => Module.ccall('ZimblySchoolRequest', null, ['string', 'string'], [a, v]),
    [action, values.join('\n')]);
  const end = Date.now() + 20000;
  for (;;) {
    const lines = (await journal(page)).split('\n').filter(Boolean);
    if (lines.length > before) return lines[before];
    if (Date.now() > end) throw new Error(`no answer to ${action}; the page said:\n${page.logs.slice(-20).join('\n')}`);
    await page.waitForTimeout(50);
  }
}

test('the page\'s game speaks the school protocol with the real server', async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 700 } });
  const page = await openSchool(context);
  await page.screenshot({ path: join(shots, 'web-school.png') });

  // Logged out: a new key set sealed with the server's public key (RSA-OAEP from WebCrypto).
  assert.match(await ask(page, 'News'), /^News ok\|/);
  // The password goes as its SHA-256 (WebCrypto); a wrong one is refused by the server.
  assert.match(await ask(page, 'Login', [username, 'not-the-password']), /^Login error .*ERROR/);
  const login = await ask(page, 'Login', [username, password]);
  assert.match(login, /^Login ok\|/, login);
  // Logged in: the session's id and key set, which the server links to this pupil.
  const data = await ask(page, 'GetData', ['1.0']);
  assert.match(data, /^GetData ok\|/, data);
  assert.doesNotMatch(page.logs.join('\n'), /not available|answered later/);
  await context.close();
});

test('the page says so when the school server cannot be reached', async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 700 } });
  const page = await openSchool(context);
  await page.route('**/Keystile_Server/**', (route) => route.abort('connectionrefused'));
  const answer = await ask(page, 'News');
  assert.match(answer, /^News error Server can't be reached: /);
  await page.waitForFunction(() => document.body.dataset.server === 'unreachable');
  assert.match(await page.textContent('#notice'), /school server cannot be reached/);
  assert.ok(await page.isVisible('#notice'));
  await page.screenshot({ path: join(shots, 'web-school-unreachable.png') });
  await page.unroute('**/Keystile_Server/**');
  assert.match(await ask(page, 'News'), /^News ok\|/);
  assert.ok(!(await page.isVisible('#notice')), 'the notice goes once the server answers again');
  await context.close();
});

const call = (page, name, ...args) =>
  page.evaluate(([n, a]) => Module.ccall(n, 'string', a.map(() => 'string'), a), [name, args]);
const scene = (page) => call(page, 'ZimblyActiveScene');
const bounds = (text) => {
  if (!text) return null;
  const [x, y, width, height] = text.split(' ').map(Number);
  return { x, y, width, height, cx: x + width / 2, cy: y + height / 2 };
};
const locate = async (page, path) => bounds(await call(page, 'ZimblyLocate', path));
// A text field as drawn: whether it has the keyboard, what it shows, what was typed.
async function field(page, path) {
  const [state, shown, text] = (await call(page, 'ZimblyField', path)).split('\n');
  return { focused: state === 'focused', shown, text };
}

async function until(page, what, check, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`${what} did not happen (scene ${await scene(page)}); the page said:\n${page.logs.slice(-20).join('\n')}`);
    await page.waitForTimeout(100);
  }
}
const sceneIs = (page, name, timeout) => until(page, `the scene ${name}`, async () => (await scene(page)) === name, timeout);

// Pressed and let go where it is drawn, as a mouse does.
async function clickAt(page, at) {
  await page.mouse.move(at.cx, at.cy);
  await page.mouse.down();
  await page.waitForTimeout(80);
  await page.mouse.up();
  await page.waitForTimeout(300);
}
const click = async (page, path) => clickAt(page, await until(page, `${path} on the screen`, () => locate(page, path)));

async function drag(page, from, to) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.waitForTimeout(80);
  await page.mouse.move(to.x, to.y, { steps: 12 });
  await page.waitForTimeout(80);
  await page.mouse.up();
  await page.waitForTimeout(400);
}

// The first screen, the players' choice, then the login screen with its panel slid in.
async function reachLogin(page) {
  await sceneIs(page, 'PlayerSelect');
  await clickAt(page, await until(page, '"1 player" on the screen', async () => bounds(await call(page, 'ZimblyLocateText', '1 player'))));
  await sceneIs(page, 'Initialise');
  await page.waitForTimeout(1500);
}

// The columns of a drawn field that hold dark pixels (its text, its caret), from its left side.
async function darkColumns(page, at) {
  const clip = { x: Math.round(at.x), y: Math.round(at.y), width: Math.round(at.width), height: Math.round(at.height) };
  const png = await page.screenshot({ clip });
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const { data: pixels, width, height } = context.getImageData(0, 0, image.width, image.height);
    const columns = [];
    for (let x = 0; x < width; ++x) {
      for (let y = 0; y < height; ++y) {
        const i = 4 * (y * width + x);
        if (pixels[i] + pixels[i + 1] + pixels[i + 2] < 300) { columns.push(x); break; }
      }
    }
    return columns;
  }, png.toString('base64'));
}

const progress = () => execFileSync(process.env.ZIMBLY_SCHOOL_SERVER,
  ['progress', '--class', '1', '--csv', '--data', process.env.ZIMBLY_SCHOOL_DATA], { encoding: 'utf8' });

test('a pupil logs in on the drawn screen, solves the first level and the server keeps its stars', async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await openSchool(context);
  await reachLogin(page);
  await page.screenshot({ path: join(shots, 'web-school-login.png') });

  // Typed on the keyboard after a click on each drawn field; the password drawn as dots.
  await click(page, 'Username');
  assert.ok((await field(page, 'Username')).focused, 'a click on the user name field gives it the keyboard');
  await page.keyboard.type(username, { delay: 30 });
  await click(page, 'Password');
  await page.keyboard.type(password, { delay: 30 });
  await page.waitForTimeout(200);
  assert.deepEqual(await field(page, 'Username'), { focused: false, shown: username, text: username });
  assert.deepEqual(await field(page, 'Password'),
    { focused: true, shown: '\u2022'.repeat(password.length), text: password });
  await page.screenshot({ path: join(shots, 'web-school-login-typed.png') });
  // The dots start where the user name starts: the field lays its text out by the widths the
  // font is drawn at (a guessed width once pushed the dots off to the right, the caret beyond).
  const [nameStarts] = await darkColumns(page, await locate(page, 'Username'));
  const [dotsStart] = await darkColumns(page, await locate(page, 'Password'));
  assert.ok(Math.abs(dotsStart - nameStarts) <= 4, `the name starts at ${nameStarts} px, the dots at ${dotsStart} px`);

  // Enter in the password field logs in.
  await page.keyboard.press('Enter');
  await sceneIs(page, 'LevelSelect', 30000);
  await page.waitForTimeout(1000);
  await page.screenshot({ path: join(shots, 'web-school-level-select.png') });

  // A new pupil goes on at the course's start: its first topic page, the video, the level.
  await click(page, 'Play On Button');
  await sceneIs(page, 'Intro-Template');
  await page.waitForTimeout(800);
  await page.screenshot({ path: join(shots, 'web-school-topic.png') });
  await click(page, 'Continue Button');
  await sceneIs(page, 'Intro-Video');
  await page.waitForTimeout(800);
  await page.screenshot({ path: join(shots, 'web-school-video.png') });
  await click(page, 'Play Level Button');
  const level = 'Sampler-Forward-Demo';
  await sceneIs(page, level);
  await page.waitForTimeout(800);

  const walk = (await call(page, 'ZimblyChildren', 'Commands')).split('\n').find((n) => n.startsWith('Forward'));
  assert.ok(walk, 'the palette offers the Walk block');
  const block = await locate(page, `Commands/${walk}/Button`);
  const program = await locate(page, 'Program');
  const inProgram = async () => (await call(page, 'ZimblyChildren', 'Program')).split('\n').filter((n) => n.startsWith('Forward')).length;
  for (let i = 1; i <= 4; ++i) {
    await drag(page, { x: block.cx, y: block.cy }, { x: program.x + program.width - 20, y: program.y + 30 });
    assert.equal(await inProgram(), i, `drag ${i} put a Walk block in the Program box`);
  }
  await page.screenshot({ path: join(shots, 'web-school-level-built.png') });
  await click(page, 'Execute Button');
  await until(page, 'the result popup', () => locate(page, 'Level Complete Popup'), 30000);
  await page.waitForTimeout(2500);
  await page.screenshot({ path: join(shots, 'web-school-result.png') });
  for (const star of ['Left Star', 'Middle Star', 'Right Star']) {
    assert.ok(await locate(page, `Level Complete Popup/Stars/${star}`), `the popup shows its ${star}`);
  }

  // The result reached the school's database: one level played, its three stars.
  const row = await until(page, 'the result in the server\'s progress', () => {
    const found = progress().split('\n').map((line) => line.split(',')).find((cells) => cells[0] === username);
    return found && Number(found[3]) > 0 ? found : null;
  });
  assert.deepEqual([row[3], row[4]], ['1', '3'], `progress: ${row.join(',')}`);
  await context.close();
});

test('on a tablet a tap on a drawn field opens the on-screen keyboard, whose typing reaches the field', async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, hasTouch: true });
  const page = await openSchool(context);
  await reachLogin(page);
  const keyboardOpen = () => page.evaluate(() => document.activeElement?.id === 'zimbly-keyboard');
  const tap = async (path) => {
    const at = await until(page, `${path} on the screen`, () => locate(page, path));
    await page.touchscreen.tap(at.cx, at.cy);
    await page.waitForTimeout(300);
  };
  // What an on-screen keyboard does to the page's input: text without key events, a suggestion
  // that replaces the word, a deletion.
  const typeOnScreen = (text) => page.keyboard.insertText(text);
  const replaceWord = (from, to) => page.evaluate(([a, b]) => {
    const input = document.getElementById('zimbly-keyboard');
    input.value = input.value.slice(0, input.value.length - a.length) + b;
    input.dispatchEvent(new InputEvent('input', { inputType: 'insertReplacementText' }));
  }, [from, to]);
  const deleteOnScreen = () => page.evaluate(() => {
    const input = document.getElementById('zimbly-keyboard');
    input.value = input.value.slice(0, -1);
    input.dispatchEvent(new InputEvent('input', { inputType: 'deleteContentBackward' }));
  });

  assert.ok(!(await keyboardOpen()), 'no keyboard before a field is tapped');
  await tap('Username');
  assert.ok(await keyboardOpen(), 'a tap on the user name field opens the keyboard');
  await typeOnScreen('adx');
  await deleteOnScreen();
  await typeOnScreen('x');
  await replaceWord('adx', 'ada');
  await page.waitForTimeout(200);
  assert.deepEqual(await field(page, 'Username'), { focused: true, shown: username, text: username });
  // Backspace on an empty field reaches the game too; a real keyboard types each key once.
  await tap('Password');
  assert.ok(await keyboardOpen(), 'the keyboard stays open for the password');
  await deleteOnScreen();
  await typeOnScreen(password.slice(0, -1));
  await page.keyboard.type(password.slice(-1));
  await page.waitForTimeout(200);
  assert.deepEqual(await field(page, 'Password'),
    { focused: true, shown: '\u2022'.repeat(password.length), text: password });
  await page.screenshot({ path: join(shots, 'web-school-tablet-login.png') });

  // A tap elsewhere lets the field go and closes the keyboard.
  await page.touchscreen.tap(100, 700);
  await until(page, 'the keyboard closed', async () => !(await keyboardOpen()));
  assert.ok(!(await field(page, 'Password')).focused);
  await context.close();
});

const freePort = () => new Promise((resolve) => {
  const probe = createServer().listen(0, '127.0.0.1', () => {
    const { port } = probe.address();
    probe.close(() => resolve(port));
  });
});

test('the login screen and the page say so when the school server has stopped after the page loaded', async () => {
  // A server of this test's own, which it stops.
  const server = process.env.ZIMBLY_SCHOOL_SERVER;
  const data = mkdtempSync(join(tmpdir(), 'zimbly-stopped-'));
  let serving;
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  try {
    execFileSync(server, ['init', '--data', data, '--key-bits', '2048'], { stdio: 'ignore' });
    const port = await freePort();
    serving = spawn(server, ['serve', '--data', data, '--port', String(port), '--no-tls', '--web', process.env.ZIMBLY_WEB_SITE],
      { stdio: 'ignore' });
    const address = `http://127.0.0.1:${port}/`;
    const page = await context.newPage();
    page.logs = [];
    page.on('console', (m) => page.logs.push(`${m.type()}: ${m.text()}`));
    for (let tries = 0; ; ++tries) {
      try { await page.goto(address); break; } catch (e) { if (tries > 50) throw e; await page.waitForTimeout(100); }
    }
    await page.waitForFunction(() => document.body.dataset.state, null, { timeout: 60000 });
    await reachLogin(page);

    const stopped = new Promise((resolve) => serving.once('exit', resolve));
    serving.kill('SIGTERM');
    await stopped;
    serving = null;
    await click(page, 'Username');
    await page.keyboard.type(username);
    await click(page, 'Password');
    await page.keyboard.type(password);
    await page.keyboard.press('Enter');
    const said = await until(page, 'the login screen\'s message', async () => (await call(page, 'ZimblyText', 'Error Message')) || null);
    assert.match(said, /^Server can't be reached: /);
    await page.waitForFunction(() => document.body.dataset.server === 'unreachable');
    assert.ok(await page.isVisible('#notice'));
    assert.match(await page.textContent('#notice'), /school server cannot be reached/);
    assert.equal(await scene(page), 'Initialise', 'the pupil stays on the login screen');
    await page.waitForTimeout(1000);
    // Both can be read: the page's notice does not cover the game's alert.
    const alert = await locate(page, 'Error Alert');
    const box = await page.locator('#notice').boundingBox();
    const apart = box.y >= alert.y + alert.height || box.y + box.height <= alert.y ||
                  box.x >= alert.x + alert.width || box.x + box.width <= alert.x;
    assert.ok(apart, `the notice ${JSON.stringify(box)} lies over the alert ${JSON.stringify(alert)}`);
    await page.screenshot({ path: join(shots, 'web-school-server-stopped.png') });
  } finally {
    serving?.kill('SIGKILL');
    await context.close();
    rmSync(data, { recursive: true, force: true });
  }
});

// A raw GET, the path sent exactly as written (no browser tidies it).
function get(path, headers = {}) {
  return new Promise((resolve, reject) => {
    const target = new URL(url);
    const req = httpRequest({ host: target.hostname, port: target.port, path, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}

test('the server hands out the web build with its types, compression and caching, and nothing else', async () => {
  const page = await get('/');
  assert.equal(page.status, 200);
  assert.match(page.headers['content-type'], /^text\/html/);
  assert.equal(page.headers['cache-control'], 'no-cache');
  const text = page.body.toString();
  assert.match(text, /window\.zimblySchool = \{path: "\/Keystile_Server\/Game\/Server\.php", publicKey: "[^"]+\\u003cCERTIFICATE_SEPARATOR\\u003e/);
  const wasm = /"zimbly\.wasm": "(zimbly\.[0-9a-f]{16}\.wasm)"/.exec(text)[1];

  const packed = await get(`/sampler/${wasm}`, { 'Accept-Encoding': 'gzip, deflate, br' });
  const plain = await get(`/sampler/${wasm}`);
  assert.equal(packed.status, 200);
  assert.equal(packed.headers['content-type'], 'application/wasm');
  assert.equal(packed.headers['content-encoding'], 'gzip');
  assert.match(packed.headers['cache-control'], /max-age=31536000/);
  assert.equal(plain.headers['content-encoding'], undefined);
  assert.ok(plain.body.subarray(0, 4).equals(Buffer.from([0, 0x61, 0x73, 0x6d])), 'plain WebAssembly when gzip is not accepted');
  assert.ok(packed.body.length < plain.body.length / 2, `compressed ${packed.body.length} of ${plain.body.length} bytes`);

  const cases = [
    { path: '/sampler', status: 301, location: '/sampler/' },
    { path: '/sampler/', status: 200, type: /^text\/html/, cache: 'no-cache' },
    { path: '/sampler/sw.js', status: 200, type: /^text\/javascript/, cache: 'no-cache' },
    { path: '/sampler/manifest.webmanifest', status: 200, type: /^application\/manifest\+json/ },
    { path: '/sampler/icon-256.png', status: 200, type: /^image\/png/ },
    { path: '/../../etc/passwd', status: 404 },
    { path: '/sampler/../../etc/passwd', status: 404 },
    { path: '/%2e%2e/%2e%2e/etc/passwd', status: 404 },
    { path: '/sampler/..%2f..%2fetc%2fpasswd', status: 404 },
    { path: '/sampler/%5c..%5c..%5cetc%5cpasswd', status: 404 },
    { path: '/.hidden', status: 404 },
    { path: '/no-such-file.js', status: 404 },
  ];
  for (const c of cases) {
    const answer = await get(c.path);
    assert.equal(answer.status, c.status, c.path);
    if (c.location) assert.equal(answer.headers.location, c.location, c.path);
    if (c.type) assert.match(answer.headers['content-type'], c.type, c.path);
    if (c.cache) assert.equal(answer.headers['cache-control'], c.cache, c.path);
  }
});

test('a pupil brings the stars of a Sampler save file from home through the browser\'s upload', async () => {
  // The Sampler edition's save file, made by playing three levels of the easy course.
  const home = mkdtempSync(join(tmpdir(), 'zimbly-home-'));
  const programs = { 132: 'Program=W,1,W,1,W,1,W,1-Function=', 136: 'Program=W,1,W,1,W,1-Function=',
    137: 'Program=W,1,W,1,W,1,W,1,W,1,W,1-Function=' };
  for (const [level, program] of Object.entries(programs)) {
    execFileSync(process.env.ZIMBLY_CLI, ['run', '--course', 'easy', '--data-dir', home, '--level', level, '--program', program],
      { stdio: 'ignore' });
  }
  const [pupil, secret] = process.env.ZIMBLY_SCHOOL_SECOND_LOGIN.split(' ');
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  try {
    const page = await openSchool(context);
    await reachLogin(page);
    await click(page, 'Username');
    await page.keyboard.type(pupil);
    await click(page, 'Password');
    await page.keyboard.type(secret);
    await page.keyboard.press('Enter');
    await sceneIs(page, 'LevelSelect', 30000);
    await page.waitForTimeout(1000);

    await click(page, 'Home Stars Button');
    const chooser = page.waitForEvent('filechooser');
    await click(page, 'Canvas/Home Stars Panel/Home Stars Choose');
    await (await chooser).setFiles(join(home, 'sampler-easy.save'));
    const said = await until(page, 'the stars that came across', async () => {
      const text = await call(page, 'ZimblyText', 'Canvas/Home Stars Panel/Home Stars Message');
      return text.startsWith('These levels came across') ? text : null;
    });
    await page.screenshot({ path: join(shots, 'web-school-home-stars.png') });
    assert.match(said, /^These levels came across: .+ and .+\.$/);
    const row = progress().split('\n').map((line) => line.split(',')).find((cells) => cells[0] === pupil);
    assert.deepEqual([row[3], row[4]], ['3', '9'], `progress: ${row.join(',')}`);

    // A file that is not a save file is refused, and nothing more is sent.
    const damaged = join(home, 'damaged.save');
    execFileSync('sh', ['-c', `head -c 100 "${join(home, 'sampler-easy.save')}" > "${damaged}"`]);
    const again = page.waitForEvent('filechooser');
    await click(page, 'Canvas/Home Stars Panel/Home Stars Choose');
    await (await again).setFiles(damaged);
    await until(page, 'the refusal', async () =>
      (await call(page, 'ZimblyText', 'Canvas/Home Stars Panel/Home Stars Message')).includes('nothing was sent'));
    const after = progress().split('\n').map((line) => line.split(',')).find((cells) => cells[0] === pupil);
    assert.deepEqual([after[3], after[4]], ['3', '9']);
  } finally {
    await context.close();
    rmSync(home, { recursive: true, force: true });
  }
});
