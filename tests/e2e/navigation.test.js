'use strict';
// Where the web view may go, in the real program against the demo site: addresses that
// leave the site reach the system's handler (the recording xdg-open) once and the page
// stays; refused addresses go nowhere; no second window ever appears; the microphone
// follows the site; the window title follows the page.
const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./lib/harness');
const { page: html } = require('../../demo-site/server.js');

const SITE = h.SITE_URL; // http://127.0.0.1:<site port>/
const OTHER = `http://127.0.0.1:${h.OTHER_PORT}/`; // another origin: another port
const LOCALHOST = `http://LOCALHOST:${h.SITE_PORT}`; // another origin: another host name
const LOCALHOST_NORMALISED = `http://localhost:${h.SITE_PORT}/`;

const q = (address) => address.replace(/&/g, '&amp;').replace(/"/g, '&quot;');
const redirect = (code, to) => `/redirect?code=${code}&to=${encodeURIComponent(to)}`;

const pages = {
  '/leave': () => html('Уход с сайта', `
<a id="link-other" href="${OTHER}games?table=7#chat">другой порт</a>
<a id="link-localhost" href="${LOCALHOST}">localhost</a>
<a id="link-api" href="/api/login">api</a>
<a id="link-mailto" href="mailto:Team@Ludora.example?subject=Привет">почта</a>
<a id="link-tel" href="tel:+7-900-000-00-00">телефон</a>
<a id="redirect-302-other" href="${q(redirect(302, `${OTHER}after`))}">302</a>
<a id="redirect-307-localhost" href="${q(redirect(307, `${LOCALHOST}/after`))}">307</a>
<a id="redirect-302-api" href="${q(redirect(302, '/api/session'))}">302 api</a>
<a id="redirect-307-mailto" href="${q(redirect(307, 'mailto:team@ludora.example'))}">307 mailto</a>
<a id="redirect-302-tel" href="${q(redirect(302, 'tel:+79000000000'))}">302 tel</a>
<form id="get-other" action="${OTHER}search"><input name="q" value="шахматы и нарды"><button>найти</button></form>
<form id="post-localhost" method="post" action="${LOCALHOST}/api/submit"><input name="move" value="e2e4"><button>ход</button></form>
<form id="post-api" method="post" action="/api/login"><input name="player" value="demo"><button>войти</button></form>
<form id="post-redirect-307" method="post" action="${q(redirect(307, `${OTHER}posted`))}"><button>307</button></form>`),

  '/stay': () => html('Отказы', `
<a id="link-file" href="file:///etc/hostname">file</a>
<a id="link-data" href="data:text/html,&lt;p&gt;data">data</a>
<a id="link-javascript" href="javascript:void(0)">javascript</a>
<a id="link-sms" href="sms:+79000000000">sms</a>
<a id="link-intent" href="intent://scan/#Intent;scheme=zxing;end">intent</a>
<iframe id="frame" src="${OTHER}inner" width="600" height="200"></iframe>`),

  // Served by the other origin inside /stay's frame.
  '/inner': () => html('Рамка', `
<a id="inner-sms" href="sms:+79000000000">sms</a>
<a id="inner-mailto" href="mailto:frame@ludora.example">mailto</a>
<a id="inner-tel" href="tel:+79000000000">tel</a>
<a id="inner-next" href="/inner-next">дальше</a>`),
  '/inner-next': () => html('Рамка дальше', '<p>рамка перешла</p>'),

  '/windows': () => html('Окна', `
<a id="blank-site" target="_blank" href="/games?via=link">игры</a>
<a id="blank-local" target="_blank" href="app://localhost/">local</a>
<a id="blank-about" target="_blank" href="about:blank">about</a>
<a id="blank-other" target="_blank" href="${OTHER}games">другой порт</a>`),

  // A frame of another origin that tries to open windows by itself as it loads.
  '/frame-opens': () => html('Рамка открывает', `
<a id="blank-clicked" target="_blank" href="${OTHER}clicked">другой порт</a>
<iframe id="frame" src="${OTHER}opens" width="600" height="200"></iframe>
<script>window.addEventListener('message', (e) => { if (e.data === 'opened') document.body.dataset.opened = '1'; });</script>`),
  '/opens': () => html('Открывает', `<script>
for (let i = 0; i < 5; i++) window.open('${OTHER}popup/' + i);
parent.postMessage('opened', '*');
</script>`),

  // A site page with a frame of another origin that may use the microphone and the camera.
  '/mic-frame': () => html('Микрофон в рамке', `
<iframe id="frame" src="${OTHER}inner" allow="microphone; camera" width="600" height="200"></iframe>`),

  // The test changes the title five times, then makes it empty.
  '/titles': () => html('Ход 0', `
<a id="failing" href="${OTHER}failing">наружу</a>`),
};

const display = h.suite();

function oneWindow() {
  const windows = h.programWindows(display.display);
  assert.equal(windows.length, 1, JSON.stringify(windows));
  return windows[0];
}

// Asks for capture devices; the answer, or "pending" if the request is left unanswered.
function askForDevices(page, constraints) {
  return page.evaluate(async (c) => {
    const answer = navigator.mediaDevices.getUserMedia(c).then(
      (stream) => { stream.getTracks().forEach((t) => t.stop()); return 'allowed'; },
      (error) => `denied: ${error.name}`);
    return Promise.race([answer, new Promise((r) => setTimeout(() => r('pending'), 5000))]);
  }, constraints);
}

// Script run as the page's own (no click, no user gesture), and its value.
async function pageScript(page) {
  const cdp = await page.target().createCDPSession();
  return async (expression) => {
    const { result, exceptionDetails } = await cdp.send('Runtime.evaluate', { expression, returnByValue: true });
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.text}`);
    return result.value;
  };
}

test('links, forms, scripts and redirects that leave the site reach the system\'s handler once, normalised; the page stays', () => h.withProgram(display.display, { pages }, async ({ home, app }) => {
  const page = await h.mainPage(app, (u) => u.startsWith(SITE));
  await page.goto(`${SITE}leave`);
  const script = await pageScript(page);
  const doc = await script('window.doc = Math.random()');
  const handOver = h.handOverChecker(home);
  let expected = [];
  async function handedOver(act, address) {
    expected = await handOver(act, address);
    // Cancelled before it began: the same document is still shown.
    assert.equal(page.url(), `${SITE}leave`);
    assert.equal(await script('window.doc'), doc);
  }

  // Location assignments first, while the page has had no click: they must not need one.
  await handedOver(() => script(`location.href = '${OTHER}lobby?from=script'`), `${OTHER}lobby?from=script`);
  await handedOver(() => script("location.assign('mailto:team@ludora.example')"), 'mailto:team@ludora.example');
  await handedOver(() => script("location = 'tel:+79000000000'"), 'tel:+79000000000');
  await handedOver(() => script("location.replace('/api/logout')"), `${SITE}api/logout`);
  await handedOver(() => script(`location.href = '${LOCALHOST}'`), LOCALHOST_NORMALISED);

  await handedOver(() => page.click('#link-other'), `${OTHER}games?table=7#chat`);
  await handedOver(() => page.click('#link-localhost'), LOCALHOST_NORMALISED);
  await handedOver(() => page.click('#link-api'), `${SITE}api/login`);
  await handedOver(() => page.click('#link-mailto'),
    'mailto:Team@Ludora.example?subject=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82');
  await handedOver(() => page.click('#link-tel'), 'tel:+7-900-000-00-00');

  await handedOver(() => page.click('#get-other button'),
    `${OTHER}search?${new URLSearchParams({ q: 'шахматы и нарды' })}`);
  await handedOver(() => page.click('#post-localhost button'), `${LOCALHOST_NORMALISED}api/submit`);
  await handedOver(() => page.click('#post-api button'), `${SITE}api/login`);

  await handedOver(() => page.click('#redirect-302-other'), `${OTHER}after`);
  await handedOver(() => page.click('#redirect-307-localhost'), `${LOCALHOST_NORMALISED}after`);
  await handedOver(() => page.click('#redirect-302-api'), `${SITE}api/session`);
  await handedOver(() => page.click('#redirect-307-mailto'), 'mailto:team@ludora.example');
  await handedOver(() => page.click('#redirect-302-tel'), 'tel:+79000000000');
  await handedOver(() => page.click('#post-redirect-307 button'), `${OTHER}posted`);

  await h.handOversEnded(app);
  assert.deepEqual(home.openerCalls(), expected, 'each address exactly once');
  // The handler runs in the session's environment, without the program's own engine switches.
  assert.equal(home.openerEngineSwitches(), h.ENGINE_SWITCHES);
  assert.equal(await script('window.doc'), doc);
  // Still on the site: the microphone is allowed.
  assert.equal(await askForDevices(page, { audio: true }), 'allowed');
  assert.deepEqual(h.programLines(app.stderr), []);
}));

