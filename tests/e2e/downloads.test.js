'use strict';
// Downloads in the real program against the demo site: files land in the folder that
// XDG_DOWNLOAD_DIR names, under a safe and unique name, only once complete; the strip at the
// bottom of the window says what happened (read as a screen reader reads it, over AT-SPI), cancels
// and retries, and never takes the keyboard from the page on a click; a page's burst of requests,
// a page that saves for ever and a frame of another origin are bounded; a killed run's temporary
// folder goes at the next start.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const h = require('./lib/harness');
const atspi = require('./lib/atspi');
const { page: html } = require('../../demo-site/server.js');

const SITE = h.SITE_URL;
const STRIP_NAMES = ['Загрузки', 'Downloads']; // the strip's accessible name, Russian or English

const GAME = Buffer.from('1. e4 e5 2. Кf3 Кc6 *\n');
const RULES = Buffer.from('Правила: ходят по очереди.\n');
const BOARD = Buffer.from([0, 1, 2, 3, 254, 255, 0x0a]);
const LONG_NAME = `${'a'.repeat(300)}.txt`;
const ICON = fs.readFileSync(path.join(__dirname, '../../shell/icons/32x32.png'));

// Serves `body` with the given headers.
function file(body, headers = {}) {
  return { serve(req, res) { res.writeHead(200, { 'Content-Type': 'application/octet-stream', ...headers }); res.end(body); } };
}

// A Content-Disposition value with raw bytes in it, sent as they are.
function rawDisposition(nameBytes) {
  return Buffer.concat([Buffer.from('attachment; filename="'), Buffer.from(nameBytes), Buffer.from('"')]).toString('latin1');
}

// The cut-off download: the first answer announces 100000 bytes, sends 30000 and waits for the
// test; the engine's own retries after the cut get a few bytes and are cut at once.
const cutOff = { first: null, requests: 0 };
// The slow download: the first answer sends 30000 of 100000 bytes and waits for good; a later
// one (a retry) sends them all.
const SLOW = Buffer.alloc(100000, 5);
const slow = { requests: 0, held: [] };
const OTHER = `http://127.0.0.1:${h.OTHER_PORT}/`;
// How often each counted address was asked for.
const asked = {};
function counted(name, answer) {
  return { serve(req, res) { asked[name] = (asked[name] || 0) + 1; answer.serve(req, res); } };
}
const pages = {
  '/downloads': () => html('Загрузки', `
<input id="field" autocomplete="off">
<a id="with-download" download="партия.pgn" href="/files/game">партия</a>
<a id="attachment" href="/files/rules">правила</a>
<button id="blob">доска</button>
<a id="hostile-path" download="../../x" href="/files/1">1</a>
<a id="hostile-device" download="CON" href="/files/2">2</a>
<a id="hostile-long" download="${LONG_NAME}" href="/files/3">3</a>
<a id="hostile-dots" download="..." href="/files/4">4</a>
<a id="hostile-bytes" href="/files/bytes">5</a>
<a id="cut" href="/files/cut">cut</a>
<a id="big" href="/files/big">big</a>
<a id="slow" href="/files/slow">slow</a>
<button id="burst">300</button>
<button id="full" onclick="document.documentElement.requestFullscreen()">весь экран</button>
<script>
function saveBlob(name, bytes) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([new Uint8Array(bytes)]));
  a.download = name;
  a.click();
}
document.getElementById('blob').onclick = () => saveBlob('доска.bin', ${JSON.stringify([...BOARD])});
// The engine itself lets a page start at most ten downloads a second: the burst comes in five
// waves, so that more than the program's bound reaches it however fast the machine is.
document.getElementById('burst').onclick = () => {
  for (let wave = 0; wave < 5; wave++) {
    setTimeout(() => {
      for (let i = wave * 60; i < (wave + 1) * 60; i++) saveBlob('burst ' + i + '.txt', [48 + (i % 10)]);
    }, wave * 1100);
  }
};
// A download that starts a moment later, by the page's own timer, while the field has the focus.
window.later = (ms) => setTimeout(() => saveBlob('later.txt', [108]), ms);
</script>`),
  '/menu': () => html('Меню', `
<p><a id="link" href="/files/game" style="font-size: 40px">партия</a></p>
<p><img id="image" src="/files/board.png" width="64" height="64" alt="доска"></p>`),
  // A page of the site with a frame of another origin that tries every way to save a file
  // without the player, then tells the page; a click in the frame saves one.
  '/framed': () => html('Рамка', `
<iframe id="frame" src="${OTHER}hostile" width="700" height="200" style="border:0"></iframe>
<script>
addEventListener('message', (event) => {
  if (event.data !== 'tried') return;
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob(['after']));
  a.download = 'after.txt';
  a.click();
});
</script>`),
  '/hostile': () => html('Чужая рамка', `
<button id="save" style="font-size:30px">сохранить</button>
<script>
function anchor(href, name) { const a = document.createElement('a'); a.href = href; a.download = name; a.click(); }
const blob = () => URL.createObjectURL(new Blob(['from the frame']));
document.getElementById('save').onclick = () => anchor(blob(), 'clicked.txt');
const attempts = [
  () => anchor(blob(), 'blob.txt'),
  () => anchor('data:application/octet-stream,data', 'data.txt'),
  () => anchor('/files/frame-link', 'link.txt'),
  () => { location.href = '/files/frame-attachment'; },
  () => { location.href = 'data:application/octet-stream,navigated'; },
];
if (!location.search.includes('quiet')) {
  attempts.forEach((attempt, i) => setTimeout(attempt, 150 * i));
  setTimeout(() => parent.postMessage('tried', '*'), 150 * attempts.length + 500);
}
</script>`),
  // Saves a file by its own timer every 400 ms, until told to stop.
  '/ticking': () => html('Часы', `
<button id="here" style="font-size:30px">здесь</button>
<script>
window.attempts = 0;
addEventListener('keydown', (event) => { window.lastKey = event.key; });
window.ticking = setInterval(() => {
  window.attempts += 1;
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([String(window.attempts)]));
  a.download = 'tick ' + window.attempts + '.txt';
  a.click();
}, 400);
</script>`),
  '/files/frame-link': counted('frame-link', file('link')),
  '/files/frame-attachment': counted('frame-attachment', file('attachment', { 'Content-Disposition': 'attachment; filename="attachment.txt"' })),
  '/files/slow': {
    serve(req, res) {
      slow.requests += 1;
      res.writeHead(200, { 'Content-Length': String(SLOW.length), 'Content-Disposition': 'attachment; filename="slow.bin"' });
      if (slow.requests === 1) {
        res.write(SLOW.subarray(0, 30000));
        slow.held.push(res);
      } else {
        res.end(SLOW);
      }
    },
  },
  '/files/board.png': file(ICON, { 'Content-Type': 'image/png' }),
  '/files/game': file(GAME),
  '/files/rules': file(RULES, { 'Content-Type': 'text/plain; charset=utf-8', 'Content-Disposition': 'attachment; filename="rules.txt"' }),
  '/files/1': file('one'),
  '/files/2': file('two'),
  '/files/3': file('three'),
  '/files/4': file('four'),
  '/files/bytes': file('five', { 'Content-Disposition': rawDisposition([0xff, 0xfe, 0x41, ...Buffer.from('.txt')]) }),
  '/files/big': file(Buffer.alloc(1024 * 1024, 9), { 'Content-Disposition': 'attachment; filename="big.bin"' }),
  '/files/cut': {
    serve(req, res) {
      cutOff.requests += 1;
      res.writeHead(200, { 'Content-Length': '100000', 'Content-Disposition': 'attachment; filename="cut.bin"' });
      if (cutOff.requests === 1) {
        res.write(Buffer.alloc(30000, 7));
        cutOff.first = res;
      } else {
        res.write(Buffer.alloc(1000, 7), () => res.socket.destroy());
      }
    },
  },
};

