// What a browser downloads before the game's first frame and when that frame comes, for the
// Sampler's page and the school's, and the frame time of a large level, measured in Debian's
// headless Chromium (WebGL in software, so the frame time is this machine's processor drawing,
// not a graphics card's). The pages come from the school server (ZIMBLY_BENCH_URL is its
// address), which sends the files compressed as a school's browsers get them.
// Run by scripts/bench-web; prints the figures and fails when a limit is broken.
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';

const url = process.env.ZIMBLY_BENCH_URL;
const level = process.env.ZIMBLY_BENCH_LEVEL || 'Sampler-Loop-3-JumpAround';
const runs = Number(process.env.ZIMBLY_BENCH_RUNS || 3);
const limitBytes = 1.5e6;
const limitMs = 1500;
// The school page starts on its login screen; the Sampler's on its course choice.
const pages = [
  { name: 'Sampler page', address: new URL('sampler/', url).href, firstScene: 'SamplerSplash' },
  { name: 'school page', address: new URL('/', url).href },
];

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
});

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The large level, drawn for a few seconds once it has settled.
async function frameTimes(page) {
  await page.waitForFunction(() => Module.ccall('ZimblyActiveScene', 'string', [], []) === 'SamplerSplash');
  const refused = await page.evaluate((name) => Module.ccall('ZimblyLoadScene', 'string', ['string'], [name]), level);
  assert.equal(refused, '', refused);
  await page.waitForFunction((name) => Module.ccall('ZimblyActiveScene', 'string', [], []) === name, level);
  await page.waitForTimeout(1500);
  const frames = await page.evaluate(() => new Promise((resolve) => {
    const times = [];
    let last = performance.now();
    const step = (now) => {
      times.push(now - last);
      last = now;
      if (times.length < 180) requestAnimationFrame(step); else resolve(times);
    };
    requestAnimationFrame(step);
  }));
  const sorted = [...frames].sort((a, b) => a - b);
  console.log(`frame time of ${level}: median ${median(frames).toFixed(1)} ms, 95th percentile ` +
              `${sorted[Math.floor(sorted.length * 0.95)].toFixed(1)} ms over ${frames.length} frames`);
}

const broken = [];
for (const { name, address, firstScene } of pages) {
  const firstFrames = [];
  let downloaded = 0;
  let files = [];
  for (let run = 0; run < runs; ++run) {
    // A new context each time: nothing cached, no service worker yet, as on a first visit.
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const page = await context.newPage();
    await page.goto(address);
    await page.waitForFunction(() => window.zimblyFirstFrameAt || document.body.dataset.state === 'failed', null, { timeout: 60000 });
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'playing', `the ${name} did not start`);
    firstFrames.push(await page.evaluate(() => window.zimblyFirstFrameAt));
    // The bodies as they came over the network (compressed), the page's own among them.
    const entries = await page.evaluate(() => [...performance.getEntriesByType('navigation'),
      ...performance.getEntriesByType('resource')]
      .filter((e) => e.startTime <= window.zimblyFirstFrameAt && !e.name.includes('/video/'))
      .map((e) => ({ name: e.name, bytes: e.encodedBodySize, plain: e.decodedBodySize })));
    downloaded = entries.reduce((sum, e) => sum + e.bytes, 0);
    files = entries.map((e) => `${new URL(e.name).pathname}: ${e.bytes} bytes (${e.plain} unpacked)`);
    if (run === runs - 1 && firstScene) await frameTimes(page);
    await context.close();
  }
  console.log(`${name}: downloaded before the first frame: ${(downloaded / 1e6).toFixed(3)} MB compressed (limit 1.5 MB)`);
  for (const file of files) console.log(`  ${file}`);
  console.log(`${name}: first frame: median ${median(firstFrames).toFixed(0)} ms after the page opened ` +
              `(${firstFrames.map((t) => t.toFixed(0)).join(', ')}; limit ${limitMs} ms)`);
  if (downloaded > limitBytes) broken.push(`the ${name}'s download is larger than 1.5 MB`);
  if (median(firstFrames) >= limitMs) broken.push(`the ${name}'s first frame comes later than 1.5 s`);
}
await browser.close();
assert.deepEqual(broken, []);
