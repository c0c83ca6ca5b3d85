// The editor page: holds the open project, edits it in place and saves it through the bridge.
import { invoke, listen, saveDialog, onWindowMoved } from './bridge.js';

// ---------------------------------------------------------------- helpers

const $ = (id) => document.getElementById(id);

// Builds an element; every text goes in as a text node, never as markup.
function h(tag, props = {}, ...children) {
  const el = document.createElement(tag);
  for (const [k, v] of Object.entries(props)) {
    if (v === undefined || v === null || v === false) continue;
    if (k === 'class') el.className = v;
    else if (k === 'text') el.textContent = v;
    else if (k.startsWith('on')) el.addEventListener(k.slice(2), v);
    else if (k === 'dataset') Object.assign(el.dataset, v);
    else if (k in el && typeof v !== 'string') el[k] = v;
    else el.setAttribute(k, v === true ? '' : v);
  }
  for (const c of children.flat()) {
    if (c === null || c === undefined || c === false) continue;
    el.append(c instanceof Node ? c : document.createTextNode(String(c)));
  }
  return el;
}

const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
const ms = (t) => Math.round(t * 1000) / 1000;
const errText = (e) => (typeof e === 'string' ? e : e?.message ?? String(e));
const log = (what, e) => console.warn(`${what}:`, errText(e));

export function fmtTime(t) {
  if (!(t > 0)) t = 0;
  const c = Math.round(t * 100);
  const m = Math.floor(c / 6000);
  const s = Math.floor(c / 100) % 60;
  return `${m}:${String(s).padStart(2, '0')}.${String(c % 100).padStart(2, '0')}`;
}

function fmtClock(t) {
  if (!(t > 0)) t = 0;
  const s = Math.floor(t);
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}

export function titleSlug(title) {
  const slug = (title || 'export').replace(/[^A-Za-z0-9]+/g, '-').replace(/^-+|-+$/g, '');
  return slug || 'export';
}

function isTextEntry(el) {
  if (!el) return false;
  if (el.tagName === 'TEXTAREA' || el.tagName === 'SELECT' || el.isContentEditable) return true;
  if (el.tagName !== 'INPUT') return false;
  return !['range', 'checkbox', 'radio', 'color', 'button', 'submit', 'reset', 'file'].includes(el.type);
}

// ---------------------------------------------------------------- state

const KINDS = {
  template: { idKey: 'templateId', cfgKey: 'templateConfig', heading: 'Template', list: 'list_templates' },
  background: { idKey: 'backgroundId', cfgKey: 'backgroundConfig', heading: 'Background style', list: 'list_backgrounds' },
  'time-visual': { idKey: 'timeVisualId', cfgKey: 'timeVisualConfig', heading: 'HUD style', list: 'list_time_visuals' },
};

const RESOLUTIONS = [
  { w: 1920, h: 1080, label: 'Landscape 1920×1080' },
  { w: 1080, h: 1920, label: 'Vertical 1080×1920' },
  { w: 1080, h: 1080, label: 'Square 1080×1080' },
];
const FRAME_RATES = [24, 25, 30, 60];
const MIN_LINE = 0.1;
const DEFAULT_REGION = 2.5;
const RULER_H = 22;
const TICKS = [1, 2, 5, 10, 15, 30, 60, 120, 300];

const S = {
  project: null,
  catalogs: { template: [], background: [], 'time-visual': [] },
  backdrop: null,
  sel: 0,
  rangeEnd: null,
  frame: 0,
  tab: 'template',
  picker: false,
  playing: false,
  clock: null, // {at: performance.now(), from: seconds} while playing without a song
  song: { url: null, assetId: null, el: null },
  sound: { url: null, assetId: null, el: null },
  saveTimer: null,
  saveSeq: 0,
  zoom: 1,
  wave: { peaks: null, start: 0, end: 0, seq: 0, timer: null },
  drag: null,
  scrubbing: false,
};

const project = () => S.project;
const fps = () => Math.max(1, Number(S.project?.fps) || 30);
const duration = () => (S.project?.audio ? Math.max(0, Number(S.project.audio.durationSec) || 0) : 10);
const totalFrames = () => Math.max(1, Math.round(duration() * fps()));
const lines = () => S.project?.lines ?? [];

function currentTime() {
  if (S.playing && S.song.el && project().audio) return S.song.el.currentTime;
  if (S.playing && S.clock) return Math.min(duration(), S.clock.from + (performance.now() - S.clock.at) / 1000);
  return S.frame / fps();
}

function exportRange() {
  if (S.rangeEnd === null || !lines().length) return null;
  const first = Math.min(S.sel, S.rangeEnd);
  const last = Math.max(S.sel, S.rangeEnd);
  return { first, last, firstId: lines()[first]?.id, lastId: lines()[last]?.id };
}

// ---------------------------------------------------------------- saving

function setStatus(text) {
  $('save-status').textContent = text;
}

function requestSave() {
  setStatus('Saving…');
  clearTimeout(S.saveTimer);
  S.saveTimer = setTimeout(() => saveNow(), 600);
}

async function saveNow() {
  clearTimeout(S.saveTimer);
  S.saveTimer = null;
  const seq = ++S.saveSeq;
  setStatus('Saving…');
  try {
    await invoke('save_project', { project: project() });
    if (seq === S.saveSeq && !S.saveTimer) setStatus('Saved');
  } catch (e) {
    log('save_project', e);
    if (seq === S.saveSeq) setStatus('Save failed');
    throw e;
  }
}

const saveQuietly = () => saveNow().catch(() => {});

// ---------------------------------------------------------------- native preview

// The back end may place a native surface under the page; where it cannot, every call
// fails and the page goes on without it.
const preview = { attached: false, busy: false, pending: null, resizeTimer: null, moveQueued: false };

function previewGeometry() {
  const area = $('preview-area').getBoundingClientRect();
  const r = $('preview-rect').getBoundingClientRect();
  const dpr = window.devicePixelRatio || 1;
  return {
    paneW: Math.round(area.width * dpr), paneH: Math.round(area.height * dpr),
    x: Math.round(r.left), y: Math.round(r.top), w: Math.round(r.width), h: Math.round(r.height),
  };
}

async function attachPreview() {
  try {
    await invoke('preview_attach', { project: project(), ...previewGeometry() });
    preview.attached = true;
    refreshPreview();
  } catch (e) {
    preview.attached = false;
    console.info('preview_attach:', errText(e));
  }
}

function refreshPreview() {
  if (!preview.attached) return;
  preview.pending = S.frame;
  if (preview.busy) return;
  (async () => {
    preview.busy = true;
    while (preview.pending !== null) {
      const frame = preview.pending;
      preview.pending = null;
      try { await invoke('preview_render', { project: project(), frame }); } catch (e) { console.info('preview_render:', errText(e)); }
    }
    preview.busy = false;
  })();
}

function previewResized() {
  if (!preview.attached) return;
  clearTimeout(preview.resizeTimer);
  preview.resizeTimer = setTimeout(() => {
    invoke('preview_resize', previewGeometry()).catch((e) => console.info('preview_resize:', errText(e)));
  }, 60);
}

function previewMoved() {
  if (!preview.attached || preview.moveQueued) return;
  preview.moveQueued = true;
  requestAnimationFrame(() => {
    preview.moveQueued = false;
    invoke('preview_reposition', previewGeometry()).catch((e) => console.info('preview_reposition:', errText(e)));
  });
}

function overlaysChanged() {
  const open = !$('project-menu').hidden || document.querySelector('.modal-backdrop:not([hidden])') !== null;
  if (!preview.attached) return;
  invoke('preview_set_visible', { visible: !open }).catch((e) => console.info('preview_set_visible:', errText(e)));
}

// ---------------------------------------------------------------- media players

function releaseMedia(slot) {
  const m = S[slot];
  if (m.el) { m.el.pause(); m.el.removeAttribute('src'); m.el.load(); }
  if (m.url) URL.revokeObjectURL(m.url);
  m.url = null; m.assetId = null; m.el = null;
}