const display = h.suite();

// The program with its strip readable over AT-SPI, on the test page; XDG_DOWNLOAD_DIR names the
// download folder unless `byUserDirs` leaves it unset.
async function start(home, downloadFolder, { wrapper = [], lang, byUserDirs = false } = {}) {
  const bus = await atspi.startBus(home, { wrapper });
  const app = await h.startApp(display.display, home, {
    wrapper, lang, env: { ...bus.env, ...(byUserDirs ? {} : { XDG_DOWNLOAD_DIR: downloadFolder }) },
  });
  const page = await h.mainPage(app, (u) => u.startsWith(SITE));
  await page.goto(`${SITE}downloads`);
  const stop = async (signal) => {
    const ended = await h.stopApp(app, signal);
    bus.stop();
    return ended;
  };
  return { app, page, bus, stop };
}

function findStrip(bus) {
  return atspi.find(bus, (n) => n.role === 'frame' && STRIP_NAMES.includes(n.name));
}

// The lines the strip shows now (labels that show), or null while the strip is hidden.
function stripLines(bus) {
  const strip = findStrip(bus);
  if (!strip || !strip.showing) return null;
  return atspi.showingBelow(strip).filter((n) => n.role === 'label').map((n) => n.name);
}

// Waits until the strip shows a line equal to `line` (a string) or matching it (a RegExp);
// returns all the lines then.
async function waitForLine(bus, line) {
  const fits = (l) => (line instanceof RegExp ? line.test(l) : l === line);
  return h.waitFor(() => {
    const lines = stripLines(bus);
    return lines?.some(fits) && lines;
  }, { what: `the strip line ${line}`, timeout: 20000 });
}

