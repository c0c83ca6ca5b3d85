// The editor page in a real browser against the real back end: start, projects, safety,
// pickers and settings, thumbnails, export.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import {
  startHarness, launchBrowser, openEditor, backend, makeSong, screenshot, waitSaved, tempDir,
} from './support.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// One harness and page per test, each on its own empty store.
async function session(t, options = {}) {
  const harness = await startHarness(options);
  t.after(() => harness.stop());
  if (options.seed) await options.seed(harness);
  const page = await openEditor(browser, harness);
  t.after(() => page.context().close());
  return { harness, page };
}

async function seedProject(harness, fields) {
  const p = await backend(harness, 'new_project');
  Object.assign(p, fields);
  await backend(harness, 'save_project', { project: p });
  return p;
}

async function stored(harness, id) {
  return backend(harness, 'load_project', { id });
}


test('an empty store starts on a new unsaved project that the first edit saves', async (t) => {
  const { harness, page } = await session(t);
  assert.equal(await page.title(), 'Melvox');
  assert.equal(await page.inputValue('#title-input'), 'Untitled');
  assert.deepEqual(await backend(harness, 'list_projects'), []);
  await screenshot(page, 'editor-empty');

  await page.fill('#title-input', 'Night Drive');
  await waitSaved(page);
  const list = await backend(harness, 'list_projects');
  assert.equal(list.length, 1);
  assert.equal(list[0].title, 'Night Drive');
  assert.deepEqual(page.problems, []);
});

test('saved projects: the newest opens, the open modal lists them, one is deleted', async (t) => {
  let older;
  let newer;
  const { harness, page } = await session(t, {
    seed: async (h) => {
      older = await seedProject(h, { title: 'Older song' });
      await new Promise((r) => setTimeout(r, 5));
      newer = await seedProject(h, { title: 'Newest song' });
    },
  });
  assert.equal(await page.inputValue('#title-input'), 'Newest song');
  assert.equal(await page.textContent('#save-status'), 'Saved');

  await page.click('#project-menu-btn');
  await page.click('[data-action="open"]');
  await page.waitForSelector('#modal-open:not([hidden]) .open-row');
  const rows = page.locator('.open-row');
  assert.equal(await rows.count(), 2);
  assert.equal(await rows.nth(0).locator('.open-title').textContent(), 'Newest song');
  assert.equal(await rows.nth(0).locator('.badge').textContent(), 'Open');
  assert.match(await rows.nth(1).locator('.open-date').textContent(), /^Edited /);
  await screenshot(page, 'open-modal');

  const asked = new Promise((resolve) => page.once('dialog', async (d) => { resolve(d.message()); await d.accept(); }));
  await rows.nth(1).getByText('Delete').click();
  assert.equal(await asked, 'Delete "Older song"? This can\'t be undone.');
  await page.waitForFunction(() => document.querySelectorAll('.open-row').length === 1);
  assert.deepEqual((await backend(harness, 'list_projects')).map((s) => s.id), [newer.id]);
  assert.equal(await stored(harness, older.id), null);

  // The open project's row only closes the modal.
  await rows.nth(0).click();
  await page.waitForSelector('#modal-open', { state: 'hidden' });
  assert.equal(await page.inputValue('#title-input'), 'Newest song');
});

test('opening another project saves the current one first; save as makes a copy', async (t) => {
  let other;
  const { harness, page } = await session(t, {
    seed: async (h) => {
      other = await seedProject(h, { title: 'Second' });
      await new Promise((r) => setTimeout(r, 5));
      await seedProject(h, { title: 'First' });
    },
  });
  await page.fill('#title-input', 'First, edited');
  await page.click('#project-menu-btn');
  await page.click('[data-action="open"]');
  await page.locator('.open-row', { hasText: 'Second' }).click();
  await page.waitForFunction(() => document.getElementById('title-input').value === 'Second');
  const titles = (await backend(harness, 'list_projects')).map((s) => s.title).sort();
  assert.deepEqual(titles, ['First, edited', 'Second']);

  page.once('dialog', async (d) => {
    assert.equal(d.message(), 'Save a copy as:');
    assert.equal(d.defaultValue(), 'Second copy');
    await d.accept('  Second take  ');
  });
  await page.click('#project-menu-btn');
  await page.click('[data-action="save-as"]');
  await page.waitForFunction(() => document.getElementById('title-input').value === 'Second take');
  const list = await backend(harness, 'list_projects');
  assert.equal(list.length, 3);
  assert.equal(list[0].title, 'Second take');
  assert.notEqual(list[0].id, other.id);
});