function useMedia(slot, assetId, blob) {
  releaseMedia(slot);
  const m = S[slot];
  m.url = URL.createObjectURL(blob);
  m.assetId = assetId;
  m.el = new Audio(m.url);
  m.el.preload = 'auto';
  if (slot === 'song') m.el.addEventListener('ended', () => { if (S.playing) stopPlayback(); });
}

async function reloadMedia(slot, meta, what) {
  if (!meta) { releaseMedia(slot); return; }
  if (S[slot].url && S[slot].assetId === meta.assetId) return;
  releaseMedia(slot);
  try {
    const bytes = await invoke('read_asset_bytes', { assetId: meta.assetId });
    if (project()?.[slot === 'song' ? 'audio' : 'backgroundSound']?.assetId !== meta.assetId) return;
    useMedia(slot, meta.assetId, new Blob([new Uint8Array(bytes)]));
    if (slot === 'sound') syncSound();
  } catch (e) {
    log(what, e);
  }
}

function soundDuration() {
  const el = S.sound.el;
  const d = el && Number.isFinite(el.duration) ? el.duration : Number(project().backgroundSound?.durationSec) || 0;
  return d;
}

// The background sound follows the playhead: looped or held at its end.
function syncSound() {
  const el = S.sound.el;
  const meta = project()?.backgroundSound;
  if (!el || !meta) return;
  const t = currentTime();
  const d = soundDuration();
  const loop = project().backgroundSoundLoop !== false;
  el.loop = loop;
  el.volume = clamp(Number(project().backgroundSoundVolume) || 0, 0, 1);
  const pos = d > 0 ? (loop ? t % d : Math.min(t, d)) : 0;
  try { el.currentTime = pos; } catch { /* not seekable yet */ }
  if (S.playing && (loop || t < d)) el.play().catch(() => {});
  else el.pause();
}

// ---------------------------------------------------------------- transport

function startPlayback() {
  if (S.playing) return;
  if (S.frame >= totalFrames() - 1) setFrame(0);
  S.playing = true;
  if (project().audio && S.song.el) {
    S.song.el.currentTime = S.frame / fps();
    S.song.el.play().catch((e) => { log('play', e); stopPlayback(); });
  } else {
    S.clock = { at: performance.now(), from: S.frame / fps() };
  }
  syncSound();
  updatePlayButtons();
  requestAnimationFrame(tick);
}

function stopPlayback() {
  if (!S.playing) return;
  const t = currentTime();
  S.playing = false;
  S.clock = null;
  S.song.el?.pause();
  S.sound.el?.pause();
  updatePlayButtons();
  setFrame(Math.floor(t * fps() + 1e-6));
}

function togglePlayback() {
  if (S.playing) stopPlayback(); else startPlayback();
}

function tick() {
  if (!S.playing) return;
  const t = currentTime();
  if (!project().audio && t >= duration()) {
    S.playing = false;
    S.clock = null;
    S.sound.el?.pause();
    updatePlayButtons();
    setFrame(totalFrames() - 1);
    return;
  }
  showFrame(clamp(Math.floor(t * fps() + 1e-6), 0, totalFrames() - 1), t);
  requestAnimationFrame(tick);
}

function updatePlayButtons() {
  $('btn-play').textContent = S.playing ? '⏸' : '▶';
  $('tb-play').firstChild.textContent = S.playing ? '⏸ ' : '▶ ';
}

// Moves the playhead; a running player follows it.
function setFrame(frame, { seek = true } = {}) {
  const f = clamp(Math.round(Number(frame) || 0), 0, totalFrames() - 1);
  if (S.playing && seek) {
    const t = f / fps();
    if (project().audio && S.song.el) S.song.el.currentTime = t;
    else if (S.clock) S.clock = { at: performance.now(), from: t };
    showFrame(f, t);
    syncSound();
    return;
  }
  showFrame(f, f / fps());
}

function showFrame(f, t) {
  const changed = f !== S.frame;
  S.frame = f;
  if (!S.scrubbing) $('scrub').value = String(f);
  $('time-label').textContent = fmtTime(t);
  $('tb-time').textContent = `${fmtTime(t)} / ${fmtTime(duration())}`;
  placePlayhead(t, changed || S.playing);
  if (changed) refreshPreview();
}

function updateScrub() {
  $('scrub').max = String(totalFrames() - 1);
  S.frame = clamp(S.frame, 0, totalFrames() - 1);
}

// ---------------------------------------------------------------- layout: aspect and preview rectangle

function applyAspect() {
  const p = project();
  document.body.classList.toggle('vertical', p.width < p.height);
  for (const b of document.querySelectorAll('#format-toggle .fmt')) {
    b.classList.toggle('active', Number(b.dataset.w) === p.width && Number(b.dataset.h) === p.height);
  }
  fitPreviewRect();
}

function fitPreviewRect() {
  const area = $('preview-area');
  const p = project();
  if (!p) return;
  const aw = area.clientWidth - 24;
  const ah = area.clientHeight - 24;
  const r = p.width / Math.max(1, p.height);
  let w = aw;
  let hgt = aw / r;
  if (hgt > ah) { hgt = ah; w = ah * r; }
  const rect = $('preview-rect');
  rect.style.width = `${Math.max(1, Math.floor(w))}px`;
  rect.style.height = `${Math.max(1, Math.floor(hgt))}px`;
  previewResized();
}

function setResolution(w, hgt) {
  const p = project();
  if (p.width === w && p.height === hgt) return;
  p.width = w;
  p.height = hgt;
  thumbs.clear();
  applyAspect();
  renderInspector();
  requestSave();
}

// ---------------------------------------------------------------- component thumbnails

// Cached by kind, id and size; at most three requests at once, the rest wait in order.
const thumbs = {
  cache: new Map(), inflight: new Map(), queue: [], active: 0, generation: 0,
  clear() { this.cache.clear(); this.inflight.clear(); this.queue.length = 0; this.generation++; },
};

function thumbSize() {
  const r = project().width / Math.max(1, project().height);
  if (r > 1.05) return { width: 320, height: 180 };
  if (r < 0.95) return { width: 180, height: 320 };
  return { width: 240, height: 240 };
}

function requestThumb(kind, id) {
  const { width, height } = thumbSize();
  const key = `${kind}|${id}|${width}|${height}`;
  if (thumbs.cache.has(key)) return Promise.resolve(thumbs.cache.get(key));
  if (thumbs.inflight.has(key)) return thumbs.inflight.get(key);
  const generation = thumbs.generation;
  const promise = new Promise((resolve) => {
    thumbs.queue.push(async () => {
      try {
        const url = await invoke('render_thumbnail', { kind, id, width, height });
        if (generation === thumbs.generation) thumbs.cache.set(key, url);
        resolve(url);
      } catch (e) {
        log(`render_thumbnail ${kind} ${id}`, e);
        resolve(null);
      } finally {
        if (generation === thumbs.generation) thumbs.inflight.delete(key);
      }
    });
  });
  thumbs.inflight.set(key, promise);
  pumpThumbs();
  return promise;
}

function pumpThumbs() {
  while (thumbs.active < 3 && thumbs.queue.length) {
    const job = thumbs.queue.shift();
    thumbs.active++;
    job().finally(() => { thumbs.active--; pumpThumbs(); });
  }
}

function thumbBox(kind, id, { lazy = null } = {}) {
  const box = h('div', { class: 'thumb' });
  const load = () => {
    box.classList.add('loading');
    requestThumb(kind, id).then((url) => {
      box.classList.remove('loading');
      if (!url) { box.classList.add('failed'); return; }
      box.replaceChildren(h('img', { src: url, alt: '', draggable: false }));
    });
  };
  if (lazy) lazy.observe(box, load); else load();
  return box;
}

// Loads a card's thumbnail only once it comes within 300 px of the visible area.
function lazyLoader(root) {
  const jobs = new WeakMap();
  const io = new IntersectionObserver((entries) => {
    for (const en of entries) {
      if (!en.isIntersecting) continue;
      io.unobserve(en.target);
      jobs.get(en.target)?.();
    }
  }, { root, rootMargin: '300px 0px 300px 0px' });
  return { observe(el, fn) { jobs.set(el, fn); io.observe(el); }, disconnect() { io.disconnect(); } };
}