test('about:, data:, file:, javascript: and unknown schemes go nowhere, silently; a frame of another origin loads inside the page and opens nothing', () => h.withProgram(display.display, { pages }, async ({ home, app }) => {
  const page = await h.mainPage(app, (u) => u.startsWith(SITE));
  await page.goto(`${SITE}stay`);
  const script = await pageScript(page);
  const doc = await script('window.doc = Math.random()');

  for (const address of ['data:text/html,<p>data', 'javascript:void(0)', 'sms:+79000000000',
    'intent://scan/#Intent;scheme=zxing;end', 'ludora-game:table/7', 'ftp://127.0.0.1/',
    // The engine hands this over as an address Qt cannot read at all; it is refused too.
    'ludora-game://[x/']) {
    await script(`location.href = ${JSON.stringify(address)}`);
  }
  for (const link of ['#link-file', '#link-data', '#link-javascript', '#link-sms', '#link-intent']) {
    await page.click(link);
  }
  // Inside the frame: programs for other schemes are never started, its own
  // navigation stays inside it.
  const frame = await h.waitFor(() => page.frames().find((f) => f.url() === `${OTHER}inner`), { what: 'the frame' });
  for (const link of ['#inner-sms', '#inner-mailto', '#inner-tel']) await frame.click(link);
  await frame.click('#inner-next');
  await h.waitFor(() => page.frames().some((f) => f.url() === `${OTHER}inner-next`), { what: 'the frame\'s own navigation' });

  // A marker that does reach the opener: everything before it has been judged.
  await script(`location.href = '${OTHER}marker'`);
  await h.waitFor(() => home.openerCalls().length > 0, { what: 'the marker' });
  await h.handOversEnded(app);
  assert.deepEqual(home.openerCalls(), [[`${OTHER}marker`]]);
  assert.equal(page.url(), `${SITE}stay`);
  assert.equal(await script('window.doc'), doc);
  assert.deepEqual(h.programLines(app.stderr), []);

  // The engine shows about:blank without asking first; the program takes the window
  // back to the page it replaced.
  for (const move of ["location.href = 'about:blank'", "location.replace('about:blank')"]) {
    await script(move);
    // Asked of the page itself: the new document, its address and its state at once.
    await h.waitFor(() => script(`location.href === '${SITE}stay' && window.doc === undefined && document.readyState === 'complete'`),
      { what: `the page again after ${move}` });
    await script('window.doc = 0');
  }
  await script(`location.href = '${OTHER}marker-2'`);
  await h.waitFor(() => home.openerCalls().length > 1, { what: 'the second marker' });
  await h.handOversEnded(app);
  assert.deepEqual(home.openerCalls(), [[`${OTHER}marker`], [`${OTHER}marker-2`]]);
  assert.deepEqual(h.programLines(app.stderr), []);
}));