test('titles, lyrics and names holding markup are shown as text', async (t) => {
  const evil = '<img src=x onerror="window.__pwned=1"><b>Bold</b>';
  const { page } = await session(t, {
    seed: (h) => seedProject(h, {
      title: evil,
      lines: [{ id: 'l1', text: `${evil} line`, kind: 'verse', startSec: 1, endSec: 2 }],
    }),
  });
  assert.equal(await page.inputValue('#title-input'), evil);
  assert.equal(await page.textContent('#lyric-list .row .text'), `${evil} line`);
  assert.equal(await page.textContent('.region .region-text'), `${evil} line`);
  await page.click('#project-menu-btn');
  await page.click('[data-action="open"]');
  assert.equal(await page.textContent('.open-row .open-title'), evil);
  assert.equal(await page.locator('body img[src="x"], body b').count(), 0);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
});

test('lyrics import replaces the lines; sections, choruses and adlibs are styled apart', async (t) => {
  const { harness, page } = await session(t);
  await page.click('#btn-import-lyrics');
  await page.waitForSelector('#modal-lyrics:not([hidden])');
  assert.equal(await page.textContent('#modal-lyrics h2'), 'Paste lyrics');
  await page.fill('#lyrics-text', '[Verse]\nFirst line\nSecond line\n\n[Chorus]\nSing it');
  await page.click('#lyrics-import');
  await page.waitForSelector('#modal-lyrics', { state: 'hidden' });
  const texts = await page.locator('#lyric-list .row .text').allTextContents();
  assert.ok(texts.includes('First line') && texts.includes('Sing it'), texts.join('|'));
  assert.equal(await page.locator('#lyric-list .row.selected').getAttribute('data-index'), '0');
  assert.ok(await page.locator('#lyric-list .row.kind-section').count() >= 1);
  assert.equal(await page.textContent('#tb-count'), `0/${texts.length} timed`);
  await waitSaved(page);
  const [summary] = await backend(harness, 'list_projects');
  assert.equal((await stored(harness, summary.id)).lines.length, texts.length);
});

