'use strict';
// The program's window, its life and its profile, in the real program.
const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./lib/harness');
const demo = require('../../demo-site/server.js');

const display = h.suite();

function closeWindow(win) {
  h.x(display.display, 'wmctrl', ['-i', '-c', win.id]);
}

test('first start: one window, 1280 × 800, centred, titled by the page; closing it ends with status 0', () => h.withProgram(display.display, { args: ['--some-option', '/tmp/some file.txt'] }, async ({ app }) => {
  const page = await h.mainPage(app, (u) => u.startsWith('app://localhost/'));
  const wins = await h.windowsShown(display.display);
  assert.equal(wins.length, 1);
  const [win] = wins;
  assert.equal(win.width, 1280);
  assert.equal(win.height, 800);
  // Centred on the 1920 × 1080 screen; the frame adds a title bar, so allow its height.
  assert.ok(Math.abs(win.x - (1920 - 1280) / 2) <= 4, `x ${win.x}`);
  assert.ok(Math.abs(win.y - (1080 - 800) / 2) <= 40, `y ${win.y}`);
  // With the site down, the splash page stays, and its title is the window's.
  await h.waitFor(async () => (await page.title()) === 'Ludora', { what: 'the page title' });
  await h.waitFor(() => h.programWindows(display.display)[0].title === 'Ludora', { what: 'the window title' });
  assert.equal((await app.browser.pages()).length, 1);
  // Uninstalled, the window takes the built-in image of the mark as its icon.
  assert.ok(h.iconPixelsOfColour(display.display, win.id, 0x5f4cfe) > 1000, 'the window shows the mark as its icon');

  closeWindow(win);
  const { code } = await app.exited;
  assert.equal(code, 0);
  // Only the engine's DevTools announcement, which the tests switch on, may appear.
  assert.deepEqual(h.programLines(app.stderr), []);
}));

test('closing the window while a navigation, a permission request and a page command are under way ends with status 0 and nothing on standard error', async () => {
  // The silent site keeps the splash page's check_site and any navigation to the site waiting.
  const silent = await h.startSilentPort(h.SITE_PORT);
  const home = h.makeHome();
  try {
    for (const moment of ['as the page asks', 'once site_url is answered, check_site still waiting']) {
      const app = await h.startApp(display.display, home);
      try {
        const page = await h.mainPage(app, (u) => u.startsWith('app://localhost/'));
        const [win] = await h.windowsShown(display.display);
        const waitForAnswer = moment !== 'as the page asks';
        await page.evaluate((site, wait) => {
          window.__LUDORA__.core.invoke('check_site');
          const answered = window.__LUDORA__.core.invoke('site_url');
          navigator.mediaDevices.getUserMedia({ audio: true }).catch(() => {});
          setTimeout(() => { location.href = `${site}lobby`; }, 0);
          return wait ? answered : null;
        }, h.SITE_URL, waitForAnswer);
        closeWindow(win);
        const { code, signal } = await app.exited;
        assert.deepEqual({ code, signal }, { code: 0, signal: null }, moment);
        assert.deepEqual(h.programLines(app.stderr), [], moment);
      } finally {
        await h.stopApp(app);
      }
    }
  } finally {
    await silent.stop();
    home.remove();
  }
});

test('the window cannot be made smaller than 1024 × 640', () => h.withProgram(display.display, { devtools: false }, async () => {
  const [win] = await h.windowsShown(display.display);
  h.x(display.display, 'xdotool', ['windowsize', win.id, '600', '400']);
  const after = await h.waitFor(() => {
    const w = h.windowInfo(display.display, win.id);
    return w.width !== win.width || w.height !== win.height ? w : null;
  }, { what: 'the window to change its size' });
  assert.equal(after.width, 1024);
  assert.equal(after.height, 640);
}));

