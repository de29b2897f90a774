'use strict';
// The permission bar as a player meets it, with real keys and clicks (XTEST): it lies over the top
// of the page, which never moves; its answers take input only a moment after it shows, so a
// double-click that a page sets up never grants; F6, Tab, Enter, Space and Escape work it; it
// says how many more questions wait; the page's context menu resets a remembered answer; and
// permissions.query tells what is remembered. Read as a screen reader reads it (AT-SPI), on a
// session bus of the test's own with a recording notification service.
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

const SCRIPT = `
window.answers = {};
window.ask = (kind) => {
  window.answers[kind] = null;
  const asked = kind === 'notifications' ? Notification.requestPermission()
    : new Promise((resolve) => navigator.geolocation.getCurrentPosition(() => resolve('granted'),
      (e) => resolve(e.code === 1 ? 'denied' : 'error ' + e.code), { timeout: 3000 }));
  asked.then((a) => { window.answers[kind] = a; });
};
window.state = (name) => navigator.permissions.query({ name }).then((s) => s.state);
`;

const pages = {
  // A table with a field, and a button that a page would put where the bar's "Allow" appears.
  '/table': () => `<!doctype html><html lang="ru"><head><meta charset="utf-8"><title>Стол</title>
<style>html,body{margin:0;height:100%;background:#1b1b22;color:#eee}
#trap{position:fixed;width:120px;height:40px;left:0;top:200px}</style></head>
<body><input id="field" autocomplete="off" style="margin-top:120px"><button id="trap">Играть</button>
<a id="save" href="/files/game" download="партия.pgn">партия</a><div id="plain" style="height:80px"></div>
<script>${SCRIPT}
document.getElementById('trap').onclick = () => { if (window.answers.notifications === undefined) window.ask('notifications'); };
</script></body></html>`,
  // A page that tries to cover the program's controls: the top of its viewport painted over, above everything.
  '/cover': () => `<!doctype html><html lang="ru"><head><meta charset="utf-8"><title>Стол</title>
<style>html,body{margin:0;height:100%;background:#1b1b22}
#top{position:fixed;left:0;top:0;width:100%;height:120px;background:#ff00ff;z-index:2147483647}</style></head>
<body><div id="top"></div><button id="full" style="margin-top:300px" onclick="document.documentElement.requestFullscreen()">весь экран</button>
<script>${SCRIPT}</script></body></html>`,
  '/files/game': { serve(req, res) { res.writeHead(200, { 'Content-Type': 'application/octet-stream' }); res.end('1. e4 *\n'); } },
  '/second': () => `<!doctype html><meta charset="utf-8"><title>Второй</title><body><script>${SCRIPT}</script>`,
};

const display = h.suite({ pages });
const D = () => display.display;
const xdotool = (...args) => h.x(D(), 'xdotool', args).trim();

function answersFile(home) { return path.join(home.dir, 'data', 'com.oru.desktop', 'site-permissions.json'); }
function remember(home, entries) {
  const inner = Object.entries(entries).map(([kind, answer]) => `      "${kind}": "${answer}"`).join(',\n');
  const version = 'clipboard-read' in entries ? 2 : 1;
  fs.mkdirSync(path.dirname(answersFile(home)), { recursive: true });
  fs.writeFileSync(answersFile(home), `{\n  "version": ${version},\n  "origins": {\n    "${SITE_ORIGIN}": {\n${inner}\n    }\n  }\n}\n`);
}
const rememberedNow = (home) => (fs.existsSync(answersFile(home)) ? JSON.parse(fs.readFileSync(answersFile(home), 'utf8')).origins : null);

// A run: a home (prepared by `prepare`), its bus with a notification service, and the program on
// the site's page `address`, in the Russian session unless `lang` says otherwise.
async function withBar({ address = 'table', prepare = () => {}, env = {}, lang } = {}, body) {
  const home = h.makeHome();
  prepare(home);
  const bus = await atspi.startBus(home, { accessibilityOnly: true });
  const service = await startNotificationService(bus);
  let app;
  try {
    app = await h.startApp(D(), home, {
      env: { ...bus.env, XDG_DOWNLOAD_DIR: path.join(home.dir, 'Downloads'), ...env }, ...(lang ? { lang } : {}),
    });
    const run = await h.openSitePage(D(), app, address);
    await run.page.waitForFunction(() => typeof window.ask === 'function');
    const win = h.programWindows(D()).find((w) => w.id === run.id);
    xdotool('windowactivate', '--sync', run.id);
    await body({ ...run, win, home, bus, app });
    assert.deepEqual(h.programLines(app.stderr), []);
  } finally {
    if (app) await h.stopApp(app);
    service.stop();
    bus.stop();
    home.remove();
  }
}

