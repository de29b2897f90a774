'use strict';
// A page's print() in the real program (real keys and clicks through XTEST): a frame of another
// origin opens no print dialog, a page that prints in a loop gets no new dialog soon after the
// player closed one unless the player acts in the page again, and the window can always be closed
// while a print dialog is up.
const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./lib/harness');
const demo = require('../../demo-site/server.js');

const OTHER_ORIGIN = `http://127.0.0.1:${h.OTHER_PORT}`;
// Prints every 300 ms, counting its calls in window.prints; in a frame, tells the page each call.
const printLoop = `<script>
window.prints = 0;
setInterval(() => {
  window.print();
  window.prints += 1;
  if (window !== top) parent.postMessage('printed', '*');
}, 300);
</script>`;

const PAGES = {
  '/frame-prints': () => demo.page('Ludora — рамка печатает', `
<button id="print" style="width:300px;height:120px">Печать</button>
<iframe id="frame" src="${OTHER_ORIGIN}/printing" width="400" height="100"></iframe>
<script>
window.framePrints = 0;
addEventListener('message', (e) => { if (e.origin === '${OTHER_ORIGIN}' && e.data === 'printed') window.framePrints += 1; });
document.getElementById('print').onclick = () => window.print();
</script>`),
  '/printing': () => demo.page('Печатает', printLoop),
  '/prints': () => demo.page('Ludora — печатает', `<button id="here" style="width:300px;height:120px">Здесь</button>${printLoop}`),
};

let display;
let site;
test.before(async () => { display = await h.startDisplay(); site = await h.startSite(PAGES); });
test.after(async () => { await site.stop(); await display.stop(); });

// Under ru_RU.UTF-8 Qt's own dialog speaks Russian.
const printDialogs = () => h.windowsTitled(display.display, 'Печать');
const aDialog = (what = 'the print dialog') =>
  h.waitFor(() => { const d = printDialogs(); return d.length === 1 ? d[0] : null; }, { what });
const noDialog = () => h.waitFor(() => printDialogs().length === 0, { what: 'the print dialog to close' });

test('a frame of another origin that prints in a loop opens no dialog; the site\'s own print() does', () => h.withProgram(display.display, {}, async ({ app }) => {
  const run = await h.openSitePage(display.display, app, 'frame-prints');
  await h.waitFor(() => run.page.evaluate(() => window.framePrints >= 10), { what: 'ten print() calls of the frame' });
  assert.deepEqual(printDialogs(), []);
  await h.realClick(display.display, run.id, run.page, '#print');
  h.realKeys(display.display, await aDialog(), 'Escape');
  await noDialog();
  // The frame went on printing meanwhile.
  const seen = await run.page.evaluate(() => window.framePrints);
  await h.waitFor(() => run.page.evaluate((n) => window.framePrints >= n + 5, seen), { what: 'five more print() calls of the frame' });
  assert.deepEqual(printDialogs(), []);
}));

test('a page that prints in a loop: one dialog; once the player closes it, none while the page only asks; a press in the page lets the next one through', () => h.withProgram(display.display, {}, async ({ app }) => {
  const run = await h.openSitePage(display.display, app, 'prints');
  h.realKeys(display.display, await aDialog(), 'Escape');
  await noDialog();
  const after = await run.page.evaluate(() => window.prints);
  await h.waitFor(() => run.page.evaluate((n) => window.prints >= n + 5, after), { what: 'five more print() calls' });
  assert.deepEqual(printDialogs(), []);
  await h.realClick(display.display, run.id, run.page, '#here');
  await aDialog('the print dialog after the press');
}));

test('the window closes while a print dialog is up', () => h.withProgram(display.display, {}, async ({ app }) => {
  const run = await h.openSitePage(display.display, app, 'prints');
  await aDialog();
  await run.app.browser.disconnect();
  run.app.browser = null;
  h.x(display.display, 'wmctrl', ['-i', '-c', run.id]);
  const ended = await h.waitFor(() => Promise.race([run.app.exited, h.sleep(100).then(() => null)]),
    { what: 'the program to end' });
  assert.deepEqual(ended, { code: 0, signal: null });
}));
