'use strict';
// The program natively on Wayland, under a headless sway: the app id, coming forward through
// xdg-activation (a later start, a notification click), the window-state file, full screen, the
// permission bar and an output at scale 2.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const h = require('./lib/harness');
const atspi = require('./lib/atspi');
const { startNotificationService } = require('./lib/notification_service');
const { startCompositor } = require('./lib/wayland');

const SITE = h.SITE_URL;
const pages = {
  '/': () => `<!doctype html><html lang="ru"><head><meta charset="utf-8"><title>Стол</title>
<style>body{background:#1b1b22;color:#eee;margin:2rem;font:20px sans-serif}</style></head>
<body><h1>Стол 7</h1><p>Ваш ход: положите карту.</p><script>
window.events = [];
window.notify = (title) => {
  const n = new Notification(title);
  for (const type of ['show', 'click']) n.addEventListener(type, () => events.push(type + ':' + title));
};
</script></body></html>`,
};

let compositor;
let site;
test.before(async () => {
  compositor = await startCompositor();
  site = await h.startSite(pages);
});
test.after(async () => {
  await site?.stop();
  compositor?.stop();
});
// Each test begins on the workspace where new windows open.
test.beforeEach(() => { compositor.swaymsg('workspace', '1'); });

// No X display: the program is in a Wayland session, and Qt chooses its platform.
const inSession = (more = {}) => ({ ...more, env: { ...compositor.env, ...more.env } });

function stateRecord(fields) {
  const place = { x: 300, y: 200, ...fields };
  const record = { width: 1200, height: 700, ...place, prev_x: place.x, prev_y: place.y, maximized: false, visible: true, decorated: true, fullscreen: false, ...fields };
  const lines = Object.entries(record).map(([k, v]) => `    "${k}": ${v}`).join(',\n');
  return `{\n  "main": {\n${lines}\n  }\n}`;
}
function writeState(home, fields) {
  fs.mkdirSync(home.configFolder, { recursive: true });
  fs.writeFileSync(home.stateFile, stateRecord(fields));
}
const savedState = (home) => JSON.parse(fs.readFileSync(home.stateFile, 'utf8')).main;

async function sitePage(app) {
  return h.mainPage(app, (u) => u === SITE);
}

// Another workspace, empty: the program's window is left without the focus, off screen.
function lookAway() {
  compositor.swaymsg('workspace', '2');
}

test('natively on Wayland: the app id names the desktop entry, the site page shows, the window has the focus', async () => {
  await h.withProgram(undefined, inSession(), async ({ app }) => {
    const page = await sitePage(app);
    const view = await compositor.viewOf(app.child.pid, (v) => v.focused, 'the focused window');
    assert.equal(view.shell, 'xdg_shell', 'a Wayland window, not XWayland\'s');
    assert.equal(view.app_id, 'com.oru.desktop');
    assert.equal(await page.evaluate(() => document.title), 'Стол');
    assert.deepEqual(h.programLines(app.stderr), []);
  });
});

test('a later start with an activation token brings the window forward', async () => {
  await h.withProgram(undefined, inSession(), async ({ app, start }) => {
    const page = await sitePage(app);
    await compositor.viewOf(app.child.pid, (v) => v.focused, 'the focused window');
    await page.evaluate(() => { window.sameDocument = true; });

    lookAway();
    await compositor.viewOf(app.child.pid, (v) => !v.focused, 'the window without the focus');
    const later = await start(inSession({ devtools: false, env: { XDG_ACTIVATION_TOKEN: compositor.token() } }));
    assert.deepEqual(await later.exited, { code: 0, signal: null });
    assert.deepEqual(h.programLines(later.stderr + later.stdout), []);
    await compositor.viewOf(app.child.pid, (v) => v.focused, 'the window to come forward');
    await h.waitFor(() => page.evaluate(() => document.hasFocus()), { what: 'the page to have the keyboard focus' });
    assert.equal(await page.evaluate(() => window.sameDocument), true);
    assert.equal(compositor.views().filter((v) => v.pid === app.child.pid).length, 1);
  });
});

