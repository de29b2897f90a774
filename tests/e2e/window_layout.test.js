'use strict';
// The page gets every pixel of the window that the program's own controls do not take, at every
// size the player gives the window (the default, maximised, F11 and a page's full screen), also
// at a scale of 1.5; the download strip keeps its own height. Measured on the screen: the rows of
// the page's colour are the page, and they are as many as the page's innerHeight says.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('path');
const h = require('./lib/harness');

const SCREEN = { width: 1920, height: 1080 }; // the harness's Xvfb screen
const PAGE_COLOUR = [0x12, 0xa0, 0x4b];

const PAGES = {
  '/layout': () => `<!doctype html><html lang="ru"><head><meta charset="utf-8"><title>Стол</title>
<style>html,body{margin:0;height:100%;background:rgb(${PAGE_COLOUR.join(',')})}</style></head><body>
<a id="save" href="/files/game" download="партия.pgn">партия</a>
<button id="full" style="margin-top:200px" onclick="document.documentElement.requestFullscreen()">весь экран</button></body></html>`,
  '/files/game': { serve(req, res) { res.writeHead(200, { 'Content-Type': 'application/octet-stream' }); res.end('1. e4 *\n'); } },
};

const display = h.suite({ pages: PAGES });
const D = () => display.display;

// The window's rows in the middle column: those of the strip at the bottom and of the bar over
// the top of the page (neither in the page's colour), the page's between them, and how many
// rows between them are not the page's.
async function rows(win) {
  const pixels = await h.windowPixels(D(), win.id);
  const x = Math.floor(pixels.width / 2);
  const isPage = (y) => pixels.at(x, y).every((c, i) => c === PAGE_COLOUR[i]);
  let strip = 0;
  while (strip < pixels.height && !isPage(pixels.height - 1 - strip)) strip += 1;
  let bar = 0;
  while (bar < pixels.height - strip && !isPage(bar)) bar += 1;
  let gaps = 0;
  for (let y = bar; y < pixels.height - strip; ++y) if (!isPage(y)) gaps += 1;
  return { height: pixels.height, strip, bar, gaps };
}

// Once the window is as `check` wants it, with a strip and a bar of the given heights (a pixel
// more or less where scaling rounds): its rows, and the page's innerHeight in device pixels,
// which must be the window's but for the strip: the bar lies over the page.
async function measured(run, check, what, { strip = 0, bar = 0 } = {}) {
  let last;
  const near = (a, b) => Math.abs(a - b) <= (b ? 1 : 0);
  try {
    return await h.waitFor(async () => {
      const win = h.managedWindow(D(), run.id);
      if (!check(win)) return null;
      const r = await rows(win);
      const inner = await run.page.evaluate(() => Math.round(window.innerHeight * devicePixelRatio));
      last = { ...r, inner, win: { width: win.width, height: win.height, states: win.states } };
      return r.height === win.height && near(r.strip, strip) && near(r.bar, bar) && r.gaps === 0 &&
        Math.abs(inner - (r.height - r.strip)) <= 1 ? last : null;
    }, { what });
  } catch (e) {
    e.message += `; last seen: ${JSON.stringify(last)}`;
    throw e;
  }
}

const isMaximized = (w) => w.states.includes('MAXIMIZED_VERT') && w.states.includes('MAXIMIZED_HORZ') &&
  !w.states.includes('FULLSCREEN') && w.left + w.width + w.right === SCREEN.width;
const isFullScreen = (w) => w.states.includes('FULLSCREEN') && w.width === SCREEN.width && w.height === SCREEN.height;
const isPlain = (w) => !w.states.some((s) => /MAXIMIZED|FULLSCREEN|HIDDEN/.test(s));

// The program on the colour page, its window active.
async function onLayoutPage(app) {
  const run = await h.openSitePage(D(), app, 'layout');
  h.x(D(), 'xdotool', ['windowactivate', '--sync', run.id]);
  return run;
}

function maximize(id) {
  h.x(D(), 'wmctrl', ['-i', '-r', `0x${Number(id).toString(16)}`, '-b', 'add,maximized_vert,maximized_horz']);
}
function unmaximize(id) {
  h.x(D(), 'wmctrl', ['-i', '-r', `0x${Number(id).toString(16)}`, '-b', 'remove,maximized_vert,maximized_horz']);
}

for (const scale of [1, 1.5]) {
  test(`at a scale of ${scale} the page takes the window but for the strip, which keeps its height, and the bar lies over it: default, maximised, F11, a page's full screen`, () => h.withProgram(D(), { app: false }, async ({ home, start }) => {
    const app = await start({ env: { XDG_DOWNLOAD_DIR: path.join(home.dir, 'Downloads'), ...(scale === 1 ? {} : { QT_SCALE_FACTOR: String(scale) }) } });
    const run = await onLayoutPage(app);
    assert.equal(await run.page.evaluate(() => devicePixelRatio), scale);
    const plain = await measured(run, isPlain, 'the page in the whole default window');
    assert.equal(plain.height, h.managedWindow(D(), run.id).height);

    maximize(run.id);
    const wide = await measured(run, isMaximized, 'the page in the whole maximised window');
    assert.ok(wide.height > plain.height, JSON.stringify({ plain, wide }));

    // A download: the strip comes at the bottom, and the page keeps the rest.
    await h.realClick(D(), run.id, run.page, '#save');
    const { strip } = await h.waitFor(async () => { const r = await rows(h.managedWindow(D(), run.id)); return r.strip > 0 && r; },
      { what: 'the download strip' });
    assert.ok(strip < 100 * scale, `the strip is ${strip} px high`);
    await measured(run, isMaximized, 'the page above the strip, maximised', { strip });

    // A question: the bar lies over the top of the page, which keeps its height.
    await run.page.evaluate(() => { Notification.requestPermission(); });
    const { bar } = await h.waitFor(async () => { const r = await rows(h.managedWindow(D(), run.id)); return r.bar > 0 && r; },
      { what: 'the permission bar' });
    assert.ok(bar < 100 * scale, `the bar is ${bar} px high`);
    await measured(run, isMaximized, 'the page under the bar and above the strip, maximised', { strip, bar });

    unmaximize(run.id);
    await measured(run, isPlain, 'the page under the bar and above the strip in the default window', { strip, bar });

    h.realKeys(D(), run.id, 'F11');
    await measured(run, isFullScreen, 'the page under the bar and above the strip in F11 full screen', { strip, bar });
    h.realKeys(D(), run.id, 'F11');
    await measured(run, isPlain, 'the default window after F11', { strip, bar });

    // A page's full screen is the page's alone: the strip keeps out of it; the bar stays over it.
    await h.realClick(D(), run.id, run.page, '#full');
    const full = await measured(run, isFullScreen, 'the page in the whole screen under the bar', { bar });
    assert.equal(full.height, SCREEN.height);
    h.realKeys(D(), run.id, 'Escape');
    await measured(run, isPlain, 'the strip back after the page\'s full screen', { strip, bar });
    assert.deepEqual(h.programLines(app.stderr), []);
  }));
}