// The strip's buttons that show.
function stripButtons(bus) {
  const strip = findStrip(bus);
  return strip ? atspi.showingBelow(strip).filter((n) => n.role === 'push button') : [];
}

// Their names, sorted.
function buttonNames(bus) {
  return stripButtons(bus).map((n) => n.name).sort();
}

// A real click on the strip's button `name` (the `nth` of that name).
function clickStripButton(bus, name, nth = 0) {
  const button = stripButtons(bus).filter((n) => n.name === name)[nth];
  assert.ok(button, `the strip's button "${name}" (${stripButtons(bus).map((n) => n.name).join(', ')})`);
  const at = button.extents();
  h.x(display.display, 'xdotool', ['mousemove', '--sync', String(at.x + at.width / 2), String(at.y + at.height / 2), 'click', '1']);
}

// The program's window, made the active one (real input goes to the active window).
async function activeProgramWindow() {
  const [win] = await h.windowsShown(display.display);
  h.x(display.display, 'xdotool', ['windowactivate', '--sync', win.id]);
  return win;
}

function names(folder) {
  return fs.existsSync(folder) ? fs.readdirSync(folder).sort() : [];
}

// One test's run: a fresh home, the test site and the program with its download folder (the
// path `under` the home). `prepare(home, folder)` runs before the start and may give start's
// options; `body` gets { run, home, folder }. All is stopped and removed afterwards.
async function withProgram({ under = ['Downloads'], prepare = () => ({}) }, body) {
  const home = h.makeHome();
  const site = await h.startSite(pages);
  const folder = path.join(home.dir, ...under);
  let run;
  try {
    run = await start(home, folder, prepare(home, folder));
    await body({ run, home, folder });
  } finally {
    if (run) await run.stop();
    await site.stop();
    home.remove();
  }
}

// The folder is missing, with its parent.
test('<a download>, an attachment and a blob are saved byte for byte into a download folder that is created', () => withProgram({ under: ['media', 'Загрузки'] }, async ({ run, folder }) => {
  assert.equal(stripLines(run.bus), null, 'no strip before a download');
  await run.page.click('#with-download');
  await waitForLine(run.bus, 'Сохранено: «партия.pgn»');
  await run.page.click('#attachment');
  await waitForLine(run.bus, 'Сохранено: «rules.txt»');
  await run.page.click('#blob');
  const lines = await waitForLine(run.bus, 'Сохранено: «доска.bin»');
  assert.deepEqual(lines, ['Сохранено: «партия.pgn»', 'Сохранено: «rules.txt»', 'Сохранено: «доска.bin»']);
  assert.deepEqual(names(folder), ['rules.txt', 'доска.bin', 'партия.pgn']);
  assert.deepEqual(fs.readFileSync(path.join(folder, 'партия.pgn')), GAME);
  assert.deepEqual(fs.readFileSync(path.join(folder, 'rules.txt')), RULES);
  assert.deepEqual(fs.readFileSync(path.join(folder, 'доска.bin')), BOARD);
  assert.deepEqual(await run.stop(), { code: 0, signal: null });
  assert.deepEqual(h.programLines(run.app.stderr), []);
}));

// Without XDG_DOWNLOAD_DIR, the user-dirs.dirs file of the configuration home names the folder
// (as xdg-user-dirs writes it); without either, ~/Downloads.
function userDirsFile(home) {
  fs.writeFileSync(path.join(home.dir, 'config', 'user-dirs.dirs'),
    '# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR="$HOME/Рабочий стол"\nXDG_DOWNLOAD_DIR="$HOME/Мои загрузки"\n');
  return { byUserDirs: true };
}

test('without XDG_DOWNLOAD_DIR the folder comes from user-dirs.dirs, else it is ~/Downloads', async () => {
  for (const [under, prepare] of [[['Мои загрузки'], userDirsFile], [['Downloads'], () => ({ byUserDirs: true })]]) {
    await withProgram({ under, prepare }, async ({ run, home, folder }) => {
      await run.page.click('#attachment');
      await waitForLine(run.bus, 'Сохранено: «rules.txt»');
      assert.deepEqual(names(folder), ['rules.txt']);
      assert.deepEqual(fs.readFileSync(path.join(folder, 'rules.txt')), RULES);
      assert.ok(!fs.existsSync(path.join(home.dir, under[0] === 'Downloads' ? 'Мои загрузки' : 'Downloads')));
    });
  }
});

function ownFileIn(folder) {
  fs.mkdirSync(folder);
  fs.writeFileSync(path.join(folder, 'rules.txt'), 'мой файл');
  return {};
}

