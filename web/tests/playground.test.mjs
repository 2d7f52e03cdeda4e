// The playground in a real browser: the machine's Chromium, headless, driven by Playwright. A
// path drawn with the mouse and controls set on the page must render what `smeartrace render`
// makes of the same picture, exported path and command line; the path files must read back as
// written; a file that is not an image must give a message and keep the last result.
// Needs the wasm build (build/wasm/site) and the renderer (build/release/cli/smeartrace).
// playwright-core stays at 1.57, the last release that runs on Debian's own Node.js (18).
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';
import pngjs from 'pngjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.join(root, 'build/wasm/site');
const cliDir = path.join(root, 'build/release/cli');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'smeartrace-playground-'));
// Where the README's picture of the page is written (docs/pictures/playground.png to update it).
const screenshot = process.env.SMEARTRACE_PLAYGROUND_SCREENSHOT || path.join(root, 'build/wasm/playground.png');

// Renders must equal the native ones bit for bit: the engine's arithmetic, its exponential and
// power included, is the same on every platform. The direction-field picture colours each
// direction by the C library's atan2, which is not: there every 8-bit value may be 1 off, and at
// most 0.1% of the pixels further.
const ROUNDING = 1;
const PIXELS_BEYOND_ROUNDING = 0.001;

let server, context, page, baseUrl;

// An opaque 8-bit picture with edges in every direction: a diagonal gradient under a grid of
// discs. Opaque, because a browser decodes semi-transparent colour through premultiplied alpha.
function WriteTestPicture(file, width, height) {
  const png = new pngjs.PNG({ width, height, colorType: 6 });
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const i = 4 * (y * width + x);
      const disc = Math.hypot((x % 24) - 12, (y % 24) - 12) < 7;
      png.data[i] = disc ? 250 - ((x * 3) % 200) : (x * 255) / width;
      png.data[i + 1] = disc ? 40 + ((y * 5) % 200) : (y * 255) / height;
      png.data[i + 2] = disc ? 200 : 90;
      png.data[i + 3] = 255;
    }
  }
  fs.writeFileSync(file, pngjs.PNG.sync.write(png));
}

function ReadPng(file) {
  const png = pngjs.PNG.sync.read(fs.readFileSync(file));
  return { width: png.width, height: png.height, rgba: new Uint8Array(png.data) };
}

async function StartServer() {
  server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', site],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  const port = await new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const match = text.match(/port (\d+)/);
      if (match) resolve(Number(match[1]));
    });
    server.on('exit', (code) => reject(new Error(`the static server ended with ${code}`)));
  });
  baseUrl = `http://127.0.0.1:${port}/`;
}

before(async () => {
  for (const needed of [path.join(site, 'index.html'), path.join(cliDir, 'smeartrace')]) {
    assert.ok(fs.existsSync(needed), `${needed} is missing: build the wasm and release presets first`);
  }
  WriteTestPicture(path.join(work, 'plate.png'), 240, 160);
  await StartServer();
  context = await chromium.launchPersistentContext(fs.mkdtempSync(path.join(work, 'profile-')), {
    executablePath: process.env.SMEARTRACE_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    acceptDownloads: true,
    viewport: { width: 1280, height: 900 },
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  page = await context.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.goto(baseUrl);
  await Settled();
});

after(async () => {
  await context?.close();
  server?.kill();
  fs.rmSync(work, { recursive: true, force: true });
});

// Waits until no render is asked for or running; the page's state must then be 'done'.
async function Settled(expected = 'done') {
  await page.waitForFunction(() => window.playground?.settled() && document.body.dataset.state !== 'loading',
    null, { timeout: 60000, polling: 50 });
  assert.equal(await page.evaluate(() => document.body.dataset.state), expected,
    await page.locator('#message').textContent());
}

async function OpenImage(file) {
  await page.setInputFiles('#open-image', file);
  await page.waitForFunction((name) => document.getElementById('command').value.includes(name), path.basename(file));
  await Settled();
}

// Clicks a corner vertex, presses and drags out a smooth one, clicks a last corner: an S-like curve.
async function DrawCurve() {
  const box = await page.locator('#editor').boundingBox();
  const at = (u, v) => [box.x + u * box.width, box.y + v * box.height];
  await page.mouse.click(...at(0.1, 0.75));
  await page.mouse.move(...at(0.45, 0.3));
  await page.mouse.down();
  await page.mouse.move(...at(0.55, 0.22), { steps: 5 });
  await page.mouse.move(...at(0.68, 0.12), { steps: 5 });
  await page.mouse.up();
  await page.mouse.click(...at(0.9, 0.8));
  await Settled();
}

// {control name: value}: numbers typed into the control's box, booleans for checkboxes.
async function SetControls(values) {
  for (const [name, value] of Object.entries(values)) {
    const row = page.locator(`.control[data-control="${name}"]`);
    if (typeof value === 'boolean') await row.locator('input[type="checkbox"]').setChecked(value);
    else await row.locator('input[type="number"]').fill(String(value));
  }
  await Settled();
}

async function ResetControls() {
  for (const button of await page.locator('.control .reset').all()) await button.click();
  await Settled();
}

async function Download(buttonId, name) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(`#${buttonId}`)]);
  assert.equal(download.suggestedFilename(), name);
  const file = path.join(work, name);
  await download.saveAs(file);
  return file;
}

