'use strict';
// The window's placement kept in ".window-state.json" across runs, in the real program under
// Xvfb with openbox. Geometry is compared as X11 has it: the client area, and the frame's
// top-left corner, which is what the file stores as x, y.
const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('crypto');
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const h = require('./lib/harness');

const SCREEN = { width: 1920, height: 1080 }; // the harness's Xvfb screen
const DEFAULT_SIZE = { width: 1280, height: 800 }; // the configured window
const FIELDS = ['width', 'height', 'x', 'y', 'prev_x', 'prev_y', 'maximized', 'visible', 'decorated', 'fullscreen'];

const display = h.suite();

// The writer's layout: two-space indentation, fields in this order, no final line break.
function stateFileText(records) {
  const entries = Object.entries(records).map(([key, record]) => {
    const fields = FIELDS.map((f) => `    ${JSON.stringify(f)}: ${JSON.stringify(record[f])}`).join(',\n');
    return `  ${JSON.stringify(key)}: {\n${fields}\n  }`;
  });
  return entries.length ? `{\n${entries.join(',\n')}\n}` : '{}';
}

function writeStateFile(home, content) {
  fs.mkdirSync(home.configFolder, { recursive: true });
  fs.writeFileSync(home.stateFile, content);
}

// The file's one record "main", after checking that the file is exactly in the writer's layout.
function savedRecord(home) {
  const text = fs.readFileSync(home.stateFile, 'utf8');
  const parsed = JSON.parse(text);
  assert.deepEqual(Object.keys(parsed), ['main']);
  assert.equal(text, stateFileText(parsed));
  return parsed.main;
}

function record(fields) {
  return { prev_x: 0, prev_y: 0, maximized: false, visible: true, decorated: true, fullscreen: false, ...fields };
}

// prev_x, prev_y follow every move the window reports; they matter, and are checked, only for a
// maximised window.
function withoutPrev(saved) {
  return { ...saved, prev_x: 0, prev_y: 0 };
}

// The program's window on the splash page, through which programSees asks the program about it.
async function onSplash(app) {
  const page = await h.mainPage(app, (u) => u.startsWith('app://localhost/'));
  const [win] = await h.windowsShown(display.display);
  return { app, page, id: win.id };
}

// A test's runs of the program in one fresh home; one still running at the end is killed.
const withHome = (body) => h.withProgram(display.display, { app: false, signal: 'SIGKILL' }, body);

// Waits until the program itself has the window at the frame place and client size of `w`: the
// page learns its window's geometry from the program's UI thread, in CSS pixels (physical ones
// divided by the device pixel ratio). Qt takes a window's position when it handles the window
// manager's configure event, so an action taken before that, such as maximising or minimising,
// could lend the window the position it has in the middle of that action.
function programSees(run, w, ratio = 1) {
  const wanted = [w.outerX, w.outerY, w.width, w.height].map((v) => v / ratio);
  return h.waitFor(async () => {
    const seen = await run.page.evaluate(() => [screenX, screenY, innerWidth, innerHeight]);
    return seen.every((v, i) => v === wanted[i]);
  }, { what: `the program to see ${wanted}` });
}

// Waits until the window, as the window manager has it, satisfies `check`.
const windowWhere = (id, check, what) => h.windowWhere(display.display, id, check, what);

// Openbox sets a window's state before it gives it its new size: maximised is both.
const isMaximized = (w) => w.states.includes('MAXIMIZED_VERT') && w.states.includes('MAXIMIZED_HORZ') &&
  w.left + w.width + w.right === SCREEN.width;
const isPlain = (w) => !w.states.some((s) => /MAXIMIZED|FULLSCREEN|HIDDEN/.test(s));
const placedAt = (place) => (w) => isPlain(w) && w.outerX === place.x && w.outerY === place.y &&
  w.width === place.width && w.height === place.height;

