// The teachers' pages in Debian's Chromium (headless), against a real zimbly-school-server serve
// over HTTPS on a new school, clicked through as a teacher does: the login, the class's grid once
// a pupil (zimbly-cli school) has uploaded two attempts, the pupil's page with both programs as
// blocks, a topic locked and seen locked by the pupil, the class deleted at the year's end with
// no row of it left in the database; a class imported from the office's CSV and its login cards. Run by scripts/test-teacher-pages, which sets ZIMBLY_BUILD.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';

const build = resolve(process.env.ZIMBLY_BUILD || '../../build');
const serverProgram = join(build, 'apps/zimbly-school-server/zimbly-school-server');
const cli = join(build, 'apps/zimbly-cli/zimbly-cli');
const shots = process.env.ZIMBLY_SCREENSHOT_DIR || join(build, 'screenshots');
mkdirSync(shots, { recursive: true });
const data = mkdtempSync(join(tmpdir(), 'zimbly-teacher-'));

const admin = (...args) => execFileSync(serverProgram, [...args, '--data', data], { encoding: 'utf8' });
const adminWithPassword = (password, ...args) =>
  execFileSync(serverProgram, [...args, '--password-stdin', '--data', data], { input: password + '\n', encoding: 'utf8' });

let port, base, server, browser;
const freePort = () => new Promise((done) => {
  const probe = createServer().listen(0, '127.0.0.1', () => { const p = probe.address().port; probe.close(() => done(p)); });
});

// What a pupil's game does, through the game's own request layer.
function game(username, password, ...actions) {
  const out = execFileSync(cli, ['school', '--server', `127.0.0.1:${port}`, '--public-key', join(data, 'PublicCertificate.txt'),
    '--json', 'login', username, password, ...actions], { encoding: 'utf8' });
  return out.trim().split('\n').map((line) => JSON.parse(line));
}
const pupil = (...actions) => game('ann', 'ann-pass', ...actions);

function rows(sql) {
  return Number(execFileSync('python3', ['-c',
    'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute(sys.argv[2]).fetchone()[0])',
    join(data, 'school.db'), sql], { encoding: 'utf8' }).trim());
}

before(async () => {
  admin('init', '--key-bits', '2048');
  admin('add-school', '--name', 'Hill School');
  admin('add-class', '--school', '1', '--name', 'Year 3', '--course', '2');
  adminWithPassword('teach-pass', 'add-teacher', '--school', '1', '--username', 'teacher', '--forename', 'Tess', '--surname', 'Hill');
  adminWithPassword('ann-pass', 'add-pupil', '--class', '1', '--username', 'ann', '--forename', 'Ann', '--surname', 'Smith');
  port = await freePort();
  base = `https://127.0.0.1:${port}`;
  server = spawn(serverProgram, ['serve', '--data', data, '--port', String(port)], { stdio: ['ignore', 'pipe', 'inherit'] });
  await new Promise((ready, failed) => {
    let said = '';
    server.stdout.on('data', (chunk) => { said += chunk; if (said.includes("Teachers' pages")) ready(); });
    server.on('exit', (code) => failed(new Error(`the server stopped (${code}): ${said}`)));
  });
  browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true });
});

after(async () => {
  await browser?.close();
  server?.kill('SIGTERM');
  rmSync(data, { recursive: true, force: true });
});