// ---------------------------------------------------------------- inspector

let pickerLazy = null;

function renderInspector() {
  for (const t of document.querySelectorAll('#tabs .tab')) t.classList.toggle('active', t.dataset.tab === S.tab);
  pickerLazy?.disconnect();
  pickerLazy = null;
  const body = $('inspector-body');
  body.classList.toggle('picking', S.picker);
  body.replaceChildren();
  body.scrollTop = 0;
  if (KINDS[S.tab]) {
    if (S.picker) renderPicker(body, S.tab); else renderComponentTab(body, S.tab);
  } else if (S.tab === 'audio') renderAudioTab(body);
  else renderProjectTab(body);
}

function findEntry(kind, id) {
  return S.catalogs[kind].find((d) => d.meta.id === id) ?? null;
}

function ensureConfig(key) {
  const p = project();
  if (!p[key] || typeof p[key] !== 'object' || Array.isArray(p[key])) p[key] = {};
  return p[key];
}

function renderComponentTab(body, kind) {
  const K = KINDS[kind];
  const id = project()[K.idKey];
  const entry = findEntry(kind, id);
  body.append(h('div', { class: 'section-title', text: K.heading }));
  const card = h('button', { class: 'current-card', title: 'Change', onclick: () => { S.picker = true; renderInspector(); } },
    thumbBox(kind, id),
    h('div', { class: 'card-info' },
      h('div', { class: 'card-name', text: entry ? entry.meta.name : 'None' }),
      h('div', { class: 'card-desc', text: entry ? entry.meta.description : '' })),
    h('span', { class: 'card-change', text: 'Change' }));
  if (entry?.meta.accent) card.style.setProperty('--card-accent', entry.meta.accent);
  body.append(card);
  if (entry) {
    body.append(settingsForm(entry.schema, () => ensureConfig(K.cfgKey), () => project()[K.cfgKey]));
  }
  if (kind === 'background') body.append(backdropGroup());
}

function renderPicker(body, kind) {
  const K = KINDS[kind];
  const list = S.catalogs[kind];
  const currentId = project()[K.idKey];
  body.append(h('div', { class: 'picker-head' },
    h('button', { class: 'btn small', text: '‹ Done', onclick: leavePicker }),
    h('span', { class: 'picker-title', text: `Choose ${K.heading.toLowerCase()}` }),
    h('span', { class: 'picker-count', text: String(list.length) })));
  const grid = h('div', { class: 'picker-grid' });
  pickerLazy = lazyLoader(body);
  let current = null;
  for (const entry of list) {
    const c = h('button', { class: 'pick-card', dataset: { id: entry.meta.id }, title: entry.meta.description },
      thumbBox(kind, entry.meta.id, { lazy: pickerLazy }),
      h('div', { class: 'card-name', text: entry.meta.name }),
      h('div', { class: 'card-desc', text: entry.meta.description }));
    if (entry.meta.accent) c.style.setProperty('--card-accent', entry.meta.accent);
    c.addEventListener('click', () => chooseComponent(kind, entry, grid));
    if (entry.meta.id === currentId) { c.classList.add('current'); current = c; }
    grid.append(c);
  }
  body.append(grid);
  if (current) requestAnimationFrame(() => current.scrollIntoView({ block: 'center' }));
}

function chooseComponent(kind, entry, grid) {
  const K = KINDS[kind];
  project()[K.idKey] = entry.meta.id;
  project()[K.cfgKey] = structuredClone(entry.defaultConfig ?? {});
  for (const c of grid.children) c.classList.toggle('current', c.dataset.id === entry.meta.id);
  refreshPreview();
  requestSave();
}

function leavePicker() {
  if (!S.picker) return false;
  S.picker = false;
  renderInspector();
  return true;
}

function fieldValue(cfg, f) {
  return cfg && typeof cfg === 'object' && f.key in cfg ? cfg[f.key] : f.default;
}

function colorHex(v) {
  const m = /^#*([0-9a-fA-F]{6})$/.exec(String(v ?? ''));
  return m ? `#${m[1].toLowerCase()}` : '#000000';
}

// A form from a settings schema: grouped by `group`, one control per field, bound to the
// configuration object that `target()` gives (created on the first change).
function settingsForm(schema, target, current) {
  const form = h('div', { class: 'form' });
  const groups = new Map();
  for (const f of schema?.fields ?? []) {
    const g = f.group || 'General';
    if (!groups.has(g)) groups.set(g, []);
    groups.get(g).push(f);
  }
  for (const [g, fields] of groups) {
    const box = h('div', { class: 'group' }, h('div', { class: 'group-title', text: g }));
    for (const f of fields) box.append(fieldRow(f, target, fieldValue(current(), f)));
    form.append(box);
  }
  return form;
}

function fieldRow(f, target, value) {
  const store = (v) => { target()[f.key] = v; refreshPreview(); requestSave(); };
  const row = h('div', { class: `field field-${f.control}` });
  const id = `f-${Math.random().toString(36).slice(2)}`;
  row.append(h('label', { class: 'field-label', for: id, text: f.label }));
  let control;
  switch (f.control) {
    case 'color': {
      const picker = h('input', { type: 'color', id, value: colorHex(value) });
      const text = h('input', { type: 'text', class: 'color-text', value: String(value ?? ''), spellcheck: 'false' });
      picker.addEventListener('input', () => { text.value = picker.value; store(picker.value); });
      text.addEventListener('change', () => { picker.value = colorHex(text.value); store(text.value); });
      control = h('div', { class: 'color-pair' }, picker, text);
      break;
    }
    case 'slider': {
      const min = f.min ?? 0, max = f.max ?? 1, step = f.step ?? 1;
      const input = h('input', { type: 'range', id, min: String(min), max: String(max), step: String(step) });
      input.value = String(Number(value ?? min));
      const out = h('span', { class: 'slider-value', text: input.value });
      input.addEventListener('input', () => { out.textContent = input.value; store(Number(input.value)); });
      control = h('div', { class: 'slider-pair' }, input, out);
      break;
    }
    case 'toggle': {
      const input = h('input', { type: 'checkbox', id, class: 'switch' });
      input.checked = value === true;
      input.addEventListener('change', () => store(input.checked));
      control = input;
      break;
    }
    case 'select': {
      const sel = h('select', { id }, (f.options ?? []).map((o) => h('option', { value: o.value, text: o.label })));
      sel.value = String(value ?? '');
      sel.addEventListener('change', () => store(sel.value));
      control = sel;
      break;
    }
    default: {
      const input = h('input', { type: 'text', id, value: String(value ?? ''), spellcheck: 'false' });
      input.addEventListener('input', () => store(input.value));
      control = input;
    }
  }
  row.append(control);
  return row;
}

function backdropGroup() {
  const p = project();
  const box = h('div', { class: 'group backdrop' }, h('div', { class: 'group-title', text: 'Backdrop' }));
  const bv = p.backgroundVideo;
  if (bv) {
    const isImage = bv.kind === 'image';
    box.append(h('div', { class: 'asset-row' },
      h('span', { class: 'asset-name', title: bv.name }, `${isImage ? '🖼' : '🎬'} `, bv.name),
      h('button', { class: 'btn small', text: 'Replace…', onclick: () => $(isImage ? 'file-image' : 'file-video').click() }),
      h('button', { class: 'btn small danger', text: 'Remove', onclick: () => { p.backgroundVideo = null; renderInspector(); refreshPreview(); requestSave(); } })));
    if (S.backdrop) {
      const cfg = p.backgroundVideoConfig;
      if (!cfg || typeof cfg !== 'object' || Array.isArray(cfg)) p.backgroundVideoConfig = structuredClone(S.backdrop.defaultConfig ?? {});
      box.append(settingsForm(S.backdrop.schema, () => ensureConfig('backgroundVideoConfig'), () => p.backgroundVideoConfig));
    }
  } else {
    box.append(h('div', { class: 'asset-row' },
      h('span', { class: 'asset-name muted', text: 'None' }),
      h('button', { class: 'btn small', text: 'Load video…', onclick: () => $('file-video').click() }),
      h('button', { class: 'btn small', text: 'Load image…', onclick: () => $('file-image').click() })));
  }
  return box;
}

