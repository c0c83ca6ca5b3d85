// Shared by the browser tests: a harness over a fresh temporary store, Debian's Chromium driven
// by playwright-core, generated songs, and screenshots kept as test artifacts.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const sourceDir = process.env.MELVOX_SOURCE_DIR ?? path.resolve(here, '../..');
export const harnessBin = process.env.MELVOX_UI_HARNESS ?? path.join(sourceDir, 'build/tests/ui_harness');
export const artifactDir = process.env.MELVOX_UI_ARTIFACTS ?? path.join(sourceDir, 'build/tests/ui-artifacts');

export const chromiumArgs = [
  '--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required',
  // A fake audio sink: playback advances on a timer whether or not the machine has a sound device.
  '--disable-audio-output',
];

export function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `melvox-${prefix}-`));
}

// Starts the harness on a fresh store (or the given one); resolves once it listens.
export async function startHarness({ store = tempDir('store'), fakeAlign = false } = {}) {
  const out = tempDir('out');
  const args = ['--ui', path.join(sourceDir, 'ui'), '--store', store, '--out', out];
  if (fakeAlign) args.push('--fake-align');
  const child = spawn(harnessBin, args, { stdio: ['pipe', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const m = /listening (http:\/\/127\.0\.0\.1:\d+)/.exec(text);
      if (m) resolve(m[1]);
    });
    child.on('exit', (code) => reject(new Error(`harness exited with ${code}`)));
  });
  return {
    url, store, out,
    stop() { child.stdin.end(); child.kill(); },
  };
}

// playwright-core never downloads a browser; it gives every launch a fresh --user-data-dir.
export async function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.MELVOX_CHROMIUM ?? '/usr/bin/chromium',
    args: chromiumArgs,
  });
}

// A page on the harness, booted; page errors and console errors are collected for the test.
export async function openEditor(browser, harness, { width = 1280, height = 800 } = {}) {
  const context = await browser.newContext({ viewport: { width, height } });
  const page = await context.newPage();
  // CI shares two cores with every other test: waits are generous, never fixed sleeps.
  page.setDefaultTimeout(60000);
  page.problems = [];
  page.on('pageerror', (e) => page.problems.push(`pageerror: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') page.problems.push(`console: ${m.text()}`);
  });
  await page.goto(harness.url);
  await page.waitForSelector('body[data-ready]');
  return page;
}

// Calls a command as the page would, for set-up and for checking what the back end holds.
export async function backend(harness, name, args = {}) {
  const res = await fetch(`${harness.url}/invoke`, {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ name, args }),
  });
  const reply = await res.json();
  if ('error' in reply) throw new Error(reply.error);
  return reply.ok;
}

// A short song whose loudness swells, so its waveform has a shape.
export function makeSong(seconds = 4, name = 'song.wav') {
  const file = path.join(tempDir('song'), name);
  execFileSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i',
    `aevalsrc=0.9*sin(2*PI*220*t)*abs(sin(PI*t/2)):s=22050:d=${seconds}`, '-ac', '1', file]);
  return file;
}

export async function screenshot(page, name) {
  fs.mkdirSync(artifactDir, { recursive: true });
  await page.screenshot({ path: path.join(artifactDir, `${name}.png`) });
}

// Waits until the page's autosave has reached the store.
export async function waitSaved(page) {
  await page.waitForFunction(() => document.getElementById('save-status').textContent === 'Saved');
}