// The engine's buffer of the last good render, of its direction-field picture, or the picture.
async function OutputRgba(which = 'outputRgba') {
  const base64 = await page.evaluate((name) => {
    let text = '';
    for (const byte of window.playground[name]()) text += String.fromCharCode(byte);
    return btoa(text);
  }, which);
  return new Uint8Array(Buffer.from(base64, 'base64'));
}

// Runs the command line the page offers, in the folder holding the picture and the exported path.
function RunCommandLine(commandLine, extra = '') {
  assert.match(commandLine, /^smeartrace render /);
  execFileSync('bash', ['-c', `${commandLine} --quiet ${extra}`], {
    cwd: work, env: { ...process.env, PATH: `${cliDir}:${process.env.PATH}` }, stdio: ['ignore', 'inherit', 'inherit'],
  });
}

// Differing channel values and pixels between two RGBA buffers of the same size.
function Compare(a, b) {
  assert.equal(a.length, b.length);
  let values = 0, largest = 0, pixelsBeyond = 0;
  for (let i = 0; i < a.length; i += 4) {
    let beyond = false;
    for (let k = i; k < i + 4; ++k) {
      const d = Math.abs(a[k] - b[k]);
      if (d > 0) ++values;
      largest = Math.max(largest, d);
      beyond ||= d > ROUNDING;
    }
    if (beyond) ++pixelsBeyond;
  }
  return { values, share: values / a.length, largest, pixelsBeyond, pixels: a.length / 4 };
}

const renderCases = [
  {
    name: 'without taper or smoothing',
    controls: { 'Blur Amount': 12, 'Taper': 0, 'Smoothness': 0, 'Samples': 24, 'Bidirectional': true },
  },
  {
    name: 'with taper and smoothing (pow and exp)',
    controls: { 'Blur Amount': 9.5, 'Taper': 35, 'Smoothness': 0.8, 'Start Blur': 20, 'End Fall Off': 70, 'Reverse': true },
  },
  {
    name: 'dynamic sampling off, alpha ignored, fall-offs (pow and exp at their defaults)',
    controls: { 'Blur Amount': 20, 'Dynamic Sampling': false, 'Ignore Alpha': true, 'Start Fall Off': 25, 'End Blur': 40 },
  },
];

function Report(t, what, d, total) {
  t.diagnostic(`${what}: ${d.values} of ${total} values differ (${(100 * d.share).toFixed(3)}%), ` +
    `largest by ${d.largest}, ${d.pixelsBeyond} of ${d.pixels} pixels beyond ${ROUNDING}`);
}

function WithinTolerance(d) {
  return d.pixelsBeyond <= Math.floor(PIXELS_BEYOND_ROUNDING * d.pixels);
}

// The first view is the renderer's demo: its picture, path and controls, rendered as
// `smeartrace demo` renders after.png; the module's defaults are one click away.
test('opens on the demo as the renderer\'s demo renders it', async (t) => {
  const demoDir = path.join(work, 'demo');
  execFileSync(path.join(cliDir, 'smeartrace'), ['demo', '--quiet', '-o', demoDir]);
  const after = ReadPng(path.join(demoDir, 'after.png'));
  const d = Compare(await OutputRgba(), after.rgba);
  Report(t, 'the first view against the demo\'s after.png', d, after.rgba.length);
  assert.equal(d.values, 0, 'the first view must be the demo\'s render');
  // The demo's settings line names the same options the page's command line holds.
  assert.match(await page.inputValue('#command'), / --blur-amount 12 --samples 64$/);

  await page.click('#module-defaults');
  await Settled();
  assert.match(await page.inputValue('#command'), / --path smeartrace-path\.json$/);
  const defaults = ReadPng(path.join(demoDir, 'defaults.png'));
  assert.equal(Compare(await OutputRgba(), defaults.rgba).values, 0, 'Module defaults must render the demo\'s defaults.png');
  await page.click('#demo-controls');
  await Settled();
  assert.match(await page.inputValue('#command'), / --blur-amount 12 --samples 64$/);
});