test('cookies and local storage of the site survive a restart', () => h.withProgram(display.display, { pages: {} }, async ({ app, start }) => {
  let page = await h.mainPage(app, (u) => u.startsWith(h.SITE_URL));
  await page.evaluate(() => { location.href = '/login'; });
  await h.waitFor(async () => (await page.evaluate(() => localStorage.getItem('player'))) === 'demo-player',
    { what: 'the login page' });
  closeWindow(h.programWindows(display.display)[0]);
  assert.equal((await app.exited).code, 0);

  const again = await start();
  page = await h.mainPage(again, (u) => u.startsWith(h.SITE_URL));
  await h.waitFor(async () => page.evaluate(() => document.readyState === 'complete'), { what: 'the site page' });
  assert.equal(await page.evaluate(() => localStorage.getItem('player')), 'demo-player');
  const echoed = await page.evaluate(async () => (await (await fetch('/echo-cookie')).json()).cookie);
  assert.match(echoed, /session=demo-session/);
}));

test('zoom shortcuts and Ctrl with the wheel zoom the page; timers keep their pace while minimised', () => h.withProgram(display.display, {}, async ({ app }) => {
  const page = await h.mainPage(app, (u) => u.startsWith('app://localhost/'));
  const [win] = await h.windowsShown(display.display);
  const width = () => page.evaluate(() => window.innerWidth);
  assert.equal(await width(), 1280);
  h.x(display.display, 'xdotool', ['windowactivate', '--sync', win.id]);
  h.x(display.display, 'xdotool', ['key', '--window', win.id, '--clearmodifiers', 'ctrl+equal']);
  await h.waitFor(async () => (await width()) < 1280, { what: 'zoom in' });
  assert.equal(await width(), Math.round(1280 / 1.1));
  h.x(display.display, 'xdotool', ['key', '--window', win.id, '--clearmodifiers', 'ctrl+0']);
  await h.waitFor(async () => (await width()) === 1280, { what: 'zoom reset' });
  h.x(display.display, 'xdotool', ['mousemove', '--window', win.id, '400', '300']);
  h.x(display.display, 'xdotool', ['keydown', 'ctrl', 'click', '5', 'keyup', 'ctrl']);
  await h.waitFor(async () => (await width()) > 1280, { what: 'zoom out with the wheel' });
  assert.equal(await width(), Math.round(1280 / 0.9));

  // Chromium would slow a hidden page's timers to once a second; here they keep going: 20
  // ticks of 100 ms take 2 s, and at once a second 20 s.
  await page.evaluate(() => { window.ticks = 0; setInterval(() => { window.ticks += 1; }, 100); });
  h.x(display.display, 'xdotool', ['windowminimize', '--sync', win.id]);
  await h.waitFor(() => page.evaluate(() => document.visibilityState === 'hidden'), { what: 'the page to be hidden' });
  const before = await page.evaluate(() => window.ticks);
  await h.waitFor(async () => (await page.evaluate(() => window.ticks)) - before >= 20,
    { what: '20 ticks of 100 ms within 10 s while minimised', timeout: 10000 });
}));

// Xvfb offers no direct rendering (no DRI extension): no GPU draws for it, and the page is
// composited in software, as Chromium does on such a display; the engine's graphics thread
// still runs (on Mesa's processor-side OpenGL), so that a renderer's 2D canvas has the channel
// to it it asks for, once, instead of asking again at every drawImage.
test('on a display that no GPU draws for, the engine composites in software and the window shows the page', () => h.withProgram(display.display, {
  pages: { '/colour': () => demo.page('Цвет', '<style>html { background: #3a7d44 }</style>') },
}, async ({ app }) => {
  const { id } = await h.openSitePage(display.display, app, 'colour');
  const session = await app.browser.target().createCDPSession();
  const { gpu } = await session.send('SystemInfo.getInfo');
  assert.equal(gpu.featureStatus.gpu_compositing, 'disabled_software');
  assert.notEqual(gpu.auxAttributes.glRenderer, 'Disabled');
  const pageShown = async () => {
    const pixels = await h.windowPixels(display.display, id);
    return pixels.at(pixels.width >> 1, pixels.height >> 1).join() === [0x3a, 0x7d, 0x44].join();
  };
  await h.waitFor(pageShown, { what: "the page's colour in the middle of the window" });
  assert.deepEqual(h.programLines(app.stderr), []);
}));
