// A teacher's replay of a pupil's attempt in Debian's Chromium (headless), against a real
// zimbly-school-server serve over HTTPS that also serves the web build (ZIMBLY_WEB_SITE,
// build-web/site of make web): the teacher opens the pupil's page, clicks the attempt's replay
// link, and the game page shows the attempt's level with its program in the boxes, a drag by the
// mouse changes nothing, the step and run buttons run it where they are drawn, nothing is posted to
// the server and nothing of the pupil's changes; the way back leads to the pupil's page. Without
// a teacher's session there is no attempt. Run by scripts/test-teacher-pages, which sets
// ZIMBLY_BUILD and ZIMBLY_WEB_SITE.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';

const build = resolve(process.env.ZIMBLY_BUILD || '../../build');
const site = resolve(process.env.ZIMBLY_WEB_SITE || '../../build-web/site');
const serverProgram = join(build, 'apps/zimbly-school-server/zimbly-school-server');
const cli = join(build, 'apps/zimbly-cli/zimbly-cli');
const shots = process.env.ZIMBLY_SCREENSHOT_DIR || join(build, 'screenshots');
mkdirSync(shots, { recursive: true });
const data = mkdtempSync(join(tmpdir(), 'zimbly-replay-'));

const admin = (...args) => execFileSync(serverProgram, [...args, '--data', data], { encoding: 'utf8' });
const adminWithPassword = (password, ...args) =>
  execFileSync(serverProgram, [...args, '--password-stdin', '--data', data], { input: password + '\n', encoding: 'utf8' });

let port, base, server, browser;
const freePort = () => new Promise((done) => {
  const probe = createServer().listen(0, '127.0.0.1', () => { const p = probe.address().port; probe.close(() => done(p)); });
});

function pupil(...actions) {
  const out = execFileSync(cli, ['school', '--server', `127.0.0.1:${port}`, '--public-key', join(data, 'PublicCertificate.txt'),
    '--json', 'login', 'ann', 'ann-pass', ...actions], { encoding: 'utf8' });
  return out.trim().split('\n').map((line) => JSON.parse(line));
}
function rows(sql) {
  return execFileSync('python3', ['-c',
    'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute(sys.argv[2]).fetchall())',
    join(data, 'school.db'), sql], { encoding: 'utf8' }).trim();
}

before(async () => {
  assert.ok(existsSync(join(site, 'index.html')), `no web build in ${site}: run make web`);
  admin('init', '--key-bits', '2048');
  admin('add-school', '--name', 'Hill School');
  // The hard course, whose functions fill both boxes.
  admin('add-class', '--school', '1', '--name', 'Year 3', '--course', '3');
  adminWithPassword('teach-pass', 'add-teacher', '--school', '1', '--username', 'teacher', '--forename', 'Tess', '--surname', 'Hill');
  adminWithPassword('ann-pass', 'add-pupil', '--class', '1', '--username', 'ann', '--forename', 'Ann', '--surname', 'Smith');
  port = await freePort();
  base = `https://127.0.0.1:${port}`;
  server = spawn(serverProgram, ['serve', '--data', data, '--port', String(port), '--web', site], { stdio: ['ignore', 'pipe', 'inherit'] });
  await new Promise((ready, failed) => {
    let said = '';
    server.stdout.on('data', (chunk) => { said += chunk; if (said.includes("Teachers' pages")) ready(); });
    server.on('exit', (code) => failed(new Error(`the server stopped (${code}): ${said}`)));
  });
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
  });
});

after(async () => {
  await browser?.close();
  server?.kill('SIGTERM');
  rmSync(data, { recursive: true, force: true });
});

// The game's page entry points for tests (apps/zimbly-web/main.cpp).
const call = (page, name, ...args) =>
  page.evaluate(([n, a]) => Module.ccall(n, 'string', a.map(() => 'string'), a), [name, args]);
const bounds = (text) => {
  if (!text) return null;
  const [x, y, width, height] = text.split(' ').map(Number);
  return { x, y, width, height, cx: x + width / 2, cy: y + height / 2 };
};
const locate = async (page, path) => bounds(await call(page, 'ZimblyLocate', path));
const children = async (page, path) => (await call(page, 'ZimblyChildren', path)).split('\n').filter(Boolean);
async function until(page, what, check, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`${what} did not happen; the page said:\n${page.logs.slice(-20).join('\n')}`);
    await page.waitForTimeout(100);
  }
}
async function clickAt(page, at) {
  await page.mouse.move(at.cx, at.cy);
  await page.mouse.down();
  await page.waitForTimeout(80);
  await page.mouse.up();
  await page.waitForTimeout(300);
}
async function drag(page, from, to) {
  await page.mouse.move(from.cx, from.cy);
  await page.mouse.down();
  await page.waitForTimeout(80);
  await page.mouse.move(to.cx, to.cy, { steps: 12 });
  await page.waitForTimeout(80);
  await page.mouse.up();
  await page.waitForTimeout(400);
}