test('the template picker: lazy thumbnails, three at a time, cached; a choice resets the settings', async (t) => {
  const { harness, page } = await session(t);
  let inFlight = 0;
  let most = 0;
  const asked = [];
  await page.route('**/invoke', async (route) => {
    const call = route.request().postDataJSON();
    if (call.name !== 'render_thumbnail') return route.continue();
    asked.push(`${call.args.kind}|${call.args.id}`);
    inFlight++;
    most = Math.max(most, inFlight);
    try {
      const res = await route.fetch();
      await route.fulfill({ response: res });
    } finally {
      inFlight--;
    }
  });
  const templates = await backend(harness, 'list_templates');
  await page.click('.current-card');
  await page.waitForSelector('.picker-grid');
  assert.equal(await page.locator('.pick-card').count(), templates.length);
  assert.equal(await page.textContent('.picker-title'), 'Choose template');
  await page.waitForFunction(() => document.querySelectorAll('.pick-card img[src^="data:image/png;base64,"]').length >= 4);
  await screenshot(page, 'template-picker');
  assert.ok(most <= 3, `at most three thumbnails at once, saw ${most}`);
  if (templates.length > 40) assert.ok(asked.length < templates.length, 'far cards wait until they come near');

  const pick = templates[2];
  await page.locator(`.pick-card[data-id="${pick.meta.id}"]`).click();
  assert.equal(await page.locator('.pick-card.current').getAttribute('data-id'), pick.meta.id);
  // Escape leaves the picker.
  await page.keyboard.press('Escape');
  await page.waitForSelector('.picker-grid', { state: 'detached' });
  assert.equal(await page.textContent('.current-card .card-name'), pick.meta.name);

  // A setting: the first slider (or select) of the schema, stored under its key.
  const field = pick.schema.fields.find((f) => f.control === 'slider') ?? pick.schema.fields.find((f) => f.control === 'select');
  let expected;
  if (field.control === 'slider') {
    const min = field.min ?? 0;
    const max = field.max ?? 1;
    expected = field.default === max ? min : max;
    await page.getByLabel(field.label, { exact: true }).fill(String(expected));
  } else {
    expected = field.options.find((o) => o.value !== field.default).value;
    await page.getByLabel(field.label, { exact: true }).selectOption(expected);
  }
  await waitSaved(page);
  const [summary] = await backend(harness, 'list_projects');
  const saved = await stored(harness, summary.id);
  assert.equal(saved.templateId, pick.meta.id);
  assert.equal(saved.templateConfig[field.key], expected);

  // Choosing the current one again resets its settings to the defaults.
  await page.click('.current-card');
  await page.locator(`.pick-card[data-id="${pick.meta.id}"]`).click();
  await waitSaved(page);
  assert.deepEqual((await stored(harness, summary.id)).templateConfig, pick.defaultConfig);
  const repeats = asked.filter((k) => k === `template|${pick.meta.id}`).length;
  assert.equal(repeats, 1, 'a thumbnail is asked for once');
});

test('the resolution toggle switches the canvas and drops cached thumbnails', async (t) => {
  const { harness, page } = await session(t);
  const sizes = [];
  page.on('request', (r) => {
    if (r.url().endsWith('/invoke') && r.postDataJSON()?.name === 'render_thumbnail') {
      sizes.push(`${r.postDataJSON().args.width}x${r.postDataJSON().args.height}`);
    }
  });
  await page.click('.fmt[data-w="1080"][data-h="1920"]');
  await page.waitForSelector('body.vertical');
  assert.ok(await page.locator('.fmt.active[data-h="1920"]').count() === 1);
  await page.waitForFunction(() => document.querySelector('.current-card img'));
  assert.ok(sizes.includes('180x320'), sizes.join(','));
  const rect = await page.locator('#preview-rect').boundingBox();
  assert.ok(Math.abs(rect.width / rect.height - 1080 / 1920) < 0.02);
  await waitSaved(page);
  const [summary] = await backend(harness, 'list_projects');
  const saved = await stored(harness, summary.id);
  assert.deepEqual([saved.width, saved.height], [1080, 1920]);
  await screenshot(page, 'editor-vertical');
});

test('the thumbnail modal previews a moment and exports a PNG', async (t) => {
  const { harness, page } = await session(t);
  await page.fill('#title-input', 'Cover Shot');
  await page.click('#btn-thumbnail');
  await page.waitForSelector('#modal-thumb:not([hidden])');
  await page.waitForSelector('#thumb-img[src^="data:image/png;base64,"]');
  const first = await page.getAttribute('#thumb-img', 'src');
  await page.locator('#thumb-slider').fill('150');
  assert.equal(await page.textContent('#thumb-time'), '0:05.00');
  await page.waitForFunction((src) => document.getElementById('thumb-img').src !== src, first);
  await screenshot(page, 'thumbnail-modal');

  const dialog = page.waitForRequest('**/dialog/save');
  await page.click('#thumb-export');
  const opts = (await dialog).postDataJSON();
  assert.equal(opts.title, 'Export thumbnail to…');
  assert.equal(opts.defaultPath, 'Cover-Shot-thumbnail.png');
  assert.deepEqual(opts.filters, [{ name: 'PNG image', extensions: ['png'] }]);
  const out = path.join(harness.out, 'Cover-Shot-thumbnail.png');
  await page.waitForFunction((p) => document.getElementById('thumb-status').textContent === `Saved → ${p}`, out);
  assert.deepEqual([...fs.readFileSync(out).subarray(1, 4)], [0x50, 0x4e, 0x47]);
  await page.click('#thumb-cancel');
  await page.waitForSelector('#modal-thumb', { state: 'hidden' });
});