// The configured placement: 1280 × 800, centred, that is the screen's centre less half the size
// gives the window's top-left corner.
function assertDefaultPlacement(w) {
  assert.equal(w.width, DEFAULT_SIZE.width);
  assert.equal(w.height, DEFAULT_SIZE.height);
  assertCentredPlace(w);
}

// Qt centres with the screen's middle pixel, hence up to one pixel off the exact middle.
function assertCentredPlace(w) {
  assert.ok(Math.abs(w.outerX - (SCREEN.width - DEFAULT_SIZE.width) / 2) <= 1, `x ${w.outerX}`);
  assert.ok(Math.abs(w.outerY - (SCREEN.height - DEFAULT_SIZE.height) / 2) <= 1, `y ${w.outerY}`);
}

function wm(id, ...args) { h.x(display.display, 'wmctrl', ['-i', '-r', id, ...args]); }

// The window manager asks the program to close the window; the program then ends. The request
// travels through the X server after every earlier move and resize, so the program has seen
// them all when it refreshes the record.
async function closeWindow(run) {
  h.x(display.display, 'wmctrl', ['-i', '-c', run.id]);
  const { code, signal } = await run.app.exited;
  assert.deepEqual({ code, signal }, { code: 0, signal: null }, run.app.stderr);
}

test('the placement follows the window from run to run: default, moved and resized, maximised, minimised, full screen, and a killed run writes nothing', () => withHome(async ({ home, start }) => {
  let run;
  // No file: the configured placement, and at exit a file with one record "main".
  assert.equal(fs.existsSync(home.stateFile), false);
  run = await onSplash(await start());
  const first = await windowWhere(run.id, (w) => isPlain(w) && w.width === DEFAULT_SIZE.width, 'the first window');
  assertDefaultPlacement(first);
  await closeWindow(run);
  const initial = savedRecord(home);
  assert.deepEqual(withoutPrev(initial), record({ width: first.width, height: first.height, x: first.outerX, y: first.outerY }));

  // Moved and resized: the next start puts the frame back at the same place with the same size.
  run = await onSplash(await start());
  await windowWhere(run.id, placedAt({ x: first.outerX, y: first.outerY, ...DEFAULT_SIZE }), 'the default place');
  h.x(display.display, 'xdotool', ['windowmove', run.id, '100', '150']);
  h.x(display.display, 'xdotool', ['windowsize', run.id, '1100', '700']);
  const moved = await windowWhere(run.id, placedAt({ x: 100, y: 150, width: 1100, height: 700 }), 'the moved window');
  // The frame sits around the client area: the file's x, y are the frame's, not the client's.
  assert.ok(moved.left > 0 && moved.top > 0, 'openbox frames the window');
  await closeWindow(run);
  assert.deepEqual(withoutPrev(savedRecord(home)), record({ width: 1100, height: 700, x: 100, y: 150 }));

  run = await onSplash(await start());
  const restored = await windowWhere(run.id, isPlain, 'the restored window');
  assert.deepEqual([restored.outerX, restored.outerY, restored.width, restored.height], [100, 150, 1100, 700]);
  assert.deepEqual([restored.x, restored.y], [moved.x, moved.y]);
  await programSees(run, restored);

  // Maximised at exit: the size and place from before maximising are kept.
  wm(run.id, '-b', 'add,maximized_vert,maximized_horz');
  await windowWhere(run.id, isMaximized, 'the maximised window');
  await closeWindow(run);
  const maximizedRecord = savedRecord(home);
  assert.equal(maximizedRecord.maximized, true);
  assert.deepEqual([maximizedRecord.width, maximizedRecord.height], [1100, 700]);
  assert.deepEqual([maximizedRecord.prev_x, maximizedRecord.prev_y], [100, 150]);

  // The next start is maximised, and un-maximising returns to the saved place and size.
  run = await onSplash(await start());
  const reopened = await windowWhere(run.id, isMaximized, 'the window opening maximised');
  assert.equal(reopened.width + reopened.left + reopened.right, SCREEN.width);
  wm(run.id, '-b', 'remove,maximized_vert,maximized_horz');
  const unmaximized = await windowWhere(run.id, placedAt({ x: 100, y: 150, width: 1100, height: 700 }), 'the un-maximised window');

  // Minimised at exit: the size and place from before minimising. (Openbox animates the
  // minimising by moving the frame.)
  await programSees(run, unmaximized);
  h.x(display.display, 'xdotool', ['windowminimize', run.id]);
  await windowWhere(run.id, (w) => w.states.includes('HIDDEN'), 'the minimised window');
  // Resized while minimised (the program sees it): that size is not the one to return to.
  h.x(display.display, 'xdotool', ['windowsize', run.id, '1200', '750']);
  await h.waitFor(async () => (await run.page.evaluate(() => [innerWidth, innerHeight])).join() === '1200,750',
    { what: 'the program to see the minimised window resized' });
  await closeWindow(run);
  assert.deepEqual(withoutPrev(savedRecord(home)), record({ width: 1100, height: 700, x: 100, y: 150 }));

  // Full screen at exit: the next start is full screen.
  run = await onSplash(await start());
  await windowWhere(run.id, placedAt({ x: 100, y: 150, width: 1100, height: 700 }), 'the window restored after minimising');
  wm(run.id, '-b', 'add,fullscreen');
  await windowWhere(run.id, (w) => w.states.includes('FULLSCREEN'), 'the full-screen window');
  await closeWindow(run);
  assert.equal(savedRecord(home).fullscreen, true);

  run = await onSplash(await start());
  const fullScreen = await windowWhere(run.id, (w) => w.states.includes('FULLSCREEN') && w.width === SCREEN.width,
    'the window opening full screen');
  assert.deepEqual([fullScreen.x, fullScreen.y, fullScreen.height], [0, 0, SCREEN.height]);
  await programSees(run, fullScreen);

  // Killed: nothing is written, not even a temporary file, and the next start reads the file
  // of the last ordinary exit.
  const before = fs.readFileSync(home.stateFile);
  wm(run.id, '-b', 'remove,fullscreen');
  await windowWhere(run.id, isPlain, 'the window out of full screen');
  h.x(display.display, 'xdotool', ['windowmove', run.id, '300', '200']);
  await windowWhere(run.id, (w) => w.outerX === 300 && w.outerY === 200, 'the window moved before the kill');
  await h.stopApp(run.app, 'SIGKILL');
  assert.ok(fs.readFileSync(home.stateFile).equals(before), 'the killed run changed the file');
  assert.deepEqual(fs.readdirSync(home.configFolder), ['.window-state.json']);

  run = await onSplash(await start());
  await windowWhere(run.id, (w) => w.states.includes('FULLSCREEN') && w.width === SCREEN.width,
    'the window opening full screen again');
  // SIGTERM ends the run in order: the file is written again (a new file, renamed into place).
  const { ino } = fs.statSync(home.stateFile);
  assert.equal((await h.stopApp(run.app, 'SIGTERM')).code, 0);
  assert.notEqual(fs.statSync(home.stateFile).ino, ino);
  assert.equal(savedRecord(home).fullscreen, true);
}));