test('a name that is taken gets the next number; no file is replaced', () => withProgram({ prepare: (home, folder) => ownFileIn(folder) }, async ({ run, folder }) => {
  await run.page.click('#attachment');
  await waitForLine(run.bus, 'Сохранено: «rules (1).txt»');
  await run.page.click('#attachment');
  await waitForLine(run.bus, 'Сохранено: «rules (2).txt»');
  assert.deepEqual(names(folder), ['rules (1).txt', 'rules (2).txt', 'rules.txt']);
  assert.equal(fs.readFileSync(path.join(folder, 'rules.txt'), 'utf8'), 'мой файл');
  assert.deepEqual(fs.readFileSync(path.join(folder, 'rules (1).txt')), RULES);
  assert.deepEqual(fs.readFileSync(path.join(folder, 'rules (2).txt')), RULES);
  assert.deepEqual(h.programLines(run.app.stderr), []);
}));

test('a download that the server cuts off never carries its final name and leaves no file', () => withProgram({}, async ({ run, folder }) => {
  Object.assign(cutOff, { requests: 0, first: null });
  await run.page.click('#cut');
  // While it runs: only the temporary folder, with the engine's files inside.
  await h.waitFor(() => cutOff.first && names(folder).length > 0, { what: 'the download to start' });
  await waitForLine(run.bus, /^Загрузка «cut\.bin»: /);
  assert.deepEqual(names(folder), ['cut.bin.part']);
  assert.ok(fs.statSync(path.join(folder, 'cut.bin.part')).isDirectory());
  cutOff.first.socket.destroy();
  await waitForLine(run.bus, 'Файл «cut.bin» не сохранён: связь с сервером прервалась');
  assert.deepEqual(names(folder), []);
  assert.deepEqual(h.programLines(run.app.stderr), []);
}));

test('quitting while a download runs leaves no partial file', () => withProgram({}, async ({ run, folder }) => {
  Object.assign(cutOff, { requests: 0, first: null });
  await run.page.click('#cut');
  await waitForLine(run.bus, /^Загрузка «cut\.bin»: /);
  assert.ok(names(folder).length > 0);
  assert.deepEqual(await run.stop(), { code: 0, signal: null });
  assert.deepEqual(names(folder), []);
  assert.deepEqual(h.programLines(run.app.stderr), []);
}));

test('hostile names are saved inside the folder under safe names', () => withProgram({ under: ['deep', 'down', 'Downloads'] }, async ({ run, home, folder }) => {
  const outside = () => [home.dir, path.dirname(folder), path.dirname(path.dirname(folder))].map(names);
  const before = outside();
  const expected = [
    ['#hostile-path', 'x'],
    ['#hostile-device', '_CON'],
    ['#hostile-long', `${'a'.repeat(196)}.txt`],
    ['#hostile-dots', 'download'],
    // The engine reads the raw bytes of the header as Latin-1.
    ['#hostile-bytes', 'ÿþA.txt'],
  ];
  for (const [selector, name] of expected) {
    await run.page.click(selector);
    await waitForLine(run.bus, `Сохранено: «${name}»`);
  }
  assert.deepEqual(names(folder), expected.map(([, name]) => name).sort());
  assert.equal(fs.readFileSync(path.join(folder, 'x'), 'utf8'), 'one');
  assert.equal(fs.readFileSync(path.join(folder, '_CON'), 'utf8'), 'two');
  assert.equal(fs.readFileSync(path.join(folder, `${'a'.repeat(196)}.txt`), 'utf8'), 'three');
  assert.equal(fs.readFileSync(path.join(folder, 'download'), 'utf8'), 'four');
  assert.equal(fs.readFileSync(path.join(folder, 'ÿþA.txt'), 'utf8'), 'five');
  // Nothing beside the folder's own chain and the program's own folders.
  const after = outside();
  assert.deepEqual(after[0].filter((n) => !before[0].includes(n)), ['deep']);
  assert.deepEqual(after[1], ['Downloads']);
  assert.deepEqual(after[2], ['down']);
  assert.deepEqual(h.programLines(run.app.stderr), []);
}));

// Permissions do not stop root: as root, the program (and its bus) run as user nobody.
function asUnprivilegedUser(home) {
  if (process.getuid() !== 0) return [];
  fs.chmodSync(home.dir, 0o755);
  for (const sub of ['', 'config', 'data', 'cache', 'run']) fs.chownSync(path.join(home.dir, sub), 65534, 65534);
  return ['setpriv', '--reuid=nobody', '--regid=nogroup', '--clear-groups'];
}

function readOnlyFolder(home, folder) {
  const wrapper = asUnprivilegedUser(home);
  fs.mkdirSync(folder, { mode: 0o555 });
  fs.chmodSync(folder, 0o555);
  return { wrapper };
}

