'use strict';
// What a page may ask of the desktop around it, in the real program: closing the window or
// leaving the page with a beforeunload handler armed asks the player, in their language and in
// words that say which, and they may stay; a page's window.close() closes nothing; a click
// writes the desktop clipboard, reading it waits for the person's answer in the permission bar;
// the file chooser is the desktop's where a portal offers one, and otherwise Qt's, in the user's
// language and starting in the home folder.
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const h = require('./lib/harness');
const atspi = require('./lib/atspi');
const prompt = require('./lib/prompt_bar');
const demo = require('../../demo-site/server.js');
const { spawn } = require('child_process');
const readline = require('readline');

const PAGES = {
  '/leave': () => demo.page('Ludora — партия', `
<button id="arm" style="width:300px;height:120px">Сесть за стол</button>
<a id="lobby" href="/" style="display:block;width:300px;height:60px">В лобби</a>
<script>
document.getElementById('arm').onclick = () => {
  addEventListener('beforeunload', (e) => { e.preventDefault(); e.returnValue = ''; });
  document.title = 'Ludora — партия идёт';
};
</script>`),
  '/clipboard': () => demo.page('Ludora — буфер', `
<button id="copy" style="width:300px;height:120px">Скопировать приглашение</button>
<script>
document.getElementById('copy').onclick = () => {
  navigator.clipboard.writeText('Стол 7: приглашение').then(() => { window.written = 'ok'; }, (e) => { window.written = e.name; });
  navigator.clipboard.readText().then(() => { window.read = 'granted'; }, (e) => { window.read = e.name; });
};
</script>`),
  // Writes without the player: the site's page as it loads, and a frame of another origin (handed
  // nothing by an allow attribute) with a copy command; the page's own buttons write on a click.
  '/clipboard-unasked': () => demo.page('Ludora — буфер без спроса', `
<button id="write-text" style="width:300px;height:120px">Скопировать текст</button>
<button id="write-item" style="width:300px;height:120px">Скопировать ссылку</button>
<iframe id="frame" src="http://127.0.0.1:${h.OTHER_PORT}/clipboard-frame" width="400" height="100"></iframe>
<script>
window.log = [];
const note = (what) => (result) => { window.log.push(what + ': ' + (result instanceof Error ? result.name : 'ok')); };
navigator.clipboard.writeText('со страницы при загрузке').then(note('load'), note('load'));
addEventListener('message', (e) => { if (e.origin === 'http://127.0.0.1:${h.OTHER_PORT}') window.log.push(e.data); });
document.getElementById('write-text').onclick = () => navigator.clipboard.writeText('Стол 9: приглашение').then(note('text'), note('text'));
document.getElementById('write-item').onclick = () => navigator.clipboard.write([new ClipboardItem({
  'text/plain': new Blob(['https://ludora.example/table/9'], { type: 'text/plain' }),
})]).then(note('item'), note('item'));
</script>`),
  '/clipboard-frame': () => demo.page('Рамка', `<script>
const put = (e) => { e.clipboardData.setData('text/plain', 'из чужой рамки'); e.preventDefault(); };
document.addEventListener('copy', put);
parent.postMessage('frame: ' + document.execCommand('copy'), '*');
</script>`),
  '/upload': () => demo.page('Ludora — аватар', `
<input id="file" type="file" style="width:300px;height:120px">
<script>
document.getElementById('file').onchange = async (e) => { window.chosen = await e.target.files[0].text(); };
</script>`),
};

const display = h.suite({ pages: PAGES });

const onPage = (app, address) => h.openSitePage(display.display, app, address);

const stillRunning = (app) => app.child.exitCode === null && app.child.signalCode === null;

// The question on the accessibility bus: its title and its buttons, as a screen reader reads them.
function questionOnBus(bus) {
  const dialog = atspi.find(bus, (n) => n.role.startsWith('alert') && n.showing);
  if (!dialog) return null;
  const below = atspi.showingBelow(dialog);
  return { title: dialog.name, text: below.filter((n) => n.role === 'label').map((n) => n.name),
    buttons: below.filter((n) => n.role === 'push button').map((n) => n.name) };
}

