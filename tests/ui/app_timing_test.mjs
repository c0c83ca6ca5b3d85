// The timing strip in a real browser: waveform, keyboard timing, region drags, zoom, auto-time.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {
  startHarness, launchBrowser, openEditor, backend, makeSong, screenshot, waitSaved,
} from './support.mjs';

let browser;
let song;
before(async () => {
  browser = await launchBrowser();
  song = makeSong(4);
});
after(async () => { await browser?.close(); });

// A saved project with the 4-second song and these lines, opened in the page.
async function session(t, lines, options = {}) {
  const harness = await startHarness(options);
  t.after(() => harness.stop());
  const project = await backend(harness, 'new_project');
  project.title = 'Timing';
  project.audio = await backend(harness, 'import_audio_bytes', { name: 'song.wav', bytes: [...fs.readFileSync(song)] });
  project.lines = lines;
  await backend(harness, 'save_project', { project });
  const page = await openEditor(browser, harness);
  t.after(() => page.context().close());
  await page.waitForFunction(() => document.getElementById('tb-time').textContent === '0:00.00 / 0:04.00');
  return { harness, page, project };
}

const untimed = (texts) => texts.map((text, i) => ({ id: `l${i}`, text, kind: i === 0 ? 'section' : 'verse', startSec: null, endSec: null }));

async function saved(harness, page) {
  await waitSaved(page);
  const [summary] = await backend(harness, 'list_projects');
  return (await backend(harness, 'load_project', { id: summary.id })).lines;
}

async function paintedColumns(page) {
  return page.evaluate(() => {
    const c = document.getElementById('wave-canvas');
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let cols = 0;
    for (let x = 0; x < c.width; x++) {
      for (let y = 0; y < c.height; y++) {
        if (data[(y * c.width + x) * 4 + 3] > 0) { cols++; break; }
      }
    }
    return { cols, width: c.width, mid: data[((c.height >> 1) * c.width + (c.width >> 1)) * 4 + 3] };
  });
}

test('loading a song fetches its waveform and draws it across the strip', async (t) => {
  const harness = await startHarness();
  t.after(() => harness.stop());
  const page = await openEditor(browser, harness);
  t.after(() => page.context().close());
  assert.equal(await page.textContent('#tb-time'), '0:00.00 / 0:10.00');
  const asked = page.waitForRequest((r) => r.url().endsWith('/invoke') && r.postDataJSON()?.name === 'waveform_range');
  await page.setInputFiles('#file-audio', song);
  const call = (await asked).postDataJSON().args;
  assert.equal(call.startSec, 0);
  assert.ok(Math.abs(call.endSec - 4) < 1e-9, String(call.endSec));
  await page.waitForFunction(() => document.getElementById('tb-time').textContent === '0:00.00 / 0:04.00');
  await page.waitForFunction(() => {
    const c = document.getElementById('wave-canvas');
    return c.getContext('2d').getImageData(c.width >> 1, 0, 1, c.height).data.some((v, i) => i % 4 === 3 && v > 0);
  });
  const { cols, width } = await paintedColumns(page);
  assert.ok(cols > width * 0.9, `${cols} of ${width} columns drawn`);
  await page.click('.tab[data-tab="audio"]');
  assert.equal(await page.textContent('.asset-name'), '♪ song.wav');
  await waitSaved(page);
  const [summary] = await backend(harness, 'list_projects');
  const stored = await backend(harness, 'load_project', { id: summary.id });
  assert.equal(stored.audio.name, 'song.wav');
  assert.ok(Math.abs(stored.audio.durationSec - 4) < 0.05);
});