test('the user\'s QT_QPA_PLATFORM holds in a Wayland session: xcb without an X display stops with one line', async () => {
  await h.withProgram(undefined, inSession({ app: false }), async ({ start }) => {
    const app = await start(inSession({ devtools: false, env: { QT_QPA_PLATFORM: 'xcb' } }));
    assert.deepEqual(await app.exited, { code: 101, signal: null });
    assert.match(app.stderr, h.NO_DISPLAY_LINE);
    assert.equal(compositor.views().some((v) => v.pid === app.child.pid), false);
  });
});

test('a Wayland session whose compositor Qt cannot reach natively: the window runs on the X server (XWayland there), named the same', async () => {
  const x = await h.startDisplay();
  try {
    // Qt's choice in a Wayland session is Wayland first, then X: a socket that nobody serves
    // stands for a missing Wayland platform plugin here, and Xvfb for the session's XWayland.
    await h.withProgram(x.display, { env: { XDG_SESSION_TYPE: 'wayland', WAYLAND_DISPLAY: 'wayland-nobody' } }, async ({ app }) => {
      await sitePage(app);
      const [win] = await h.windowsShown(x.display);
      assert.match(h.x(x.display, 'xprop', ['-id', win.id, 'WM_CLASS']), /"com\.oru\.desktop"/);
      assert.deepEqual(h.programLines(app.stderr), []);
    });
  } finally {
    await x.stop();
  }
});

test('the state file on Wayland: the saved place is kept (a Wayland window cannot know it), the size is the window\'s', async () => {
  await h.withProgram(undefined, inSession({ app: false }), async ({ home, start }) => {
    writeState(home, { width: 1200, height: 700, x: 300, y: 200 });
    const app = await start(inSession());
    await sitePage(app);
    await compositor.viewOf(app.child.pid, (v) => v.rect.width === 1200 && v.rect.height === 700, 'the saved size');
    compositor.swaymsg(`[pid=${app.child.pid}]`, 'resize', 'set', '1100', '650');
    await compositor.viewOf(app.child.pid, (v) => v.rect.width === 1100 && v.rect.height === 650, 'the new size');
    await h.stopApp(app);
    assert.deepEqual(savedState(home), { width: 1100, height: 650, x: 300, y: 200, prev_x: 300, prev_y: 200, maximized: false, visible: true, decorated: true, fullscreen: false });
  });
});

test('full screen by F11 on Wayland: closed in it, the window comes back full screen, and F11 returns it to its own size', async () => {
  await h.withProgram(undefined, inSession({ app: false }), async ({ home, start }) => {
    writeState(home, { width: 1100, height: 650, x: 250, y: 150 });
    let app = await start(inSession());
    let page = await sitePage(app);
    await compositor.viewOf(app.child.pid, (v) => v.focused && v.rect.width === 1100, 'the focused window at its size');
    compositor.keys('-k', 'F11');
    await compositor.viewOf(app.child.pid, (v) => v.fullscreen_mode === 1 && v.rect.width === 1920 && v.rect.height === 1080, 'full screen');
    await h.waitFor(async () => (await page.evaluate(() => window.innerWidth)) === 1920, { what: 'the page across the screen' });
    await h.stopApp(app);
    assert.deepEqual(savedState(home), { width: 1100, height: 650, x: 250, y: 150, prev_x: 250, prev_y: 150, maximized: false, visible: true, decorated: true, fullscreen: true });

    app = await start(inSession());
    page = await sitePage(app);
    await compositor.viewOf(app.child.pid, (v) => v.focused && v.fullscreen_mode === 1, 'full screen again');
    compositor.keys('-k', 'F11');
    await compositor.viewOf(app.child.pid, (v) => v.fullscreen_mode === 0 && v.rect.width === 1100 && v.rect.height === 650, 'the window at its own size');
    await h.waitFor(async () => (await page.evaluate(() => window.innerWidth)) === 1100, { what: 'the page at the window\'s width' });
    await h.stopApp(app);
    assert.deepEqual(savedState(home), { width: 1100, height: 650, x: 250, y: 150, prev_x: 250, prev_y: 150, maximized: false, visible: true, decorated: true, fullscreen: false });
  });
});

