'use strict';
// The page's context menu in the real program, opened with a real right click (XTEST): only the
// entries that work. Their names are read over the accessibility bus (in Russian, under
// ru_RU.UTF-8); which are enabled is read from a picture of the menu's own X window (each entry
// one line of text, dark when enabled, grey when not; separators are lines across the menu).
// Their effect is checked by choosing them with the keyboard.
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const atspi = require('./lib/atspi');
const h = require('./lib/harness');
const demo = require('../../demo-site/server.js');

const RED_SQUARE = "data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='80' height='80'%3E%3Crect width='80' height='80' fill='red'/%3E%3C/svg%3E";
const seen = [];
const PAGES = {
  '/menu': (url) => {
    seen.push(url.pathname);
    return demo.page('Ludora — меню', `
<p><a id="link" href="/rules?game=durak" style="font-size:40px">Правила</a></p>
<p><img id="image" width="80" height="80" src="${RED_SQUARE}"></p>
<p><span id="text" style="font-size:30px">Стол 7 свободен</span></p>
<p><input id="field" value="Игрок" style="font-size:30px"></p>
<div id="plain" style="height:200px"></div>`);
  },
};

const display = h.suite({ pages: PAGES });
let shots;
test.before(() => { shots = fs.mkdtempSync(path.join(os.tmpdir(), 'ludora-e2e-menu-')); });
test.after(() => { fs.rmSync(shots, { recursive: true, force: true }); });

// The menu's entries from a picture of it: 'E' an enabled entry, 'D' a disabled one, '|' a
// separator, e.g. 'E D E'.
function menuEntries(file) {
  const [width, height] = execFileSync('identify', ['-format', '%w %h', file], { encoding: 'utf8' }).split(' ').map(Number);
  const rgb = execFileSync('convert', [file, '-depth', '8', 'rgb:-'], { maxBuffer: 1 << 26 });
  const pixel = (x, y) => rgb.subarray((y * width + x) * 3, (y * width + x) * 3 + 3);
  const background = pixel(width >> 1, 1);
  const rows = [];
  // The frame's columns stay out; its top and bottom rows read as lines and are dropped below.
  for (let y = 0; y < height; y += 1) {
    let ink = 0;
    let darkest = 255;
    for (let x = 3; x < width - 3; x += 1) {
      const p = pixel(x, y);
      if (Math.abs(p[0] - background[0]) + Math.abs(p[1] - background[1]) + Math.abs(p[2] - background[2]) > 30) {
        ink += 1;
        darkest = Math.min(darkest, (p[0] + p[1] + p[2]) / 3);
      }
    }
    if (ink > 0.6 * (width - 6)) rows.push('|');
    else if (ink > 0) rows.push(darkest < 100 ? 'E' : 'D');
    else rows.push(' ');
  }
  // Consecutive text rows are one entry, enabled when any of its pixels is dark.
  const runs = rows.join('').match(/\||[ED]+/g) || [];
  const entries = runs.map((r) => (r === '|' ? '|' : r.includes('E') ? 'E' : 'D'));
  assert.equal(entries.shift(), '|', 'the menu\'s top edge');
  assert.equal(entries.pop(), '|', 'the menu\'s bottom edge');
  return entries.join(' ');
}

async function start(home) {
  const bus = await atspi.startBus(home);
  const app = await h.startApp(display.display, home, { env: bus.env });
  app.bus = bus;
  let page = await h.mainPage(app, (u) => u.startsWith(h.SITE_URL));
  await page.goto(`${h.SITE_URL}menu`);
  page = await h.mainPage(app, (u) => u === `${h.SITE_URL}menu`);
  const [win] = await h.windowsShown(display.display);
  const accessible = await h.waitFor(() => atspi.find(bus, (n) => n.role === 'application'), { what: 'the program on the bus' });
  return { app, page, id: win.id, accessible };
}