test('T marks the selected line at the playhead; arrows nudge, Backspace clears', async (t) => {
  const { harness, page } = await session(t, untimed(['Verse', 'one', 'two', 'three']));
  await page.locator('#lyric-list .row').nth(1).click();
  const at = async (frame) => { await page.locator('#scrub').fill(String(frame)); };

  await at(30);
  await page.keyboard.press('t');
  assert.equal(await page.locator('#lyric-list .row.selected').getAttribute('data-index'), '2');
  await at(45);
  await page.keyboard.press('T');
  await at(60);
  await page.keyboard.press('t');
  // The last line stays selected; marking again overwrites it.
  await at(75);
  await page.keyboard.press('t');
  assert.equal(await page.locator('#lyric-list .row.selected').getAttribute('data-index'), '3');
  assert.deepEqual(await page.locator('#lyric-list .row .time').allTextContents(), ['—', '0:01.00', '0:01.50', '0:02.50']);
  assert.equal(await page.textContent('#tb-count'), '3/4 timed');
  assert.equal(await page.locator('#lyric-list .row .dot.lit').count(), 3);

  const steps = [
    { keys: ['ArrowUp', 'ArrowRight'], want: 1.55 },
    { keys: ['Shift+ArrowLeft'], want: 1.05 },
    { keys: ['Shift+ArrowLeft', 'Shift+ArrowLeft', 'Shift+ArrowLeft'], want: 0 },
    { keys: ['ArrowRight', 'ArrowRight', 'Shift+ArrowRight'], want: 0.6 },
  ];
  for (const s of steps) {
    for (const k of s.keys) await page.keyboard.press(k);
    const lines = await saved(harness, page);
    assert.equal(lines[2].startSec, s.want, s.keys.join(' '));
  }
  // Nudging an untimed line does nothing.
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.locator('#lyric-list .row').nth(0).locator('.time').textContent(), '—');

  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Backspace');
  const lines = await saved(harness, page);
  assert.equal(lines[1].startSec, null);
  assert.equal(lines[1].endSec, null);
  assert.equal(lines[2].startSec, 0.6);

  // Keys typed into a text box are text, not timing.
  await page.click('#title-input');
  await page.keyboard.press('t');
  assert.equal(await page.inputValue('#title-input'), 'Timingt');
  assert.equal((await saved(harness, page))[1].startSec, null);
});

test('dragging a region body moves the line; its start handle stops 0.1 s before the end', async (t) => {
  const lines = [
    { id: 'a', text: 'alpha', kind: 'verse', startSec: 1, endSec: 2 },
    { id: 'b', text: 'beta', kind: 'verse', startSec: 2.5, endSec: null },
  ];
  const { harness, page } = await session(t, lines);
  const pps = await page.evaluate(() => document.getElementById('wave-scroll').clientWidth / 4);
  const region = (id) => page.locator(`.region[data-index="${id}"]`);
  // The last region without an end runs 2.5 s, cut at the song's end.
  const last = await region(1).boundingBox();
  assert.ok(Math.abs(last.width - 1.5 * pps) < 1.5, `${last.width} vs ${1.5 * pps}`);

  const drag = async (x, y, dx) => {
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x + dx / 2, y, { steps: 3 });
    await page.mouse.move(x + dx, y, { steps: 3 });
    await page.mouse.up();
  };
  const a = await region(0).boundingBox();
  await drag(a.x + a.width / 2, a.y + a.height / 2, 100);
  let got = await saved(harness, page);
  const moved = Math.round((1 + 100 / pps) * 1000) / 1000;
  assert.ok(Math.abs(got[0].startSec - moved) <= 0.002, `${got[0].startSec} vs ${moved}`);
  assert.ok(Math.abs(got[0].endSec - got[0].startSec - 1) <= 0.0011);
  assert.equal(await page.locator('#lyric-list .row.selected').getAttribute('data-index'), '0');

  // Start handle dragged far past the end: it stops 0.1 s before it, the end is written.
  const b = await region(1).boundingBox();
  await drag(b.x + 2, b.y + b.height / 2, 600);
  got = await saved(harness, page);
  assert.equal(got[1].startSec, 3.9);
  assert.equal(got[1].endSec, 4);

  // A press without movement moves the playhead to the line's start.
  const b2 = await region(1).boundingBox();
  await page.mouse.click(b2.x + b2.width / 2, b2.y + b2.height / 2);
  await page.waitForFunction(() => document.getElementById('tb-time').textContent === '0:03.90 / 0:04.00');
  // A body dragged past the song's end keeps its length and stops there.
  const a2 = await region(0).boundingBox();
  await drag(a2.x + a2.width / 2, a2.y + a2.height / 2, 2000);
  got = await saved(harness, page);
  assert.equal(got[0].startSec, 3);
  assert.equal(got[0].endSec, 4);

  await screenshot(page, 'timing-regions');
});

test('the zoom slider widens the strip around its centre; the label resets it', async (t) => {
  const { page } = await session(t, [{ id: 'a', text: 'alpha', kind: 'verse', startSec: 2, endSec: 2.5 }]);
  const visible = await page.evaluate(() => document.getElementById('wave-scroll').clientWidth);
  const asked = page.waitForRequest((r) => {
    const call = r.url().endsWith('/invoke') ? r.postDataJSON() : null;
    return call?.name === 'waveform_range' && call.args.endSec - call.args.startSec < 3;
  });
  await page.locator('#zoom').fill('500');
  const z = 200 ** 0.5;
  assert.equal(await page.textContent('#zoom-label'), '14.1×');
  const width = await page.evaluate(() => document.getElementById('wave-content').getBoundingClientRect().width);
  assert.ok(Math.abs(width - Math.round(visible * z)) <= 1, `${width}`);
  const call = (await asked).postDataJSON().args;
  assert.ok(call.startSec > 0 && call.endSec < 4, JSON.stringify(call));
  const centre = await page.evaluate(() => {
    const sc = document.getElementById('wave-scroll');
    return ((sc.scrollLeft + sc.clientWidth / 2) / (sc.clientWidth / 4)) / (200 ** 0.5);
  });
  assert.ok(Math.abs(centre - 2) < 0.01, `centre at ${centre} s`);
  const region = await page.locator('.region').boundingBox();
  assert.ok(Math.abs(region.width - 0.5 * (visible / 4) * z) < 1.5);
  await page.waitForFunction(() => {
    const c = document.getElementById('wave-canvas');
    return c.getContext('2d').getImageData(0, 0, c.width, c.height).data.some((v, i) => i % 4 === 3 && v > 0);
  });
  await screenshot(page, 'timing-zoomed');
  await page.click('#zoom-label');
  assert.equal(await page.textContent('#zoom-label'), '1.0×');
  assert.equal(await page.inputValue('#zoom'), '0');
});

