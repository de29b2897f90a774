'use strict';
// Permission prompts and desktop notifications in the real program: the bar above the page, the
// remembered answers and their file, and the site's notifications on a D-Bus session bus of the
// test's own with a recording notification service.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const { spawnSync } = require('child_process');
const path = require('path');
const h = require('./lib/harness');
const atspi = require('./lib/atspi');
const { startNotificationService } = require('./lib/notification_service');
const prompt = require('./lib/prompt_bar');

const SITE = h.SITE_URL;
const SITE_ORIGIN = SITE.replace(/\/$/, '');
const OTHER = `http://127.0.0.1:${h.OTHER_PORT}/`;

const SITE_SCRIPT = `
window.events = [];
window.ask = (kind) => kind === 'notifications'
  ? Notification.requestPermission()
  : new Promise((resolve) => navigator.geolocation.getCurrentPosition(
    () => resolve('position'), (e) => resolve('error ' + e.code), { timeout: 1500 }));
window.read = () => navigator.clipboard.readText().then((text) => 'text:' + text, (e) => e.name);
window.readItems = () => navigator.clipboard.read().then((items) => items[0].getType('text/plain'))
  .then((blob) => blob.text()).then((text) => 'text:' + text, (e) => e.name);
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
  // A page that hands its clipboard reading on to another origin's frame.
  '/delegating': () => `<!doctype html><meta charset="utf-8"><title>Стол</title>