test('a read-only download folder: the strip says what failed and no file is written anywhere', () => withProgram({ prepare: readOnlyFolder }, async ({ run, home, folder }) => {
  const before = names(home.dir);
  await run.page.click('#attachment');
  await waitForLine(run.bus, `Файл «rules.txt» не сохранён: папка «${folder}»: нет прав на запись`);
  assert.deepEqual(names(folder), []);
  assert.deepEqual(names(home.dir), before);
  // The window goes on: the next one fails the same way, and the page still answers.
  await run.page.click('#blob');
  await waitForLine(run.bus, `Файл «доска.bin» не сохранён: папка «${folder}»: нет прав на запись`);
  assert.equal(await run.page.evaluate(() => document.title), 'Загрузки');
  assert.deepEqual(h.programLines(run.app.stderr), []);
}));

test('a burst of 300 downloads from one click is bounded, and the strip says how many were skipped', () => withProgram({}, async ({ run, folder }) => {
  const started = Date.now();
  await run.page.click('#burst');
  await waitForLine(run.bus, /^Слишком много загрузок сразу; пропущено: \d+$/);
  // Once nothing runs any more: at most ten saved, the rest skipped (some never reach the
  // program: the engine drops them), no partial file.
  const lines = await h.waitFor(() => {
    const now = stripLines(run.bus);
    return !now.some((l) => l.startsWith('Загрузка')) && names(folder).every((n) => !n.includes('.part')) && now;
  }, { what: 'the burst to settle', timeout: 30000 });
  const skipped = Number(lines.find((l) => l.startsWith('Слишком')).match(/\d+$/)[0]);
  const saved = names(folder);
  assert.ok(saved.length >= 1 && saved.length <= 10, `${saved.length} saved`);
  assert.ok(skipped >= 1 && skipped + saved.length <= 300, `${skipped} skipped`);
  for (const name of saved) assert.match(name, /^burst \d+\.txt$/);
  assert.ok(lines.length <= 5, lines.join('\n')); // the strip stays small
  // Still responsive: the page answers at once.
  assert.equal(await run.page.evaluate(() => 6 * 7), 42);
  assert.ok(Date.now() - started < 30000);
  assert.deepEqual(h.programLines(run.app.stderr), []);
}));

test('a click on the strip never takes the keyboard from the page; its folder action goes to the system opener; it closes', () => withProgram({}, async ({ run, home, folder }) => {
  const win = await activeProgramWindow();
  await run.page.focus('#field');
  const type = async (text, expected) => {
    h.x(display.display, 'xdotool', ['type', '--delay', '30', text]);
    await h.waitFor(async () => (await run.page.$eval('#field', (f) => f.value)) === expected,
      { what: `the field to read "${expected}"` });
  };
  await type('move', 'move');
  await run.page.evaluate(() => window.later(200));
  await waitForLine(run.bus, 'Сохранено: «later.txt»');
  assert.equal(h.activeWindow(display.display), win.id);
  await type(' e4', 'move e4');

  // Real clicks on the strip's buttons.
  const click = (name) => clickStripButton(run.bus, name);
  click('Открыть папку');
  await h.waitFor(() => home.openerCalls().length === 1, { what: 'the folder to reach the opener' });
  assert.deepEqual(home.openerCalls(), [[folder]]);
  await type(' e5', 'move e4 e5');
  click('Убрать из списка');
  await h.waitFor(() => stripLines(run.bus) === null, { what: 'the strip to close' });
  await type(' Nf3', 'move e4 e5 Nf3');
  assert.equal(await run.page.evaluate(() => document.activeElement.id), 'field');
  assert.deepEqual(h.programLines(run.app.stderr), []);
}));

test("the strip keeps out of a page's full screen and comes back after it", () => withProgram({}, async ({ run, folder }) => {
  await run.page.click('#attachment');
  await waitForLine(run.bus, 'Сохранено: «rules.txt»');
  await run.page.click('#full');
  await h.waitFor(() => run.page.evaluate(() => document.fullscreenElement !== null), { what: 'the page full screen' });
  await h.waitFor(() => stripLines(run.bus) === null, { what: 'the strip to go' });
  // A download that ends meanwhile waits for the page to leave full screen.
  await run.page.evaluate(() => window.later(0));
  await h.waitFor(() => names(folder).includes('later.txt'), { what: 'later.txt' });
  assert.equal(stripLines(run.bus), null);
  await run.page.evaluate(() => document.exitFullscreen());
  assert.deepEqual(await waitForLine(run.bus, 'Сохранено: «later.txt»'), ['Сохранено: «rules.txt»', 'Сохранено: «later.txt»']);
  assert.deepEqual(h.programLines(run.app.stderr), []);
}));