const answerOf = (page, kind) => h.waitFor(() => page.evaluate((k) => window.answers[k], kind), { what: `the page's answer for ${kind}` });
const bar = (win) => prompt.barOnScreen(D(), win);
const barGone = (win) => h.waitFor(async () => !(await bar(win)), { what: 'the bar to go' });
const ANSWERS = ['Разрешить', 'Блокировать', 'Не сейчас'];
const focusedAnswer = (bus) => atspi.find(bus, (n) => n.role === 'push button' && n.showing && n.focused && ANSWERS.includes(n.name))?.name ?? null;
// Whether the focus is in the download strip: on the strip or one of its controls.
const stripHasFocus = (bus) => {
  const strip = atspi.find(bus, (n) => n.role === 'frame' && n.name === 'Загрузки' && n.showing);
  return Boolean(strip && (strip.focused || atspi.showingBelow(strip).some((n) => n.focused)));
};
const pageHasFocus = (page) => page.evaluate(() => document.hasFocus());
const keys = (win, ...names) => h.realKeys(D(), win.id, ...names);
const stateBecomes = (page, name, wanted) => h.waitFor(() => page.evaluate((n) => window.state(n), name).then((s) => s === wanted),
  { what: `permissions.query of ${name} to say ${wanted}` });
const clickAt = (win, point, ...more) => xdotool('mousemove', '--window', win.id, String(point.x), String(point.y), 'click', ...more, '1');

test('a double-click that a page sets up where "Allow" appears grants nothing', () => withBar({}, async ({ page, win, home }) => {
  // Where the bar's "Allow" shows, in the window.
  await page.evaluate(() => window.ask('geolocation'));
  const shown = await prompt.armedBar(D(), win);
  clickAt(win, shown.close);
  assert.equal(await answerOf(page, 'geolocation'), 'denied');
  await barGone(win);

  // The page puts its own button there; the player double-clicks it.
  await page.evaluate(([x, y]) => {
    const trap = document.getElementById('trap');
    trap.style.left = `${x - 60}px`;
    trap.style.top = `${y - 20}px`;
  }, [shown.allow.x, shown.allow.y]);
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  clickAt(win, shown.allow, '--repeat', '2', '--delay', '120');
  // Either the page got its answer from the second click, or the bar asks still, taking input now.
  const outcome = await h.waitFor(async () => (await page.evaluate(() => window.answers.notifications)) ??
    ((await bar(win))?.armed ? 'still asked' : null), { what: 'the answer or the bar' });
  assert.equal(outcome, 'still asked', 'the second click answered nothing');
  const after = await prompt.armedBar(D(), win);
  assert.deepEqual([after.allow.x, after.allow.y], [shown.allow.x, shown.allow.y], 'the bar where it was');
  assert.equal(await page.evaluate(() => Notification.permission), 'default');
  assert.equal(rememberedNow(home), null);
  // The player's own click, once the bar takes input, answers.
  clickAt(win, after.allow);
  assert.equal(await answerOf(page, 'notifications'), 'granted');
}));

