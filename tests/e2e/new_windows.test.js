'use strict';
// New windows that pages ask for, in the real program against the demo site: a site page's own
// document needs no click for them (a site page loads in the main window, another address goes
// to the system's handler), a frame of another origin gets nothing without one, and a thousand
// requests in one click are answered at once, in the page that asks and in a frame. The pages are
// driven through a bare DevTools session and real clicks (XTEST): while puppeteer is attached, the
// engine holds up window.open when the program refuses the window.
const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./lib/harness');
const { page: html } = require('../../demo-site/server.js');

const SITE = h.SITE_URL;
const OTHER = `http://127.0.0.1:${h.OTHER_PORT}/`;
const FLOOD = 1000;

// A page's thousand window.open calls; what they returned and how long the loop took reach the
// top-level document's title (through a message from a frame), so the test reads them from the
// window's title as the desktop shows it.
const flood = (to) => `
<button id="flood" style="position:fixed;inset:0;width:100%;height:100%">много окон</button>
<script>
// One click floods; the test may click again until one reaches the frame.
document.getElementById('flood').addEventListener('click', () => {
  const start = performance.now();
  let windows = 0;
  for (let i = 0; i < ${FLOOD}; i++) if (window.open(${JSON.stringify(to)} + i) !== null) windows += 1;
  const report = 'opened ' + windows + ' in ' + Math.round(performance.now() - start) + ' ms';
  if (window === top) document.title = report; else parent.postMessage(report, '*');
}, { once: true });
if (window !== top) addEventListener('pointerdown', () => parent.postMessage('pressed', '*'), { once: true });
</script>`;

const pages = {
  // The site's own document opens by itself, from a timer: another origin first, then a site page.
  '/timer-opens': () => html('Открывает по таймеру', `<script>
setTimeout(() => {
  window.open(${JSON.stringify(`${OTHER}timer`)});
  setTimeout(() => window.open('/games?via=timer'), 500);
}, 0);
</script>`),
  '/flood-top': () => html('Поток окон', flood(`${OTHER}flood/`)),
  '/flood-frame': () => html('Поток окон в рамке', `
<iframe id="frame" src="${OTHER}flood-inner" style="width:600px;height:300px;border:0"></iframe>
<script>addEventListener('message', (e) => {
  if (e.origin !== ${JSON.stringify(OTHER.slice(0, -1))}) return;
  if (e.data === 'pressed') document.body.dataset.pressed = '1'; else document.title = e.data;
});</script>`),
  '/flood-inner': () => html('Рамка', flood(`${OTHER}frame-flood/`)),
  // A frame of another origin that opens by itself from a timer, and a marker link.
  '/frame-timer': () => html('Рамка по таймеру', `
<iframe id="frame" src="${OTHER}timer-inner" width="600" height="200"></iframe>
<script>addEventListener('message', (e) => { if (e.data === 'opened') document.body.dataset.opened = '1'; });</script>`),
  '/timer-inner': () => html('Рамка', `<script>
setTimeout(() => {
  window.open('/frame-timer-site');
  window.open(${JSON.stringify(`${SITE}games?via=frame`)});
  parent.postMessage('opened', '*');
}, 0);
</script>`),
};

const display = h.suite();

async function sitePage(app, address) {
  const page = await h.bareSession(app, (u) => u.startsWith(SITE));
  await page.evaluate(`location.href = ${JSON.stringify(`${SITE}${address}`)}`);
  await shows(page, `${SITE}${address}`);
  return page;
}

const shows = (page, address) => h.waitFor(
  async () => (await page.url()) === address && (await page.evaluate('document.readyState')) === 'complete',
  { what: address });

// A real click (XTEST) at the middle of `selector` in the top-level document, once it has painted.
async function clickAt(page, id, selector) {
  const at = await page.evaluate(`new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => {
    const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
    resolve([Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]);
  })))`);
  h.x(display.display, 'xdotool', ['windowactivate', '--sync', id]);
  h.x(display.display, 'xdotool', ['mousemove', '--window', id, String(at[0]), String(at[1]), 'click', '1']);
}

const titled = (id, prefix) => h.waitFor(() => {
  const { title } = h.windowInfo(display.display, id);
  return title.startsWith(prefix) && title;
}, { what: `a title beginning ${prefix}` });

function oneWindow() {
  assert.equal(h.programWindows(display.display).length, 1);
}