test('auto-time: the panel follows the events and the starts are written', async (t) => {
  const { harness, page } = await session(t, untimed(['Intro', 'one', 'two']), { fakeAlign: true });
  await page.evaluate(() => {
    window.__titles = [];
    new MutationObserver(() => window.__titles.push(document.getElementById('autotime-title').textContent))
      .observe(document.getElementById('autotime-title'), { childList: true, subtree: true, characterData: true });
  });
  const call = page.waitForRequest((r) => r.url().endsWith('/invoke') && r.postDataJSON()?.name === 'align');
  await page.click('#tb-autotime');
  const args = (await call).postDataJSON().args;
  assert.deepEqual([args.language, args.separate, args.device], ['', true, '']);
  assert.equal(await page.textContent('#btn-autotime'), 'Auto-timing…');
  assert.ok(await page.locator('#btn-autotime').isDisabled());
  await page.waitForFunction(() => document.getElementById('autotime-title').textContent === 'Auto-timed 2 lines');
  const titles = await page.evaluate(() => window.__titles);
  assert.ok(titles.includes('Downloading align model…'), titles.join(' | '));
  assert.ok(titles.includes('Aligning vocals'), titles.join(' | '));
  assert.equal(await page.textContent('#btn-autotime'), '✨ Auto-time');
  assert.deepEqual(await page.locator('#lyric-list .row .time').allTextContents(), ['—', '0:01.00', '0:02.00']);
  const lines = await saved(harness, page);
  assert.deepEqual(lines.map((l) => l.startSec), [null, 1, 2]);
  await page.waitForSelector('#autotime-panel', { state: 'hidden', timeout: 6000 });
});

test('auto-time asks for what it needs first', async (t) => {
  const harness = await startHarness({ fakeAlign: true });
  t.after(() => harness.stop());
  const page = await openEditor(browser, harness);
  t.after(() => page.context().close());
  const alertText = async () => {
    const seen = new Promise((resolve) => page.once('dialog', async (d) => { resolve(d.message()); await d.dismiss(); }));
    await page.click('#btn-autotime');
    return seen;
  };
  assert.equal(await alertText(), 'Load audio first.');
  await page.setInputFiles('#file-audio', song);
  await page.waitForFunction(() => document.getElementById('tb-time').textContent.endsWith('0:04.00'));
  assert.equal(await alertText(), 'Import lyrics first.');
  assert.ok(await page.locator('#autotime-panel').isHidden());
});

test('Space plays the song and pauses it; the playhead follows and ±2s moves it', async (t) => {
  const { page } = await session(t, untimed(['Verse', 'one']));
  await page.locator('#lyric-list .row').nth(1).click();
  const seconds = async () => {
    const [m, s] = (await page.textContent('#tb-time')).split(' / ')[0].split(':');
    return Number(m) * 60 + Number(s);
  };
  await page.keyboard.press(' ');
  assert.equal(await page.textContent('#btn-play'), '⏸');
  await page.waitForFunction(() => document.getElementById('tb-time').textContent > '0:00.30');
  // Marking while playing takes the player's position.
  await page.keyboard.press('t');
  await page.keyboard.press(' ');
  assert.equal(await page.textContent('#btn-play'), '▶');
  const paused = await seconds();
  const marked = await page.locator('#lyric-list .row').nth(1).locator('.time').textContent();
  assert.notEqual(marked, '—');
  assert.ok(Number(marked.split(':')[1]) <= paused + 0.01, `${marked} then paused at ${paused}`);
  await page.click('#tb-fwd');
  assert.ok(Math.abs((await seconds()) - Math.min(paused + 2, 4 - 1 / 30)) < 0.04);
  await page.click('#tb-back');
  await page.click('#tb-back');
  assert.equal(await seconds(), 0);
});