// English, so that the engine's own entries have their own names whatever catalogues exist.
test("the context menu's save entries save through the same path", () => withProgram({ prepare: () => ({ lang: 'en_US.UTF-8' }) }, async ({ run, folder }) => {
  await run.page.goto(`${SITE}menu`);
  const win = await activeProgramWindow();
  const app = await h.waitFor(() => atspi.find(run.bus, (n) => n.role === 'application'), { what: 'the program on the bus' });
  const saves = [['#link', 'Save link', 'game', GAME], ['#image', 'Save image', 'board.png', ICON]];
  for (const [selector, entry, name, bytes] of saves) {
    const at = await run.page.$eval(selector, (e) => { const r = e.getBoundingClientRect(); return { x: r.x + 10, y: r.y + 10 }; });
    h.x(display.display, 'xdotool', ['mousemove', '--window', win.id, String(at.x), String(at.y), 'click', '3']);
    const item = await h.waitFor(() => atspi.popupMenu(run.bus, app)?.children().find((n) => n.name === entry),
      { what: `the entry "${entry}"` });
    const box = item.extents();
    h.x(display.display, 'xdotool', ['mousemove', '--sync', String(box.x + 10), String(box.y + box.height / 2), 'click', '1']);
    await waitForLine(run.bus, `Saved: ${name}`);
    assert.deepEqual(fs.readFileSync(path.join(folder, name)), bytes);
  }
  assert.deepEqual(names(folder), ['board.png', 'game']);
  assert.deepEqual(h.programLines(run.app.stderr), []);
}));

const asRootOnly = { skip: process.getuid() !== 0 && 'needs root to mount a small file system for the program' };

// The program runs in a mount namespace of its own, where a 256 KiB file system is its download
// folder; the test looks into it through the program's /proc root.
function smallFileSystem(home, folder) {
  fs.mkdirSync(folder);
  return { wrapper: ['unshare', '--mount', '--propagation', 'private', 'sh', '-c', 'mount -t tmpfs -o size=256k tmpfs "$0" && exec "$@"', folder] };
}

test('a disk that fills during a download: the strip says so and no partial file is left', asRootOnly, () => withProgram({ prepare: smallFileSystem }, async ({ run, folder }) => {
  const inside = path.join('/proc', String(run.app.child.pid), 'root', folder);
  await run.page.click('#attachment');
  await waitForLine(run.bus, 'Сохранено: «rules.txt»');
  await run.page.click('#big');
  await waitForLine(run.bus, 'Файл «big.bin» не сохранён: на диске нет места');
  assert.deepEqual(names(inside), ['rules.txt']);
  assert.deepEqual(fs.readFileSync(path.join(inside, 'rules.txt')), RULES);
  assert.deepEqual(names(folder), [], 'nothing written beneath the small file system');
  assert.equal(await run.page.evaluate(() => document.title), 'Загрузки');
  assert.deepEqual(h.programLines(run.app.stderr), []);
}));

test('a running download is cancelled with its partial file, and retried', () => withProgram({}, async ({ run, folder }) => {
  Object.assign(slow, { requests: 0, held: [] });
  await activeProgramWindow();
  await run.page.click('#slow');
  await waitForLine(run.bus, /^Загрузка «slow\.bin»: 30 %/);
  assert.deepEqual(names(folder), ['slow.bin.part']);
  assert.deepEqual(buttonNames(run.bus), ['Отменить']);
  clickStripButton(run.bus, 'Отменить');
  await waitForLine(run.bus, 'Файл «slow.bin» не сохранён: загрузка отменена');
  await h.waitFor(() => names(folder).length === 0, { what: 'the partial file to go' });
  assert.deepEqual(buttonNames(run.bus), ['Повторить', 'Убрать из списка']);
  clickStripButton(run.bus, 'Повторить');
  assert.deepEqual(await waitForLine(run.bus, 'Сохранено: «slow.bin»'), ['Сохранено: «slow.bin»']);
  assert.equal(slow.requests, 2);
  assert.deepEqual(names(folder), ['slow.bin']);
  assert.deepEqual(fs.readFileSync(path.join(folder, 'slow.bin')), SLOW);
  // A line that goes takes nothing with it but itself.
  clickStripButton(run.bus, 'Убрать из списка');
  await h.waitFor(() => stripLines(run.bus) === null, { what: 'the strip to close' });
  assert.deepEqual(names(folder), ['slow.bin']);
  for (const res of slow.held) res.destroy();
  assert.deepEqual(h.programLines(run.app.stderr), []);
}));

test('a failed download is retried from its line', () => withProgram({}, async ({ run, folder }) => {
  Object.assign(cutOff, { requests: 0, first: null });
  await activeProgramWindow();
  await run.page.click('#cut');
  await h.waitFor(() => cutOff.first, { what: 'the download to start' });
  cutOff.first.socket.destroy();
  await waitForLine(run.bus, 'Файл «cut.bin» не сохранён: связь с сервером прервалась');
  const before = cutOff.requests;
  clickStripButton(run.bus, 'Повторить');
  // The server cuts every later answer too: the line fails again, and asks once more.
  await h.waitFor(() => cutOff.requests > before, { what: 'the retry to reach the server' });
  await waitForLine(run.bus, 'Файл «cut.bin» не сохранён: связь с сервером прервалась');
  assert.equal(stripLines(run.bus).length, 1, 'the retry keeps its line');
  assert.deepEqual(names(folder), []);
  assert.deepEqual(h.programLines(run.app.stderr), []);
}));