<body><iframe id="delegated" src="${OTHER}delegated" allow="clipboard-read"></iframe><script>${SITE_SCRIPT}</script>`,
  '/frame': () => `<!doctype html><meta charset="utf-8"><body>other origin<script>${SITE_SCRIPT}</script>`,
  // Another origin's frame to which the site hands on its clipboard reading.
  '/delegated': () => `<!doctype html><meta charset="utf-8"><body>other origin, may read<script>${SITE_SCRIPT}</script>`,
  '/second': () => `<!doctype html><meta charset="utf-8"><title>Второй</title><body><script>${SITE_SCRIPT}</script>`,
  '/icon.svg': () => '',
  // A navigation that leaves the page in place.
  '/nothing': () => ({ status: 204, body: '' }),
};

const display = h.suite({ pages });
const D = () => display.display;
const xdotool = (...args) => h.x(D(), 'xdotool', args).trim();

function answersFile(home) { return path.join(home.dir, 'data', 'com.oru.desktop', 'site-permissions.json'); }

// The file's version is the oldest that knows every kind in it: clipboard answers came with 2.
function answersText(entries) {
  const inner = Object.entries(entries).map(([kind, answer]) => `      "${kind}": "${answer}"`).join(',\n');
  const version = 'clipboard-read' in entries ? 2 : 1;
  return `{\n  "version": ${version},\n  "origins": {\n    "${SITE_ORIGIN}": {\n${inner}\n    }\n  }\n}\n`;
}

// A session bus for the runs of one home: it starts no desktop daemon of the machine's, only
// the accessibility bus through which the test reads the bar's words (and those of `startable`).
const startBus = (home, startable = {}) => atspi.startBus(home, { accessibilityOnly: true, startable });

// Waits for the file of remembered answers to hold exactly `entries` of the site.
async function rememberedInFile(home, entries) {
  const file = answersFile(home);
  await h.waitFor(() => fs.existsSync(file) && fs.readFileSync(file, 'utf8') === answersText(entries),
    { what: `the remembered answers ${JSON.stringify(entries)} in their file` });
}

// One run of the program on `bus` (none: the program has no session bus at all), in the
// harness's Russian locale unless `lang` says otherwise.
async function start(home, bus, lang) {
  const env = bus ? bus.env : {};
  const app = await h.startApp(D(), home, lang ? { env, lang } : { env });
  const page = await h.mainPage(app, (u) => u === SITE);
  await page.waitForFunction(() => typeof window.ask === 'function');
  const win = await h.waitFor(() => h.programWindows(D())[0], { what: 'the window' });
  return { app, page, win };
}

const barOnScreen = (win) => prompt.barOnScreen(D(), win);

// The bar, once its answers take input.
async function waitForBar(win) {
  return prompt.armedBar(D(), win);
}

// The program puts a bar up as it decides over a request, before the page hears its answer: once
// `page` (a page or a frame) has painted two frames after that, the window shows any bar there is.
async function paintedTwice(page) {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

async function noBar(page, win) {
  await paintedTwice(page);
  assert.equal(await barOnScreen(win), null, 'no permission bar');
}

// A real click (XTEST) at a point of the window, without activating it first.
function clickAt(win, point) {
  xdotool('mousemove', '--window', win.id, String(point.x), String(point.y), 'click', '1');
}

// The program started again in the same home: the site's notifications are `answer` at once,
// and a request gets that answer without a bar.
async function answeredAgainAfterRestart(c, answer) {
  await h.stopApp(c.run.app);
  c.run = await start(c.home, c.bus);
  assert.equal(await c.run.page.evaluate(() => Notification.permission), answer);
  await ask(c.run.page, 'notifications');
  assert.equal(await answerOf(c.run.page), answer);
  await noBar(c.run.page, c.run.win);
}

// Runs `body` with a home (`granted`: the site's notifications were allowed before), its bus
// (which can start the services of `startable`), a recording notification service (`service`)
// and one run of the program in `c.run` (a body may replace it); ends them all whatever happens.
async function withRun({ granted = false, service: withService = false, lang, startable } = {}, body) {
  const home = granted ? grantedHome() : h.makeHome();
  const bus = await startBus(home, startable);
  const c = { home, bus, service: null, run: null };
  try {
    if (withService) c.service = await startNotificationService(bus);
    c.run = await start(home, bus, lang);
    await body(c);
  } finally {
    if (c.run) await h.stopApp(c.run.app);
    if (c.service) c.service.stop();
    bus.stop();
    home.remove();
  }
}

// Starts a request in the page; its answer lands in window.answer.
async function ask(page, kind) {
  await page.evaluate((k) => { window.answer = null; window.ask(k).then((a) => { window.answer = a; }); }, kind);
}
async function answerOf(page) {
  return h.waitFor(() => page.evaluate(() => window.answer), { what: 'the page to get its answer' });
}

test('the site asks for notifications: the bar, "Allow", the desktop notification, a click, and "granted" after a restart', async () => {
  await withRun({ service: true }, async (c) => {
    const { home, bus, service } = c;
    assert.equal(await c.run.page.evaluate(() => Notification.permission), 'default');
    xdotool('windowactivate', '--sync', c.run.win.id);
    await h.waitFor(() => c.run.page.evaluate(() => document.hasFocus()), { what: 'the page to have the focus' });
    const heightBefore = await c.run.page.evaluate(() => window.innerHeight);
    await ask(c.run.page, 'notifications');
    const bar = await waitForBar(c.run.win);
    // The bar lies over the top of the page, which keeps its size, and takes no focus from it.
    assert.ok(bar.allow.right < bar.block.left && bar.block.right < bar.close.x, JSON.stringify(bar));
    assert.equal(await c.run.page.evaluate(() => window.innerHeight), heightBefore, 'the page keeps its height');
    assert.equal(await c.run.page.evaluate(() => document.hasFocus()), true, 'the page keeps the focus');
    assert.equal(await c.run.page.evaluate(() => window.answer), null, 'the request waits for the person');
    // Its words, as a screen reader reads them, and its "Allow" where the screenshot has it.
    const shown = (role, name) => atspi.find(bus, (n) => n.role === role && n.showing && n.name === name);
    await h.waitFor(() => shown('label', `${SITE_ORIGIN} хочет показывать уведомления`), { what: 'the bar\'s question' });
    const allow = shown('push button', 'Разрешить');
    assert.ok(allow && shown('push button', 'Блокировать') && shown('push button', 'Не сейчас'), 'the bar\'s answers');
    const at = allow.extents();
    const origin = h.windowInfo(D(), c.run.win.id);
    assert.ok(Math.abs(at.x + at.width / 2 - (origin.x + bar.allow.x)) <= 3 && Math.abs(at.y + at.height / 2 - (origin.y + bar.allow.y)) <= 3,
      `"Разрешить" at ${JSON.stringify(at)}, the accent colour at ${JSON.stringify(bar.allow)} of ${JSON.stringify(origin)}`);

    clickAt(c.run.win, bar.allow);
    assert.equal(await answerOf(c.run.page), 'granted');
    assert.equal(await c.run.page.evaluate(() => Notification.permission), 'granted');
    await h.waitFor(async () => !(await barOnScreen(c.run.win)), { what: 'the bar to go' });
    assert.equal(await c.run.page.evaluate(() => document.hasFocus()), true, 'a click on the bar leaves the focus in the page');
    await rememberedInFile(home, { notifications: 'allow' });

    const since = service.calls.length;
    await c.run.page.evaluate(() => window.notify('Ваш ход', { body: 'Стол 7' }));
    const notify = await service.waitForCall((c) => c.call === 'Notify', { since });
    assert.equal(notify.summary, 'Ваш ход');
    assert.equal(notify.body, 'Стол 7');
    assert.equal(notify.app_name, 'Ludora');
    assert.equal(notify.app_icon, 'com.oru.desktop');
    assert.equal(notify.hints['desktop-entry'], 'com.oru.desktop');
    assert.equal(notify.replaces_id, 0);
    assert.deepEqual(notify.actions, ['default', 'Открыть']);
    await h.waitFor(() => c.run.page.evaluate(() => window.events.includes('show:Ваш ход')), { what: 'the page\'s show event' });

    // Another program's window over ours has the focus; clicking the notification brings ours
    // forward with the click's token, which on X11 is a startup-notification id that the window
    // then names as the request it answers.
    const cover = await h.startCover(D());
    try {
      const token = `notification-service-${process.pid}_TIME${0x7ffffff0}`;
      await service.send({ invoke: notify.id, token });
      await h.waitFor(() => c.run.page.evaluate(() => window.events.includes('click:Ваш ход')), { what: 'the page\'s click event' });
      await h.waitFor(() => h.activeWindow(D()) === c.run.win.id && h.topWindow(D()) === c.run.win.id,
        { what: 'the window to come forward' });
      const startupId = () => h.x(D(), 'xprop', ['-id', c.run.win.id, '-notype', '_NET_STARTUP_ID']);
      await h.waitFor(() => startupId().includes(`"${token}"`), { what: 'the window to name the click\'s token' });
      // The desktop closed it after the click: the page hears of that too.
      await h.waitFor(() => c.run.page.evaluate(() => window.events.includes('close:Ваш ход')), { what: 'the page\'s close event' });
    } finally {
      cover.stop();
    }

    await answeredAgainAfterRestart(c, 'granted');
    assert.deepEqual(h.programLines(c.run.app.stderr), []);
  });
});

test('"Block" is remembered; closing the bar or leaving the page answers "not now" for that request only', async () => {
  await withRun({}, async (c) => {
    const { home } = c;
    // Closed: denied this time, nothing remembered, the next request asks again.
    await ask(c.run.page, 'notifications');
    clickAt(c.run.win, (await waitForBar(c.run.win)).close);
    assert.equal(await answerOf(c.run.page), 'denied');
    assert.equal(await c.run.page.evaluate(() => Notification.permission), 'default');
    assert.equal(fs.existsSync(answersFile(home)), false);

    // Leaving the page: the bar goes, the request is denied, the next page asks again.
    await ask(c.run.page, 'notifications');
    await waitForBar(c.run.win);
    // A move within the document (history.pushState, a fragment) is no new page: the bar stays.
    // The title set after the moves reaches the window after the program has seen them.
    const moved = `Стол 7 ${process.pid}`;
    await c.run.page.evaluate((title) => {
      history.pushState({}, '', '/table/7');
      location.hash = 'chat';
      document.title = title;
    }, moved);
    await h.waitFor(() => h.windowsTitled(D(), moved).length === 1, { what: 'the window titled after the moves' });
    await paintedTwice(c.run.page);
    assert.ok(await barOnScreen(c.run.win), 'the bar stays within the document');
    await c.run.page.evaluate((to) => { location.href = to; }, `${SITE}second`);
    await h.waitFor(async () => !(await barOnScreen(c.run.win)), { what: 'the bar to go with the page' });
    const second = await h.mainPage(c.run.app, (u) => u === `${SITE}second`);
    await second.waitForFunction(() => typeof window.ask === 'function');
    await ask(second, 'notifications');
    const bar = await waitForBar(c.run.win);

    // Blocked: denied, remembered, and denied at once after a restart.
    clickAt(c.run.win, bar.block);
    assert.equal(await answerOf(second), 'denied');
    assert.equal(await second.evaluate(() => Notification.permission), 'denied');
    await rememberedInFile(home, { notifications: 'block' });
    await answeredAgainAfterRestart(c, 'denied');
  });
});

test('geolocation goes through the same bar; a local page and another origin never show one', async () => {
  await withRun({}, async (c) => {
    const { home, bus } = c;
    await ask(c.run.page, 'geolocation');
    const bar = await waitForBar(c.run.win);
    clickAt(c.run.win, bar.allow);
    // Granted: the engine's provider then says what it can deliver (here: no position source).
    assert.match(await answerOf(c.run.page), /^(position|error 2|error 3)$/);
    await rememberedInFile(home, { geolocation: 'allow' });

    // Another origin's frame in the site's page is denied without a bar.
    const frame = await h.waitFor(() => c.run.page.frames().find((f) => f.url() === `${OTHER}frame`), { what: 'the other origin\'s frame' });
    await frame.waitForFunction(() => typeof window.ask === 'function');
    assert.equal(await frame.evaluate(() => window.ask('geolocation')), 'error 1');
    assert.equal(await frame.evaluate(() => window.ask('notifications')), 'denied');
    await noBar(c.run.page, c.run.win);
    await h.stopApp(c.run.app);

    // The local splash page (the site is down) is denied without a bar.
    await display.site.stop();
    display.site = null;
    try {
      const app = await h.startApp(D(), home, { env: bus.env });
      c.run = { app };
      const splash = await h.mainPage(app, (u) => u.startsWith('app://localhost/'));
      const win = await h.waitFor(() => h.programWindows(D())[0], { what: 'the window' });
      assert.equal(await splash.evaluate(() => Notification.requestPermission()), 'denied');
      assert.equal(await splash.evaluate(() => new Promise((resolve) => navigator.geolocation.getCurrentPosition(
        () => resolve('position'), (e) => resolve('error ' + e.code)))), 'error 1');
      await focusPage(splash, win);
      assert.equal(await splash.evaluate(() => navigator.clipboard.readText().then(() => 'read', (e) => e.name)), 'NotAllowedError');
      await noBar(splash, win);
    } finally {
      display.site = await h.startSite(pages);
    }
  });
});

// What the desktop's clipboard holds from now on (xclip keeps serving it in the background).
function setClipboard(text) {
  const put = spawnSync('sh', ['-c', 'printf %s "$TEXT" | xclip -selection clipboard'],
    { stdio: 'ignore', env: { ...process.env, DISPLAY: D(), TEXT: text } });
  assert.equal(put.status, 0, 'xclip took the text');
}

// Reads need the focus: the window is activated and the page has it.
async function focusPage(page, win) {
  xdotool('windowactivate', '--sync', win.id);
  await h.waitFor(() => page.evaluate(() => document.hasFocus()), { what: 'the page to have the focus' });
}

// Starts `count` reads of the clipboard in the page; their answers land in window.reads.
async function startReads(page, count = 1) {
  await page.evaluate((n) => {
    window.reads = null;
    Promise.all(Array.from({ length: n }, () => window.read())).then((all) => { window.reads = all; });
  }, count);
}
async function readsOf(page) {
  return h.waitFor(() => page.evaluate(() => window.reads), { what: 'the page\'s reads to be answered' });
}

// The site's page reads the clipboard, waits for no bar and gets `answer`.
async function readsAtOnce(page, win, answer) {
  await focusPage(page, win);
  await startReads(page);
  assert.deepEqual(await readsOf(page), [answer]);
  await noBar(page, win);
}

// A frame of the site's page, once its script has run, with the keyboard focus.
async function focusedFrame(page, address) {
  const frame = await h.waitFor(() => page.frames().find((f) => f.url() === address), { what: `the frame ${address}` });
  await frame.waitForFunction(() => typeof window.read === 'function');
  await frame.evaluate(() => window.focus());
  await h.waitFor(() => frame.evaluate(() => document.hasFocus()), { what: 'the frame to have the focus' });
  return frame;
}

test('reading the clipboard asks: a burst makes one bar, "Allow" gives the text, remembered across a restart', async () => {
  await withRun({}, async (c) => {
    const { home, bus } = c;
    setClipboard('Стол 7: приглашение');
    // The focus from a frame back to the page itself, where the next page then has it too.
    await focusedFrame(c.run.page, `${OTHER}frame`);
    await c.run.page.evaluate(() => document.activeElement.blur());
    await focusPage(c.run.page, c.run.win);
    await startReads(c.run.page, 1000);
    const bar = await waitForBar(c.run.win);
    const shown = (role, name) => atspi.find(bus, (n) => n.role === role && n.showing && n.name === name);
    await h.waitFor(() => shown('label', `${SITE_ORIGIN} хочет читать ваш буфер обмена`), { what: 'the bar\'s question' });
    assert.equal(await c.run.page.evaluate(() => window.reads), null, 'the reads wait for the person');
    assert.equal(await c.run.page.evaluate(() => document.hasFocus()), true, 'the page keeps the focus');

    clickAt(c.run.win, bar.allow);
    const reads = await readsOf(c.run.page);
    assert.equal(reads.length, 1000);
    assert.ok(reads.every((r) => r === 'text:Стол 7: приглашение'), reads.find((r) => r !== 'text:Стол 7: приглашение'));
    await h.waitFor(async () => !(await barOnScreen(c.run.win)), { what: 'the bar to go' });
    // One question for the whole burst: no second bar follows.
    await noBar(c.run.page, c.run.win);
    await rememberedInFile(home, { 'clipboard-read': 'allow' });

    // The document reads on without asking, whatever the clipboard holds now.
    setClipboard('Ход: дама пик');
    await readsAtOnce(c.run.page, c.run.win, 'text:Ход: дама пик');

    // A new document of the site is given the remembered answer at once, by read() as well.
    await c.run.page.evaluate((to) => { location.href = to; }, `${SITE}second`);
    const second = await h.mainPage(c.run.app, (u) => u === `${SITE}second`);
    await second.waitForFunction(() => typeof window.read === 'function');
    await focusPage(second, c.run.win);
    assert.equal(await second.evaluate(() => window.readItems()), 'text:Ход: дама пик');
    await noBar(second, c.run.win);

    await h.stopApp(c.run.app);
    c.run = await start(home, bus);
    await readsAtOnce(c.run.page, c.run.win, 'text:Ход: дама пик');

    // Another origin's frame in the allowed page, which reads now, is still refused, without a bar
    // (the engine's permissions policy).
    const frame = await focusedFrame(c.run.page, `${OTHER}frame`);
    assert.equal(await frame.evaluate(() => window.read()), 'NotAllowedError');
    await noBar(c.run.page, c.run.win);

    // A frame of another origin that the site hands its reading on to gets nothing from the
    // "Allow" of the site's origin, and makes no bar appear, nor does what it sends that looks like
    // the program's question. The engine cannot refuse one frame alone: in that page the site's own
    // document is refused as well.
    await c.run.page.evaluate((to) => { location.href = to; }, `${SITE}delegating`);
    const delegating = await h.mainPage(c.run.app, (u) => u === `${SITE}delegating`);
    const delegated = await focusedFrame(delegating, `${OTHER}delegated`);
    assert.equal(await delegated.evaluate(() => window.read()), 'NotAllowedError');
    await delegated.evaluate(() => {
      document.dispatchEvent(new CustomEvent('ludora-clipboard-ask'));
      console.info(`ludora-clipboard-question-${'0'.repeat(32)} ${'0'.repeat(32)} ${location.origin}`);
    });
    await noBar(delegated, c.run.win);
    await delegating.evaluate(() => document.activeElement.blur());
    await focusPage(delegating, c.run.win);
    assert.equal(await delegating.evaluate(() => window.read()), 'NotAllowedError');
    await noBar(delegating, c.run.win);
    assert.deepEqual(h.programLines(c.run.app.stderr), []);
  });
});

test('clipboard reading: closing the bar or leaving the page refuses this read only; "Block" is remembered', async () => {
  await withRun({}, async (c) => {
    const { home, bus } = c;
    setClipboard('Стол 7: приглашение');
    // A page script that swallows the question on its way to the program gets the refusal at once.
    await c.run.page.evaluate(() => {
      window.swallow = (e) => e.stopImmediatePropagation();
      window.addEventListener('ludora-clipboard-ask', window.swallow, true);
    });
    await readsAtOnce(c.run.page, c.run.win, 'NotAllowedError');
    await c.run.page.evaluate(() => window.removeEventListener('ludora-clipboard-ask', window.swallow, true));

    await startReads(c.run.page);
    clickAt(c.run.win, (await waitForBar(c.run.win)).close);
    assert.deepEqual(await readsOf(c.run.page), ['NotAllowedError']);
    assert.equal(fs.existsSync(answersFile(home)), false);

    // A navigation that leaves the document in place (a reply of 204) still ends the question.
    await startReads(c.run.page);
    await waitForBar(c.run.win);
    await c.run.page.evaluate((to) => { location.href = to; }, `${SITE}nothing`);
    assert.deepEqual(await readsOf(c.run.page), ['NotAllowedError']);
    await h.waitFor(async () => !(await barOnScreen(c.run.win)), { what: 'the bar to go with the navigation' });

    // The next read asks again; "Block" refuses it and every later one, also after a restart.
    await startReads(c.run.page);
    clickAt(c.run.win, (await waitForBar(c.run.win)).block);
    assert.deepEqual(await readsOf(c.run.page), ['NotAllowedError']);
    await rememberedInFile(home, { 'clipboard-read': 'block' });
    await readsAtOnce(c.run.page, c.run.win, 'NotAllowedError');
    await h.stopApp(c.run.app);
    c.run = await start(home, bus);
    await readsAtOnce(c.run.page, c.run.win, 'NotAllowedError');
  });
});

test('under an English locale the bar speaks English, by the splash page\'s rule', async () => {
  await withRun({ lang: 'en_US.UTF-8' }, async (c) => {
    await ask(c.run.page, 'geolocation');
    await waitForBar(c.run.win);
    const shown = (role, name) => atspi.find(c.bus, (n) => n.role === role && n.showing && n.name === name);
    await h.waitFor(() => shown('label', `${SITE_ORIGIN} wants to know your location`), { what: 'the bar\'s question' });
    assert.ok(shown('push button', 'Allow') && shown('push button', 'Block') && shown('push button', 'Not now'), 'the bar\'s answers');
    assert.match(await c.run.page.evaluate(() => navigator.language), /^en/);
  });
});

function linkTarget(file) { return path.join(path.dirname(file), 'answers-elsewhere.json'); }

test('a bad file of remembered answers counts as empty and is replaced; a folder in its place leaves the answer for the run', async () => {
  const cases = {
    junk: (file) => fs.writeFileSync(file, '{"version": 1, "origins": {"x": 1}} \u0000 junk'),
    huge: (file) => fs.writeFileSync(file, answersText({ notifications: 'block' }) + ' '.repeat(1024 * 1024)),
    // A link is followed: its answers are kept, and the link is replaced by a file of the program's.
    link: (file) => { fs.writeFileSync(linkTarget(file), answersText({ notifications: 'block' })); fs.symlinkSync(linkTarget(file), file); },
    folder: (file) => fs.mkdirSync(file),
  };
  for (const [name, make] of Object.entries(cases)) {
    const home = h.makeHome();
    const file = answersFile(home);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    make(file);
    const run = await start(home);
    try {
      // Nothing remembered could be read: the site is asked.
      await ask(run.page, 'geolocation');
      clickAt(run.win, (await waitForBar(run.win)).allow);
      assert.notEqual(await answerOf(run.page), 'error 1', name);
      await ask(run.page, 'geolocation');
      assert.notEqual(await answerOf(run.page), 'error 1', `${name}: the answer holds for the run`);
      await h.stopApp(run.app);
      if (name === 'folder') {
        assert.ok(fs.statSync(file).isDirectory(), 'the folder is left alone');
      } else {
        assert.equal(fs.lstatSync(file).isFile(), true, name);
        const kept = name === 'link' ? { notifications: 'block' } : {};
        assert.equal(fs.readFileSync(file, 'utf8'), answersText({ ...kept, geolocation: 'allow' }), name);
      }
      if (name === 'link') assert.equal(fs.readFileSync(linkTarget(file), 'utf8'), answersText({ notifications: 'block' }));
      assert.deepEqual(h.programLines(run.app.stderr), [], name);
    } finally {
      await h.stopApp(run.app);
      home.remove();
    }
  }
});

// A home where the site's notifications were allowed before.
function grantedHome() {
  const home = h.makeHome();
  fs.mkdirSync(path.dirname(answersFile(home)), { recursive: true });
  fs.writeFileSync(answersFile(home), answersText({ notifications: 'allow' }));
  return home;
}

async function pageEvent(page, event) {
  await h.waitFor(() => page.evaluate((e) => window.events.includes(e), event), { what: `the page's ${event} event` });
}

