'use strict';
// The renderer of the window's page crashes or is killed, in the real program: the page is
// loaded again at once; a second end soon after shows the local stopped page in the splash's
// style, whose button loads the page again. Never a blank window.
const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./lib/harness');
const demo = require('../../demo-site/server.js');

let loads = 0;
const PAGES = {
  '/table': () => { loads += 1; return demo.page('Ludora — стол', '<h1 id="table">Стол 7</h1>'); },
};

const display = h.suite({ pages: PAGES });

const TABLE = `${h.SITE_URL}table?seat=2#chat`;
const STOPPED = `app://localhost/stopped.html?page=${encodeURIComponent(TABLE)}`;

async function loaded(app, address) {
  const page = await h.mainPage(app, (u) => u === address);
  await h.waitFor(() => page.evaluate(() => document.readyState === 'complete'), { what: `${address} loaded` });
  return page;
}

async function hasInterface(page) {
  await h.waitFor(() => page.evaluate(() => document.readyState === 'complete' && typeof window.__LUDORA__ === 'object'),
    { what: 'the local page with its interface' });
}

function killRenderers(app) {
  const pids = h.renderers(app);
  assert.ok(pids.length > 0, 'no renderer process found');
  for (const pid of pids) process.kill(pid, 'SIGKILL');
}

// Kills each renderer of the program as soon as it is seen, for `ms`; gives how many there were.
async function killEveryRenderer(app, ms) {
  const killed = new Set();
  for (const end = Date.now() + ms; Date.now() < end; await h.sleep(5)) {
    for (const pid of h.renderers(app)) {
      try {
        process.kill(pid, 'SIGKILL');
        killed.add(pid);
      } catch {
        // it ended meanwhile
      }
    }
  }
  return killed.size;
}

async function crash(page) {
  const cdp = await page.target().createCDPSession();
  // The session reaches the page's renderer once it answers; Page.crash gets no answer, since
  // the renderer ends with it.
  await cdp.send('Runtime.evaluate', { expression: 'document.readyState' });
  cdp.send('Page.crash').catch(() => {});
}

// Shows the table, crashes its renderer, and gives the page once the site has served it again.
async function tableCrashedOnce(app) {
  const start = await h.mainPage(app, (u) => u.startsWith(h.SITE_URL));
  await start.goto(TABLE);
  loads = 0;
  await crash(await loaded(app, TABLE));
  await h.waitFor(() => loads === 1, { what: 'the page loaded again' });
  return loaded(app, TABLE);
}

test('a crashed renderer is loaded again; a killed one soon after brings the stopped page, whose button loads the page again', () => h.withProgram(display.display, {}, async ({ app }) => {
  let page = await tableCrashedOnce(app);
  assert.equal(await page.evaluate(() => document.getElementById('table').textContent), 'Стол 7');

  killRenderers(app);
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
}));

test('two crashes in a row bring the stopped page, in English under an English locale; one that names no page loads the start page', () => h.withProgram(display.display, { lang: 'en_US.UTF-8' }, async ({ app }) => {
  await crash(await tableCrashedOnce(app));
  let page = await loaded(app, STOPPED);
  assert.deepEqual(await page.evaluate(() => [document.getElementById('status').textContent,
    document.getElementById('load-again').textContent]), ['The page stopped working', 'Load again']);

  await page.evaluate(() => location.replace('/stopped.html'));
  page = await loaded(app, 'app://localhost/stopped.html');
  // The renderer started after the crash gives local pages their interface.
  await hasInterface(page);
  const [win] = h.programWindows(display.display);
  await h.realClick(display.display, win.id, page, '#load-again');
  // The start page is the splash page, which moves on to the site.
  await h.mainPage(app, (u) => u === h.SITE_URL);
}));

test('a renderer that cannot live is started again only after a pause, and the stopped page then names the page that stopped', () => h.withProgram(display.display, {}, async ({ app }) => {
  const start = await h.mainPage(app, (u) => u.startsWith(h.SITE_URL));
  await start.goto(TABLE);
  await loaded(app, TABLE);

  const started = await killEveryRenderer(app, 6000);
  // The page again and the stopped page at once, then one attempt per pause, each with the few
  // renderers the engine starts for a load; loading in a loop started hundreds.
  assert.ok(started <= 40, `${started} renderers started in 6 s`);

  const page = await loaded(app, STOPPED);
  await hasInterface(page);
  const [win] = h.programWindows(display.display);
  await h.realClick(display.display, win.id, page, '#load-again');
  await loaded(app, TABLE);
}));

test('a site page that opens the stopped page naming another address gets it naming none: "load again" goes to the start page, nothing is handed over', () => h.withProgram(display.display, {}, async ({ app, home }) => {
  const { page: sitePage } = await h.openSitePage(display.display, app, 'table');
  const other = `http://127.0.0.1:${h.OTHER_PORT}/phishing`;
  await sitePage.evaluate((to) => { location.href = to; }, `app://localhost/stopped.html?page=${encodeURIComponent(other)}`);
  const page = await loaded(app, 'app://localhost/stopped.html');
  await hasInterface(page);
  const [win] = h.programWindows(display.display);
  await h.realClick(display.display, win.id, page, '#load-again');
  await h.mainPage(app, (u) => u === h.SITE_URL);
  await h.handOversEnded(app);
  assert.deepEqual(home.openerCalls(), []);
}));