function renderAudioTab(body) {
  const p = project();
  body.append(h('div', { class: 'section-title', text: 'Audio' }));
  const music = h('div', { class: 'group' }, h('div', { class: 'group-title', text: 'Music' }),
    h('div', { class: 'asset-row' },
      p.audio ? h('span', { class: 'asset-name', title: p.audio.name }, '♪ ', p.audio.name) : h('span', { class: 'asset-name muted', text: 'None' }),
      h('button', { class: 'btn small', text: p.audio ? 'Replace…' : 'Load…', onclick: () => $('file-audio').click() })));
  const sound = h('div', { class: 'group' }, h('div', { class: 'group-title', text: 'Background sound' }));
  const bs = p.backgroundSound;
  if (bs) {
    sound.append(h('div', { class: 'asset-row' },
      h('span', { class: 'asset-name', title: bs.name }, '♫ ', bs.name),
      h('button', { class: 'btn small', text: 'Replace…', onclick: () => $('file-sound').click() }),
      h('button', { class: 'btn small danger', text: 'Remove', onclick: () => { p.backgroundSound = null; releaseMedia('sound'); renderInspector(); requestSave(); } })));
    const vol = h('input', { type: 'range', id: 'sound-volume', min: '0', max: '1', step: '0.05' });
    vol.value = String(clamp(Number(p.backgroundSoundVolume) || 0, 0, 1));
    const pct = h('span', { class: 'slider-value', text: `${Math.round(Number(vol.value) * 100)}%` });
    vol.addEventListener('input', () => {
      p.backgroundSoundVolume = Number(vol.value);
      pct.textContent = `${Math.round(Number(vol.value) * 100)}%`;
      if (S.sound.el) S.sound.el.volume = clamp(p.backgroundSoundVolume, 0, 1);
      requestSave();
    });
    const loop = h('input', { type: 'checkbox', id: 'sound-loop', class: 'switch' });
    loop.checked = p.backgroundSoundLoop !== false;
    loop.addEventListener('change', () => { p.backgroundSoundLoop = loop.checked; syncSound(); requestSave(); });
    sound.append(
      h('div', { class: 'field field-slider' }, h('label', { class: 'field-label', for: 'sound-volume', text: 'Volume' }), h('div', { class: 'slider-pair' }, vol, pct)),
      h('div', { class: 'field field-toggle' }, h('label', { class: 'field-label', for: 'sound-loop', text: 'Loop to end' }), loop),
      h('p', { class: 'hint', text: 'Mixed under the music in the exported video. Loop repeats it until the video ends; off plays it once.' }));
  } else {
    sound.append(h('div', { class: 'asset-row' },
      h('span', { class: 'asset-name muted', text: 'None' }),
      h('button', { class: 'btn small', text: 'Load sound…', onclick: () => $('file-sound').click() })));
  }
  body.append(music, sound);
}

function renderProjectTab(body) {
  const p = project();
  body.append(h('div', { class: 'section-title', text: 'Project' }));
  const res = h('select', { id: 'project-resolution' });
  for (const r of RESOLUTIONS) res.append(h('option', { value: `${r.w}x${r.h}`, text: r.label }));
  if (!RESOLUTIONS.some((r) => r.w === p.width && r.h === p.height)) res.append(h('option', { value: `${p.width}x${p.height}`, text: `${p.width}×${p.height}` }));
  res.value = `${p.width}x${p.height}`;
  res.addEventListener('change', () => { const [w, hh] = res.value.split('x').map(Number); setResolution(w, hh); });
  const rate = h('select', { id: 'project-fps' });
  const rates = FRAME_RATES.includes(p.fps) ? FRAME_RATES : [...FRAME_RATES, p.fps].sort((a, b) => a - b);
  for (const r of rates) rate.append(h('option', { value: String(r), text: `${r} fps` }));
  rate.value = String(p.fps);
  rate.addEventListener('change', () => {
    const t = S.frame / fps();
    p.fps = Number(rate.value);
    updateScrub();
    setFrame(Math.round(t * fps()));
    requestSave();
  });
  const bpm = h('input', { type: 'number', id: 'project-bpm', min: '40', max: '240', step: '1', value: String(p.bpm) });
  bpm.addEventListener('change', () => {
    const v = Number(bpm.value);
    const ok = bpm.value.trim() !== '' && Number.isFinite(v) && v >= 40 && v <= 240;
    p.bpm = ok ? v : 120;
    if (!ok) bpm.value = '120';
    requestSave();
  });
  body.append(h('div', { class: 'group' },
    h('div', { class: 'group-title', text: 'Canvas' }),
    h('div', { class: 'field' }, h('label', { class: 'field-label', for: 'project-resolution', text: 'Resolution' }), res),
    h('div', { class: 'field' }, h('label', { class: 'field-label', for: 'project-fps', text: 'Frame rate' }), rate),
    h('div', { class: 'field' }, h('label', { class: 'field-label', for: 'project-bpm', text: 'BPM' }), bpm)));
}

// ---------------------------------------------------------------- timing strip: geometry

const scroller = () => $('wave-scroll');
const visW = () => scroller().clientWidth || 1000;
function pps() {
  const d = duration();
  return Math.max(1, d > 0 ? visW() / d : 1) * S.zoom;
}
const contentW = () => Math.max(visW(), Math.round(duration() * pps()));

function regionEnd(i) {
  const ls = lines();
  const line = ls[i];
  if (line.endSec !== null && line.endSec !== undefined) return line.endSec;
  for (let j = i + 1; j < ls.length; j++) {
    const s = ls[j].startSec;
    if (s !== null && s !== undefined) return s;
  }
  return Math.min(duration(), line.startSec + DEFAULT_REGION);
}

function layoutStrip() {
  $('wave-content').style.width = `${contentW()}px`;
  renderRuler();
  renderRegions();
  placePlayhead(currentTime());
  drawWave();
}

function renderRuler() {
  const p = pps();
  const step = TICKS.find((s) => s * p >= 78) ?? 300;
  const ruler = $('ruler');
  const ticks = [];
  const d = duration();
  for (let t = 0; t <= d + 1e-9; t += step) {
    const tick = h('div', { class: 'tick', text: fmtClock(t) });
    tick.style.left = `${t * p}px`;
    ticks.push(tick);
  }
  ruler.replaceChildren(...ticks);
}

function renderRegions() {
  const p = pps();
  const box = $('regions');
  const out = [];
  lines().forEach((line, i) => {
    if (line.startSec === null || line.startSec === undefined) return;
    const end = regionEnd(i);
    const r = h('div', {
      class: `region kind-${line.kind}${i === S.sel ? ' selected' : ''}`,
      dataset: { index: String(i) },
      title: `${line.text || '—'}\n${fmtTime(line.startSec)} → ${fmtTime(end)}`,
    },
    h('div', { class: 'handle start', dataset: { handle: 'start' } }),
    h('span', { class: 'region-text', text: line.text || '—' }),
    h('div', { class: 'handle end', dataset: { handle: 'end' } }));
    r.style.left = `${line.startSec * p}px`;
    r.style.width = `${Math.max(2, (end - line.startSec) * p)}px`;
    out.push(r);
  });
  box.replaceChildren(...out);
}

// `follow`: the playhead has moved, so the view keeps it in sight.
function placePlayhead(t, follow = false) {
  const x = t * pps();
  $('playhead').style.transform = `translateX(${x}px)`;
  const sc = scroller();
  if (!follow || S.drag) return;
  const vw = sc.clientWidth;
  if (!vw) return;
  if (x < sc.scrollLeft + 40 || x > sc.scrollLeft + vw - 40) {
    const target = Math.max(0, x - 0.3 * vw);
    if (Math.abs(target - sc.scrollLeft) >= 1) sc.scrollLeft = target;
  }
}

// ---------------------------------------------------------------- timing strip: waveform