test('a tag replaces the desktop notification, the page\'s close() removes it, the desktop\'s closing reaches the page', async () => {
  await withRun({ granted: true, service: true }, async (c) => {
    const { service } = c;
    const first = service.calls.length;
    await c.run.page.evaluate(() => window.notify('Ход 1', { tag: 'turn', body: 'Стол 7' }));
    const one = await service.waitForCall((c) => c.call === 'Notify', { since: first });
    await pageEvent(c.run.page, 'show:Ход 1');
    await c.run.page.evaluate(() => window.notify('Ход 2', { tag: 'turn', body: 'Стол 7' }));
    const two = await service.waitForCall((c) => c.call === 'Notify' && c.summary === 'Ход 2', { since: first });
    assert.equal(two.replaces_id, one.id);
    await pageEvent(c.run.page, 'show:Ход 2');

    const beforeClose = service.calls.length;
    await c.run.page.evaluate(() => window.lastNotification.close());
    const closed = await service.waitForCall((c) => c.call === 'CloseNotification', { since: beforeClose });
    assert.equal(closed.id, two.id);

    await c.run.page.evaluate(() => window.notify('Приглашение', { body: 'Друг зовёт за стол' }));
    const invite = await service.waitForCall((c) => c.call === 'Notify' && c.summary === 'Приглашение', { since: first });
    await pageEvent(c.run.page, 'show:Приглашение');
    service.send({ dismiss: invite.id });
    await pageEvent(c.run.page, 'close:Приглашение');
    assert.deepEqual(h.programLines(c.run.app.stderr), []);
  });
});