test('a line goes only once its download is over: no download runs without its line', () => withProgram({}, async ({ run, folder }) => {
  Object.assign(slow, { requests: 0, held: [] });
  await activeProgramWindow();
  await run.page.click('#attachment');
  await waitForLine(run.bus, 'Сохранено: «rules.txt»');
  await run.page.click('#slow');
  await waitForLine(run.bus, /^Загрузка «slow\.bin»: 30 %/);
  // The finished line has its ×, the running one only its cancel.
  assert.deepEqual(buttonNames(run.bus), ['Открыть папку', 'Отменить', 'Убрать из списка']);
  clickStripButton(run.bus, 'Убрать из списка');
  await h.waitFor(() => stripLines(run.bus)?.length === 1, { what: 'the finished line to go' });
  assert.match(stripLines(run.bus)[0], /^Загрузка «slow\.bin»: 30 %/);
  clickStripButton(run.bus, 'Отменить');
  await waitForLine(run.bus, 'Файл «slow.bin» не сохранён: загрузка отменена');
  clickStripButton(run.bus, 'Убрать из списка');
  await h.waitFor(() => stripLines(run.bus) === null, { what: 'the strip to close' });
  assert.deepEqual(names(folder), ['rules.txt']);
  for (const res of slow.held) res.destroy();
  assert.deepEqual(h.programLines(run.app.stderr), []);
}));

// The frame's rectangle in the window, and the rectangle of `selector` inside it.
async function inFrame(page, frame, selector) {
  const box = await page.$eval('#frame', (f) => { const r = f.getBoundingClientRect(); return { x: r.x, y: r.y }; });
  const inner = await frame.$eval(selector, (e) => { const r = e.getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; });
  return [Math.round(box.x + inner.x), Math.round(box.y + inner.y)];
}

test('a frame of another origin saves nothing without the player, and one file for a click in it', () => withProgram({}, async ({ run, folder }) => {
  const win = await activeProgramWindow();
  await run.page.goto(`${SITE}framed`);
  // The frame tried a blob link, a data: link, a link of its own origin, a navigation to an
  // attachment and one to a data: address; then the page saved a file of its own.
  await waitForLine(run.bus, 'Сохранено: «after.txt»');
  // The engine asked the server for the frame's addresses: the program had its say on them.
  await h.waitFor(() => asked['frame-link'] && asked['frame-attachment'], { what: "the frame's requests" });
  assert.deepEqual(names(folder), ['after.txt']);
  assert.deepEqual(stripLines(run.bus), ['Сохранено: «after.txt»'], 'the frame fills no line');
  // The player's real click on the frame's button.
  const frame = await h.waitFor(() => run.page.frames().find((f) => f.url().startsWith(OTHER)), { what: 'the frame' });
  const [x, y] = await inFrame(run.page, frame, '#save');
  h.x(display.display, 'xdotool', ['mousemove', '--window', win.id, String(x), String(y), 'click', '1']);
  await waitForLine(run.bus, 'Сохранено: «clicked.txt»');
  assert.deepEqual(names(folder), ['after.txt', 'clicked.txt']);
  assert.equal(fs.readFileSync(path.join(folder, 'clicked.txt'), 'utf8'), 'from the frame');
  assert.deepEqual(stripLines(run.bus), ['Сохранено: «after.txt»', 'Сохранено: «clicked.txt»']);
  assert.deepEqual(h.programLines(run.app.stderr), []);
}));

test('a page that saves a file every moment saves ten until the player acts, and Escape is no act', () => withProgram({}, async ({ run, folder }) => {
  await run.page.goto(`${SITE}ticking`);
  const saved = () => names(folder).filter((n) => !n.endsWith('.part'));
  // Longer than the ten seconds that bound a burst.
  await h.waitFor(() => run.page.evaluate(() => window.attempts >= 32), { what: '32 attempts', timeout: 30000 });
  await h.waitFor(() => !stripLines(run.bus).some((l) => l.startsWith('Загрузка')), { what: 'the downloads to end' });
  assert.equal(saved().length, 10, saved().join(', '));
  assert.match(stripLines(run.bus).find((l) => l.startsWith('Слишком')), /пропущено: \d+$/);
  // Escape is no act of the player's (nor is it in the HTML standard's activation): still held.
  const win = await activeProgramWindow();
  const before = await run.page.evaluate(() => window.attempts);
  h.realKeys(display.display, win.id, 'Escape');
  await h.waitFor(() => run.page.evaluate(() => window.lastKey === 'Escape'), { what: 'Escape in the page' });
  await h.waitFor(() => run.page.evaluate((n) => window.attempts >= n + 5, before), { what: 'five attempts after Escape' });
  await h.waitFor(() => !stripLines(run.bus).some((l) => l.startsWith('Загрузка')), { what: 'the downloads to end' });
  assert.equal(saved().length, 10, `after Escape: ${saved().join(', ')}`);
  // A real click of the player's in the page: the page may save again.
  await h.realClick(display.display, win.id, run.page, '#here');
  await h.waitFor(() => saved().length > 10, { what: 'a file after the click' });
  await run.page.evaluate(() => clearInterval(window.ticking));
  assert.deepEqual(h.programLines(run.app.stderr), []);
}));