function waveCanvasSize() {
  const sc = scroller();
  return { w: sc.clientWidth, h: Math.max(40, sc.clientHeight - RULER_H) };
}

function drawWave() {
  $('wave-empty').hidden = Boolean(project()?.audio);
  const canvas = $('wave-canvas');
  const sc = scroller();
  const dpr = window.devicePixelRatio || 1;
  const { w, h: hh } = waveCanvasSize();
  canvas.style.left = `${sc.scrollLeft}px`;
  canvas.style.width = `${w}px`;
  canvas.style.height = `${hh}px`;
  const cw = Math.max(1, Math.round(w * dpr));
  const ch = Math.max(1, Math.round(hh * dpr));
  if (canvas.width !== cw) canvas.width = cw;
  if (canvas.height !== ch) canvas.height = ch;
  const ctx = canvas.getContext('2d');
  ctx.clearRect(0, 0, cw, ch);
  const { peaks, start, end } = S.wave;
  if (!peaks || !peaks.length || !(end > start)) return;
  const p = pps();
  const d = duration();
  const n = peaks.length;
  ctx.fillStyle = '#9a9ab4';
  const usable = ch - 8 * dpr;
  for (let col = 0; col < cw; col++) {
    const t = (sc.scrollLeft + col / dpr) / p;
    if (t > d) break;
    const u = (t - start) / (end - start);
    if (u < 0 || u > 1) continue;
    const peak = peaks[clamp(Math.floor(u * n), 0, n - 1)];
    const bar = Math.max(1, peak * usable);
    ctx.fillRect(col, (ch - bar) / 2, 1, bar);
  }
}

function scheduleWaveFetch() {
  clearTimeout(S.wave.timer);
  S.wave.timer = setTimeout(fetchWave, 60);
}

async function fetchWave() {
  const audio = project().audio;
  const seq = ++S.wave.seq;
  if (!audio) {
    S.wave.peaks = null;
    drawWave();
    return;
  }
  const p = pps();
  const sl = scroller().scrollLeft;
  const d = duration();
  const v = Math.max(1, Math.min(scroller().clientWidth, Math.round(d * p) - sl));
  const start = Math.max(0, (sl - v / 2) / p);
  const end = Math.min(d, (sl + v + v / 2) / p);
  const buckets = Math.max(1, Math.round((end - start) * p * (window.devicePixelRatio || 1)));
  try {
    const peaks = await invoke('waveform_range', { assetId: audio.assetId, startSec: start, endSec: end, buckets });
    if (seq !== S.wave.seq) return;
    S.wave.peaks = peaks;
    S.wave.start = start;
    S.wave.end = end;
    drawWave();
  } catch (e) {
    log('waveform_range', e);
  }
}

function resetWave() {
  S.wave.peaks = null;
  S.wave.seq++;
  drawWave();
  scheduleWaveFetch();
}

// ---------------------------------------------------------------- timing strip: zoom

const zoomToSlider = (z) => Math.round((Math.log(z) / Math.log(200)) * 1000);

function setZoom(z, anchor = null) {
  const sc = scroller();
  const vw = sc.clientWidth || 1000;
  const at = anchor ?? vw / 2;
  const t = (sc.scrollLeft + at) / pps();
  S.zoom = clamp(z, 1, 200);
  $('zoom').value = String(zoomToSlider(S.zoom));
  $('zoom-label').textContent = `${S.zoom.toFixed(1)}×`;
  $('wave-content').style.width = `${contentW()}px`;
  sc.scrollLeft = Math.max(0, t * pps() - at);
  layoutStrip();
  scheduleWaveFetch();
}

// ---------------------------------------------------------------- timing strip: lyric list

function renderList() {
  const list = $('lyric-list');
  const range = exportRange();
  const rows = lines().map((line, i) => {
    const timed = line.startSec !== null && line.startSec !== undefined;
    const cls = ['row', `kind-${line.kind}`];
    if (i === S.sel) cls.push('selected');
    if (range && i >= range.first && i <= range.last) cls.push('in-range');
    return h('li', { class: cls.join(' '), dataset: { index: String(i) }, title: 'Click to select · Shift-click to set the export range end' },
      h('span', { class: 'num', text: String(i + 1) }),
      h('span', { class: `dot${timed ? ' lit' : ''}` }),
      h('span', { class: 'text', text: line.text || '—' }),
      h('span', { class: 'time', text: timed ? fmtTime(line.startSec) : '—' }));
  });
  if (!rows.length) rows.push(h('li', { class: 'empty', text: 'No lyrics yet — use Import Lyrics.' }));
  list.replaceChildren(...rows);
  renderToolbarInfo();
}

function renderToolbarInfo() {
  const range = exportRange();
  $('range-pill').hidden = !range;
  if (range) $('range-pill-text').textContent = `Export lines ${range.first + 1}–${range.last + 1}`;
  $('btn-export').textContent = range ? 'Export Range' : 'Export';
  const timed = lines().filter((l) => l.startSec !== null && l.startSec !== undefined).length;
  $('tb-count').textContent = `${timed}/${lines().length} timed`;
}

function scrollRowToMiddle() {
  const list = $('lyric-list');
  const row = list.children[S.sel];
  if (!row) return;
  list.scrollTop = row.offsetTop - (list.clientHeight - row.offsetHeight) / 2;
}

function scrollRowIntoView() {
  $('lyric-list').children[S.sel]?.scrollIntoView({ block: 'nearest' });
}

function timingChanged() {
  renderList();
  renderRegions();
  refreshPreview();
  requestSave();
}

function renderStrip() {
  renderList();
  layoutStrip();
}

// ---------------------------------------------------------------- timing: marking and nudging

function markLine() {
  const ls = lines();
  if (!ls.length) return;
  const i = clamp(S.sel, 0, ls.length - 1);
  ls[i].startSec = ms(currentTime());
  if (i < ls.length - 1) S.sel = i + 1;
  timingChanged();
  scrollRowIntoView();
}

function nudge(delta) {
  const line = lines()[S.sel];
  if (!line || line.startSec === null || line.startSec === undefined) return;
  line.startSec = Math.max(0, ms(line.startSec + delta));
  timingChanged();
}

function clearLine() {
  const line = lines()[S.sel];
  if (!line) return;
  line.startSec = null;
  line.endSec = null;
  timingChanged();
}

function moveSelection(step) {
  if (!lines().length) return;
  S.sel = clamp(S.sel + step, 0, lines().length - 1);
  renderList();
  renderRegions();
  scrollRowToMiddle();
}

function selectLine(i, shift) {
  if (shift) {
    S.rangeEnd = i === S.sel ? null : i;
  } else {
    S.sel = i;
    S.rangeEnd = null;
    const s = lines()[i]?.startSec;
    if (s !== null && s !== undefined) setFrame(Math.round(s * fps()));
  }
  renderList();
  renderRegions();
}

function clearRange() {
  if (S.rangeEnd === null) return;
  S.rangeEnd = null;
  renderList();
}

// ---------------------------------------------------------------- timing strip: pointer

function timeAtClientX(x) {
  const rect = $('wave-content').getBoundingClientRect();
  return clamp((x - rect.left) / pps(), 0, duration());
}

function onWavePointerDown(ev) {
  if (ev.button !== 0) return;
  const regionEl = ev.target.closest('.region');
  if (regionEl) { startRegionDrag(ev, regionEl); return; }
  const sc = scroller();
  sc.setPointerCapture(ev.pointerId);
  const follow = (e) => setFrame(Math.round(timeAtClientX(e.clientX) * fps()));
  follow(ev);
  const up = () => {
    sc.removeEventListener('pointermove', follow);
    sc.removeEventListener('pointerup', up);
    sc.removeEventListener('pointercancel', up);
  };
  sc.addEventListener('pointermove', follow);
  sc.addEventListener('pointerup', up);
  sc.addEventListener('pointercancel', up);
}