test('hostile texts and a huge icon reach the desktop escaped, cut, without bidirectional overrides and scaled down', async () => {
  await withRun({ granted: true, service: true }, async (c) => {
    const { service } = c;
    const since = service.calls.length;
    await c.run.page.evaluate(() => {
      const canvas = document.createElement('canvas');
      canvas.width = 4000;
      canvas.height = 3000;
      canvas.getContext('2d').fillRect(0, 0, 4000, 3000);
      window.notify('<b>Ход</b>\n\u202Eдалее\u0007', { body: '<a href="x">&</a>\u0001\n'.repeat(600 * 1024), icon: canvas.toDataURL() });
    });
    const notify = await service.waitForCall((c) => c.call === 'Notify', { since, timeout: 30000 });
    assert.equal(notify.summary, '<b>Ход</b> далее ');
    // The first 1000 characters of the page's body, control characters as spaces, escaped.
    const kept = [...'<a href="x">&</a>\u0001\n'.repeat(60)].slice(0, 1000).join('').replace(/\u0001/g, ' ');
    const escaped = kept.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
    assert.equal(notify.body, `${escaped}…`);
    const image = notify.hints['image-data'];
    assert.ok(image && image.width <= 128 && image.height <= 128 && image.width === 128, JSON.stringify(image));
    assert.equal(image.bytes, image.stride * image.height);
    assert.equal(image.channels, 4);
    await pageEvent(c.run.page, 'show:<b>Ход</b>\n\u202Eдалее\u0007');
  });
});