test('on Wayland the permission bar shows over the page, and a notification click with a token brings the window forward', async () => {
  const home = h.makeHome();
  const bus = await atspi.startBus(home, { accessibilityOnly: true });
  const service = await startNotificationService(bus);
  let app;
  try {
    app = await h.startApp(undefined, home, inSession({ env: bus.env }));
    const page = await sitePage(app);
    await compositor.viewOf(app.child.pid, (v) => v.focused, 'the focused window');
    await page.waitForFunction(() => typeof window.notify === 'function');
    const heightBefore = await page.evaluate(() => window.innerHeight);
    await page.evaluate(() => { Notification.requestPermission().then((a) => { window.answer = a; }); });
    const shown = (role, name) => atspi.find(bus, (n) => n.role === role && n.showing && n.name === name);
    await h.waitFor(() => shown('push button', 'Разрешить'), { what: 'the bar\'s "Разрешить"' });
    // The bar lies over the top of the page: the page keeps its size.
    assert.equal(await page.evaluate(() => window.innerHeight), heightBefore);
    if (process.env.LUDORA_E2E_SCREENSHOTS) compositor.screenshot(path.join(process.env.LUDORA_E2E_SCREENSHOTS, 'wayland-bar.png'));
    // The headless compositor has no pointer to click with: the answer comes through the
    // button's accessible action, as a screen reader's user gives it.
    const allow = shown('push button', 'Разрешить');
    bus.call(allow.dest, allow.path, 'org.a11y.atspi.Action.DoAction', '0');
    await h.waitFor(() => page.evaluate(() => window.answer), { what: 'the answer' });
    assert.equal(await page.evaluate(() => window.answer), 'granted');
    await h.waitFor(() => !shown('push button', 'Разрешить'), { what: 'the bar to go' });

    const since = service.calls.length;
    await page.evaluate(() => window.notify('Ваш ход'));
    const notify = await service.waitForCall((c) => c.call === 'Notify', { since });
    lookAway();
    await compositor.viewOf(app.child.pid, (v) => !v.focused, 'the window without the focus');
    service.send({ invoke: notify.id, token: compositor.token() });
    await h.waitFor(() => page.evaluate(() => window.events.includes('click:Ваш ход')), { what: 'the page\'s click event' });
    await compositor.viewOf(app.child.pid, (v) => v.focused, 'the window to come forward');
  } finally {
    if (app) await h.stopApp(app);
    service.stop();
    bus.stop();
    home.remove();
  }
});

test('an output at scale 2: the window has its size in logical pixels, the page twice the pixels, and the file physical pixels', async () => {
  const hidpi = await startCompositor({ scale: 2 });
  try {
    await h.withProgram(undefined, { env: hidpi.env, app: false }, async ({ home, start }) => {
      const app = await start({ env: hidpi.env });
      const page = await sitePage(app);
      // The configured 1280 × 800 logical pixels, on a 3840 × 2160 output of 1920 × 1080 logical.
      const view = await hidpi.viewOf(app.child.pid, (v) => v.focused, 'the focused window');
      assert.deepEqual([view.rect.width, view.rect.height], [1280, 800]);
      // The page draws in the output's pixels: its CSS pixel is two of them.
      const seen = await page.evaluate(() => ({ ratio: window.devicePixelRatio, width: window.innerWidth, height: window.innerHeight }));
      assert.deepEqual(seen, { ratio: 2, width: 1280, height: 800 });
      if (process.env.LUDORA_E2E_SCREENSHOTS) hidpi.screenshot(path.join(process.env.LUDORA_E2E_SCREENSHOTS, 'wayland-scale2.png'));
      await h.stopApp(app);
      // A first start: the place is the configured one, centred (the frame Qt counts around the
      // window before it is shown takes a logical pixel), not 0,0.
      const saved = savedState(home);
      assert.deepEqual([saved.width, saved.height], [2560, 1600]);
      assert.ok(Math.abs(saved.x - 640) <= 2 && Math.abs(saved.y - 280) <= 2, `the place ${saved.x},${saved.y}`);
    });
  } finally {
    hidpi.stop();
  }
});