test('F6 takes the focus to the bar and back; Tab and Shift+Tab go round its answers; Escape is "not now"; Enter and Space answer', () => withBar({}, async ({ page, win, bus, home }) => {
  await page.focus('#field');
  await page.evaluate(() => window.ask('notifications'));
  await prompt.armedBar(D(), win);
  assert.equal(await pageHasFocus(page), true, 'the bar takes no focus by itself');
  keys(win, 'F6');
  await h.waitFor(() => focusedAnswer(bus) === 'Разрешить', { what: '"Разрешить" to have the focus' });
  assert.equal(await pageHasFocus(page), false);
  const goes = [['Tab', 'Блокировать'], ['Tab', 'Не сейчас'], ['Tab', 'Разрешить'], ['shift+Tab', 'Не сейчас'], ['shift+Tab', 'Блокировать']];
  for (const [key, name] of goes) {
    keys(win, key);
    await h.waitFor(() => focusedAnswer(bus) === name, { what: `${key} to ${name}` });
  }
  // F6 again: back to the page, where the field still has the focus and takes the keys.
  keys(win, 'F6');
  await h.waitFor(() => pageHasFocus(page), { what: 'the page to have the focus again' });
  xdotool('type', '--delay', '30', 'e4');
  await h.waitFor(async () => (await page.$eval('#field', (f) => f.value)) === 'e4', { what: 'the field to read e4' });
  assert.ok(await bar(win), 'the bar still asks');

  // Escape: "not now", and the focus back in the page.
  keys(win, 'F6');
  await h.waitFor(() => focusedAnswer(bus) === 'Разрешить', { what: 'the bar again' });
  keys(win, 'Escape');
  assert.equal(await answerOf(page, 'notifications'), 'denied');
  await barGone(win);
  assert.equal(await page.evaluate(() => Notification.permission), 'default', '"not now" remembers nothing');
  await h.waitFor(() => pageHasFocus(page), { what: 'the page to have the focus after Escape' });
  xdotool('type', '--delay', '30', ' e5');
  await h.waitFor(async () => (await page.$eval('#field', (f) => f.value)) === 'e4 e5', { what: 'the field to read e4 e5' });

  // Two questions: the bar says one more waits. Tab to "Блокировать" and Enter blocks the first;
  // the second follows, and Space on "Разрешить" allows it.
  await page.evaluate(() => { window.ask('notifications'); window.ask('geolocation'); });
  await prompt.armedBar(D(), win);
  await h.waitFor(() => atspi.find(bus, (n) => n.role === 'label' && n.showing && n.name === 'Ещё запросов: 1'), { what: 'the count of those waiting' });
  keys(win, 'F6', 'Tab', 'Return');
  assert.equal(await answerOf(page, 'notifications'), 'denied');
  assert.equal(await page.evaluate(() => Notification.permission), 'denied');
  await h.waitFor(() => atspi.find(bus, (n) => n.role === 'label' && n.showing && n.name === `${SITE_ORIGIN} хочет знать, где вы находитесь`),
    { what: 'the second question' });
  assert.equal(atspi.find(bus, (n) => n.role === 'label' && n.showing && n.name.startsWith('Ещё запросов')), null);
  await prompt.armedBar(D(), win);
  keys(win, 'F6', 'space');
  await stateBecomes(page, 'geolocation', 'granted');
  await barGone(win);
  await h.waitFor(() => pageHasFocus(page), { what: 'the page to have the focus after Space' });
  await h.waitFor(() => JSON.stringify(rememberedNow(home)) === JSON.stringify({ [SITE_ORIGIN]: { notifications: 'block', geolocation: 'allow' } }),
    { what: 'both answers remembered' });
}));

test('F6 goes page, bar, download strip, page; a new question under a still pointer takes no click at once', () => withBar({}, async ({ page, win, bus }) => {
  await h.realClick(D(), win.id, page, '#save');
  await h.waitFor(() => atspi.find(bus, (n) => n.role === 'frame' && n.name === 'Загрузки' && n.showing), { what: 'the download strip' });
  await page.focus('#field');
  // Two questions; the player clicks "Allow" twice: the first answers, the second lands on the
  // next question's "Allow" as it appears and answers nothing.
  await page.evaluate(() => { window.ask('geolocation'); window.ask('notifications'); });
  const first = await prompt.armedBar(D(), win);
  clickAt(win, first.allow, '--repeat', '2', '--delay', '60');
  await stateBecomes(page, 'geolocation', 'granted');
  await prompt.armedBar(D(), win);
  assert.equal(await page.evaluate(() => window.answers.notifications), null, 'the click on the new question answered nothing');

  // The cycle: page, bar, strip, page; backwards: page, strip, bar.
  keys(win, 'F6');
  await h.waitFor(() => focusedAnswer(bus) === 'Разрешить', { what: 'the bar' });
  keys(win, 'F6');
  await h.waitFor(async () => stripHasFocus(bus) && focusedAnswer(bus) === null && !(await pageHasFocus(page)), { what: 'the strip' });
  keys(win, 'F6');
  await h.waitFor(() => pageHasFocus(page), { what: 'the page' });
  keys(win, 'shift+F6');
  await h.waitFor(async () => stripHasFocus(bus) && focusedAnswer(bus) === null && !(await pageHasFocus(page)), { what: 'the strip, backwards' });
  keys(win, 'shift+F6');
  await h.waitFor(() => focusedAnswer(bus) === 'Разрешить', { what: 'the bar, backwards' });
  keys(win, 'Escape');
  assert.equal(await answerOf(page, 'notifications'), 'denied');
  await h.waitFor(() => pageHasFocus(page), { what: 'the page after Escape' });
}));

