'use strict';
// The window's own short notes over the page, in the real program, read from the accessibility
// bus as a screen reader reads them: the hint how to leave a page's full screen (Escape), the
// player's own (F11) and a locked pointer (Escape), the zoom's percentage at each change (and
// the zoom kept for the site at the next start), the note after a crash recovery; in both
// languages. None of them takes the focus from the page.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const h = require('./lib/harness');
const atspi = require('./lib/atspi');
const demo = require('../../demo-site/server.js');

let tableLoads = 0;
const PAGES = {
  '/table': () => {
    tableLoads += 1;
    return demo.page('Ludora — стол', `
<button id="enter" style="width:300px;height:120px">Во весь экран</button>
<button id="lock" style="width:300px;height:120px">Захватить указатель</button>
<input id="chat" style="width:300px">
<script>
document.getElementById('enter').onclick = () => document.documentElement.requestFullscreen();
document.getElementById('lock').onclick = () => document.getElementById('lock').requestPointerLock();
</script>`);
  },
};
const TABLE = `${h.SITE_URL}table`;

const TEXTS = {
  ru: {
    lang: 'ru_RU.UTF-8',
    pageFullScreen: 'Чтобы выйти из полноэкранного режима, нажмите Esc',
    userFullScreen: 'Чтобы выйти из полноэкранного режима, нажмите F11',
    pointer: 'Чтобы показать курсор, нажмите Esc',
    zoomIn: '110\u00a0%',
    zoomOut: '90\u00a0%',
    reloaded: 'Страница перестала работать и была загружена снова',
  },
  en: {
    lang: 'en_US.UTF-8',
    pageFullScreen: 'Press Esc to exit full screen',
    userFullScreen: 'Press F11 to exit full screen',
    pointer: 'Press Esc to show your cursor',
    zoomIn: '110%',
    zoomOut: '90%',
    reloaded: 'The page stopped working and was loaded again',
  },
};

// Screenshots of each note, looked at by the developer (not compared here).
const shots = process.env.LUDORA_SCREENSHOTS || path.join(os.tmpdir(), 'ludora-e2e-shots', 'program_notes');
fs.mkdirSync(shots, { recursive: true });

const display = h.suite({ pages: PAGES });

async function loaded(app, address) {
  const page = await h.mainPage(app, (u) => u === address);
  await h.waitFor(() => page.evaluate(() => document.readyState === 'complete'), { what: `${address} loaded` });
  return page;
}

// The note of the window's own that shows `text` now, with its place on the screen.
function noteOnBus(bus, text) {
  const note = atspi.find(bus, (n) => n.role === 'label' && n.name === text && n.showing);
  return note ? { ...note, at: note.extents() } : null;
}

// The note is seen, over the top of the page, and the page keeps the keyboard focus.
async function seen(run, text, shot) {
  const note = await h.waitFor(() => noteOnBus(run.bus, text), { what: `the note "${text}"` });
  assert.ok(note.at.width > 0 && note.at.height > 0, 'the note has no size');
  h.x(display.display, 'import', ['-window', 'root', path.join(shots, `${shot}.png`)]);
  assert.equal(h.activeWindow(display.display), run.id, 'the note took the window\'s focus');
  assert.equal(await run.page.evaluate(() => document.hasFocus() && document.activeElement.id), 'chat',
    'the page lost the focus to the note');
}

// A real click (XTEST) in the middle of the element, on a screen at `scale`.
async function click(run, selector) {
  const at = await run.page.evaluate((s) => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => {
    const r = document.querySelector(s).getBoundingClientRect();
    resolve([(r.x + r.width / 2) * devicePixelRatio, (r.y + r.height / 2) * devicePixelRatio]);
  }))), selector);
  h.x(display.display, 'xdotool', ['windowactivate', '--sync', run.id]);
  h.x(display.display, 'xdotool', ['mousemove', '--window', run.id, String(Math.round(at[0])), String(Math.round(at[1])), 'click', '1']);
}

async function start(home, lang, scale, startOptions) {
  const bus = await atspi.startBus(home);
  const env = { ...bus.env };
  if (scale !== 1) env.QT_SCALE_FACTOR = String(scale);
  const app = await startOptions({ lang, env });
  const start = await loaded(app, h.SITE_URL);
  await start.goto(TABLE);
  const page = await loaded(app, TABLE);
  const [win] = await h.windowsShown(display.display);
  const run = { app, page, id: win.id, bus };
  await click(run, '#chat');
  await h.waitFor(() => page.evaluate(() => document.activeElement.id === 'chat'), { what: 'the chat field focused' });
  return run;
}