function startRegionDrag(ev, regionEl) {
  ev.preventDefault();
  const i = Number(regionEl.dataset.index);
  const line = lines()[i];
  if (!line) return;
  const mode = ev.target.dataset.handle ?? 'body';
  const end0 = regionEnd(i);
  if (S.sel !== i || S.rangeEnd !== null) {
    S.sel = i;
    S.rangeEnd = null;
    renderList();
  }
  for (const r of $('regions').children) r.classList.toggle('selected', r === regionEl);
  S.drag = { i, mode, x0: ev.clientX, start0: line.startSec, end0, moved: false };
  regionEl.setPointerCapture(ev.pointerId);
  const move = (e) => {
    const d = S.drag;
    if (!d) return;
    const dx = e.clientX - d.x0;
    if (!d.moved && Math.abs(dx) <= 2) return;
    d.moved = true;
    const dt = dx / pps();
    const dur = duration();
    if (d.mode === 'body') {
      const m = d.end0 - d.start0;
      const s = Math.max(0, Math.min(dur - m, d.start0 + dt));
      line.startSec = ms(s);
      line.endSec = ms(s + m);
    } else if (d.mode === 'start') {
      line.startSec = ms(Math.max(0, Math.min(d.end0 - MIN_LINE, d.start0 + dt)));
      line.endSec = ms(d.end0);
    } else {
      line.endSec = ms(Math.min(dur, Math.max(d.start0 + MIN_LINE, d.end0 + dt)));
    }
    const p = pps();
    const end = regionEnd(i);
    regionEl.style.left = `${line.startSec * p}px`;
    regionEl.style.width = `${Math.max(2, (end - line.startSec) * p)}px`;
    regionEl.title = `${line.text || '—'}\n${fmtTime(line.startSec)} → ${fmtTime(end)}`;
    const row = $('lyric-list').children[i];
    if (row) row.querySelector('.time').textContent = fmtTime(line.startSec);
  };
  const up = () => {
    regionEl.removeEventListener('pointermove', move);
    regionEl.removeEventListener('pointerup', up);
    regionEl.removeEventListener('pointercancel', up);
    const d = S.drag;
    S.drag = null;
    if (!d) return;
    if (d.moved) {
      renderList();
      renderRegions();
      refreshPreview();
      requestSave();
    } else {
      setFrame(Math.round(line.startSec * fps()));
      renderRegions();
    }
  };
  regionEl.addEventListener('pointermove', move);
  regionEl.addEventListener('pointerup', up);
  regionEl.addEventListener('pointercancel', up);
}

function onWaveWheel(ev) {
  const sc = scroller();
  if (ev.ctrlKey || ev.metaKey) {
    ev.preventDefault();
    const anchor = ev.clientX - sc.getBoundingClientRect().left;
    setZoom(S.zoom * Math.exp(-ev.deltaY * 0.0015), anchor);
  } else if (S.zoom > 1 && Math.abs(ev.deltaY) > Math.abs(ev.deltaX)) {
    ev.preventDefault();
    sc.scrollLeft += ev.deltaY;
  }
}

// ---------------------------------------------------------------- auto-time

const auto = { running: false, started: 0, clock: null, closeTimer: null };

function setAutoBar(fraction) {
  const bar = $('autotime-bar');
  if (Number.isFinite(fraction)) {
    bar.parentElement.classList.remove('indeterminate');
    bar.style.width = `${clamp(fraction * 100, 0, 100)}%`;
  } else {
    bar.parentElement.classList.add('indeterminate');
    bar.style.width = '';
  }
}

function setAutoButtons(running) {
  for (const id of ['btn-autotime', 'tb-autotime']) {
    $(id).disabled = running;
    $(id).textContent = running ? 'Auto-timing…' : '✨ Auto-time';
  }
}

async function autoTime() {
  if (auto.running) return;
  const p = project();
  if (!p.audio) { alert('Load audio first.'); return; }
  if (!p.lines.length) { alert('Import lyrics first.'); return; }
  auto.running = true;
  clearTimeout(auto.closeTimer);
  $('autotime-panel').hidden = false;
  $('autotime-panel').classList.remove('failed', 'done');
  $('autotime-title').textContent = 'Starting the alignment engine…';
  $('autotime-note').hidden = true;
  $('autotime-note').textContent = '';
  setAutoBar(NaN);
  auto.started = performance.now();
  $('autotime-clock').textContent = '0:00';
  auto.clock = setInterval(() => { $('autotime-clock').textContent = fmtClock((performance.now() - auto.started) / 1000); }, 500);
  setAutoButtons(true);
  try {
    const starts = await invoke('align', { project: p, language: '', separate: $('autotime-separate').checked, device: '' });
    let n = 0;
    for (const line of project().lines) {
      if (Object.hasOwn(starts ?? {}, line.id)) { line.startSec = ms(Number(starts[line.id])); n++; }
    }
    setAutoBar(1);
    $('autotime-panel').classList.add('done');
    $('autotime-title').textContent = `Auto-timed ${n} lines`;
    timingChanged();
    layoutStrip();
    auto.closeTimer = setTimeout(() => { $('autotime-panel').hidden = true; }, 3000);
  } catch (e) {
    setAutoBar(1);
    $('autotime-panel').classList.add('failed');
    $('autotime-title').textContent = `Auto-time failed: ${errText(e)}`;
  } finally {
    clearInterval(auto.clock);
    auto.running = false;
    setAutoButtons(false);
  }
}

function onAlignProgress(payload) {
  if (!auto.running) return;
  setAutoBar(Number(payload?.fraction));
  $('autotime-title').textContent = payload?.message || payload?.stage || 'Aligning…';
}

function onModelDownload(payload) {
  if (!auto.running) return;
  if (payload?.stage === 'start') {
    $('autotime-title').textContent = `Downloading ${payload.model ?? ''} model…`;
    $('autotime-note').textContent = 'First run only — fetching ~1.3 GB of models. This can take a few minutes.';
    $('autotime-note').hidden = false;
  } else if (payload?.stage === 'done') {
    $('autotime-note').textContent = '';
    $('autotime-note').hidden = true;
  }
}

// ---------------------------------------------------------------- export

function exportPanel(fraction, text) {
  $('export-panel').hidden = false;
  $('export-bar').style.width = `${clamp(fraction * 100, 0, 100)}%`;
  $('export-label').textContent = text;
}

async function startExport() {
  const p = project();
  const range = exportRange();
  const slug = titleSlug(p.title);
  const a = range ? range.first + 1 : 0;
  const b = range ? range.last + 1 : 0;
  const path = await saveDialog({
    title: range ? `Export lines ${a}–${b} to…` : 'Export video to…',
    defaultPath: range ? `${slug}-lines-${a}-${b}.mp4` : `${slug}.mp4`,
    filters: [{ name: 'MP4 video', extensions: ['mp4'] }],
  }).catch((e) => { log('save dialog', e); return null; });
  if (!path) return;
  $('export-panel').classList.remove('failed', 'done');
  exportPanel(0, 'Starting…');
  try {
    await invoke('export_video_cmd', { project: p, outPath: path, startLineId: range?.firstId ?? null, endLineId: range?.lastId ?? null });
  } catch (e) {
    $('export-panel').classList.add('failed');
    exportPanel(0, `Export error: ${errText(e)}`);
  }
}

// ---------------------------------------------------------------- modals

function openModal(id) {
  $(id).hidden = false;
  overlaysChanged();
}

function closeModal(id) {
  $(id).hidden = true;
  overlaysChanged();
}

function openModalId() {
  return document.querySelector('.modal-backdrop:not([hidden])')?.id ?? null;
}

// Thumbnail modal

const thumbModal = { timer: null, seq: 0, exporting: false };

function thumbPreviewSize() {
  const p = project();
  const r = p.width / Math.max(1, p.height);
  let w = 640;
  let hh = 640 / r;
  if (hh > 400) { hh = 400; w = 400 * r; }
  const k = Math.min(2, window.devicePixelRatio || 1);
  return { width: Math.round(w * k), height: Math.round(hh * k), cssW: w, cssH: hh };
}

