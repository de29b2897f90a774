'use strict';
// The renderer of the window's page crashes or is killed, in the real program: the page is
// loaded again at once; a second end soon after shows the local stopped page in the splash's
// style, whose button loads the page again. Never a blank window.
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('child_process');
const h = require('./lib/harness');
const demo = require('../../demo-site/server.js');

let loads = 0;
const PAGES = {
  '/table': () => { loads += 1; return demo.page('Ludora — стол', '<h1 id="table">Стол 7</h1>'); },
};

let display;
let site;
test.before(async () => { display = await h.startDisplay(); site = await h.startSite(PAGES); });
test.after(async () => { await site.stop(); await display.stop(); });

const TABLE = `${h.SITE_URL}table?seat=2#chat`;
const STOPPED = `app://localhost/stopped.html?page=${encodeURIComponent(TABLE)}`;

async function loaded(app, address) {
  const page = await h.mainPage(app, (u) => u === address);
  await h.waitFor(() => page.evaluate(() => document.readyState === 'complete'), { what: `${address} loaded` });
  return page;
}

// The renderer processes of the program: the engine's zygotes fork them.
function renderers(app) {
  const childrenOf = (pid) => {
    try {
      return execFileSync('pgrep', ['-P', String(pid)], { encoding: 'utf8' }).split('\n').filter(Boolean).map(Number);
    } catch {
      return [];
    }
  };
  return childrenOf(app.child.pid).flatMap(childrenOf);
}

function crash(page) {
  // The session ends with the renderer: the command gets no answer.
  page.target().createCDPSession().then((cdp) => cdp.send('Page.crash')).catch(() => {});
}

test('a crashed renderer is loaded again; a killed one soon after brings the stopped page, whose button loads the page again', async () => {
  const home = h.makeHome();
  const app = await h.startApp(display.display, home);
  try {
    let page = await h.mainPage(app, (u) => u.startsWith(h.SITE_URL));
    await page.goto(TABLE);
    page = await loaded(app, TABLE);
    loads = 0;
    crash(page);
    await h.waitFor(() => loads === 1, { what: 'the page loaded again' });
    page = await loaded(app, TABLE);
    assert.equal(await page.evaluate(() => document.getElementById('table').textContent), 'Стол 7');

    const before = renderers(app);
    assert.ok(before.length > 0, 'no renderer process found');
    for (const pid of before) process.kill(pid, 'SIGKILL');
    page = await loaded(app, STOPPED);
    assert.equal(loads, 1, 'the page was loaded again instead of the stopped page');
    const texts = await page.evaluate(() => [document.title, document.getElementById('status').textContent,
      document.getElementById('load-again').textContent, getComputedStyle(document.body).backgroundColor]);
    assert.deepEqual(texts, ['Ludora', 'Страница перестала работать', 'Загрузить снова', 'rgb(18, 18, 18)']);
    await h.waitFor(() => h.programWindows(display.display)[0]?.title === 'Ludora', { what: 'the window titled by the stopped page' });

    const [win] = h.programWindows(display.display);
    await h.realClick(display.display, win.id, page, '#load-again');
    page = await loaded(app, TABLE);
    assert.equal(loads, 2);
    assert.equal(await page.evaluate(() => document.getElementById('table').textContent), 'Стол 7');
  } finally {
    await h.stopApp(app);
    home.remove();
  }
});

test('the stopped page speaks English under an English locale, and a stopped page without a page to name loads the start page', async () => {
  const home = h.makeHome();
  const app = await h.startApp(display.display, home, { lang: 'en_US.UTF-8' });
  try {
    let page = await h.mainPage(app, (u) => u.startsWith(h.SITE_URL));
    await page.goto(TABLE);
    page = await loaded(app, TABLE);
    loads = 0;
    crash(page);
    await h.waitFor(() => loads === 1, { what: 'the page loaded again' });
    page = await loaded(app, TABLE);
    crash(page);
    page = await loaded(app, STOPPED);
    assert.deepEqual(await page.evaluate(() => [document.getElementById('status').textContent,
      document.getElementById('load-again').textContent]), ['The page stopped working', 'Load again']);

    await page.evaluate(() => location.replace('/stopped.html'));
    page = await loaded(app, 'app://localhost/stopped.html');
    const [win] = h.programWindows(display.display);
    await h.realClick(display.display, win.id, page, '#load-again');
    // The start page is the splash page, which moves on to the site.
    await h.mainPage(app, (u) => u === h.SITE_URL);
  } finally {
    await h.stopApp(app);
    home.remove();
  }
});