test('a site page\'s own document opens by itself: another origin goes to the system\'s handler, a site page loads in the main window', () => h.withProgram(display.display, { pages }, async ({ home, app }) => {
  const page = await sitePage(app, 'timer-opens');
  await h.waitFor(() => home.openerCalls().length > 0, { what: 'the hand-over' });
  await shows(page, `${SITE}games?via=timer`);
  // A marker that reaches the opener: everything before it has been judged.
  await page.evaluate(`void window.open(${JSON.stringify(`${OTHER}marker`)})`);
  await h.waitFor(() => home.openerCalls().length > 1, { what: 'the marker' });
  await h.handOversEnded(app);
  assert.deepEqual(home.openerCalls(), [[`${OTHER}timer`], [`${OTHER}marker`]]);
  oneWindow();
  assert.deepEqual(h.programLines(app.stderr), []);
}));

test('a frame of another origin that opens by itself gets nothing, a site address neither', () => h.withProgram(display.display, { pages }, async ({ home, app }) => {
  const page = await sitePage(app, 'frame-timer');
  await h.waitFor(async () => (await page.evaluate('document.body.dataset.opened')) === '1', { what: 'the frame\'s requests' });
  // A marker that does reach the opener: everything before it has been judged.
  await page.evaluate(`void window.open(${JSON.stringify(`${OTHER}marker`)})`);
  await h.waitFor(() => home.openerCalls().length > 0, { what: 'the marker' });
  await h.handOversEnded(app);
  assert.deepEqual(home.openerCalls(), [[`${OTHER}marker`]]);
  assert.equal(await page.url(), `${SITE}frame-timer`);
  oneWindow();
}));

test('a thousand window.open calls in one click of a frame of another origin: the first is the user\'s, every other one is refused at once', () => h.withProgram(display.display, { pages }, async ({ home, app }) => {
  const page = await sitePage(app, 'flood-frame');
  const [win] = await h.windowsShown(display.display);
  // A click soon after a frame of another origin appears reaches no document: clicked until a
  // press reaches the frame (its button floods once).
  await h.waitFor(async () => {
    await clickAt(page, win.id, '#frame');
    return (await page.evaluate('document.body.dataset.pressed')) === '1';
  }, { what: 'a click to reach the frame', interval: 250 });
  const report = await titled(win.id, 'opened ');
  // Refused in the renderer: null, without a window made and thrown away for each.
  assert.match(report, /^opened 1 in \d+ ms$/);
  await h.waitFor(() => home.openerCalls().length > 0, { what: 'the clicked request' });
  await page.evaluate(`void window.open(${JSON.stringify(`${OTHER}marker`)})`);
  await h.waitFor(() => home.openerCalls().length > 1, { what: 'the marker' });
  await h.handOversEnded(app);
  assert.deepEqual(home.openerCalls(), [[`${OTHER}frame-flood/0`], [`${OTHER}marker`]]);
  assert.equal(await page.url(), `${SITE}flood-frame`);
  oneWindow();
}));

test('a thousand window.open calls in one click of the site\'s page: each answered at once, the hand-overs within their bounds', () => h.withProgram(display.display, { pages }, async ({ home, app }) => {
  const page = await sitePage(app, 'flood-top');
  const [win] = await h.windowsShown(display.display);
  await clickAt(page, win.id, '#flood');
  const report = await titled(win.id, 'opened ');
  assert.match(report, /^opened 0 in \d+ ms$/);
  await h.waitFor(() => h.droppedHandOvers(app.stderr).length > 0, { what: 'the line of dropped addresses' });
  // Every request is handed over or counted as dropped, and no more come after that.
  const droppedCount = () => h.droppedHandOvers(app.stderr).reduce((a, b) => a + b, 0);
  await h.waitFor(() => home.openerCalls().length + droppedCount() >= FLOOD, { what: 'every request handed over or dropped' });
  await h.handOversEnded(app);
  const calls = home.openerCalls();
  assert.ok(calls.length >= 1 && calls.length <= 10, JSON.stringify(calls));
  assert.ok(calls.every((c) => c.length === 1 && c[0].startsWith(`${OTHER}flood/`)), JSON.stringify(calls));
  assert.equal(calls.length + droppedCount(), FLOOD);
  assert.equal(await page.url(), `${SITE}flood-top`);
  oneWindow();
}));