test('export dialog names follow the title and the range; cancelling does nothing', async (t) => {
  const { page } = await session(t, {
    seed: (h) => seedProject(h, {
      lines: ['a', 'b', 'c'].map((x, i) => ({ id: x, text: x, kind: 'verse', startSec: i, endSec: i + 1 })),
    }),
  });
  await page.route('**/dialog/save', (route) => route.fulfill({ json: { path: null } }));
  const cases = [
    { title: 'My Song!', range: false, want: ['Export video to…', 'My-Song.mp4'] },
    { title: '!!!', range: false, want: ['Export video to…', 'export.mp4'] },
    { title: '', range: false, want: ['Export video to…', 'export.mp4'] },
    { title: 'Ünïcödé 2', range: false, want: ['Export video to…', 'n-c-d-2.mp4'] },
    { title: 'My Song!', range: true, want: ['Export lines 1–3 to…', 'My-Song-lines-1-3.mp4'] },
  ];
  for (const c of cases) {
    await page.fill('#title-input', c.title);
    await page.locator('#lyric-list .row').nth(0).click();
    if (c.range) await page.locator('#lyric-list .row').nth(2).click({ modifiers: ['Shift'] });
    assert.equal(await page.textContent('#btn-export'), c.range ? 'Export Range' : 'Export');
    const dialog = page.waitForRequest('**/dialog/save');
    await page.click('#btn-export');
    const opts = (await dialog).postDataJSON();
    assert.deepEqual([opts.title, opts.defaultPath], c.want, JSON.stringify(c));
    assert.deepEqual(opts.filters, [{ name: 'MP4 video', extensions: ['mp4'] }]);
  }
  assert.equal(await page.textContent('#range-pill-text'), 'Export lines 1–3');
  assert.ok(await page.locator('#export-panel').isHidden());
  // A shift-click on the selected line clears the range.
  await page.locator('#lyric-list .row').nth(0).click({ modifiers: ['Shift'] });
  assert.ok(await page.locator('#range-pill').isHidden());
});