function openThumbModal() {
  const slider = $('thumb-slider');
  slider.max = String(totalFrames() - 1);
  slider.value = String(S.frame);
  $('thumb-time').textContent = fmtTime(S.frame / fps());
  $('thumb-status').textContent = '';
  $('thumb-status').className = 'thumb-status';
  const { cssW, cssH } = thumbPreviewSize();
  $('thumb-stage').style.width = `${Math.round(cssW)}px`;
  $('thumb-stage').style.height = `${Math.round(cssH)}px`;
  $('thumb-img').removeAttribute('src');
  openModal('modal-thumb');
  scheduleThumbPreview();
}

function scheduleThumbPreview() {
  clearTimeout(thumbModal.timer);
  thumbModal.timer = setTimeout(runThumbPreview, 120);
}

async function runThumbPreview() {
  const seq = ++thumbModal.seq;
  const { width, height } = thumbPreviewSize();
  $('thumb-spinner').hidden = false;
  try {
    const url = await invoke('thumbnail_preview', { project: project(), frame: Number($('thumb-slider').value), width, height });
    if (seq !== thumbModal.seq) return;
    $('thumb-img').src = url;
    if ($('thumb-status').classList.contains('error')) { $('thumb-status').textContent = ''; $('thumb-status').className = 'thumb-status'; }
  } catch (e) {
    if (seq !== thumbModal.seq) return;
    $('thumb-status').className = 'thumb-status error';
    $('thumb-status').textContent = `Preview failed: ${errText(e)}`;
  } finally {
    if (seq === thumbModal.seq) $('thumb-spinner').hidden = true;
  }
}

function closeThumbModal() {
  clearTimeout(thumbModal.timer);
  thumbModal.seq++;
  $('thumb-spinner').hidden = true;
  closeModal('modal-thumb');
}

async function exportThumb() {
  if (thumbModal.exporting) return;
  thumbModal.exporting = true;
  const status = $('thumb-status');
  try {
    const path = await saveDialog({
      title: 'Export thumbnail to…',
      defaultPath: `${titleSlug(project().title)}-thumbnail.png`,
      filters: [{ name: 'PNG image', extensions: ['png'] }],
    });
    if (!path) return;
    status.className = 'thumb-status';
    status.textContent = 'Exporting…';
    try {
      const written = await invoke('export_thumbnail_cmd', { project: project(), frame: Number($('thumb-slider').value), outPath: path });
      status.className = 'thumb-status ok';
      status.textContent = `Saved → ${written}`;
    } catch (e) {
      status.className = 'thumb-status error';
      status.textContent = `Export failed: ${errText(e)}`;
    }
  } catch (e) {
    log('save dialog', e);
  } finally {
    thumbModal.exporting = false;
  }
}

// Open-project modal

async function openProjectModal() {
  openModal('modal-open');
  await listProjectsInto();
}

async function listProjectsInto() {
  const box = $('open-list');
  let list;
  try {
    list = await invoke('list_projects');
  } catch (e) {
    closeModal('modal-open');
    alert(`Project action failed: ${errText(e)}`);
    return;
  }
  if (!list.length) {
    box.replaceChildren(h('div', { class: 'empty', text: 'No saved projects yet.' }));
    return;
  }
  box.replaceChildren(...list.map((s) => {
    const isOpen = s.id === project().id;
    const title = s.title || 'Untitled';
    const row = h('div', { class: `open-row${isOpen ? ' current' : ''}`, dataset: { id: s.id } },
      h('div', { class: 'open-info' },
        h('div', { class: 'open-title', text: title }),
        h('div', { class: 'open-date', text: s.updatedAt ? `Edited ${new Date(s.updatedAt).toLocaleString()}` : '' })),
      isOpen ? h('span', { class: 'badge', text: 'Open' }) : h('button', {
        class: 'btn small danger',
        text: 'Delete',
        onclick: (ev) => { ev.stopPropagation(); deleteFromList(s.id, title); },
      }));
    row.addEventListener('click', () => (isOpen ? closeModal('modal-open') : openFromList(s.id)));
    return row;
  }));
}

async function deleteFromList(id, title) {
  if (!confirm(`Delete "${title}"? This can't be undone.`)) return;
  try {
    await invoke('delete_project', { id });
  } catch (e) {
    alert(`Project action failed: ${errText(e)}`);
  }
  await listProjectsInto();
}

async function openFromList(id) {
  try {
    await saveNow();
    const p = await invoke('load_project', { id });
    if (!p) throw 'project not found';
    closeModal('modal-open');
    replaceProject(p);
    setStatus('Saved');
  } catch (e) {
    alert(`Project action failed: ${errText(e)}`);
  }
}

// ---------------------------------------------------------------- project actions

function replaceProject(p) {
  stopPlayback();
  S.sel = 0;
  S.rangeEnd = null;
  S.frame = 0;
  S.picker = false;
  showProject(p);
}

async function newProject() {
  try {
    await saveNow();
    const p = await invoke('new_project');
    releaseMedia('song');
    releaseMedia('sound');
    replaceProject(p);
    setStatus('Saved');
  } catch (e) {
    alert(`Project action failed: ${errText(e)}`);
  }
}

async function saveAs() {
  const answer = prompt('Save a copy as:', `${project().title || 'Untitled'} copy`);
  if (answer === null) return;
  try {
    if (S.saveTimer) await saveNow();
    const copy = await invoke('duplicate_project', { project: project(), title: answer });
    S.project = copy;
    $('title-input').value = copy.title;
    setStatus('Saved');
  } catch (e) {
    alert(`Project action failed: ${errText(e)}`);
  }
}

function menuAction(action) {
  closeMenu();
  switch (action) {
    case 'new': case 'close': newProject(); break;
    case 'open': openProjectModal(); break;
    case 'save': saveQuietly(); break;
    case 'save-as': saveAs(); break;
    default: break;
  }
}

function closeMenu() {
  if ($('project-menu').hidden) return;
  $('project-menu').hidden = true;
  $('project-menu-btn').classList.remove('open');
  overlaysChanged();
}

// ---------------------------------------------------------------- media import

async function fileBytes(file) {
  return new Uint8Array(await file.arrayBuffer());
}

function pickFile(inputId, handler) {
  const input = $(inputId);
  input.addEventListener('change', async () => {
    const file = input.files?.[0];
    input.value = '';
    if (file) await handler(file);
  });
}

async function loadSong(file) {
  try {
    const meta = await invoke('import_audio_bytes', { name: file.name, bytes: await fileBytes(file) });
    stopPlayback();
    project().audio = meta;
    useMedia('song', meta.assetId, file);
    updateScrub();
    setFrame(0);
    layoutStrip();
    resetWave();
    renderInspector();
    requestSave();
  } catch (e) {
    alert(`Audio import failed: ${errText(e)}`);
  }
}

async function loadSound(file) {
  try {
    const meta = await invoke('import_audio_bytes', { name: file.name, bytes: await fileBytes(file) });
    project().backgroundSound = meta;
    useMedia('sound', meta.assetId, file);
    syncSound();
    renderInspector();
    requestSave();
  } catch (e) {
    alert(`Sound import failed: ${errText(e)}`);
  }
}

async function loadBackdrop(file, image) {
  try {
    const meta = await invoke(image ? 'import_backdrop_image_bytes' : 'import_backdrop_bytes', { name: file.name, bytes: await fileBytes(file) });
    const p = project();
    p.backgroundVideo = meta;
    const cfg = p.backgroundVideoConfig;
    if (!cfg || typeof cfg !== 'object' || Array.isArray(cfg) || !Object.keys(cfg).length) {
      p.backgroundVideoConfig = structuredClone(S.backdrop?.defaultConfig ?? {});
    }
    renderInspector();
    refreshPreview();
    requestSave();
  } catch (e) {
    alert(`Backdrop import failed: ${errText(e)}`);
  }
}

async function loadLegacy(file) {
  try {
    const p = await invoke('import_legacy', { text: await file.text() });
    if (S.saveTimer) await saveNow().catch(() => {});
    replaceProject(p);
    requestSave();
  } catch (e) {
    alert(`Legacy import failed: ${errText(e)}`);
  }
}

