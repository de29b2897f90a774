'use strict';
// The browser keys of the window, pressed for real (XTEST) in the real program: reloading,
// moving in history (also with the mouse's buttons) only where the navigation policy allows,
// the system print dialog, and no developer-tools keys.
const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./lib/harness');
const demo = require('../../demo-site/server.js');

// Requests the site saw, as [path, cache-control header].
const seen = [];
const PAGES = {};
for (const name of ['one', 'two']) {
  PAGES[`/${name}`] = (url, req) => {
    seen.push([url.pathname, req.headers['cache-control'] || '']);
    return demo.page(`Ludora — ${name}`, `<h1 id="name">${name}</h1>
<button id="print" style="width:300px;height:120px">Печать</button>
<script>
document.getElementById('print').onclick = () => {
  for (let i = 0; i < Number(new URLSearchParams(location.search).get('prints') || 1); i += 1) window.print();
  window.printsAsked = true;
};
</script>`);
  };
}
// A path under /api/ is the system browser's, never the window's.
PAGES['/api/secret'] = (url, req) => { seen.push([url.pathname, '']); return demo.page('api', 'api'); };

const display = h.suite({ pages: PAGES });

// The program on the site's page `first`.
const onPage = (app, first = 'one') => h.openSitePage(display.display, app, first);

// The page the window shows once it is at `path` and loaded.
async function pageAt(app, path) {
  const page = await h.mainPage(app, (u) => u === `${h.SITE_URL}${path.replace(/^\//, '')}`);
  // Asked of the document itself: right after a history move the target can already name the
  // new address while the old document still answers.
  await h.waitFor(() => page.evaluate((p) => location.pathname + location.search === p && document.readyState === 'complete', path),
    { what: `${path} loaded` });
  return page;
}

test('F5 and Ctrl+R reload; Shift+F5 and Ctrl+Shift+R reload past the cache (the server sees each)', () => h.withProgram(display.display, {}, async ({ app }) => {
  const run = await onPage(app);
  await pageAt(run.app, '/one');
  const cases = [['F5', 'max-age=0'], ['ctrl+r', 'max-age=0'], ['shift+F5', 'no-cache'], ['ctrl+shift+r', 'no-cache']];
  for (const [key, cacheControl] of cases) {
    seen.length = 0;
    h.realKeys(display.display, run.id, key);
    await h.waitFor(() => seen.length === 1, { what: `the reload of ${key}` });
    assert.deepEqual(seen[0], ['/one', cacheControl], key);
    await pageAt(run.app, '/one');
  }
}));

test('Alt+Left, Alt+Right and the mouse\'s back and forward buttons move in history, but neither they nor the menu\'s Back go to an entry the policy refuses', () => h.withProgram(display.display, {}, async ({ app, home }) => {
  const run = await onPage(app);
  let page = await pageAt(run.app, '/one');
  await page.goto(`${h.SITE_URL}two`);
  await pageAt(run.app, '/two');
  h.realKeys(display.display, run.id, 'alt+Left');
  await pageAt(run.app, '/one');
  h.realKeys(display.display, run.id, 'alt+Right');
  page = await pageAt(run.app, '/two');
  await h.realClick(display.display, run.id, page, '#name', 8);
  page = await pageAt(run.app, '/one');
  await h.realClick(display.display, run.id, page, '#name', 9);
  page = await pageAt(run.app, '/two');

  // An entry under /api/ (the page put it there itself) is not the window's to show: the window
  // loads the page again, and the entry stays behind it in the history.
  await page.evaluate(() => { window.before = true; history.pushState({}, '', '/api/secret'); });
  page = await pageAt(run.app, '/two');
  await h.waitFor(() => page.evaluate(() => window.before === undefined), { what: '/two loaded again' });
  seen.length = 0;
  h.realKeys(display.display, run.id, 'alt+Left');
  await h.realClick(display.display, run.id, page, '#name', 8);
  // The context menu's Back, its first entry (a pop-up menu holds the keyboard while open).
  await h.realClick(display.display, run.id, page, '#name', 3);
  await h.waitFor(() => h.programWindows(display.display).some((w) => w.id !== run.id), { what: 'the context menu' });
  h.x(display.display, 'xdotool', ['key', 'Down', 'Return']);
  await h.waitFor(() => h.programWindows(display.display).length === 1, { what: 'the context menu to close' });
  // The three moves are refused: a reload after them is the first request the site sees.
  h.realKeys(display.display, run.id, 'F5');
  await h.waitFor(() => seen.length > 0, { what: 'the reload' });
  assert.deepEqual(seen.map(([p]) => p), ['/two']);
  assert.deepEqual(home.openerCalls(), []);
  assert.equal((await pageAt(run.app, '/two')).url(), `${h.SITE_URL}two`);
}));

test('Ctrl+P and window.print() open the print preview, one at a time however often the page asks', () => h.withProgram(display.display, {}, async ({ app }) => {
  const run = await onPage(app, 'one?prints=300');
  const page = await pageAt(run.app, '/one?prints=300');
  // Under ru_RU.UTF-8 Qt's own dialog speaks Russian.
  const printDialogs = () => h.windowsTitled(display.display, 'Просмотр печати');
  h.realKeys(display.display, run.id, 'ctrl+p');
  const [dialog] = await h.waitFor(() => { const d = printDialogs(); return d.length ? d : null; }, { what: 'the print preview' });
  h.realKeys(display.display, dialog, 'Escape');
  await h.waitFor(() => printDialogs().length === 0, { what: 'the print preview to close' });

  await h.realClick(display.display, run.id, page, '#print');
  await h.waitFor(() => page.evaluate(() => window.printsAsked === true), { what: 'the page to ask 300 times' });
  await h.waitFor(() => printDialogs().length === 1, { what: 'the print preview' });
  // Still one once the page, which asked 300 times before it set printsAsked, answers again.
  assert.equal(await page.evaluate(() => document.getElementById('name').textContent), 'one');
  assert.equal(printDialogs().length, 1);
  h.realKeys(display.display, printDialogs()[0], 'Escape');
  await h.waitFor(() => printDialogs().length === 0, { what: 'the print preview to close' });
  h.realKeys(display.display, run.id, 'ctrl+p');
  await h.waitFor(() => printDialogs().length === 1, { what: 'a print preview again' });
}));

test('no developer-tools keys: F12, Ctrl+Shift+I, Ctrl+Shift+J, Ctrl+Shift+C and Ctrl+U open nothing', () => h.withProgram(display.display, {}, async ({ app }) => {
  const run = await onPage(app);
  const page = await pageAt(run.app, '/one');
  await page.evaluate(() => { window.keysSeen = []; addEventListener('keydown', (e) => window.keysSeen.push(e.key)); });
  h.realKeys(display.display, run.id, 'F12', 'ctrl+shift+i', 'ctrl+shift+j', 'ctrl+shift+c', 'ctrl+u');
  // The page got every key: none was taken by the program.
  await h.waitFor(() => page.evaluate(() => window.keysSeen.filter((k) => !['Control', 'Shift'].includes(k)).length === 5),
    { what: 'the page to get the keys' });
  assert.equal(h.programWindows(display.display).length, 1);
  assert.equal((await h.devtoolsPages(run.app)).length, 1);
  assert.equal(page.url(), `${h.SITE_URL}one`);
}));