// The path's ends carry the controls' names: Start Blur applies at the last point with Reverse
// off and at the first with Reverse on.
test('the path\'s ends are labelled as the controls name them, following Reverse', async () => {
  const ends = () => page.evaluate(() => {
    const label = (kind) => {
      const text = document.querySelector(`#editor .${kind}-label`);
      return text && { text: text.textContent, x: Number(text.getAttribute('x')), y: Number(text.getAttribute('y')) };
    };
    return { start: label('start'), end: label('end'), square: document.querySelector('#editor .vertex.start')?.dataset.vertex };
  });
  // The demo path runs from (40, 300) to (600, 60).
  let seen = await ends();
  assert.equal(seen.start.text, 'start');
  assert.ok(seen.start.x > 600 && seen.start.y < 60, JSON.stringify(seen));
  assert.ok(seen.end.x > 40 && seen.end.x < 100 && seen.end.y < 300, JSON.stringify(seen));
  assert.equal(seen.square, '1');
  await SetControls({ 'Reverse': true });
  seen = await ends();
  assert.ok(seen.start.x < 100 && seen.end.x > 600, JSON.stringify(seen));
  assert.equal(seen.square, '0');
  await SetControls({ 'Reverse': false });
});

// The demo path's first handle lies above the picture, where the toolbar is: drawn over it, it
// took the clicks meant for the buttons.
test('a click on the toolbar reaches the toolbar, not a handle beyond the picture', async () => {
  const button = await page.locator('#reverse').boundingBox();
  const [x, y] = [button.x + button.width / 2, button.y + button.height / 2];
  // Every point of the button, not only its middle, belongs to it.
  const hits = await page.evaluate(({ left, top, width, height }) => {
    const ids = new Set();
    for (let u = 0.05; u < 1; u += 0.05) {
      for (let v = 0.1; v < 1; v += 0.2) ids.add(document.elementFromPoint(left + u * width, top + v * height)?.id);
    }
    return [...ids];
  }, { left: button.x, top: button.y, width: button.width, height: button.height });
  assert.deepEqual(hits, ['reverse']);
  const before = JSON.parse(await page.evaluate(() => window.playground.pathJson())).vertices;
  await page.mouse.click(x, y);
  await Settled();
  const reversed = JSON.parse(await page.evaluate(() => window.playground.pathJson())).vertices;
  assert.deepEqual([reversed[0].x, reversed[0].y], [before.at(-1).x, before.at(-1).y]);
  await page.mouse.click(x, y);
  await Settled();
});

test('renders what the renderer renders for the same picture, path and controls', async (t) => {
  const picture = ReadPng(path.join(work, 'plate.png'));
  await OpenImage(path.join(work, 'plate.png'));
  await DrawCurve();
  await page.setChecked('#show-field', true);
  for (const c of renderCases) {
    await t.test(c.name, async () => {
      await ResetControls();
      await SetControls(c.controls);
      const browser = await OutputRgba();
      // A render that moved nothing would match trivially.
      assert.ok(Compare(browser, picture.rgba).share > 0.2, 'the render left the picture nearly as it was');
      // The saved PNG holds the engine's buffer unchanged.
      const savedFile = await Download('save-png', 'plate-smeared.png');
      assert.deepEqual(ReadPng(savedFile).rgba, browser);
      fs.rmSync(savedFile);  // the renderer writes its own under this name

      await Download('export-json', 'smeartrace-path.json');
      RunCommandLine(await page.inputValue('#command'), '--field-preview field.png');
      const native = ReadPng(path.join(work, 'plate-smeared.png'));
      assert.deepEqual([native.width, native.height], [240, 160]);

      const d = Compare(browser, native.rgba);
      Report(t, c.name, d, browser.length);
      assert.equal(d.values, 0, 'the wasm render must equal the native one bit for bit');

      // The overlay is the renderer's direction-field picture, coloured through atan2.
      const field = Compare(await OutputRgba('fieldRgba'), ReadPng(path.join(work, 'field.png')).rgba);
      Report(t, `${c.name}, direction field`, field, browser.length);
      assert.ok(WithinTolerance(field), JSON.stringify(field));
    });
  }
  await page.setChecked('#show-field', false);
});