test('a start after a kill during a download removes its temporary folder and nothing else', async () => {
  const home = h.makeHome();
  const site = await h.startSite(pages);
  const folder = path.join(home.dir, 'Downloads');
  fs.mkdirSync(folder);
  // The player's own folders that look like the program's.
  fs.mkdirSync(path.join(folder, 'заметки.part'));
  fs.writeFileSync(path.join(folder, 'заметки.part', 'глава 1.txt'), 'мой текст');
  fs.mkdirSync(path.join(folder, 'empty.part'));
  let run;
  try {
    Object.assign(slow, { requests: 0, held: [] });
    run = await start(home, folder);
    await run.page.click('#slow');
    await waitForLine(run.bus, /^Загрузка «slow\.bin»: 30 %/);
    assert.deepEqual(names(folder), ['empty.part', 'slow.bin.part', 'заметки.part']);
    assert.deepEqual(await run.stop('SIGKILL'), { code: null, signal: 'SIGKILL' });
    for (const res of slow.held) res.destroy();
    assert.ok(fs.existsSync(path.join(folder, 'slow.bin.part')), 'the kill left the temporary folder');

    run = await start(home, folder);
    await h.waitFor(() => !names(folder).includes('slow.bin.part'), { what: 'the temporary folder to go' });
    assert.deepEqual(names(folder), ['empty.part', 'заметки.part']);
    assert.deepEqual(names(path.join(folder, 'заметки.part')), ['глава 1.txt']);
    assert.equal(fs.readFileSync(path.join(folder, 'заметки.part', 'глава 1.txt'), 'utf8'), 'мой текст');
    assert.deepEqual(h.programLines(run.app.stderr), []);
  } finally {
    if (run) await run.stop();
    await site.stop();
    home.remove();
  }
});

test('the strip by keyboard: F6 reaches it, Tab and Shift+Tab move, Enter and Space press, Escape goes back to the page', () => withProgram({}, async ({ run, home, folder }) => {
  Object.assign(slow, { requests: 0, held: [] });
  const win = await activeProgramWindow();
  await run.page.click('#attachment');
  await waitForLine(run.bus, 'Сохранено: «rules.txt»');
  await run.page.click('#slow');
  await waitForLine(run.bus, /^Загрузка «slow\.bin»: 30 %/);
  await run.page.focus('#field');
  const focused = () => stripButtons(run.bus).filter((n) => n.focused).map((n) => n.name);
  const press = async (key, expected) => {
    h.realKeys(display.display, win.id, key);
    await h.waitFor(() => JSON.stringify(focused()) === JSON.stringify(expected),
      { what: `${expected.join(', ') || 'nothing'} focused after ${key} (${focused().join(', ')})` });
  };
  await press('F6', ['Открыть папку']);
  h.realKeys(display.display, win.id, 'Return');
  await h.waitFor(() => home.openerCalls().length === 1, { what: 'Enter to open the folder' });
  assert.deepEqual(home.openerCalls(), [[folder]]);
  await press('Tab', ['Убрать из списка']);
  await press('Tab', ['Отменить']);
  h.realKeys(display.display, win.id, 'space');
  await waitForLine(run.bus, 'Файл «slow.bin» не сохранён: загрузка отменена');
  // The same button, now the retry, keeps the focus.
  assert.deepEqual(focused(), ['Повторить']);
  h.realKeys(display.display, win.id, 'Return');
  await waitForLine(run.bus, 'Сохранено: «slow.bin»');
  await press('shift+Tab', ['Убрать из списка']);
  h.realKeys(display.display, win.id, 'space');
  await h.waitFor(() => stripLines(run.bus)?.length === 1, { what: 'the first line to go' });
  // The keyboard stays in the strip, on what is left.
  await h.waitFor(() => focused()[0] === 'Открыть папку', { what: 'the focus on the line left' });
  await press('Escape', []);
  h.x(display.display, 'xdotool', ['type', '--delay', '30', 'e4']);
  await h.waitFor(async () => (await run.page.$eval('#field', (f) => f.value)) === 'e4', { what: 'the keys to reach the page' });
  assert.deepEqual(names(folder), ['rules.txt', 'slow.bin']);
  for (const res of slow.held) res.destroy();
  assert.deepEqual(h.programLines(run.app.stderr), []);
}));