test('an export shows its progress and the done message', async (t) => {
  const { harness, page } = await session(t);
  await page.setInputFiles('#file-audio', makeSong(1, 'short.wav'));
  await page.waitForFunction(() => document.getElementById('tb-time').textContent.endsWith('/ 0:01.00'));
  await page.fill('#title-input', 'Clip');
  await page.evaluate(() => {
    window.__labels = [];
    new MutationObserver(() => window.__labels.push(document.getElementById('export-label').textContent))
      .observe(document.getElementById('export-label'), { childList: true, characterData: true, subtree: true });
  });
  await page.click('#btn-export');
  const out = path.join(harness.out, 'Clip.mp4');
  await page.waitForFunction(() => /^Done \(/.test(document.getElementById('export-label').textContent), null, { timeout: 120000 });
  const label = await page.textContent('#export-label');
  assert.match(label, /^Done \(.+\) → /);
  assert.ok(label.endsWith(`→ ${out}`), label);
  const labels = await page.evaluate(() => window.__labels);
  assert.equal(labels[0], 'Starting…');
  assert.ok(labels.some((l) => /^Rendering \d+\/30$/.test(l)), labels.join(' | '));
  assert.ok(labels.includes('Rendering 30/30'));
  assert.ok(fs.statSync(out).size > 0);
  await screenshot(page, 'export-done');
});

test('a backdrop image and a background sound: imported, configured, removed', async (t) => {
  const { harness, page } = await session(t);
  const image = path.join(harness.out, 'photo.png');
  execFileSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', 'color=c=0x336699:s=64x36', '-frames:v', '1', image]);
  const backdrop = await backend(harness, 'backdrop_schema');

  await page.click('.tab[data-tab="background"]');
  assert.equal(await page.textContent('.group.backdrop .asset-name'), 'None');
  await page.setInputFiles('#file-image', image);
  await page.waitForFunction(() => document.querySelector('.group.backdrop .asset-name')?.textContent === '🖼 photo.png');
  assert.ok(await page.locator('.group.backdrop .form .field').count() >= 1);
  await waitSaved(page);
  const [summary] = await backend(harness, 'list_projects');
  let saved = await stored(harness, summary.id);
  assert.equal(saved.backgroundVideo.kind, 'image');
  assert.deepEqual(saved.backgroundVideoConfig, backdrop.defaultConfig);
  await page.locator('.group.backdrop').getByText('Remove').click();
  assert.equal(await page.textContent('.group.backdrop .asset-name'), 'None');
  await waitSaved(page);
  saved = await stored(harness, summary.id);
  assert.equal(saved.backgroundVideo, null);
  assert.deepEqual(saved.backgroundVideoConfig, backdrop.defaultConfig, 'the settings stay for a later backdrop');

  await page.click('.tab[data-tab="audio"]');
  await page.setInputFiles('#file-sound', makeSong(2, 'rain.wav'));
  await page.waitForSelector('#sound-volume');
  assert.ok((await page.locator('.asset-name').allTextContents()).includes('♫ rain.wav'));
  await page.locator('#sound-volume').fill('0.25');
  assert.equal(await page.textContent('.field-slider .slider-value'), '25%');
  await page.locator('#sound-loop').uncheck();
  await waitSaved(page);
  saved = await stored(harness, summary.id);
  assert.equal(saved.backgroundSound.name, 'rain.wav');
  assert.equal(saved.backgroundSoundVolume, 0.25);
  assert.equal(saved.backgroundSoundLoop, false);
  await screenshot(page, 'audio-tab');
});

test('project settings: frame rate, and a BPM that is not a number stores 120', async (t) => {
  const { harness, page } = await session(t);
  await page.click('.tab[data-tab="project"]');
  assert.deepEqual(await page.locator('#project-fps option').allTextContents(), ['24 fps', '25 fps', '30 fps', '60 fps']);
  await page.selectOption('#project-fps', '60');
  assert.equal(await page.getAttribute('#scrub', 'max'), '599');
  const cases = [['96', 96], ['', 120], ['500', 120], ['40', 40]];
  for (const [text, want] of cases) {
    await page.fill('#project-bpm', text);
    await page.locator('#project-bpm').dispatchEvent('change');
    await waitSaved(page);
    const [summary] = await backend(harness, 'list_projects');
    const saved = await stored(harness, summary.id);
    assert.equal(saved.bpm, want, `BPM box "${text}"`);
    assert.equal(saved.fps, 60);
  }
});

test('a failure during start replaces the page with its text', async (t) => {
  const harness = await startHarness();
  t.after(() => harness.stop());
  const context = await browser.newContext();
  t.after(() => context.close());
  const page = await context.newPage();
  await page.route('**/invoke', (route) => (route.request().postDataJSON().name === 'list_projects'
    ? route.fulfill({ json: { error: '<b>store</b> unreadable' } })
    : route.continue()));
  await page.goto(harness.url);
  await page.waitForSelector('.boot-failed');
  assert.equal(await page.textContent('body'), 'Boot failed: <b>store</b> unreadable');
  assert.equal(await page.locator('b, #topbar').count(), 0);
});

test('a legacy file that cannot be read is reported and changes nothing', async (t) => {
  const { page } = await session(t);
  await page.fill('#title-input', 'Keep me');
  const file = path.join(tempDir('legacy'), 'old.json');
  fs.writeFileSync(file, '{"not": "a project"');
  const seen = new Promise((resolve) => page.once('dialog', async (d) => { resolve(d.message()); await d.dismiss(); }));
  await page.setInputFiles('#file-legacy', file);
  assert.match(await seen, /^Legacy import failed: ./);
  assert.equal(await page.inputValue('#title-input'), 'Keep me');
});
