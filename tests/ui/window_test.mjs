// The page in the real desktop window under Xvfb: it boots, and a title typed into it reaches the
// store through the window's own bridge.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { artifactDir, sourceDir, tempDir } from './support.mjs';

const melvox = process.env.MELVOX_BINARY ?? path.join(sourceDir, 'build/melvox');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A fresh display; resolves to its number once the server is ready.
function startXvfb(t) {
  const x = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x800x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  t.after(() => x.kill());
  return new Promise((resolve, reject) => {
    let text = '';
    x.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(`:${text.trim()}`);
    });
    x.on('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
  });
}

function run(cmd, args, env) {
  try {
    return execFileSync(cmd, args, { env, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], timeout: 20000 });
  } catch {
    return '';
  }
}

test('the page loads in the real window and saves through its bridge', async (t) => {
  const display = await startXvfb(t);
  const data = tempDir('window-data');
  const env = { ...process.env, DISPLAY: display, XDG_DATA_HOME: data, NO_AT_BRIDGE: '1', GDK_BACKEND: 'x11' };
  delete env.WAYLAND_DISPLAY;
  const app = spawn(melvox, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  app.stderr.on('data', (d) => { stderr += d; });
  t.after(() => app.kill('SIGKILL'));

  let win = '';
  for (let i = 0; i < 60 && !win; i++) {
    if (app.exitCode !== null) assert.fail(`the window exited: ${stderr}`);
    win = run('xdotool', ['search', '--name', '^Melvox$'], env).trim().split('\n')[0];
    if (!win) await sleep(500);
  }
  assert.ok(win, `no window titled Melvox appeared: ${stderr}`);

  // Type a title until the booted page takes it and the autosave lands in the store.
  // No space and no T: keys that miss the text box must not start playback or mark lines.
  const title = 'Window-drawn';
  let listed = '';
  for (let i = 0; i < 30 && !listed.includes(title); i++) {
    // Real input events (XTEST): toolkits ignore events sent to a window directly.
    run('xdotool', ['windowfocus', '--sync', win], env);
    run('xdotool', ['mousemove', '--window', win, '240', '24', 'click', '1'], env);
    run('xdotool', ['key', 'ctrl+a'], env);
    run('xdotool', ['type', '--delay', '5', title], env);
    await sleep(1500);
    listed = run(melvox, ['cli', 'project', 'list'], env);
  }
  fs.mkdirSync(artifactDir, { recursive: true });
  run('ffmpeg', ['-v', 'error', '-y', '-f', 'x11grab', '-video_size', '1280x800', '-i', display, '-frames:v', '1',
    path.join(artifactDir, 'window.png')], env);
  assert.ok(listed.includes(title), `the store lists: ${listed}\nwindow log: ${stderr}`);
});