const QUESTIONS = {
  ru: {
    lang: 'ru_RU.UTF-8',
    close: { title: 'Закрыть Ludora?', text: ['Изменения на странице могут не сохраниться.'], buttons: ['Закрыть', 'Остаться'] },
    leave: { title: 'Покинуть страницу?', text: ['Изменения на странице могут не сохраниться.'], buttons: ['Покинуть', 'Остаться'] },
  },
  en: {
    lang: 'en_US.UTF-8',
    close: { title: 'Close Ludora?', text: ['Changes on the page may not be saved.'], buttons: ['Close', 'Stay'] },
    leave: { title: 'Leave this page?', text: ['Changes on the page may not be saved.'], buttons: ['Leave', 'Stay'] },
  },
};

for (const [language, q] of Object.entries(QUESTIONS)) {
  test(`with beforeunload armed (${language}): leaving the page asks "${q.leave.title}", closing asks "${q.close.title}"; staying keeps the window, closing saves the placement`, () => h.withProgram(display.display, { app: false }, async ({ home, start }) => {
    const bus = await atspi.startBus(home);
    try {
      const run = await onPage(await start({ lang: q.lang, env: bus.env }), 'leave');
      await h.realClick(display.display, run.id, run.page, '#arm');
      await h.waitFor(() => h.windowInfo(display.display, run.id).title === 'Ludora — партия идёт', { what: 'the handler armed' });
      const at = await run.page.evaluate(() => { const r = document.getElementById('lobby').getBoundingClientRect(); return [r.x + 20, r.y + 20]; });
      // DevTools stays out of the way of the engine's dialogs.
      await run.app.browser.disconnect();
      run.app.browser = null;
      const asked = async (what) => {
        const [dialog] = await h.waitFor(() => { const d = h.windowsTitled(display.display, what.title); return d.length ? d : null; }, { what: `the question "${what.title}"` });
        assert.deepEqual(await h.waitFor(() => questionOnBus(bus), { what: 'the question on the bus' }), what);
        return dialog;
      };
      const gone = (what) => h.waitFor(() => h.windowsTitled(display.display, what.title).length === 0, { what: 'the question to go' });

      h.x(display.display, 'xdotool', ['windowactivate', '--sync', run.id]);
      h.x(display.display, 'xdotool', ['mousemove', '--window', run.id, String(Math.round(at[0])), String(Math.round(at[1])), 'click', '1']);
      h.realKeys(display.display, await asked(q.leave), 'Escape'); // stay on the page
      await gone(q.leave);

      h.x(display.display, 'wmctrl', ['-i', '-c', run.id]);
      h.realKeys(display.display, await asked(q.close), 'Escape'); // stay
      await gone(q.close);
      assert.ok(stillRunning(run.app), 'the program ended although the player stayed');
      assert.equal(h.windowInfo(display.display, run.id).mapped, true);
      assert.equal(fs.existsSync(home.stateFile), false, 'the placement was saved although the window stayed');

      h.x(display.display, 'xdotool', ['windowmove', run.id, '150', '120']);
      await h.waitFor(() => h.managedWindow(display.display, run.id).outerX === 150, { what: 'the window moved' });
      h.x(display.display, 'wmctrl', ['-i', '-c', run.id]);
      h.realKeys(display.display, await asked(q.close), 'Return'); // close
      assert.deepEqual(await run.app.exited, { code: 0, signal: null });
      const saved = JSON.parse(fs.readFileSync(home.stateFile, 'utf8')).main;
      assert.deepEqual([saved.x, saved.y], [150, 120]);
    } finally {
      bus.stop();
    }
  }));
}