test('a teacher replays a pupil\'s attempt in the game, read-only, and goes back', async () => {
  // A wrong try at the function level: the function called once, then a turn too many.
  const sent = pupil('send-result', '283', 'Program=F,1,W,1,L,1-Function=W,1,P,1', '3', '100');
  assert.ok(sent.every((answer) => answer.ok), JSON.stringify(sent));
  const pupilsBefore = [rows('SELECT * FROM results'), rows('SELECT * FROM positions'), rows('SELECT id, last_level FROM users')];

  const context = await browser.newContext({ ignoreHTTPSErrors: true, viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  page.logs = [];
  page.on('console', (m) => page.logs.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => page.logs.push(`pageerror: ${e.message}`));
  await page.goto(`${base}/teacher/`);
  await page.getByLabel('User name').fill('teacher');
  await page.getByLabel('Password').fill('teach-pass');
  await page.getByRole('button', { name: 'Log in' }).click();
  await page.getByRole('link', { name: 'Year 3' }).first().click();
  await page.getByRole('link', { name: 'Ann Smith' }).click();
  const pupilPage = page.url();
  await page.screenshot({ path: join(shots, 'teacher-pupil-replay-link.png'), fullPage: true });

  const posted = [];
  page.on('request', (r) => { if (r.method() !== 'GET') posted.push(r.url()); });
  await page.getByRole('link', { name: /Replay/ }).first().click();
  await page.waitForFunction(() => document.body.dataset.state, null, { timeout: 60000 });
  assert.equal(await page.evaluate(() => document.body.dataset.state), 'playing', page.logs.join('\n'));
  await until(page, 'the replay scene', async () => (await call(page, 'ZimblyActiveScene')) === 'Replay');
  await page.waitForTimeout(1000);
  const program = await children(page, 'Program');
  assert.deepEqual(program.map((name) => name.split(' ')[0]), ['Function', 'Forward', 'Left'], program.join(', '));
  assert.deepEqual((await children(page, 'Function')).map((name) => name.split(' ')[0]), ['Forward', 'Collect']);
  await page.screenshot({ path: join(shots, 'web-replay.png') });

  // The mouse moves nothing: a block dragged out of the Program box (a delete) and a palette
  // block dragged into it.
  await drag(page, await locate(page, `Program/${program[1]}/Button`), { cx: 640, cy: 300 });
  const walk = (await children(page, 'Commands')).find((name) => name.startsWith('Forward'));
  await drag(page, await locate(page, `Commands/${walk}/Button`), await locate(page, 'Program'));
  assert.deepEqual(await children(page, 'Program'), program);

  // Step: the arrow comes to the program's first command; run: it goes on along the program.
  const arrow = async () => (await locate(page, 'Program Indicator'))?.cx ?? -1;
  const box = await locate(page, 'Program');
  await clickAt(page, await locate(page, 'Step Button'));
  const stepped = await until(page, 'the arrow over the Program box', async () => {
    const x = await arrow();
    return x > box.x && x < box.x + box.width ? x : null;
  });
  await page.screenshot({ path: join(shots, 'web-replay-step.png') });
  await clickAt(page, await locate(page, 'Execute Button'));
  await until(page, 'the run going on', async () => (await arrow()) > stepped + 10, 30000);
  await page.waitForTimeout(6000);
  await page.screenshot({ path: join(shots, 'web-replay-run.png') });
  assert.deepEqual(await children(page, 'Program'), program);

  assert.deepEqual(posted, [], 'the replay posts nothing');
  assert.deepEqual([rows('SELECT * FROM results'), rows('SELECT * FROM positions'), rows('SELECT id, last_level FROM users')],
    pupilsBefore, 'nothing of the pupil\'s changed');

  await page.getByRole('link', { name: /Teachers/ }).click();
  await page.waitForURL(pupilPage);
  await context.close();
});

test('without a teacher\'s session the replay shows no attempt', async () => {
  const context = await browser.newContext({ ignoreHTTPSErrors: true, viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  page.logs = [];
  await page.goto(`${base}/?replay=1`);
  await page.waitForFunction(() => document.body.dataset.state === 'failed', null, { timeout: 30000 });
  assert.match(await page.locator('#message').textContent(), /cannot be shown/);
  assert.equal(await page.evaluate(() => typeof window.Module.zimblyReplay), 'undefined');
  assert.equal(await page.evaluate(async () => (await fetch('/teacher/replay/1')).status), 404);
  await page.screenshot({ path: join(shots, 'web-replay-refused.png') });
  // Only a number is taken from the address: anything else is the school page as it is.
  await page.goto(`${base}/?replay=1%0ALevel%20x`);
  await page.waitForFunction(() => document.body.dataset.state, null, { timeout: 60000 });
  assert.equal(await page.evaluate(() => document.body.classList.contains('replay')), false);
  await context.close();
});