test('a teacher follows a pupil, locks a topic and ends the year', async () => {
  // The school's own certificate, which the game pins and a browser does not know.
  const context = await browser.newContext({ ignoreHTTPSErrors: true, viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  await page.goto(`${base}/teacher/`);
  await page.getByLabel('User name').fill('Teacher');
  await page.getByLabel('Password').fill('teach-pass');
  await page.getByRole('button', { name: 'Log in' }).click();
  await page.getByRole('link', { name: 'Year 3' }).first().click();
  await page.screenshot({ path: join(shots, 'teacher-grid-empty.png') });

  // Two attempts at the first level: one star, then three.
  const sent = pupil('send-data', '132',
    'send-result', '132', 'Program=W,1,W,1-Function=', '2', '100',
    'send-result', '132', 'Program=D,W,1,2,L,1,W,1-Function=', '4', '300');
  assert.ok(sent.every((answer) => answer.ok), JSON.stringify(sent));
  await page.reload();
  const cell = page.locator('td.cell.s3 a');
  await assert.doesNotReject(cell.waitFor(), 'the grid shows the best, three stars');
  assert.equal(await cell.textContent(), '\u2605\u2605\u2605');
  await page.screenshot({ path: join(shots, 'teacher-grid.png') });

  await cell.click();
  const attempts = page.locator('section.attempt');
  assert.equal(await attempts.count(), 2);
  assert.match(await attempts.nth(0).textContent(), /Repeat 2 times/);  // the newest, as blocks
  assert.equal(await attempts.nth(0).locator('.block .cmd').count(), 1);
  assert.equal(await attempts.nth(1).locator('.cmd').count(), 2);
  await page.setViewportSize({ width: 390, height: 844 });
  await page.screenshot({ path: join(shots, 'teacher-pupil-phone.png'), fullPage: true });
  await page.setViewportSize({ width: 1280, height: 720 });

  // The first topic locked: its first record reaches the pupil not enabled.
  await page.getByRole('link', { name: /Year 3/ }).click();
  await page.getByRole('link', { name: 'Course' }).click();
  const open = page.getByRole('group', { name: 'Topics the pupils may open' });
  await open.getByLabel('Sequencing - Movement').uncheck();
  await open.getByLabel('Sequencing - Rotation').check();
  await page.getByRole('button', { name: 'Save' }).click();
  await page.getByText('Saved.').waitFor();
  const levels = pupil('get-levels').find((answer) => answer.action === 'get-levels');
  const enabled = (id) => levels.fields.find((record) => record.startsWith(`${id}|`)).split('|')[10];
  assert.equal(enabled(131), '0', 'the locked topic');
  assert.equal(enabled(141), '1', 'the opened topic');

  // The year's end: the class and everything of it gone.
  assert.ok(rows('SELECT COUNT(*) FROM results') > 0);
  await page.getByRole('link', { name: 'End of year' }).click();
  await page.screenshot({ path: join(shots, 'teacher-year-end.png'), fullPage: true });
  const form = page.locator('form', { has: page.getByRole('button', { name: 'Delete the class' }) });
  await form.getByRole('checkbox').check();
  await form.getByRole('textbox').fill('Year 3');
  await form.getByRole('button', { name: 'Delete the class' }).click();
  await page.getByRole('heading', { name: 'Class deleted' }).waitFor();
  for (const table of ['results', 'positions', 'sessions WHERE user_id = 2', 'class_topics', 'users WHERE class_id IS NOT NULL', 'classes']) {
    assert.equal(rows(`SELECT COUNT(*) FROM ${table}`), 0, table);
  }
  await context.close();
});

test('a teacher imports a class from CSV and prints its login cards', async () => {
  admin('add-class', '--school', '1', '--name', 'Year 4', '--course', '2');
  // 27 pupils of distinct names and three Sams whose user names clash.
  const names = 'Amy Ben Cara Dan Eve Finn Gus Hana Ivo Jade Kai Lena Milo Nia Otto Pia Quin Rosa Seb Tia Uma Vito Wren Xavi Yara Zack Zoe'.split(' ');
  const csv = ['First name,Last name', ...names.map((n) => `${n},Jones`), 'Sam,Brown', 'Sam,Black', '"Sam","Bell, Jr"', ''].join('\r\n');
  const context = await browser.newContext({ ignoreHTTPSErrors: true, viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  await page.goto(`${base}/teacher/`);
  await page.getByLabel('User name').fill('teacher');
  await page.getByLabel('Password').fill('teach-pass');
  await page.getByRole('button', { name: 'Log in' }).click();
  await page.getByRole('link', { name: 'Year 4' }).first().click();
  await page.getByRole('link', { name: 'Pupils' }).click();
  await page.screenshot({ path: join(shots, 'teacher-pupils.png'), fullPage: true });
  await page.getByLabel('CSV file').setInputFiles({ name: 'year4.csv', mimeType: 'text/csv', buffer: Buffer.from(csv) });
  await page.getByRole('button', { name: 'Preview' }).click();
  await page.getByText('30 pupils will be added').waitFor();
  assert.deepEqual(await page.locator('table.preview td:nth-child(4)').allTextContents().then((u) => u.slice(-3).map((text) => text.split(' ')[0])),
    ['samb', 'samb2', 'samb3']);
  await page.screenshot({ path: join(shots, 'teacher-import-preview.png'), fullPage: true });
  await page.setViewportSize({ width: 390, height: 844 });
  await page.screenshot({ path: join(shots, 'teacher-import-preview-phone.png') });
  await page.setViewportSize({ width: 1280, height: 720 });
  await page.getByRole('button', { name: 'Add 30 pupils and print their cards' }).click();
  const cards = page.locator('section.logincard');
  await cards.first().waitFor();
  assert.equal(await cards.count(), 30);
  await page.getByRole('button', { name: 'Print the cards' }).waitFor();  // its script runs under the pages' policy
  await page.screenshot({ path: join(shots, 'teacher-cards.png'), fullPage: true });
  await page.setViewportSize({ width: 390, height: 844 });
  await page.screenshot({ path: join(shots, 'teacher-cards-phone.png'), fullPage: true });
  await page.pdf({ path: join(shots, 'teacher-cards.pdf'), preferCSSPageSize: true, printBackground: true });
  await page.emulateMedia({ media: 'print' });
  await page.setViewportSize({ width: 794, height: 1123 });  // A4 at 96 dpi
  await page.screenshot({ path: join(shots, 'teacher-cards-print.png'), fullPage: true });
  await page.emulateMedia({ media: 'screen' });
  await page.setViewportSize({ width: 390, height: 844 });

  // The last card's pupil logs in to the game with what the card says.
  const last = cards.last();
  const username = await last.locator('.lc-user').textContent();
  const password = await last.locator('.lc-pass').textContent();
  assert.equal(username, 'samb3');
  assert.ok(game(username, password)[0].ok, 'the game takes the password on the card');
  await page.getByRole('link', { name: /Pupils of Year 4/ }).click();
  await page.screenshot({ path: join(shots, 'teacher-pupils-phone.png'), fullPage: true });
  await context.close();
});