test('new windows the user asks for: never a second one; a site page loads in the main window, an external address goes to the system\'s handler, anything else goes nowhere', () => h.withProgram(display.display, { pages }, async ({ home, app }) => {
  const page = await h.bareSession(app, (u) => u.startsWith(SITE));
  const shows = (address) => h.waitFor(
    async () => (await page.url()) === address && (await page.evaluate('document.readyState')) === 'complete',
    { what: address });
  async function stillOneWindow() {
    oneWindow();
    assert.equal((await h.devtoolsPages(app)).length, 1);
  }
  const openWindows = async () => {
    await page.evaluate(`location.href = '${SITE}windows'`);
    await shows(`${SITE}windows`);
  };

  await openWindows();
  await page.click('#blank-site');
  await shows(`${SITE}games?via=link`);
  await stillOneWindow();
  // Script run while the user acts (a click or key press is being handled).
  const asked = (expression) => page.evaluate(expression, { userGesture: true });
  await openWindows();
  await asked("void window.open('/games?via=script')");
  await shows(`${SITE}games?via=script`);
  await stillOneWindow();

  await openWindows();
  const doc = await page.evaluate('window.doc = Math.random()');
  for (const address of ['app://localhost/', 'about:blank', '']) await asked(`void window.open('${address}')`);
  await page.click('#blank-local');
  await page.click('#blank-about');
  // Nor by a page's script alone (the site's own page follows the same rule without the user:
  // tests/e2e/new_windows.test.js).
  await page.evaluate("for (const a of ['app://localhost/', 'about:blank', 'javascript:void(0)']) void window.open(a)");
  // A marker that does reach the opener: everything before it has been judged.
  await asked(`void window.open('${OTHER}marker')`);
  await h.waitFor(() => home.openerCalls().length > 0, { what: 'the marker' });
  await h.handOversEnded(app);
  assert.deepEqual(home.openerCalls(), [[`${OTHER}marker`]]);
  assert.equal(await page.evaluate('window.doc'), doc);
  await stillOneWindow();

  await page.click('#blank-other');
  await h.waitFor(() => home.openerCalls().length > 1, { what: 'the link\'s address' });
  await asked("void window.open('MAILTO:team@ludora.example')");
  await h.waitFor(() => home.openerCalls().length > 2, { what: 'the mail address' });
  assert.deepEqual(home.openerCalls().slice(1), [[`${OTHER}games`], ['mailto:team@ludora.example']]);
  assert.equal(await page.evaluate('window.doc'), doc);
  await stillOneWindow();

  // 50 requests of every kind, one site page last.
  const kinds = [
    (i) => [`${OTHER}burst/${i}`, `${OTHER}burst/${i}`],
    (i) => [`/api/burst/${i}`, `${SITE}api/burst/${i}`],
    (i) => [`mailto:burst${i}@ludora.example`, `mailto:burst${i}@ludora.example`],
    (i) => [`${LOCALHOST}/burst/${i}`, `${LOCALHOST_NORMALISED}burst/${i}`],
    () => ['app://localhost/'], () => ['about:blank'], () => ['data:text/html,x'], () => ['javascript:void(0)'],
    (i) => [`tel:+7900${i}`, `tel:+7900${i}`],
    (i) => [`sms:+7900${i}`], () => ['file:///etc/hostname'], (i) => [`ws://127.0.0.1:${h.SITE_PORT}/${i}`],
    () => ['ludora-game://[x/'],
  ];
  const burst = Array.from({ length: 49 }, (_, i) => kinds[i % kinds.length](i));
  burst.push([`${SITE}games?via=burst`]);
  // One after another at the pace that the program hands over at; each external address
  // arrives before the next request, nothing else ever does.
  const before = home.openerCalls().length;
  const handedOver = h.handOverChecker(home);
  for (const [address, normal] of burst) {
    const ask = () => asked(`void window.open(${JSON.stringify(address)})`);
    if (normal) await handedOver(ask, normal);
    else await ask();
  }
  const external = burst.filter((b) => b.length === 2).map(([, normal]) => [normal]);
  await shows(`${SITE}games?via=burst`);
  await h.handOversEnded(app);
  assert.deepEqual(home.openerCalls().slice(before), external);
  await stillOneWindow();
  assert.equal(app.child.exitCode, null);
  assert.deepEqual(h.programLines(app.stderr), []);
}));

