'use strict';
// Permission prompts and desktop notifications in the real program: the bar above the page, the
// remembered answers and their file, and the site's notifications on a D-Bus session bus of the
// test's own with a recording notification service.
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const h = require('./lib/harness');
const { startSessionBus, startNotificationService } = require('./lib/desktop_bus');

const SITE = h.SITE_URL;
const SITE_ORIGIN = SITE.replace(/\/$/, '');
const OTHER = `http://127.0.0.1:${h.OTHER_PORT}/`;
// The bar's colours (the splash page's): its background, the "Allow" and the "Block" buttons.
const BAR = [0x24, 0x24, 0x2c];
const ALLOW = [0x5f, 0x4c, 0xfe];
const BLOCK = [0x3a, 0x3a, 0x44];
// After a sign that a request was answered, how long to watch for a bar that should not come.
const SETTLE_MS = 1000;

const SITE_SCRIPT = `
window.events = [];
window.ask = (kind) => kind === 'notifications'
  ? Notification.requestPermission()
  : new Promise((resolve) => navigator.geolocation.getCurrentPosition(
    () => resolve('position'), (e) => resolve('error ' + e.code)));
window.notify = (title, options) => {
  const n = new Notification(title, options);
  for (const type of ['show', 'click', 'close', 'error']) n.addEventListener(type, () => events.push(type + ':' + title));
  window.lastNotification = n;
};
`;

const pages = {
  '/': () => `<!doctype html><html lang="ru"><head><meta charset="utf-8"><title>Стол</title>
<style>body{background:#1b1b22;color:#eee;margin:2rem;font-family:sans-serif}</style></head>
<body><h1>Стол 7</h1><iframe id="other" src="${OTHER}frame" allow="geolocation"></iframe>
<script>${SITE_SCRIPT}</script></body></html>`,
  '/frame': () => `<!doctype html><meta charset="utf-8"><body>other origin<script>${SITE_SCRIPT}</script>`,
  '/second': () => `<!doctype html><meta charset="utf-8"><title>Второй</title><body><script>${SITE_SCRIPT}</script>`,
  '/icon.svg': () => '',
};

let display;
let site;
test.before(async () => {
  display = await h.startDisplay();
  site = await h.startSite(pages);
});
test.after(async () => {
  await site.stop();
  await display.stop();
});
const D = () => display.display;
const xdotool = (...args) => h.x(D(), 'xdotool', args).trim();

function answersFile(home) { return path.join(home.dir, 'data', 'com.oru.desktop', 'site-permissions.json'); }

function answersText(entries) {
  const inner = Object.entries(entries).map(([kind, answer]) => `      "${kind}": "${answer}"`).join(',\n');
  return `{\n  "version": 1,\n  "origins": {\n    "${SITE_ORIGIN}": {\n${inner}\n    }\n  }\n}\n`;
}

// One run of the program on `bus` (none: the program has no session bus at all).
async function start(home, bus) {
  const env = bus ? { DBUS_SESSION_BUS_ADDRESS: bus.address } : {};
  const app = await h.startApp(D(), home, { env });
  const page = await h.mainPage(app, (u) => u === SITE);
  await page.waitForFunction(() => typeof window.ask === 'function');
  const win = await h.waitFor(() => h.programWindows(D())[0], { what: 'the window' });
  return { app, page, win };
}

// The window's pixels as X has them (the bar is the program's, outside the page).
function windowPixels(win) {
  const info = h.windowInfo(D(), win.id);
  const raw = execFileSync('import', ['-window', win.id, '-depth', '8', 'rgb:-'],
    { env: { ...process.env, DISPLAY: D() }, maxBuffer: 64 * 1024 * 1024 });
  return { width: info.width, height: info.height, at: (x, y) => [...raw.subarray((y * info.width + x) * 3, (y * info.width + x) * 3 + 3)] };
}

function box(pixels, colour, rows) {
  let left = Infinity, right = -1, top = Infinity, bottom = -1;
  for (let y = 0; y < rows; ++y) {
    for (let x = 0; x < pixels.width; ++x) {
      const p = pixels.at(x, y);
      if (p[0] === colour[0] && p[1] === colour[1] && p[2] === colour[2]) {
        left = Math.min(left, x); right = Math.max(right, x); top = Math.min(top, y); bottom = Math.max(bottom, y);
      }
    }
  }
  return right < 0 ? null : { left, right, top, bottom, x: Math.round((left + right) / 2), y: Math.round((top + bottom) / 2) };
}

// The bar as a screenshot shows it: its strip at the top of the window and its two buttons.
function barOnScreen(win) {
  const pixels = windowPixels(win);
  const strip = box(pixels, BAR, 80);
  const allow = box(pixels, ALLOW, 80);
  const block = box(pixels, BLOCK, 80);
  if (!strip || !allow || !block || strip.left !== 0 || strip.top !== 0) return null;
  return { strip, allow, block, close: { x: Math.round((block.right + pixels.width) / 2), y: block.y } };
}

async function waitForBar(win) {
  return h.waitFor(() => barOnScreen(win), { what: 'the permission bar' });
}

async function noBarFor(win, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    assert.equal(barOnScreen(win), null, 'no permission bar');
    await h.sleep(100);
  }
}