test('the context menu resets a remembered answer: the page asks again; permissions.query tells every remembered answer', () => withBar({
  prepare: (home) => remember(home, { notifications: 'allow', geolocation: 'block', 'clipboard-read': 'allow' }),
}, async ({ page, win, home, app }) => {
  const states = () => page.evaluate(async () => [await window.state('notifications'), await window.state('geolocation'), await window.state('clipboard-read')]);
  assert.deepEqual(await states(), ['granted', 'denied', 'granted']);
  // A new document of the site sees the same, and reads the clipboard without a bar.
  const put = spawnSync('sh', ['-c', 'printf %s "$TEXT" | xclip -selection clipboard'],
    { stdio: 'ignore', env: { ...process.env, DISPLAY: D(), TEXT: 'Стол 7' } });
  assert.equal(put.status, 0, 'xclip took the text');
  await page.goto(`${SITE}second`);
  const second = await h.mainPage(app, (u) => u === `${SITE}second`);
  await second.waitForFunction(() => typeof window.state === 'function');
  assert.deepEqual(await second.evaluate(async () => [await window.state('notifications'), await window.state('geolocation'), await window.state('clipboard-read')]),
    ['granted', 'denied', 'granted']);
  await h.waitFor(() => second.evaluate(() => document.hasFocus()), { what: 'the page to have the focus' });
  assert.equal(await second.evaluate(() => navigator.clipboard.readText()), 'Стол 7');
  assert.equal(await bar(win), null, 'no bar for a remembered answer');

  // The menu on the page: its last entry, "Разрешения сайта", and in it the notifications' reset.
  await second.goto(`${SITE}table`);
  const table = await h.mainPage(app, (u) => u === `${SITE}table`);
  await table.waitForFunction(() => typeof window.ask === 'function');
  await h.realClick(D(), win.id, table, '#plain', 3);
  await h.waitFor(() => h.programWindows(D()).some((w) => w.id !== win.id), { what: 'the context menu' });
  xdotool('key', 'Up', 'Right', 'Return');
  await h.waitFor(() => JSON.stringify(rememberedNow(home)) === JSON.stringify({ [SITE_ORIGIN]: { geolocation: 'block', 'clipboard-read': 'allow' } }),
    { what: 'the reset answer gone from the file' });
  await h.waitFor(() => table.evaluate(() => Notification.permission === 'default'), { what: 'the notifications answer reset' });
  await table.evaluate(() => window.ask('notifications'));
  const asked = await prompt.armedBar(D(), win);
  clickAt(win, asked.allow);
  assert.equal(await answerOf(table, 'notifications'), 'granted');
}));

test('a page cannot cover the bar or hide it with its full screen', () => withBar({ address: 'cover' }, async ({ page, win }) => {
  await page.evaluate(() => window.ask('notifications'));
  // The page's top is painted over, above everything of its own: the bar still shows, whole.
  const shown = await prompt.armedBar(D(), win);
  assert.equal(shown.strip.top, 0);
  await h.realClick(D(), win.id, page, '#full');
  await h.waitFor(() => page.evaluate(() => document.fullscreenElement !== null), { what: 'the page\'s full screen' });
  await h.waitFor(async () => {
    const b = await bar(win);
    return b && h.windowInfo(D(), win.id).height === 1080 && b;
  }, { what: 'the bar over the page in full screen' });
  clickAt(win, (await prompt.armedBar(D(), win)).block);
  assert.equal(await answerOf(page, 'notifications'), 'denied');
}));