test('a frame of another origin that opens windows by itself starts nothing; a click on a link for a new window still hands over once', () => h.withProgram(display.display, { pages }, async ({ home, app }) => {
  const page = await h.bareSession(app, (u) => u.startsWith(SITE));
  await page.evaluate(`location.href = '${SITE}frame-opens'`);
  await h.waitFor(async () => (await page.evaluate('document.body && document.body.dataset.opened')) === '1',
    { what: 'the frame\'s five window.open calls' });
  // A marker that does reach the opener: everything before it has been judged.
  await page.click('#blank-clicked');
  await h.waitFor(() => home.openerCalls().length > 0, { what: 'the clicked link' });
  await h.handOversEnded(app);
  assert.deepEqual(home.openerCalls(), [[`${OTHER}clicked`]]);
  assert.equal(await page.url(), `${SITE}frame-opens`);
  oneWindow();
  assert.deepEqual(h.programLines(app.stderr), []);
}));

test('the microphone goes to the site\'s own frames while a site page is shown: not to a frame of another origin, not to a local page whose move to the site got no content', async () => {
  let noContentSent;
  const noContent = new Promise((resolve) => { noContentSent = resolve; });
  // The site's root answers 204: the splash page's move to it commits nothing.
  const noContentRoot = { ...pages, '/': () => { noContentSent(); return { status: 204 }; } };
  await h.withProgram(display.display, { pages: noContentRoot }, async ({ app }) => {
    const splash = await h.mainPage(app, (u) => u.startsWith('app://localhost/'));
    await noContent;
    assert.equal(await askForDevices(splash, { audio: true }), 'denied: NotAllowedError');
    assert.ok(splash.url().startsWith('app://localhost/'), splash.url());

    await splash.evaluate((to) => { location.href = to; }, `${SITE}mic-frame`);
    const page = await h.mainPage(app, (u) => u === `${SITE}mic-frame`);
    const frame = await h.waitFor(() => page.frames().find((f) => f.url() === `${OTHER}inner`), { what: 'the frame' });
    assert.equal(await askForDevices(frame, { audio: true }), 'denied: NotAllowedError');
    assert.equal(await askForDevices(frame, { video: true }), 'denied: NotAllowedError');
    assert.equal(await askForDevices(page, { audio: true }), 'allowed');
    assert.deepEqual(h.programLines(app.stderr), []);
  });
});