for (const [language, t] of Object.entries(TEXTS)) {
  for (const scale of [1, 1.5]) {
    test(`${language} at scale ${scale}: the hints how to leave full screen and show the pointer, without taking the focus`, () => h.withProgram(display.display, { app: false }, async ({ home, start: startApp }) => {
      const run = await start(home, t.lang, scale, startApp);
      try {
        await run.page.evaluate(() => document.documentElement.requestFullscreen());
        await seen(run, t.pageFullScreen, `page-full-screen-${language}-${scale}`);
        await run.page.evaluate(() => document.exitFullscreen());
        await h.waitFor(() => run.page.evaluate(() => document.fullscreenElement === null), { what: 'out of full screen' });

        h.realKeys(display.display, run.id, 'F11');
        await seen(run, t.userFullScreen, `f11-${language}-${scale}`);
        h.realKeys(display.display, run.id, 'F11');

        await click(run, '#lock');
        await h.waitFor(() => run.page.evaluate(() => document.pointerLockElement?.id === 'lock'), { what: 'the pointer locked' });
        await h.waitFor(() => noteOnBus(run.bus, t.pointer), { what: `the note "${t.pointer}"` });
        h.x(display.display, 'import', ['-window', 'root', path.join(shots, `pointer-${language}-${scale}.png`)]);
        assert.equal(h.activeWindow(display.display), run.id, 'the hint took the window\'s focus');
        h.realKeys(display.display, run.id, 'Escape');
        await h.waitFor(() => run.page.evaluate(() => document.pointerLockElement === null), { what: 'the pointer back' });
      } finally {
        run.bus.stop();
      }
    }));
  }

  for (const scale of [1, 1.5]) {
    test(`${language} at scale ${scale}: the zoom shows its percentage at each change and is the site's again at the next start`, () => h.withProgram(display.display, { app: false }, async ({ home, start: startApp }) => {
      let run = await start(home, t.lang, scale, startApp);
      try {
        h.realKeys(display.display, run.id, 'ctrl+equal');
        await seen(run, t.zoomIn, `zoom-${language}-${scale}`);
        await h.waitFor(() => run.page.evaluate((s) => Math.abs(window.devicePixelRatio - 1.1 * s) < 0.01, scale), { what: 'the page at 110 %' });
        h.realKeys(display.display, run.id, 'ctrl+minus', 'ctrl+minus');
        await h.waitFor(() => noteOnBus(run.bus, t.zoomOut), { what: `the note "${t.zoomOut}"` });
        h.realKeys(display.display, run.id, 'ctrl+equal', 'ctrl+equal', 'ctrl+equal');
        await h.waitFor(() => run.page.evaluate((s) => Math.abs(window.devicePixelRatio - 1.25 * s) < 0.01, scale), { what: 'the page at 125 %' });
      } finally {
        run.bus.stop();
      }
      await h.stopApp(run.app);
      const kept = JSON.parse(fs.readFileSync(path.join(home.dir, 'data', 'com.oru.desktop', 'site-zoom.json'), 'utf8'));
      assert.deepEqual(kept, { version: 1, origins: { [new URL(h.SITE_URL).origin]: 125 } });

      run = await start(home, t.lang, scale, startApp);
      try {
        assert.equal(await run.page.evaluate(() => window.devicePixelRatio), 1.25 * scale);
        // The local pages keep their own size.
        await run.page.goto('app://localhost/stopped.html');
        const local = await loaded(run.app, 'app://localhost/stopped.html');
        assert.equal(await local.evaluate(() => window.devicePixelRatio), scale);
      } finally {
        run.bus.stop();
      }
    }));

    test(`${language} at scale ${scale}: after a crash recovery a note says the page was loaded again`, () => h.withProgram(display.display, { app: false }, async ({ home, start: startApp }) => {
      const run = await start(home, t.lang, scale, startApp);
      try {
        tableLoads = 0;
        const cdp = await run.page.target().createCDPSession();
        await cdp.send('Runtime.evaluate', { expression: 'document.readyState' });
        cdp.send('Page.crash').catch(() => {});
        await h.waitFor(() => tableLoads === 1, { what: 'the page loaded again' });
        const page = await loaded(run.app, TABLE);
        await h.waitFor(() => noteOnBus(run.bus, t.reloaded), { what: `the note "${t.reloaded}"` });
        h.x(display.display, 'import', ['-window', 'root', path.join(shots, `reloaded-${language}-${scale}.png`)]);
        assert.equal(h.activeWindow(display.display), run.id, 'the note took the window\'s focus');
        assert.equal(await page.evaluate(() => document.activeElement === document.body), true);
      } finally {
        run.bus.stop();
      }
    }));
  }
}
