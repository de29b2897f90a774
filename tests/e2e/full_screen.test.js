'use strict';
// Full screen and pointer lock in the real program under Xvfb with openbox: a page's full screen
// (an element's requestFullscreen() from a click), Escape and document.exitFullscreen() leaving
// it, F11 for the user's own, what the window-state keeper saves, and pages that ask in a burst.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const h = require('./lib/harness');
const demo = require('../../demo-site/server.js');

const SCREEN = { width: 1920, height: 1080 }; // the harness's Xvfb screen

const PAGES = {
  '/full-screen': () => demo.page('Ludora — во весь экран', `
<button id="enter" style="width:300px;height:120px">Во весь экран</button>
<button id="lock" style="width:300px;height:120px">Захватить указатель</button>
<script>
document.getElementById('enter').onclick = () => document.documentElement.requestFullscreen();
document.getElementById('lock').onclick = () => document.getElementById('lock').requestPointerLock();
</script>`),
  // A frame of another origin that locks the pointer as it loads, and again 50 ms after each
  // refusal, ten times; the page asks it to start again with a message.
  '/lock-frame': () => demo.page('Ludora — рамка с захватом', `
<button id="lock" style="width:300px;height:120px">Захватить указатель</button>
<iframe id="frame" src="http://127.0.0.1:${h.OTHER_PORT}/locking" width="600" height="300"></iframe>
<script>
window.frameLog = [];
addEventListener('message', (e) => { if (e.origin === 'http://127.0.0.1:${h.OTHER_PORT}') window.frameLog.push(e.data); });
document.getElementById('lock').onclick = () => document.getElementById('lock').requestPointerLock();
window.lockAgain = () => document.getElementById('frame').contentWindow.postMessage('again', '*');
</script>`),
  '/locking': () => demo.page('Захват', `<div id="target" style="width:500px;height:250px;background:#345"></div>
<script>
let tries = 0;
const lock = () => { tries += 1; document.getElementById('target').requestPointerLock(); };
document.addEventListener('pointerlockerror', () => {
  parent.postMessage('refused', '*');
  if (tries < 10) setTimeout(lock, 50); else parent.postMessage('done', '*');
});
document.addEventListener('pointerlockchange', () => parent.postMessage(document.pointerLockElement ? 'locked' : 'free', '*'));
addEventListener('message', (e) => { if (e.data === 'again') { tries = 0; setTimeout(lock, 50); } });
lock();
</script>`),
};

const display = h.suite({ pages: PAGES });

// The program on the test page.
const onPage = (app) => h.openSitePage(display.display, app, 'full-screen');

const windowWhere = (id, check, what) => h.windowWhere(display.display, id, check, what);

const isFullScreen = (w) => w.states.includes('FULLSCREEN') && w.width === SCREEN.width && w.height === SCREEN.height;
// Openbox sets a window's state before it gives it its new size: maximised is both.
const isMaximized = (w) => w.states.includes('MAXIMIZED_VERT') && w.states.includes('MAXIMIZED_HORZ') &&
  !w.states.includes('FULLSCREEN') && w.left + w.width + w.right === SCREEN.width;
const isPlain = (w) => !w.states.some((s) => /MAXIMIZED|FULLSCREEN|HIDDEN/.test(s));
const placedAs = (before) => (w) => isPlain(w) && w.outerX === before.outerX && w.outerY === before.outerY &&
  w.width === before.width && w.height === before.height;
const pageHoldsFullScreen = (page) => page.evaluate(() => document.fullscreenElement !== null);

function savedRecord(home) {
  return JSON.parse(fs.readFileSync(home.stateFile, 'utf8')).main;
}