test('a saved rectangle on no monitor: the configured centred place with the saved size', () => withHome(async ({ home, start }) => {
  let run;
  writeStateFile(home, stateFileText({ main: record({ width: 1100, height: 700, x: 5000, y: 5000, prev_x: 4000, prev_y: 4000 }) }));
  run = await onSplash(await start());
  const win = await windowWhere(run.id, (w) => isPlain(w) && w.width === 1100, 'the window');
  assert.equal(win.height, 700);
  assertCentredPlace(win);
  await closeWindow(run);
  assert.deepEqual(withoutPrev(savedRecord(home)), record({ width: 1100, height: 700, x: win.outerX, y: win.outerY }));
}));

test('the file is in physical pixels: at a device pixel ratio of 1.5 the window gets and keeps the saved pixels', () => withHome(async ({ home, start }) => {
  const ratio = 1.5;
  let run;
  // Multiples of 3 are whole device-independent pixels at this ratio, so nothing is rounded.
  writeStateFile(home, stateFileText({ main: record({ width: 1800, height: 960, x: 30, y: 45 }) }));
  run = await onSplash(await start({ env: { QT_SCALE_FACTOR: String(ratio) } }));
  await windowWhere(run.id, placedAt({ x: 30, y: 45, width: 1800, height: 960 }), 'the restored window');
  h.x(display.display, 'xdotool', ['windowmove', run.id, '150', '60']);
  h.x(display.display, 'xdotool', ['windowsize', run.id, '1650', '990']);
  const moved = await windowWhere(run.id, placedAt({ x: 150, y: 60, width: 1650, height: 990 }), 'the moved window');
  // Maximised at exit, the record keeps the size and place that the last resize and move
  // reported, rather than those the window has at exit.
  await programSees(run, moved, ratio);
  wm(run.id, '-b', 'add,maximized_vert,maximized_horz');
  await windowWhere(run.id, isMaximized, 'the maximised window');
  await closeWindow(run);
  const saved = savedRecord(home);
  assert.deepEqual([saved.prev_x, saved.prev_y, saved.width, saved.height, saved.maximized], [150, 60, 1650, 990, true]);
}));