test('with no notification service the page gets the error event and nothing is printed', async () => {
  const home = grantedHome();
  const bus = await startBus(home);
  try {
    // A session bus without the service, then a session bus that cannot be reached.
    for (const where of [bus, { env: { DBUS_SESSION_BUS_ADDRESS: `unix:path=${path.join(home.dir, 'no-bus')}` } }]) {
      const run = await start(home, where);
      try {
        await run.page.evaluate(() => window.notify('Ваш ход', { body: 'Стол 7' }));
        await pageEvent(run.page, 'error:Ваш ход');
        await run.page.evaluate(() => window.notify('Ваш ход 2', { body: 'Стол 7' }));
        await pageEvent(run.page, 'error:Ваш ход 2');
        await ask(run.page, 'notifications');
        assert.equal(await answerOf(run.page), 'denied');
        await noBar(run.page, run.win);
        await h.stopApp(run.app);
        assert.deepEqual(h.programLines(run.app.stderr), []);
        // The remembered "Allow" survives the runs without a service.
        assert.equal(fs.readFileSync(answersFile(home), 'utf8'), answersText({ notifications: 'allow' }));
      } finally {
        await h.stopApp(run.app);
      }
    }
  } finally {
    bus.stop();
    home.remove();
  }
});

test('the notification service going away: its notifications close, later ones get their error event, a request is denied; back again, they show', async () => {
  const ways = {
    // Nothing on the bus can start another.
    'no other service': {},
    // The bus can start one (a desktop's daemon with its service file) but the start fails.
    'a start that fails': { 'org.freedesktop.Notifications': '/bin/false' },
  };
  for (const [way, startable] of Object.entries(ways)) {
    await withRun({ granted: true, service: true, startable }, async (c) => {
      await c.run.page.evaluate(() => window.notify('Ход 1', { body: 'Стол 7' }));
      await pageEvent(c.run.page, 'show:Ход 1');
      c.service.stop();
      c.service = null;
      await pageEvent(c.run.page, 'close:Ход 1');
      // The next one ends: at once, or once the bus has failed to start a service for it.
      await c.run.page.evaluate(() => window.notify('Ход 2', { body: 'Стол 7' }));
      await h.waitFor(() => c.run.page.evaluate(() => window.events.some((e) => e === 'error:Ход 2' || e === 'close:Ход 2')),
        { what: `the end of a notification with the service gone (${way})` });
      // Then as when there was no service at start: the grant waits, a request is denied.
      await h.waitFor(async () => await c.run.page.evaluate(() => Notification.permission) === 'default',
        { what: `the grant to wait for a notification service (${way})` });
      await c.run.page.evaluate(() => window.notify('Ход 3', { body: 'Стол 7' }));
      await pageEvent(c.run.page, 'error:Ход 3');
      await ask(c.run.page, 'notifications');
      assert.equal(await answerOf(c.run.page), 'denied', way);
      await noBar(c.run.page, c.run.win);

      c.service = await startNotificationService(c.bus);
      await h.waitFor(async () => await c.run.page.evaluate(() => Notification.permission) === 'granted',
        { what: `the grant to hold again (${way})` });
      await c.run.page.evaluate(() => window.notify('Ход 4', { body: 'Стол 7' }));
      assert.equal((await c.service.waitForCall((n) => n.call === 'Notify')).summary, 'Ход 4');
      await pageEvent(c.run.page, 'show:Ход 4');
      assert.equal(fs.readFileSync(answersFile(c.home), 'utf8'), answersText({ notifications: 'allow' }), way);
      assert.deepEqual(h.programLines(c.run.app.stderr), [], way);
    });
  }
});