test('the microphone on the site only, never the camera: splash, site, back to local content, site again', () => h.withProgram(display.display, {}, async ({ app }) => {
  // The site is down at first, so the splash page stays.
  let site = null;
  try {
    let page = await h.mainPage(app, (u) => u.startsWith('app://localhost/'));
    assert.equal(await askForDevices(page, { audio: true }), 'denied: NotAllowedError');

    // The splash page moves on to the site by itself once it answers.
    site = await h.startSite(pages);
    page = await h.mainPage(app, (u) => u.startsWith(SITE));
    assert.equal(await askForDevices(page, { audio: true }), 'allowed');
    assert.equal(await askForDevices(page, { video: true }), 'denied: NotAllowedError');
    assert.equal(await askForDevices(page, { audio: true, video: true }), 'denied: NotAllowedError');
    // Not decided here: the site is asked, in the window's bar (tests/e2e/notifications.test.js).
    assert.equal(await page.evaluate(() => Notification.permission), 'default');

    // Back to local content (with the site down again, the splash page stays there).
    await site.stop();
    site = null;
    await page.evaluate(() => { location.href = 'app://localhost/'; });
    page = await h.mainPage(app, (u) => u.startsWith('app://localhost/'));
    assert.equal(await askForDevices(page, { audio: true }), 'denied: NotAllowedError');

    site = await h.startSite(pages);
    page = await h.mainPage(app, (u) => u.startsWith(SITE));
    assert.equal(await askForDevices(page, { audio: true }), 'allowed');
    assert.equal(await askForDevices(page, { video: true }), 'denied: NotAllowedError');
    assert.deepEqual(h.programLines(app.stderr), []);
  } finally {
    if (site) await site.stop();
  }
}));

test('the window title follows every title of the page, in order; a failed hand-over is one line on standard error', () => h.withProgram(display.display, { pages, env: { XDG_OPEN_STATUS: '4' } }, async ({ home, app }) => {
  let spy = null;
  try {
    const page = await h.mainPage(app, (u) => u.startsWith(SITE));
    spy = await h.recordWindowTitles(display.display, oneWindow().id);
    // Each title once the window shows the one before: the window's title property holds only
    // the latest, so titles that came faster than the spy reads could not all be seen.
    const shows = (title) => h.waitFor(() => spy.titles().at(-1) === title,
      { what: `the window title ${JSON.stringify(title)}, seen ${JSON.stringify(spy.titles())}` });
    await page.goto(`${SITE}titles`);
    await shows('Ход 0');
    const wanted = ['Ход 0', 'Ход 1', 'Ход 2', 'Ход 3 — ♞ "ферзь" & <король>', 'Ход 4', 'Ход 5'];
    for (const title of wanted.slice(1)) {
      await page.evaluate((t) => { document.title = t; }, title);
      await shows(title);
    }
    // Nothing else in between (before the first, the engine shows the page's address).
    const seen = spy.titles().slice(spy.titles().indexOf(wanted[0]));
    assert.deepEqual(seen.filter((t, i) => t !== seen[i - 1]), wanted);
    // For an empty document title the engine reports a title of its own (the page's
    // address); the window shows exactly that.
    await page.evaluate(() => { document.title = ''; });
    const reported = await h.waitFor(async () => {
      const { title } = (await h.devtoolsPages(app))[0];
      return title !== wanted.at(-1) && title;
    }, { what: 'the engine\'s title for an empty one' });
    await h.waitFor(() => oneWindow().title === reported, { what: `the window title ${JSON.stringify(reported)}` });

    await page.click('#failing');
    const line = `не открыть ${OTHER}failing в браузере: xdg-open: действие не удалось (код 4)`;
    await h.waitFor(() => h.programLines(app.stderr).length > 0, { what: 'the failure line' });
    await h.handOversEnded(app);
    assert.deepEqual(h.programLines(app.stderr), [line]);
    assert.deepEqual(home.openerCalls(), [[`${OTHER}failing`]]);
    assert.equal(page.url(), `${SITE}titles`);
  } finally {
    if (spy) spy.stop();
  }
}));