test('a page goes full screen from a click; Escape and exitFullscreen() return the window exactly as it was, also maximised; F11 is the user\'s', () => h.withProgram(display.display, {}, async ({ app }) => {
  const run = await onPage(app);
  const before = await windowWhere(run.id, isPlain, 'the plain window');

  await h.realClick(display.display, run.id, run.page, '#enter');
  await windowWhere(run.id, isFullScreen, 'the page\'s full screen');
  assert.equal(await pageHoldsFullScreen(run.page), true);
  h.realKeys(display.display, run.id, 'Escape');
  await windowWhere(run.id, placedAs(before), 'the window back after Escape');
  await h.waitFor(async () => !(await pageHoldsFullScreen(run.page)), { what: 'the page out of full screen' });

  await h.realClick(display.display, run.id, run.page, '#enter');
  await windowWhere(run.id, isFullScreen, 'the page\'s full screen again');
  await run.page.evaluate(() => document.exitFullscreen());
  await windowWhere(run.id, placedAs(before), 'the window back after exitFullscreen()');

  h.x(display.display, 'wmctrl', ['-i', '-r', run.id, '-b', 'add,maximized_vert,maximized_horz']);
  const maximized = await windowWhere(run.id, isMaximized, 'the maximised window');
  await h.realClick(display.display, run.id, run.page, '#enter');
  await windowWhere(run.id, isFullScreen, 'the page\'s full screen over the maximised window');
  h.realKeys(display.display, run.id, 'Escape');
  await windowWhere(run.id, (w) => isMaximized(w) && w.width === maximized.width && w.height === maximized.height,
    'the window maximised again');
  h.x(display.display, 'wmctrl', ['-i', '-r', run.id, '-b', 'remove,maximized_vert,maximized_horz']);
  await windowWhere(run.id, placedAs(before), 'the window un-maximised to its place');

  // F11 is the user's full screen: the page's element is not full screen, and Escape is the page's.
  h.realKeys(display.display, run.id, 'F11');
  await windowWhere(run.id, isFullScreen, 'the user\'s full screen');
  assert.equal(await pageHoldsFullScreen(run.page), false);
  await run.page.evaluate(() => { window.escapes = 0; addEventListener('keydown', (e) => { if (e.key === 'Escape') window.escapes += 1; }); });
  h.realKeys(display.display, run.id, 'Escape');
  await h.waitFor(() => run.page.evaluate(() => window.escapes === 1), { what: 'the page to get Escape' });
  assert.ok(isFullScreen(h.managedWindow(display.display, run.id)), 'Escape left the user\'s full screen');
  h.realKeys(display.display, run.id, 'F11');
  await windowWhere(run.id, placedAs(before), 'the window back after F11');
}));

test('quitting during a page\'s full screen saves the placement from before it; during the user\'s, full screen', () => h.withProgram(display.display, {}, async ({ app, home, start }) => {
  let run = await onPage(app);
  await windowWhere(run.id, isPlain, 'the plain window');
  h.x(display.display, 'xdotool', ['windowmove', run.id, '200', '100']);
  h.x(display.display, 'xdotool', ['windowsize', run.id, '1100', '700']);
  await windowWhere(run.id, (w) => w.outerX === 200 && w.outerY === 100 && w.width === 1100 && w.height === 700,
    'the moved window');
  // The program has seen the move once the page sees it.
  await h.waitFor(() => run.page.evaluate(() => screenX === 200 && innerWidth === 1100), { what: 'the program to see the move' });
  await h.realClick(display.display, run.id, run.page, '#enter');
  await windowWhere(run.id, isFullScreen, 'the page\'s full screen');
  await h.waitFor(() => run.page.evaluate(() => innerWidth === 1920), { what: 'the program to see full screen' });
  assert.equal((await h.stopApp(run.app, 'SIGTERM')).code, 0);
  const saved = savedRecord(home);
  assert.deepEqual([saved.x, saved.y, saved.width, saved.height, saved.maximized, saved.fullscreen],
    [200, 100, 1100, 700, false, false]);

  run = await onPage(await start());
  await windowWhere(run.id, (w) => isPlain(w) && w.outerX === 200 && w.width === 1100, 'the window where it was before');
  h.realKeys(display.display, run.id, 'F11');
  await windowWhere(run.id, isFullScreen, 'the user\'s full screen');
  await h.waitFor(() => run.page.evaluate(() => innerWidth === 1920), { what: 'the program to see full screen' });
  assert.equal((await h.stopApp(run.app, 'SIGTERM')).code, 0);
  assert.equal(savedRecord(home).fullscreen, true);
}));