test('a flood of notifications to a slow notification service leaves at most 256 open on the desktop, the newest', async () => {
  await withRun({ granted: true, service: true }, async (c) => {
    const { service } = c;
    await service.send({ delay: 1000 });
    const count = 1000;
    const kept = Array.from({ length: 256 }, (_, i) => `flood ${count - 256 + i}`);
    const keptSorted = [...kept].sort();
    await c.run.page.evaluate((n) => { for (let i = 0; i < n; ++i) window.notify(`flood ${i}`, { body: 'Стол 7' }); }, count);
    await pageEvent(c.run.page, `show:${kept[kept.length - 1]}`);
    await h.waitFor(() => {
      const open = [...service.desktopOpen().now.values()].sort();
      return open.length === kept.length && open.every((summary, i) => summary === keptSorted[i]);
    }, { what: 'the newest 256 to be the ones open on the desktop',
      timeout: 30000, stopOn: () => service.desktopOpen().most > 256 });
    assert.ok(service.desktopOpen().most <= 256, `${service.desktopOpen().most} open at once`);
    // The page heard of every one that the limit closed.
    const events = await c.run.page.evaluate(() => window.events);
    for (let i = 0; i < count - 256; ++i) assert.ok(events.includes(`close:flood ${i}`), `close:flood ${i}`);
    assert.deepEqual(h.programLines(c.run.app.stderr), []);
  });
});

test('a notification service that never answers holds nothing up; the program delivers again once it answers', async () => {
  await withRun({ granted: true, service: true }, async (c) => {
    const { service } = c;
    await service.send({ silent: true });
    const since = service.calls.length;
    await c.run.page.evaluate(() => { for (let i = 0; i < 20; ++i) window.notify(`silent ${i}`, { body: 'x' }); });
    await service.waitForCall((c) => c.call === 'Notify' && c.summary === 'silent 19', { since });
    // The window still answers at once: a question gets its bar while the service is silent.
    await ask(c.run.page, 'geolocation');
    clickAt(c.run.win, (await waitForBar(c.run.win)).block);
    assert.equal(await answerOf(c.run.page), 'error 1');
    assert.equal(await c.run.page.evaluate(() => window.events.filter((e) => e.startsWith('show:')).length), 0);

    await service.send({ silent: false });
    await c.run.page.evaluate(() => window.notify('Ваш ход', { body: 'Стол 7' }));
    await pageEvent(c.run.page, 'show:Ваш ход');
    assert.deepEqual(h.programLines(c.run.app.stderr), []);
  });
});
