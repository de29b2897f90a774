'use strict';
// A start that cannot open any display stops with one line and status 101, and writes nothing.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const h = require('./lib/harness');

// Without a display the program ends within the start; this bounds a hang.
const LIMIT_MS = 30000;

async function startWithout(display, env) {
  const home = h.makeHome();
  try {
    const app = await h.startApp(display, home, { devtools: false, env });
    const timer = setTimeout(() => app.child.kill('SIGKILL'), LIMIT_MS);
    const ended = await app.exited;
    clearTimeout(timer);
    // The program's own files: the window state, the profile, remembered answers (the lock and
    // socket of the single instance are the runtime folder's, and go with the process).
    const wrote = ['config', 'data'].flatMap((f) => fs.readdirSync(`${home.dir}/${f}`, { recursive: true }));
    return { ...ended, stderr: app.stderr, stdout: app.stdout, wrote };
  } finally {
    home.remove();
  }
}

test('no X server, no Wayland socket, or no platform plugin: one line on standard error and status 101', async () => {
  const display = await h.startDisplay();
  try {
    const cases = [
      ['DISPLAY and WAYLAND_DISPLAY unset', undefined, {}],
      ['X display that does not exist', ':9999', {}],
      ['Wayland asked for, with no compositor', undefined, { QT_QPA_PLATFORM: 'wayland', WAYLAND_DISPLAY: 'wayland-none' }],
      ['a platform plugin that is not installed, beside a working display', display.display, { QT_QPA_PLATFORM: 'nosuchplatform' }],
    ];
    for (const [what, x, env] of cases) {
      const { stderr, ...ended } = await startWithout(x, env);
      assert.deepEqual(ended, { code: 101, signal: null, stdout: '', wrote: [] }, what);
      assert.match(stderr, h.NO_DISPLAY_LINE, what);
    }
  } finally {
    await display.stop();
  }
});