// The whole frame, title bar included, lies on the screen.
const insideScreen = (w) => w.outerX >= 0 && w.outerY >= 0 &&
  w.outerX + w.left + w.width + w.right <= SCREEN.width && w.outerY + w.top + w.height + w.bottom <= SCREEN.height;

test('a saved size larger than the screen opens a window on the screen that stays up, and is not saved back', async (t) => {
  const cases = [
    ['65536 × 65536', { width: 65536, height: 65536, x: 100, y: 100 }],
    ['a width of a thousand million', { width: 1e9, height: 700, x: 100, y: 150 }],
  ];
  for (const [name, fields] of cases) {
    await t.test(name, () => withHome(async ({ home, start }) => {
      let run;
      writeStateFile(home, stateFileText({ main: record(fields) }));
      run = await onSplash(await start());
      const win = await windowWhere(run.id, (w) => isPlain(w) && insideScreen(w), 'a window inside the screen');
      await programSees(run, win);
      // A window of the saved size took the software renderer down about 4 s after the start: the
      // page paints on until the countdown has run down and its next attempt has begun (with no
      // site, the status line goes connecting → offline → connecting, or the other way round).
      await run.page.evaluate(() => new Promise((resolve, reject) => {
        const status = document.getElementById('status');
        const shown = [status.textContent];
        new MutationObserver(() => {
          if (status.textContent !== shown[shown.length - 1]) shown.push(status.textContent);
          if (shown.length >= 3) resolve();
        }).observe(status, { childList: true, characterData: true, subtree: true });
        setTimeout(() => reject(new Error(`no next attempt in 20 s: ${shown.join(' → ')}`)), 20000);
      }));
      await closeWindow(run);
      const saved = savedRecord(home);
      assert.deepEqual([saved.x, saved.y, saved.width, saved.height], [win.outerX, win.outerY, win.width, win.height]);
    }));
  }
});