test('pointer lock follows a click; Escape releases it', () => h.withProgram(display.display, {}, async ({ app }) => {
  const run = await onPage(app);
  await h.realClick(display.display, run.id, run.page, '#lock');
  await h.waitFor(() => run.page.evaluate(() => document.pointerLockElement?.id === 'lock'), { what: 'the pointer locked' });
  h.realKeys(display.display, run.id, 'Escape');
  await h.waitFor(() => run.page.evaluate(() => document.pointerLockElement === null), { what: 'the pointer released' });
}));

test('a frame of another origin never locks the pointer by itself; the site\'s page does from a click, and after Escape nobody without a new one', () => h.withProgram(display.display, {}, async ({ app }) => {
  const run = await h.openSitePage(display.display, app, 'lock-frame');
  const frameLog = () => run.page.evaluate(() => window.frameLog);
  const frameDone = (n) => h.waitFor(async () => (await frameLog()).filter((e) => e === 'done').length === n,
    { what: 'the frame\'s ten requests answered' });
  await frameDone(1);
  assert.deepEqual(await frameLog(), [...Array(10).fill('refused'), 'done']);

  await h.realClick(display.display, run.id, run.page, '#lock');
  await h.waitFor(() => run.page.evaluate(() => document.pointerLockElement?.id === 'lock'), { what: 'the site\'s lock' });
  h.realKeys(display.display, run.id, 'Escape');
  await h.waitFor(() => run.page.evaluate(() => document.pointerLockElement === null), { what: 'the pointer released' });
  // After the release neither the frame nor the site's page locks it again by script alone.
  await run.page.evaluate(() => window.lockAgain());
  await frameDone(2);
  const cdp = await run.page.target().createCDPSession();
  const { result } = await cdp.send('Runtime.evaluate', { returnByValue: true, awaitPromise: true, expression: `new Promise((resolve) => {
    document.addEventListener('pointerlockerror', () => resolve('refused'), { once: true });
    document.addEventListener('pointerlockchange', () => resolve('locked'), { once: true });
    document.getElementById('lock').requestPointerLock();
  })` });
  assert.equal(result.value, 'refused');
  assert.ok(!(await frameLog()).includes('locked'), JSON.stringify(await frameLog()));
}));

test('a page asking for full screen and pointer lock hundreds of times a second leaves the program responsive and the window as it was', () => h.withProgram(display.display, {}, async ({ app }) => {
  const run = await onPage(app);
  const before = await windowWhere(run.id, isPlain, 'the plain window');
  const cdp = await run.page.target().createCDPSession();
  // Each evaluation carries a user gesture of its own, so every request reaches the program.
  const burst = [];
  const started = Date.now();
  for (let i = 0; i < 400; i += 1) {
    burst.push(cdp.send('Runtime.evaluate', {
      expression: `document.documentElement.requestFullscreen().catch(() => {});
        document.getElementById('lock').requestPointerLock();
        ${i % 2 ? 'document.exitFullscreen().catch(() => {}); document.exitPointerLock();' : ''}`,
      userGesture: true,
    }));
  }
  await Promise.all(burst);
  assert.ok(Date.now() - started < 20000, 'the burst took too long to be answered');
  await run.page.evaluate(() => { document.exitPointerLock(); return document.fullscreenElement && document.exitFullscreen(); });
  await windowWhere(run.id, placedAs(before), 'the window as it was before the burst');
  // Still answering keys: F5 reloads the page.
  await run.page.evaluate(() => { window.marker = true; });
  h.realKeys(display.display, run.id, 'F5');
  await h.waitFor(() => run.page.evaluate(() => window.marker === undefined && document.readyState === 'complete'),
    { what: 'the page reloaded' });
  assert.equal(h.programWindows(display.display).length, 1);
}));