// Right-clicks the element and gives the menu once it is painted: `names`, the entries' names
// with '|' for a separator, and `entries`, the picture's reading.
async function openMenu(run, selector) {
  await h.realClick(display.display, run.id, run.page, selector, 3);
  const menu = await h.waitFor(() => h.programWindows(display.display).find((w) => w.id !== run.id),
    { what: `the menu on ${selector}` });
  // The menu paints once it is shown; its picture is taken when two in a row agree.
  const file = path.join(shots, `${selector.slice(1)}.png`);
  let entries = null;
  await h.waitFor(() => {
    h.x(display.display, 'import', ['-window', menu.id, file]);
    const now = menuEntries(file);
    const settled = now === entries && now !== '';
    entries = now;
    return settled;
  }, { what: `the menu on ${selector} painted` });
  const shown = await h.waitFor(() => atspi.popupMenu(run.app.bus, run.accessible), { what: `the menu on ${selector} on the bus` });
  const names = shown.children().map((n) => (n.role === 'separator' ? '|' : n.name)).join(', ').replace(/, \|, /g, ' | ');
  return { names, entries };
}

// A menu holds the keyboard while it is open: real key presses go to it without activating it
// (a pop-up menu never becomes the active window).
function menuKeys(...keys) {
  h.x(display.display, 'xdotool', ['key', ...keys]);
}

function closeMenu(run) {
  menuKeys('Escape');
  return h.waitFor(() => !h.programWindows(display.display).some((w) => w.id !== run.id), { what: 'the menu to close' });
}

const clipboard = (target = []) => h.x(display.display, 'xclip', ['-o', '-selection', 'clipboard', ...target]);

test('each context offers only its working entries, and they do what they say', async () => {
  const home = h.makeHome();
  const run = await start(home);
  try {
    // The page: Back (the start page is behind), Forward (nothing ahead, disabled), Reload, and
    // the site's permissions.
    let menu = await openMenu(run, '#plain');
    assert.deepEqual(menu, { names: 'Назад, Вперёд, Перезагрузить | Разрешения сайта', entries: 'E D E | E' });
    seen.length = 0;
    menuKeys('Down', 'Down', 'Return'); // Back, then past Forward to Reload
    await h.waitFor(() => seen.length === 1, { what: 'the reload from the menu' });
    run.page = await h.mainPage(run.app, (u) => u === `${h.SITE_URL}menu`);
    await h.waitFor(() => run.page.evaluate(() => document.readyState === 'complete'), { what: 'the page reloaded' });

    // A link: Copy link address, Save link.
    menu = await openMenu(run, '#link');
    assert.deepEqual(menu, { names: 'Скопировать адрес ссылки, Сохранить ссылку', entries: 'E E' });
    menuKeys('Down', 'Return');
    await h.waitFor(() => clipboard() === `${h.SITE_URL}rules?game=durak`, { what: 'the link address in the clipboard' });

    // An image: Copy image, Save image.
    menu = await openMenu(run, '#image');
    assert.deepEqual(menu, { names: 'Скопировать изображение, Сохранить изображение', entries: 'E E' });
    menuKeys('Down', 'Return');
    await h.waitFor(() => clipboard(['-t', 'TARGETS']).split('\n').includes('image/png'), { what: 'the image in the clipboard' });

    // Selected text: Copy alone.
    await run.page.evaluate(() => getSelection().selectAllChildren(document.getElementById('text')));
    menu = await openMenu(run, '#text');
    assert.deepEqual(menu, { names: 'Копировать', entries: 'E' });
    menuKeys('Down', 'Return');
    await h.waitFor(() => clipboard() === 'Стол 7 свободен', { what: 'the selection in the clipboard' });

    // An editable field: Undo, Redo | Cut, Copy, Paste | Select all, enabled as the field allows.
    await run.page.evaluate(() => { getSelection().removeAllRanges(); document.getElementById('field').focus(); });
    const editing = 'Отменить, Повторить | Вырезать, Копировать, Вставить | Выделить всё';
    menu = await openMenu(run, '#field');
    assert.deepEqual(menu, { names: editing, entries: 'D D | D D E | E' });
    await closeMenu(run);
    await run.page.evaluate(() => document.getElementById('field').select());
    menu = await openMenu(run, '#field');
    assert.deepEqual(menu, { names: editing, entries: 'D D | E E E | E' });
    menuKeys('Down', 'Return'); // the first enabled entry: Cut
    await h.waitFor(() => run.page.evaluate(() => document.getElementById('field').value === ''), { what: 'the field cut' });
    assert.equal(clipboard(), 'Игрок');
  } finally {
    await h.stopApp(run.app);
    run.app.bus.stop();
    home.remove();
  }
});