test('at a scale factor of 1.5 the configured window, taller than the screen, is shrunk onto it with its title bar', () => withHome(async ({ home, start }) => {
  let run;
  // 1280 × 800 device-independent pixels are 1920 × 1200 physical ones: more than the 1080 rows.
  run = await onSplash(await start({ env: { QT_SCALE_FACTOR: '1.5' } }));
  const win = await windowWhere(run.id, (w) => isPlain(w) && insideScreen(w), 'a window inside the screen');
  // As large as the screen allows, give or take the rounding of the frame to device-independent pixels.
  assert.ok(win.left + win.width + win.right >= SCREEN.width - 4, `width ${win.width}`);
  assert.ok(win.top + win.height + win.bottom >= SCREEN.height - 4, `height ${win.height}`);
  await closeWindow(run);
  // Qt rounds each position and size to whole device-independent pixels on its own, so what it
  // sees of the frame may be a physical pixel off what the X server has.
  const near = (a, b) => Math.abs(a - b) <= 1;
  const saved = savedRecord(home);
  assert.ok(near(saved.x, win.outerX) && near(saved.y, win.outerY) && near(saved.width, win.width) &&
    near(saved.height, win.height), `saved ${JSON.stringify(saved)}, window ${JSON.stringify(win)}`);

  // Restored, that placement fits and stays inside the screen at about the same size.
  run = await onSplash(await start({ env: { QT_SCALE_FACTOR: '1.5' } }));
  await windowWhere(run.id, (w) => isPlain(w) && insideScreen(w) && near(w.width, saved.width) &&
    near(w.height, saved.height), 'the window restored inside the screen');
}));

test('a FIFO in the state file\'s place: the window opens as configured at once, and at exit a file replaces it', () => withHome(async ({ home, start }) => {
  let run;
  fs.mkdirSync(home.configFolder, { recursive: true });
  execFileSync('mkfifo', [home.stateFile]);
  run = await onSplash(await start());
  const win = await windowWhere(run.id, isPlain, 'the window');
  assertDefaultPlacement(win);
  await closeWindow(run);
  assert.ok(fs.lstatSync(home.stateFile).isFile());
  const saved = savedRecord(home);
  assert.deepEqual([saved.x, saved.y, saved.width, saved.height], [win.outerX, win.outerY, win.width, win.height]);
}));

test('temporary files that a killed save left behind are removed at the next start, and nothing else', () => withHome(async ({ home, start }) => {
  let run;
  writeStateFile(home, stateFileText({ main: record({ width: 1100, height: 700, x: 100, y: 150 }) }));
  const kept = ['.window-state.json.bak', '.window-state.json.Ab12Cd7', 'notes.Ab12Cd'];
  for (const name of [...kept, '.window-state.json.Ab12Cd', '.window-state.json.000000']) {
    fs.writeFileSync(path.join(home.configFolder, name), '{}');
  }
  run = await onSplash(await start());
  await windowWhere(run.id, placedAt({ x: 100, y: 150, width: 1100, height: 700 }), 'the restored window');
  assert.deepEqual(fs.readdirSync(home.configFolder).sort(), ['.window-state.json', ...kept].sort());
}));

// Every file below that is not the writer's (trailing text is enough, the rest is bad input of
// every kind) gives the defaults, and at exit it is replaced by a valid file. The keeper writes
// nowhere but the configuration folder: everything else new in the home is the web view's data
// folder and the single-instance lock. The graphics stack's shader caches are turned off so that
// they do not muddy the listing.
const UNREADABLE_FILES = [
  ['trailing text', `${stateFileText({ main: record({ width: 1100, height: 700, x: 100, y: 150 }) })} x`],
  ['binary bytes', Buffer.concat([Buffer.from('{"main":'), crypto.randomBytes(4096), Buffer.from([0, 0xff, 0xfe])])],
  // Valid but for its size: unknown members are allowed, files over 1 MiB are not.
  ['a huge file', JSON.stringify({ main: { ...record({ width: 1100, height: 700, x: 100, y: 150 }), pad: 'x'.repeat(8 << 20) } })],
  ['deep nesting', `{"main": ${'['.repeat(500000)}`],
  ['a number of 400 digits', stateFileText({ main: record({ width: 1100, height: 700, x: 100, y: 150 }) }).replace('1100', '1'.repeat(400))],
];