async function importLyrics() {
  try {
    const parsed = await invoke('parse_lyrics', { text: $('lyrics-text').value });
    project().lines = parsed;
    S.sel = 0;
    S.rangeEnd = null;
    closeModal('modal-lyrics');
    renderStrip();
    refreshPreview();
    requestSave();
  } catch (e) {
    alert(`Lyrics import failed: ${errText(e)}`);
  }
}

// ---------------------------------------------------------------- showing a project

function showProject(p) {
  S.project = p;
  if (!Array.isArray(p.lines)) p.lines = [];
  $('title-input').value = p.title ?? '';
  applyAspect();
  updateScrub();
  renderInspector();
  renderStrip();
  reloadMedia('song', p.audio, 'audio reload failed');
  reloadMedia('sound', p.backgroundSound, 'background sound reload failed');
  resetWave();
  setFrame(0, { seek: false });
  attachPreview();
}

// ---------------------------------------------------------------- wiring

function onKey(ev) {
  const mod = ev.ctrlKey || ev.metaKey;
  if (mod && (ev.key === 's' || ev.key === 'S')) {
    ev.preventDefault();
    if (ev.shiftKey) saveAs(); else saveQuietly();
    return;
  }
  const modal = openModalId();
  if (modal) {
    if (ev.key === 'Escape') { if (modal === 'modal-thumb') closeThumbModal(); else closeModal(modal); }
    return;
  }
  if (ev.key === 'Escape' && !$('project-menu').hidden) { closeMenu(); return; }
  if (isTextEntry(ev.target) || mod || ev.altKey) return;
  let handled = true;
  switch (ev.key) {
    case 't': case 'T': markLine(); break;
    case 'ArrowLeft': nudge(ev.shiftKey ? -0.5 : -0.05); break;
    case 'ArrowRight': nudge(ev.shiftKey ? 0.5 : 0.05); break;
    case 'ArrowDown': moveSelection(1); break;
    case 'ArrowUp': moveSelection(-1); break;
    case 'Backspace': clearLine(); break;
    case ' ': togglePlayback(); break;
    case 'Escape': if (!leavePicker()) clearRange(); break;
    default: handled = false;
  }
  if (handled) ev.preventDefault();
}

function wire() {
  $('project-menu-btn').addEventListener('click', (ev) => {
    ev.stopPropagation();
    const menu = $('project-menu');
    menu.hidden = !menu.hidden;
    $('project-menu-btn').classList.toggle('open', !menu.hidden);
    overlaysChanged();
  });
  $('project-menu').addEventListener('click', (ev) => {
    const item = ev.target.closest('[data-action]');
    if (item) menuAction(item.dataset.action);
    ev.stopPropagation();
  });
  document.addEventListener('click', closeMenu);

  $('title-input').addEventListener('input', () => { project().title = $('title-input').value; requestSave(); });
  $('btn-save').addEventListener('click', saveQuietly);
  $('btn-import-lyrics').addEventListener('click', () => { $('lyrics-text').value = ''; openModal('modal-lyrics'); $('lyrics-text').focus(); });
  $('lyrics-cancel').addEventListener('click', () => closeModal('modal-lyrics'));
  $('lyrics-import').addEventListener('click', importLyrics);
  $('btn-load-audio').addEventListener('click', () => $('file-audio').click());
  $('btn-open-legacy').addEventListener('click', () => $('file-legacy').click());
  $('btn-autotime').addEventListener('click', autoTime);
  $('tb-autotime').addEventListener('click', autoTime);
  $('btn-thumbnail').addEventListener('click', openThumbModal);
  $('btn-export').addEventListener('click', startExport);
  $('open-cancel').addEventListener('click', () => closeModal('modal-open'));

  pickFile('file-audio', loadSong);
  pickFile('file-sound', loadSound);
  pickFile('file-video', (f) => loadBackdrop(f, false));
  pickFile('file-image', (f) => loadBackdrop(f, true));
  pickFile('file-legacy', loadLegacy);

  $('thumb-slider').addEventListener('input', () => {
    $('thumb-time').textContent = fmtTime(Number($('thumb-slider').value) / fps());
    scheduleThumbPreview();
  });
  $('thumb-cancel').addEventListener('click', closeThumbModal);
  $('thumb-export').addEventListener('click', exportThumb);

  for (const btn of document.querySelectorAll('#format-toggle .fmt')) {
    btn.addEventListener('click', () => setResolution(Number(btn.dataset.w), Number(btn.dataset.h)));
  }
  $('btn-play').addEventListener('click', togglePlayback);
  $('tb-play').addEventListener('click', togglePlayback);
  const scrub = $('scrub');
  scrub.addEventListener('input', () => {
    S.scrubbing = true;
    stopPlayback();
    setFrame(Number(scrub.value));
    S.scrubbing = false;
  });
  $('tb-back').addEventListener('click', () => setFrame(S.frame - 2 * fps()));
  $('tb-fwd').addEventListener('click', () => setFrame(S.frame + 2 * fps()));
  $('tb-mark').addEventListener('click', markLine);
  $('tb-clear').addEventListener('click', clearLine);
  $('range-clear').addEventListener('click', clearRange);
  $('zoom').addEventListener('input', () => setZoom(200 ** (Number($('zoom').value) / 1000)));
  $('zoom-label').addEventListener('click', () => setZoom(1));

  for (const tab of document.querySelectorAll('#tabs .tab')) {
    tab.addEventListener('click', () => { S.tab = tab.dataset.tab; S.picker = false; renderInspector(); });
  }

  $('lyric-list').addEventListener('click', (ev) => {
    const row = ev.target.closest('li[data-index]');
    if (row) selectLine(Number(row.dataset.index), ev.shiftKey);
  });
  const sc = scroller();
  sc.addEventListener('pointerdown', onWavePointerDown);
  sc.addEventListener('wheel', onWaveWheel, { passive: false });
  sc.addEventListener('scroll', () => { drawWave(); scheduleWaveFetch(); });

  document.addEventListener('keydown', onKey);
  // A focused button would also take Space as a click of its own.
  document.addEventListener('keyup', (ev) => {
    if (ev.key === ' ' && !isTextEntry(ev.target) && !openModalId()) ev.preventDefault();
  });
  // Tool buttons keep the keyboard where it was, so the timing keys go on working after a click.
  document.addEventListener('mousedown', (ev) => {
    if (ev.button === 0 && ev.target.closest('.toolbar button, .transport button, .tabs button')) ev.preventDefault();
  });

  new ResizeObserver(() => { fitPreviewRect(); previewMoved(); }).observe($('preview-area'));
  let lastW = 0;
  new ResizeObserver(() => {
    const w = sc.clientWidth;
    if (w !== lastW) { lastW = w; layoutStrip(); } else drawWave();
    scheduleWaveFetch();
  }).observe(sc);
  onWindowMoved(previewMoved);
}

async function boot() {
  try {
    const [templates, backgrounds, visuals, backdrop] = await Promise.all([
      invoke('list_templates'), invoke('list_backgrounds'), invoke('list_time_visuals'), invoke('backdrop_schema'),
    ]);
    S.catalogs.template = templates;
    S.catalogs.background = backgrounds;
    S.catalogs['time-visual'] = visuals;
    S.backdrop = backdrop;
    const list = await invoke('list_projects');
    let p = null;
    if (list.length) p = await invoke('load_project', { id: list[0].id });
    if (!p) p = await invoke('new_project');
    await Promise.all([
      listen('render_progress', (e) => exportPanel(e.total ? e.done / e.total : 0, `Rendering ${e.done}/${e.total}`)),
      listen('render_done', (e) => { $('export-panel').classList.add('done'); exportPanel(1, `Done (${e.encoder}) → ${e.path}`); }),
      listen('render_error', (e) => { $('export-panel').classList.add('failed'); exportPanel(0, `Export failed: ${errText(e)}`); }),
      listen('align_progress', onAlignProgress),
      listen('model_download_progress', onModelDownload),
    ]);
    wire();
    showProject(p);
    setStatus(list.length ? 'Saved' : '');
    document.body.dataset.ready = 'true';
  } catch (e) {
    console.error(e);
    document.body.replaceChildren(h('div', { class: 'boot-failed', text: `Boot failed: ${errText(e)}` }));
  }
}

boot();
