// The school edition's page, served by a real zimbly-school-server (scripts/test-web starts it on
// a school of its own, one pupil in it): the requests the page's game makes are read by the real
// server ("News", then a pupil's "Login", then a request of the logged-in session), the server
// hands out the web build's files with the right types, compressed and cached as they should be,
// refuses paths outside the build, and the page says so when the server cannot be reached.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { request as httpRequest } from 'node:http';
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