function homeListing(home) {
  const out = [];
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      const rel = path.relative(home.dir, full);
      out.push(rel);
      // The web view's data folder is the engine's business.
      if (entry.isDirectory() && rel !== path.join('data', 'com.oru.desktop')) walk(full);
    }
  };
  walk(home.dir);
  return out.sort();
}

test('an unreadable file gives the defaults and is replaced at exit; nothing is written outside the configuration folder', async (t) => {
  for (const [name, content] of UNREADABLE_FILES) {
    await t.test(name, () => withHome(async ({ home, start }) => {
      let run;
      writeStateFile(home, content);
      const before = homeListing(home);
      run = await onSplash(await start({ env: { MESA_SHADER_CACHE_DISABLE: 'true', QT_DISABLE_SHADER_DISK_CACHE: '1' } }));
      const win = await windowWhere(run.id, isPlain, 'the window');
      assertDefaultPlacement(win);
      await closeWindow(run);
      const saved = savedRecord(home);
      assert.deepEqual([saved.x, saved.y, saved.width, saved.height], [win.outerX, win.outerY, win.width, win.height]);
      const added = homeListing(home).filter((p) => !before.includes(p));
      assert.deepEqual(added, [path.join('data', 'com.oru.desktop'), path.join('run', 'com.oru.desktop-sim')]);
    }));
  }
});

test('closed in full screen (F11): the window\'s own size and place are saved, and F11 after the next start returns to them, or to maximised', () => withHome(async ({ home, start }) => {
  const place = { x: 140, y: 90, width: 1150, height: 720 };
  writeStateFile(home, stateFileText({ main: record({ ...place, prev_x: place.x, prev_y: place.y }) }));
  let run = await onSplash(await start());
  await programSees(run, await windowWhere(run.id, placedAt(place), 'the window at its saved place'));
  h.realKeys(display.display, run.id, 'F11');
  await windowWhere(run.id, (w) => w.states.includes('FULLSCREEN') && w.width === SCREEN.width, 'full screen by F11');
  await closeWindow(run);
  assert.deepEqual(withoutPrev(savedRecord(home)), record({ ...place, fullscreen: true }));

  run = await onSplash(await start());
  await windowWhere(run.id, (w) => w.states.includes('FULLSCREEN') && w.width === SCREEN.width, 'full screen again');
  h.realKeys(display.display, run.id, 'F11');
  await windowWhere(run.id, placedAt(place), 'the window back at its own size and place');
  await closeWindow(run);
  assert.deepEqual(withoutPrev(savedRecord(home)), record(place));

  // Maximised, then F11: both are saved, and leaving full screen after the next start maximises.
  run = await onSplash(await start());
  await programSees(run, await windowWhere(run.id, placedAt(place), 'the window at its place'));
  wm(run.id, '-b', 'add,maximized_vert,maximized_horz');
  await windowWhere(run.id, isMaximized, 'the maximised window');
  h.realKeys(display.display, run.id, 'F11');
  await windowWhere(run.id, (w) => w.states.includes('FULLSCREEN') && w.width === SCREEN.width, 'full screen from maximised');
  await closeWindow(run);
  const saved = savedRecord(home);
  assert.deepEqual({ ...saved, x: 0, y: 0, prev_x: 0, prev_y: 0 }, record({ x: 0, y: 0, width: place.width, height: place.height, maximized: true, fullscreen: true }));
  assert.deepEqual([saved.prev_x, saved.prev_y], [place.x, place.y]);

  run = await onSplash(await start());
  await windowWhere(run.id, (w) => w.states.includes('FULLSCREEN') && w.width === SCREEN.width, 'full screen once more');
  h.realKeys(display.display, run.id, 'F11');
  await windowWhere(run.id, (w) => isMaximized(w) && !w.states.includes('FULLSCREEN'), 'maximised after full screen');
  wm(run.id, '-b', 'remove,maximized_vert,maximized_horz');
  await windowWhere(run.id, placedAt(place), 'un-maximised: the window\'s own size and place');
  await closeWindow(run);
}));