test('a quit signal ends the program with beforeunload armed: no question, status 0, the placement saved', () => h.withProgram(display.display, { app: false }, async ({ home, start }) => {
  const run = await onPage(await start({}), 'leave');
  await h.realClick(display.display, run.id, run.page, '#arm');
  await h.waitFor(() => h.windowInfo(display.display, run.id).title === 'Ludora — партия идёт', { what: 'the handler armed' });
  h.x(display.display, 'xdotool', ['windowmove', run.id, '150', '120']);
  await h.waitFor(() => h.managedWindow(display.display, run.id).outerX === 150, { what: 'the window moved' });
  await run.app.browser.disconnect();
  run.app.browser = null;
  run.app.child.kill('SIGTERM');
  // A logout must not wait on a page's question: the program ends as it is.
  let ended = null;
  run.app.exited.then((status) => { ended = status; });
  await h.waitFor(() => ended, { what: 'the program\'s end after SIGTERM' });
  assert.deepEqual(ended, { code: 0, signal: null });
  const saved = JSON.parse(fs.readFileSync(home.stateFile, 'utf8')).main;
  assert.deepEqual([saved.x, saved.y], [150, 120]);
  assert.deepEqual(h.programLines(run.app.stderr), []);
}));

test('a page\'s own window.close() closes nothing; without a handler the window closes at once', () => h.withProgram(display.display, {}, async ({ app }) => {
  const run = await onPage(app, 'leave');
  await run.page.evaluate(() => window.close());
  // The page still answers after the engine had its say on the close.
  await run.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  assert.ok(stillRunning(run.app));
  h.x(display.display, 'wmctrl', ['-i', '-c', run.id]);
  assert.deepEqual(await run.app.exited, { code: 0, signal: null });
}));

test('a click writes the desktop clipboard; reading it waits for the bar, and "not now" refuses it', () => h.withProgram(display.display, {}, async ({ app }) => {
  const run = await onPage(app, 'clipboard');
  await h.realClick(display.display, run.id, run.page, '#copy');
  await h.waitFor(() => run.page.evaluate(() => window.written), { what: 'the clipboard written' });
  // Its answers take input a moment after it shows.
  const bar = await prompt.armedBar(display.display, { id: run.id });
  assert.equal(await run.page.evaluate(() => window.read), undefined, 'the read waits for the person');
  h.x(display.display, 'xdotool', ['mousemove', '--window', run.id, String(bar.close.x), String(bar.close.y), 'click', '1']);
  await h.waitFor(() => run.page.evaluate(() => window.read), { what: 'the read answered' });
  assert.deepEqual(await run.page.evaluate(() => [window.written, window.read]), ['ok', 'NotAllowedError']);
  const clipboard = h.x(display.display, 'xclip', ['-o', '-selection', 'clipboard']);
  assert.equal(clipboard, 'Стол 7: приглашение');
}));

test('nothing writes the clipboard without a click: not the site\'s page as it loads, not a frame of another origin; a click writes text and a clipboard item', () => h.withProgram(display.display, {}, async ({ app }) => {
  const clipboard = () => h.x(display.display, 'xclip', ['-o', '-selection', 'clipboard']);
  const put = spawnSync('sh', ['-c', 'printf %s "прежнее" | xclip -selection clipboard'],
    { stdio: 'ignore', env: { ...process.env, DISPLAY: display.display } });
  assert.equal(put.status, 0);
  const run = await onPage(app, 'clipboard-unasked');
  const logged = (n) => h.waitFor(async () => { const log = await run.page.evaluate(() => window.log); return log.length >= n && log; },
    { what: `${n} answers in the page` });
  assert.deepEqual((await logged(2)).sort(), ['frame: false', 'load: NotAllowedError']);
  assert.equal(clipboard(), 'прежнее');
  await h.realClick(display.display, run.id, run.page, '#write-text');
  assert.deepEqual((await logged(3)).at(-1), 'text: ok');
  assert.equal(clipboard(), 'Стол 9: приглашение');
  await h.realClick(display.display, run.id, run.page, '#write-item');
  assert.deepEqual((await logged(4)).at(-1), 'item: ok');
  assert.equal(clipboard(), 'https://ludora.example/table/9');
  // The page's script alone (no gesture, as puppeteer's own evaluate would give it) writes nothing.
  const cdp = await run.page.target().createCDPSession();
  const script = async (expression) => (await cdp.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true })).result.value;
  // Once the clicks' activation has run out.
  await h.waitFor(async () => !(await script('navigator.userActivation.isActive')), { what: 'the activation to end' });
  assert.equal(await script("navigator.clipboard.writeText('позже').then(() => 'ok', (e) => e.name)"), 'NotAllowedError');
  assert.equal(clipboard(), 'https://ludora.example/table/9');
}));