// A real click (XTEST) at a point of the window, without activating it first.
function clickAt(win, point) {
  xdotool('mousemove', '--window', win.id, String(point.x), String(point.y), 'click', '1');
}

// Starts a request in the page; its answer lands in window.answer.
async function ask(page, kind) {
  await page.evaluate((k) => { window.answer = null; window.ask(k).then((a) => { window.answer = a; }); }, kind);
}
async function answerOf(page) {
  return h.waitFor(() => page.evaluate(() => window.answer), { what: 'the page to get its answer' });
}

test('the site asks for notifications: the bar, "Allow", the desktop notification, a click, and "granted" after a restart', async () => {
  const home = h.makeHome();
  const bus = await startSessionBus();
  const service = await startNotificationService(bus);
  let run = await start(home, bus);
  try {
    assert.equal(await run.page.evaluate(() => Notification.permission), 'default');
    xdotool('windowactivate', '--sync', run.win.id);
    await h.waitFor(() => run.page.evaluate(() => document.hasFocus()), { what: 'the page to have the focus' });
    const heightBefore = await run.page.evaluate(() => window.innerHeight);
    await ask(run.page, 'notifications');
    const bar = await waitForBar(run.win);
    // The bar sits above the page, which gets the rest of the window, and takes no focus from it.
    assert.ok(bar.allow.right < bar.block.left && bar.block.right < bar.close.x, JSON.stringify(bar));
    await h.waitFor(async () => Math.abs(await run.page.evaluate(() => window.innerHeight) - (heightBefore - bar.strip.bottom - 1)) <= 1,
      { what: 'the page below the bar' });
    assert.equal(await run.page.evaluate(() => document.hasFocus()), true, 'the page keeps the focus');
    assert.equal(await run.page.evaluate(() => window.answer), null, 'the request waits for the person');

    clickAt(run.win, bar.allow);
    assert.equal(await answerOf(run.page), 'granted');
    assert.equal(await run.page.evaluate(() => Notification.permission), 'granted');
    await h.waitFor(() => !barOnScreen(run.win), { what: 'the bar to go' });
    assert.equal(await run.page.evaluate(() => document.hasFocus()), true, 'a click on the bar leaves the focus in the page');
    await h.waitFor(() => fs.existsSync(answersFile(home)) && fs.readFileSync(answersFile(home), 'utf8') === answersText({ notifications: 'allow' }),
      { what: 'the remembered answer in its file' });

    const since = service.calls.length;
    await run.page.evaluate(() => window.notify('Ваш ход', { body: 'Стол 7' }));
    const notify = await service.waitForCall((c) => c.call === 'Notify', { since });
    assert.equal(notify.summary, 'Ваш ход');
    assert.equal(notify.body, 'Стол 7');
    assert.equal(notify.app_name, 'Ludora');
    assert.equal(notify.app_icon, 'com.oru.desktop');
    assert.equal(notify.hints['desktop-entry'], 'com.oru.desktop');
    assert.equal(notify.replaces_id, 0);
    assert.deepEqual(notify.actions, ['default', 'Открыть']);
    await h.waitFor(() => run.page.evaluate(() => window.events.includes('show:Ваш ход')), { what: 'the page\'s show event' });

    // Another program's window over ours has the focus; clicking the notification brings ours forward.
    const cover = await startCover();
    try {
      service.send({ invoke: notify.id });
      await h.waitFor(() => run.page.evaluate(() => window.events.includes('click:Ваш ход')), { what: 'the page\'s click event' });
      await h.waitFor(() => h.activeWindow(D()) === run.win.id && h.topWindow(D()) === run.win.id,
        { what: 'the window to come forward' });
      // The desktop closed it after the click: the page hears of that too.
      await h.waitFor(() => run.page.evaluate(() => window.events.includes('close:Ваш ход')), { what: 'the page\'s close event' });
    } finally {
      cover.stop();
    }

    await h.stopApp(run.app);
    run = await start(home, bus);
    assert.equal(await run.page.evaluate(() => Notification.permission), 'granted');
    await ask(run.page, 'notifications');
    assert.equal(await answerOf(run.page), 'granted');
    await noBarFor(run.win, SETTLE_MS);
    assert.deepEqual(h.programLines(run.app.stderr), []);
  } finally {
    await h.stopApp(run.app);
    service.stop();
    bus.stop();
    home.remove();
  }
});

// Another client's window over the program's, with the focus.
async function startCover() {
  const title = `cover-${process.pid}-${Date.now()}`;
  const child = spawn('xmessage', ['-title', title, '-geometry', '1920x1080+0+0', 'another program'], {
    env: { ...process.env, DISPLAY: D() }, stdio: 'ignore',
  });
  const id = await h.waitFor(() => { try { return xdotool('search', '--name', `^${title}$`).split('\n')[0]; } catch { return null; } },
    { what: 'the covering window' });
  xdotool('windowactivate', '--sync', id);
  h.x(D(), 'xprop', ['-id', id, '-f', '_NET_WM_USER_TIME', '32c', '-set', '_NET_WM_USER_TIME', String(0x7ffffff0)]);
  await h.waitFor(() => h.activeWindow(D()) === id && h.topWindow(D()) === id, { what: 'the cover to have the focus' });
  return { id, stop() { child.kill(); } };
}
