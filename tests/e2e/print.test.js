'use strict';
// Printing in the real program (real keys and clicks through XTEST): Ctrl+P shows a preview of the
// page, from which the player prints; a frame of another origin opens no preview, a page that
// prints in a loop gets no new one soon after the player closed one unless the player acts in the
// page again, and the window can always be closed while a preview is up or still being drawn.
const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./lib/harness');
const atspi = require('./lib/atspi');
const demo = require('../../demo-site/server.js');
const os = require('os');
const path = require('path');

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
  // A tall page: three sheets, the first with a red block.
  '/sheets': () => demo.page('Ludora — к печати', `
<div id="red" style="width:600px;height:400px;background:#d01010"></div>
<div style="height:2600px">Партия</div>`),
  '/prints': () => demo.page('Ludora — печатает', `<button id="here" style="width:300px;height:120px">Здесь</button>${printLoop}`),
};

const display = h.suite({ pages: PAGES });

// Under ru_RU.UTF-8 Qt's own dialogs speak Russian.
const PREVIEW = 'Просмотр печати';
const previews = () => h.windowsTitled(display.display, PREVIEW);
const aDialog = (what = 'the print preview') =>
  h.waitFor(() => { const d = previews(); return d.length === 1 ? d[0] : null; }, { what });
const noDialog = () => h.waitFor(() => previews().length === 0, { what: 'the print preview to close' });
const printDialogs = () => h.windowsTitled(display.display, 'Печать');

// How many pixels of the window are the page's red (#d01010, give or take the scaling).
async function redPixels(id) {
  const shot = await h.windowPixels(display.display, id);
  let red = 0;
  for (let y = 0; y < shot.height; y += 2) {
    for (let x = 0; x < shot.width; x += 2) {
      const [r, g, b] = shot.at(x, y);
      if (r > 170 && g < 90 && b < 90) red += 1;
    }
  }
  return red;
}

const ended = (app) => h.waitFor(() => Promise.race([app.exited, h.sleep(100).then(() => null)]), { what: 'the program to end' });

// The preview of the page 'sheets' with the page drawn in it, and its print button pressed: the
// print dialog's id.
async function printFromPreview(bus, app) {
  const page = await h.openSitePage(display.display, app, 'sheets');
  h.realKeys(display.display, page.id, 'ctrl+p');
  const preview = await aDialog();
  const shot = path.join(os.tmpdir(), 'ludora-print-preview.png');
  await h.waitFor(async () => (await redPixels(preview)) > 200, { what: 'the page drawn in the preview' })
    .finally(() => h.x(display.display, 'import', ['-window', preview, shot]));
  const button = await h.waitFor(() => atspi.find(bus, (n) => n.showing && n.name === 'Печать' && /button/.test(n.role)),
    { what: 'the preview\'s print button on the bus' });
  const at = button.extents();
  h.x(display.display, 'xdotool', ['mousemove', String(at.x + at.width / 2), String(at.y + at.height / 2), 'click', '1']);
  const [dialog] = await h.waitFor(() => { const d = printDialogs(); return d.length ? d : null; }, { what: 'the print dialog' });
  await app.browser.disconnect();
  app.browser = null;
  return { window: page.id, dialog };
}

for (const [how, end] of [
  ['the player closes the print dialog, then the window with Alt+F4', (app, run) => {
    h.realKeys(display.display, run.dialog, 'Escape');
    return h.waitFor(() => printDialogs().length === 0, { what: 'the print dialog to close' }).then(() => {
      assert.equal(previews().length, 1);
      h.realKeys(display.display, run.window, 'alt+F4');
    });
  }],
  ['SIGTERM while the print dialog is up', (app) => app.child.kill('SIGTERM')],
]) {
  test(`Ctrl+P shows the page in a preview, whose print button opens the print dialog; ${how}: the program ends cleanly`, () => h.withProgram(display.display, { app: false }, async (run) => {
    const bus = await atspi.startBus(run.home);
    try {
      const app = await run.start({ env: bus.env });
      await end(app, await printFromPreview(bus, app));
      assert.deepEqual(await ended(app), { code: 0, signal: null });
      assert.deepEqual(h.programLines(app.stderr), []);
    } finally {
      bus.stop();
    }
  }));
}

// The engine lays out a page of many sheets for a while: the window closes in the midst of it.
for (const [how, close] of [
  ['Alt+F4', (app, id) => h.realKeys(display.display, id, 'alt+F4')],
  ['the close button', (app, id) => h.x(display.display, 'wmctrl', ['-i', '-c', id])],
  ['SIGTERM', (app) => app.child.kill('SIGTERM')],
]) {
  test(`${how} while the preview is being drawn ends the program cleanly`, () => h.withProgram(display.display, {}, async ({ app }) => {
    const run = await h.openSitePage(display.display, app, 'sheets');
    await run.page.evaluate(() => { document.body.insertAdjacentHTML('beforeend', '<p>Ход</p>'.repeat(20000)); });
    await app.browser.disconnect();
    app.browser = null;
    h.realKeys(display.display, run.id, 'ctrl+p');
    await aDialog();
    close(app, run.id);
    assert.deepEqual(await ended(app), { code: 0, signal: null });
    assert.deepEqual(h.programLines(app.stderr), []);
  }));
}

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

test('the window closes while a preview is up', () => h.withProgram(display.display, {}, async ({ app }) => {
  const run = await h.openSitePage(display.display, app, 'prints');
  await aDialog();
  await run.app.browser.disconnect();
  run.app.browser = null;
  h.x(display.display, 'wmctrl', ['-i', '-c', run.id]);
  const ended = await h.waitFor(() => Promise.race([run.app.exited, h.sleep(100).then(() => null)]),
    { what: 'the program to end' });
  assert.deepEqual(ended, { code: 0, signal: null });
}));