test('the file chooser speaks Russian under ru_RU and starts in the home folder, not in the working folder', async () => {
  const elsewhere = fs.mkdtempSync(path.join(os.tmpdir(), 'ludora-e2e-cwd-'));
  fs.writeFileSync(path.join(elsewhere, 'avatar.txt'), 'из рабочей папки');
  try {
    await h.withProgram(display.display, { app: false }, async ({ home, start }) => {
      fs.writeFileSync(path.join(home.dir, 'avatar.txt'), 'из домашней папки');
      const run = await onPage(await start({ cwd: elsewhere }), 'upload');
      await h.realClick(display.display, run.id, run.page, '#file');
      // Qt's "Open" in Russian.
      const [chooser] = await h.waitFor(() => { const d = h.windowsTitled(display.display, 'Открыть'); return d.length ? d : null; },
        { what: 'the file chooser' });
      h.x(display.display, 'xdotool', ['windowactivate', '--sync', chooser]);
      h.x(display.display, 'xdotool', ['type', '--delay', '20', 'avatar.txt']);
      h.x(display.display, 'xdotool', ['key', 'Return']);
      await h.waitFor(() => run.page.evaluate(() => window.chosen), { what: 'the chosen file' });
      assert.equal(await run.page.evaluate(() => window.chosen), 'из домашней папки');
    });
  } finally {
    fs.rmSync(elsewhere, { recursive: true, force: true });
  }
});

// The desktop's file chooser portal (file_chooser_portal.py) on `bus`, choosing `file`: `calls`
// holds what it was asked.
async function startFileChooserPortal(bus, file) {
  const child = spawn('/usr/bin/python3', [path.join(__dirname, 'lib', 'file_chooser_portal.py'), file], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address }, stdio: ['ignore', 'pipe', 'inherit'],
  });
  const calls = [];
  let ready;
  const readyNow = new Promise((resolve) => { ready = resolve; });
  readline.createInterface({ input: child.stdout }).on('line', (line) => {
    const event = JSON.parse(line);
    if (event.ready) ready();
    if (event.call) calls.push(event);
  });
  await readyNow;
  return { calls, stop: () => child.kill() };
}

test('where the desktop has a file chooser portal, the page\'s file chooser is the desktop\'s, over the window and modal', () => h.withProgram(display.display, { app: false }, async ({ home, start }) => {
  const bus = await atspi.startBus(home);
  const chosen = path.join(home.dir, 'avatar.txt');
  fs.writeFileSync(chosen, 'из выбора рабочего стола');
  const portal = await startFileChooserPortal(bus, chosen);
  try {
    const run = await onPage(await start({ env: bus.env }), 'upload');
    await h.realClick(display.display, run.id, run.page, '#file');
    await h.waitFor(() => run.page.evaluate(() => window.chosen), { what: 'the chosen file' });
    assert.equal(await run.page.evaluate(() => window.chosen), 'из выбора рабочего стола');
    assert.equal(portal.calls.length, 1);
    const [call] = portal.calls;
    assert.equal(call.call, 'OpenFile');
    assert.deepEqual([call.options.modal, call.options.multiple], [true, false]);
    // The chooser belongs to the program's window (X11's "x11:<window in hex>").
    assert.equal(Number.parseInt(call.parent.replace(/^x11:/, ''), 16), Number(run.id));
    assert.equal(h.windowsTitled(display.display, 'Открыть').length, 0, 'Qt\'s own chooser opened as well');
  } finally {
    portal.stop();
    bus.stop();
  }
}));
