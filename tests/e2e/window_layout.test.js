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
<button id="full" onclick="document.documentElement.requestFullscreen()">весь экран</button></body></html>`,
  '/files/game': { serve(req, res) { res.writeHead(200, { 'Content-Type': 'application/octet-stream' }); res.end('1. e4 *\n'); } },
};

let display;
let site;
test.before(async () => { display = await h.startDisplay(); site = await h.startSite(PAGES); });
test.after(async () => { await site.stop(); await display.stop(); });
const D = () => display.display;

// The window's rows from the top, in the middle column: how many show the page's colour, and
// whether they are the top ones (nothing of the page below anything else).
async function rows(win) {
  const pixels = await h.windowPixels(D(), win.id);
  const x = Math.floor(pixels.width / 2);
  const isPage = (y) => pixels.at(x, y).every((c, i) => c === PAGE_COLOUR[i]);
  let page = 0;
  while (page < pixels.height && isPage(page)) page += 1;
  let rest = 0;
  for (let y = page; y < pixels.height; ++y) if (isPage(y)) rest += 1;
  return { height: pixels.height, page, others: pixels.height - page, pageBelow: rest };
}

// Once the window is as `check` wants it and its page has settled to the window's height: the
// page's rows, the other rows (`others` of them; a pixel more or less where scaling rounds), and the
// page's innerHeight in device pixels.
async function measured(run, check, what, others) {
  let last;
  try {
    return await h.waitFor(async () => {
      const win = h.managedWindow(D(), run.id);
      if (!check(win)) return null;
      const r = await rows(win);
      const inner = await run.page.evaluate(() => Math.round(window.innerHeight * devicePixelRatio));
      last = { ...r, inner, win: { width: win.width, height: win.height, states: win.states } };
      return r.height === win.height && Math.abs(r.others - others) <= (others ? 1 : 0) && r.pageBelow === 0 && Math.abs(inner - r.page) <= 1 ? last : null;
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
  test(`at a scale of ${scale} the page takes the window but for the strip, which keeps its height: default, maximised, F11, a page's full screen`, () => h.withProgram(D(), { app: false }, async ({ home, start }) => {
    const app = await start({ env: { XDG_DOWNLOAD_DIR: path.join(home.dir, 'Downloads'), ...(scale === 1 ? {} : { QT_SCALE_FACTOR: String(scale) }) } });
    const run = await onLayoutPage(app);
    assert.equal(await run.page.evaluate(() => devicePixelRatio), scale);
    const plain = await measured(run, isPlain, 'the page in the whole default window', 0);
    assert.equal(plain.page, plain.height);

    maximize(run.id);
    const wide = await measured(run, isMaximized, 'the page in the whole maximised window', 0);
    assert.ok(wide.height > plain.height, JSON.stringify({ plain, wide }));

    // A download: the strip comes at the bottom, and the page keeps the rest.
    await h.realClick(D(), run.id, run.page, '#save');
    const strip = await h.waitFor(async () => { const r = await rows(h.managedWindow(D(), run.id)); return r.others > 0 && r; },
      { what: 'the download strip' });
    const stripHeight = strip.others;
    assert.ok(stripHeight < 100 * scale, `the strip is ${stripHeight} px high`);
    await measured(run, isMaximized, 'the page above the strip, maximised', stripHeight);

    unmaximize(run.id);
    await measured(run, isPlain, 'the page above the strip in the default window', stripHeight);

    h.realKeys(D(), run.id, 'F11');
    await measured(run, isFullScreen, 'the page above the strip in F11 full screen', stripHeight);
    h.realKeys(D(), run.id, 'F11');
    await measured(run, isPlain, 'the default window after F11', stripHeight);

    // A page's full screen is the page's alone: the strip keeps out of it.
    await h.realClick(D(), run.id, run.page, '#full');
    const full = await measured(run, isFullScreen, 'the page in the whole screen', 0);
    assert.equal(full.page, SCREEN.height);
    h.realKeys(D(), run.id, 'Escape');
    await measured(run, isPlain, 'the strip back after the page\'s full screen', stripHeight);
    assert.deepEqual(h.programLines(app.stderr), []);
  }));
}