test('a path exported as .json opens again as it was, open or closed, and its .svg renders the same', async (t) => {
  for (const closed of [false, true]) {
    await t.test(closed ? 'closed' : 'open', async () => {
      await page.setChecked('#closed', closed);
      await Settled();
      const exported = fs.readFileSync(await Download('export-json', 'smeartrace-path.json'), 'utf8');
      assert.equal(JSON.parse(exported).vertices.length, 3 + (closed ? 1 : 0));
      await page.click('#clear-path');
      await Settled();
      assert.equal(JSON.parse(await page.evaluate(() => window.playground.pathJson())).vertices.length, 0);

      await page.setInputFiles('#open-path', path.join(work, 'smeartrace-path.json'));
      // The file is read asynchronously: wait for its path before waiting for its render.
      await page.waitForFunction((want) => window.playground.pathJson() === want, exported);
      await Settled();
      assert.equal(await page.evaluate(() => window.playground.pathJson()), exported);
      assert.equal(await page.isChecked('#closed'), closed);

      // The renderer reads the .svg export as the same path.
      await Download('export-svg', 'smeartrace-path.svg');
      const common = ['render', 'plate.png', '--quiet', '--blur-amount', '6'];
      const smeartrace = path.join(cliDir, 'smeartrace');
      execFileSync(smeartrace, [...common, '-o', 'json.png', '--path', 'smeartrace-path.json'], { cwd: work });
      execFileSync(smeartrace, [...common, '-o', 'svg.png', '--path', 'smeartrace-path.svg'], { cwd: work });
      assert.deepEqual(ReadPng(path.join(work, 'svg.png')).rgba, ReadPng(path.join(work, 'json.png')).rgba);
    });
  }
  await page.setChecked('#closed', false);
  await Settled();
});

test('a file that is not an image gives a message and keeps the last result', async () => {
  const before = await OutputRgba();
  const notes = path.join(work, 'notes.png');
  fs.writeFileSync(notes, 'not a picture\n');
  await page.setInputFiles('#open-image', notes);
  await page.locator('#message').waitFor({ state: 'visible' });
  assert.match(await page.locator('#message').textContent(), /notes\.png is not an image this browser can open/);
  assert.deepEqual(await OutputRgba(), before);
  assert.match(await page.inputValue('#command'), /render plate\.png /);
});

test('a path file that is not a path gives a message and keeps the path', async () => {
  const kept = await page.evaluate(() => window.playground.pathJson());
  const bad = path.join(work, 'bad.json');
  fs.writeFileSync(bad, '{"vertices": [{"x": 1}]}');
  await page.setInputFiles('#open-path', bad);
  await page.waitForFunction(() => /vertex 0 has no number "y"/.test(document.getElementById('message').textContent));
  assert.equal(await page.evaluate(() => window.playground.pathJson()), kept);
});

test('a newer change cancels a render under way; the progress bar follows the engine', async (t) => {
  await page.click('#demo');
  await Settled();
  // The page's demo is the renderer's (docs/pictures/before.png is written by `smeartrace demo`).
  const demo = ReadPng(path.join(root, 'docs/pictures/before.png'));
  fs.copyFileSync(path.join(root, 'docs/pictures/before.png'), path.join(work, 'before.png'));
  assert.deepEqual(await OutputRgba('imageRgba'), demo.rgba);

  // A slow render: the longest blur, the most samples on every pixel.
  await SetControls({ 'Samples': 64, 'Dynamic Sampling': false });
  const seen = page.evaluate(() => new Promise((resolve) => {
    const values = new Set();
    const tick = () => {
      const value = document.getElementById('progress').value;
      values.add(value);
      if (value > 0 && value < 1) resolve([...values]);
      else requestAnimationFrame(tick);
    };
    tick();
  }));
  await page.locator('.control[data-control="Blur Amount"] input[type="number"]').fill('500');
  const progress = await seen;
  t.diagnostic(`progress seen before the change: ${progress.join(', ')}`);
  await SetControls({ 'Blur Amount': 4 });

  const browser = await OutputRgba();
  await Download('export-json', 'smeartrace-path.json');
  RunCommandLine(await page.inputValue('#command'));
  assert.match(await page.inputValue('#command'), /--blur-amount 4 /);
  // Taper and smoothing are at their defaults: pow and exp enter.
  const d = Compare(browser, ReadPng(path.join(work, 'before-smeared.png')).rgba);
  Report(t, 'the demo after the cancelled render', d, browser.length);
  assert.equal(d.values, 0, 'the wasm render must equal the native one bit for bit');
});

test('the page as the README shows it: the demo, smeared', async () => {
  await page.click('#demo');
  await ResetControls();
  await SetControls({ 'Blur Amount': 14, 'Taper': 20 });
  await page.evaluate(() => document.activeElement?.blur());
  await page.mouse.move(0, 0);
  await Settled();
  fs.mkdirSync(path.dirname(screenshot), { recursive: true });
  await page.screenshot({ path: screenshot, fullPage: true });
  assert.ok(fs.statSync(screenshot).size > 10000);
});
