'use strict';
// The connection drops during play: a site page that cannot be reached gives way to the
// offline page, which brings the window back to that address once the site answers again.
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const http = require('http');
const h = require('./lib/harness');
const { page: markup } = require('../../demo-site/server.js');
const {
  TEXTS, isLocal, screenshots, recordSplashStates, splashLog, isConnecting, isOffline, entersOffline, waitForState,
  assertCountdown, invokeAll, brightShare,
} = require('./lib/local_page');

const OFFLINE_PAGE = 'app://localhost/offline';
const ELSEWHERE = `http://127.0.0.1:${h.OTHER_PORT}/elsewhere`;
const site = (path) => new URL(path, h.SITE_URL).href;

const shots = screenshots('offline');

// The stand-in site on the build's port, which a test takes down and brings up again.
// Taking it down also cuts the connections the engine keeps open, so that the next load
// really meets a closed port.
const slowAnswer = { release: null };
const ROUTES = {
  '/': () => markup('Ludora — лобби', `<h1 id="lobby">Лобби</h1>
<nav><a id="table" href="/table/7">Стол 7</a> · <a id="crafted" href="/crafted">Турнир</a>
· <a id="external" href="${ELSEWHERE}">Форум</a> · <a id="api" href="/api/state">Состояние</a>
· <a id="bad-gateway" href="/bad-gateway">Бар</a> · <a id="bad-gateway-empty" href="/bad-gateway-empty">Пусто</a>
· <a id="slow" href="/slow">Медленно</a> · <a id="hang-up" href="/hang-up">Обрыв</a></nav>`),
  // A crafted page: everything it gives the local page points elsewhere.
  '/crafted': () => markup('Ludora — турнир', `<h1 id="crafted-page">Турнир</h1>
<a id="to-local" href="${OFFLINE_PAGE}?return=${encodeURIComponent(ELSEWHERE)}#${ELSEWHERE}">Дальше</a>
<iframe id="frame" src="${OFFLINE_PAGE}?return=${encodeURIComponent(ELSEWHERE)}"></iframe>
<script>
window.name = ${JSON.stringify(ELSEWHERE)};
setInterval(() => {
  const message = { returnTo: ${JSON.stringify(ELSEWHERE)}, return_url: ${JSON.stringify(ELSEWHERE)} };
  for (const w of [window, window.frames[0]]) if (w) w.postMessage(message, '*');
}, 50);
</script>`),
  '/bad-gateway': (req, res) => {
    res.writeHead(502, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(markup('502 Bad Gateway', '<h1 id="proxy">Шлюз не отвечает</h1>'));
  },
  '/bad-gateway-empty': (req, res) => {
    res.writeHead(502);
    res.end();
  },
  // Answered only when the test lets it (slowAnswer.release).
  '/slow': (req, res) => {
    slowAnswer.release = () => {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      res.end(markup('Ludora — медленно', '<h1 id="slow-page">Дождались</h1>'));
    };
  },
  // While `dropping.hangUp` holds, each request is accepted and its connection dropped without a word.
  '/hang-up': (req, res) => {
    if (dropping.hangUp) {
      setTimeout(() => req.socket.destroy(), 1500);
      return;
    }
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(markup('Ludora — снова', '<h1 id="hang-up-page">Снова на связи</h1>'));
  },
};
// `everything`: every request of every path is dropped so, while the port still accepts.
const dropping = { hangUp: false, everything: false };

function answer(req, res) {
  if (dropping.everything) {
    req.socket.destroy();
    return;
  }
  const path = new URL(req.url, h.SITE_URL).pathname;
  const route = ROUTES[path];
  if (route && route.length === 0) {
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(route());
  } else if (route) {
    route(req, res);
  } else if (/^\/table\/\d+$/.test(path)) {
    const n = Number(path.slice('/table/'.length));
    // With ?next the table moves on by itself, replacing its history entry.
    const next = new URL(req.url, h.SITE_URL).searchParams.has('next')
      ? `<script>setTimeout(() => location.replace('/table/${n + 1}?next'), 100);</script>` : '';
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(markup(`Ludora — стол ${n}`, `<h1 id="table-page">Стол ${n}</h1>${next}`));
  } else {
    res.writeHead(404, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(markup('Ludora — нет страницы', '<h1>Нет такой страницы</h1>'));
  }
}

function siteServer() {
  let server = null;
  const sockets = new Set();
  return {
    get up() { return server !== null; },
    start() {
      server = http.createServer(answer);
      server.on('connection', (s) => { sockets.add(s); s.once('close', () => sockets.delete(s)); });
      return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(h.SITE_PORT, '127.0.0.1', resolve);
      });
    },
    stop() {
      if (!server) return Promise.resolve();
      const s = server;
      server = null;
      for (const socket of sockets) socket.destroy();
      return new Promise((resolve) => s.close(() => resolve()));
    },
  };
}

// The main frame's history as the engine keeps it.
async function history(page) {
  const cdp = await page.target().createCDPSession();
  try {
    const { currentIndex, entries } = await cdp.send('Page.getNavigationHistory');
    return { currentIndex, urls: entries.map((e) => e.url) };
  } finally {
    await cdp.detach();
  }
}

// Script text evaluated in the document shown right now (puppeteer's own evaluation waits for
// the next document once a navigation has started).
async function evaluateNow(page, expression) {
  const cdp = await page.target().createCDPSession();
  try {
    const { result } = await cdp.send('Runtime.evaluate', { expression, returnByValue: true });
    return result.value;
  } finally {
    await cdp.detach();
  }
}

// Every frame the page's compositor makes until `stop`, as PNG images.
async function recordFrames(page) {
  const cdp = await page.target().createCDPSession();
  const frames = [];
  cdp.on('Page.screencastFrame', ({ data, sessionId }) => {
    frames.push(Buffer.from(data, 'base64'));
    cdp.send('Page.screencastFrameAck', { sessionId }).catch(() => {});
  });
  await cdp.send('Page.startScreencast', { format: 'png' });
  return {
    async stop() {
      await cdp.send('Page.stopScreencast');
      await cdp.detach();
      return frames;
    },
  };
}

// The document is loaded and is the one asked for.
const showing = (page, address) => h.waitFor(async () => page.url() === address
  && (await page.evaluate(() => document.readyState)) === 'complete', { what: address, timeout: 30000 });

const display = h.suite();
after(() => shots.remove());

// One run of the program for a group of tests, with a site of its own, on the site's lobby;
// with `record`, every new document records the local page's states.
function programOnTheSite(lang, { record = true } = {}) {
  const run = { server: siteServer() };
  before(async () => {
    await run.server.start();
    run.home = h.makeHome();
    run.app = await h.startApp(display.display, run.home, { lang });
    run.page = await h.mainPage(run.app, (u) => u === h.SITE_URL);
    await showing(run.page, h.SITE_URL);
    if (record) await run.page.evaluateOnNewDocument(recordSplashStates);
  });
  after(async () => {
    if (run.app) {
      assert.equal((await h.stopApp(run.app)).code, 0);
      assert.deepEqual(h.programLines(run.app.stderr), [], 'nothing on standard error');
    }
    await run.server.stop();
    run.home?.remove();
  });
  return run;
}

describe('the site goes away during play; Russian preferred language', () => {
  const run = programOnTheSite('ru_RU.UTF-8');
  const texts = TEXTS.ru;


  it('a link that cannot reach the site shows the offline page in place of the engine\'s error page', async () => {
    assert.deepEqual(await history(run.page), { currentIndex: 0, urls: [h.SITE_URL] });
    await run.server.stop();
    const frames = await recordFrames(run.page);
    await run.page.click('#table');
    await h.waitFor(() => run.page.url() === OFFLINE_PAGE, { what: 'the offline page' });
    const { log, i } = await waitForState(run.page, entersOffline(texts), 'the offline state');
    // The engine's white error page never showed on the way: only the dark site and local page.
    const painted = await frames.stop();
    assert.ok(painted.length > 0, 'frames were painted');
    for (const [k, png] of painted.entries()) assert.ok(brightShare(png) < 0.05, `frame ${k} is ${brightShare(png)} white`);
    // Straight into the offline state: no attempt first, the countdown at 5 s.
    assert.ok(log.slice(0, i).every((s) => isConnecting(s, texts)), JSON.stringify(log));
    assert.equal(log[i].hint, texts.retryIn(5));
    assert.equal(log[i].retryText, 'Повторить');
    assert.equal(log[i].lang, 'ru');
    await waitForState(run.page, (s) => s.address === `127.0.0.1:${h.SITE_PORT}`, 'the address line');
    assert.equal(await run.page.title(), 'Ludora');
    await h.waitFor(() => h.programWindows(display.display)[0]?.title === 'Ludora', { what: 'the window title' });
    await shots.take(run.page, 'offline-ru.png');
    // The offline page took the error page's place: nothing else entered the history.
    assert.deepEqual(await history(run.page), { currentIndex: 1, urls: [h.SITE_URL, OFFLINE_PAGE] });
    assert.deepEqual(await invokeAll(run.page, [['return_url']]), [{ ok: site('/table/7') }]);
  });

  it('counts down from 5 and tries again, for as long as the site stays away', async () => {
    const first = await waitForState(run.page, entersOffline(texts), 'the offline state');
    const attempt = await waitForState(run.page, (s) => isConnecting(s, texts), 'the first attempt', 0, first.i);
    assertCountdown(attempt.log, first.i, texts);
    const second = await waitForState(run.page, entersOffline(texts), 'offline again', 0, attempt.i);
    assert.equal(run.page.url(), OFFLINE_PAGE);
    assert.equal(second.log[second.i].address, `127.0.0.1:${h.SITE_PORT}`);
  });

  it('once the site answers, the window shows the address that failed, and Back does not lead to the offline page', async () => {
    await run.server.start();
    await showing(run.page, site('/table/7'));
    assert.equal(await run.page.$eval('#table-page', (e) => e.textContent), 'Стол 7');
    assert.deepEqual(await history(run.page), { currentIndex: 1, urls: [h.SITE_URL, site('/table/7')] });
    await run.page.evaluate(() => history.back());
    await showing(run.page, h.SITE_URL);
    assert.ok(await run.page.$('#lobby'));
    assert.deepEqual(await history(run.page), { currentIndex: 0, urls: [h.SITE_URL, site('/table/7')] });
  });
});

describe('English preferred language', () => {
  const run = programOnTheSite('en_US.UTF-8');
  const texts = TEXTS.en;


  it('shows the offline page in English; the retry button tries at once; the site\'s return leads to the failed address', async () => {
    await run.server.stop();
    await run.page.click('#table');
    await h.waitFor(() => run.page.url() === OFFLINE_PAGE, { what: 'the offline page' });
    const { log, i } = await waitForState(run.page, entersOffline(texts), 'the offline state');
    assert.equal(log[i].status, 'No connection to the server');
    assert.equal(log[i].hint, 'Check your internet connection. Retrying in 5 s');
    assert.equal(log[i].retryText, 'Retry');
    assert.equal(log[i].lang, 'en');
    await waitForState(run.page, (s) => s.address === `127.0.0.1:${h.SITE_PORT}`, 'the address line');
    await shots.take(run.page, 'offline-en.png');

    await waitForState(run.page, (s) => s.hint === texts.retryIn(3), 'the hint at 3 s', 0, i);
    await run.page.evaluate(() => {
      document.addEventListener('click', () => { window.__clickAt = performance.now(); }, true);
    });
    await run.page.click('#retry');
    const clickAt = await h.waitFor(() => run.page.evaluate(() => window.__clickAt), { what: 'the click' });
    const again = await waitForState(run.page, (s, k, l) => s.t > clickAt && entersOffline(texts)(s, k, l), 'offline after the retry');
    const sinceClick = again.log.filter((s) => s.t >= clickAt);
    assert.ok(isConnecting(sinceClick[0], texts) && sinceClick[0].t - clickAt < 100, JSON.stringify(sinceClick[0]));

    await run.server.start();
    await showing(run.page, site('/table/7'));
    assert.deepEqual(await history(run.page), { currentIndex: 1, urls: [h.SITE_URL, site('/table/7')] });
  });
});

describe('the site accepts connections but answers nothing when the program starts', () => {
  const run = { server: siteServer() };

  before(async () => {
    dropping.everything = true;
    await run.server.start();
    run.home = h.makeHome();
    run.app = await h.startApp(display.display, run.home, { lang: 'ru_RU.UTF-8' });
  });
  after(async () => {
    dropping.everything = false;
    if (run.app) assert.equal((await h.stopApp(run.app)).code, 0);
    await run.server.stop();
    run.home?.remove();
  });

  it('the splash page\'s check passes, the load of the site fails: the offline page takes over and leads to the site', async () => {
    // The splash page found the port open and went on; the load itself failed.
    const page = await h.mainPage(run.app, (u) => u === OFFLINE_PAGE);
    assert.deepEqual(await invokeAll(page, [['return_url']]), [{ ok: h.SITE_URL }]);
    assert.deepEqual(await history(page), { currentIndex: 0, urls: [OFFLINE_PAGE] });
    dropping.everything = false;
    await page.click('#retry');
    await showing(page, h.SITE_URL);
    assert.deepEqual(await history(page), { currentIndex: 0, urls: [h.SITE_URL] });
  });
});

describe('what the offline page leaves alone, and what cannot steer it', () => {
  const run = programOnTheSite('ru_RU.UTF-8');

  // Starts on the lobby with the site up.
  async function toLobby() {
    if (!run.server.up) await run.server.start();
    if (run.page.url() !== h.SITE_URL) await run.page.evaluate((u) => { location.href = u; }, h.SITE_URL);
    await showing(run.page, h.SITE_URL);
  }

  it('an HTTP 502 from the site shows the site\'s answer, with or without a body', async () => {
    await toLobby();
    await run.page.click('#bad-gateway');
    await showing(run.page, site('/bad-gateway'));
    assert.equal(await run.page.$eval('#proxy', (e) => e.textContent), 'Шлюз не отвечает');
    // Without a body the engine shows its own page for the status, as it always did.
    await run.page.goBack();
    await showing(run.page, h.SITE_URL);
    const committed = [];
    const cdp = await run.page.target().createCDPSession();
    await cdp.send('Page.enable');
    cdp.on('Page.frameNavigated', ({ frame }) => { if (!frame.parentId) committed.push(frame.url); });
    await run.page.click('#bad-gateway-empty');
    await h.waitFor(() => committed.length > 0, { what: 'the answer to the empty 502' });
    // The program's decision ends in the error document: it is shown (and marked decided), or it
    // replaces itself with the offline page, which commits next.
    await h.waitFor(async () => committed.length > 1 || await run.page.evaluate(() => location.href ===
      'chrome-error://chromewebdata/' && document.documentElement.hasAttribute('data-ludora-decided')).catch(() => false),
    { what: 'the program\'s decision over the error document' });
    await cdp.detach();
    assert.deepEqual(committed, ['chrome-error://chromewebdata/']);
    // And the engine's page is shown, not held back.
    const shot = await run.page.screenshot();
    assert.ok(brightShare(shot) > 0.5, `the engine's page shows: ${brightShare(shot)} white`);
    assert.deepEqual((await history(run.page)).urls.slice(-1), [site('/bad-gateway-empty')]);
  });

  it('with the site away, external and interface links still go to the system, and failed frames and requests change nothing', async () => {
    await toLobby();
    await run.server.stop();
    const before = await history(run.page);
    await run.page.evaluate(() => { window.__samePage = true; });
    await run.page.click('#external');
    await run.page.click('#api');
    await h.waitFor(() => run.home.openerCalls().length === 2, { what: 'the system opener' });
    // The hand-overs run side by side: in either order.
    assert.deepEqual(run.home.openerCalls().map((c) => c[0]).sort(), [ELSEWHERE, site('/api/state')].sort());
    // A frame and sub-resources of the site that cannot be reached.
    const failed = await run.page.evaluate(async () => {
      const frame = document.createElement('iframe');
      frame.src = '/table/9';
      const framed = new Promise((resolve) => { frame.onload = () => resolve('frame loaded'); });
      document.body.append(frame);
      const image = new Image();
      image.src = '/picture.png';
      const pictured = new Promise((resolve) => { image.onerror = () => resolve('image failed'); });
      const fetched = fetch('/api/state').then(() => 'fetched', () => 'fetch failed');
      return Promise.all([framed, pictured, fetched]);
    });
    assert.deepEqual(failed, ['frame loaded', 'image failed', 'fetch failed']);
    assert.equal(run.page.url(), h.SITE_URL);
    assert.equal(await run.page.evaluate(() => window.__samePage), true);
    assert.deepEqual(await history(run.page), before);
  });

  it('a slow answer keeps the page until it arrives; a dropped one keeps it until the load really fails', async () => {
    await toLobby();
    await run.page.evaluate(() => { window.__samePage = true; });
    // Clicked from the page: a click through the protocol is only done once the next document commits.
    await run.page.$eval('#slow', (a) => a.click());
    // The site has the request and holds its answer: the lobby is still the document shown.
    await h.waitFor(() => slowAnswer.release, { what: 'the request for /slow' });
    assert.equal(await evaluateNow(run.page, 'window.__samePage'), true);
    slowAnswer.release();
    slowAnswer.release = null;
    await showing(run.page, site('/slow'));

    await toLobby();
    await run.page.evaluate(() => { window.__samePage = true; });
    dropping.hangUp = true;
    const clickedAt = Date.now();
    await run.page.$eval('#hang-up', (a) => a.click());
    await h.waitFor(() => run.page.url() === OFFLINE_PAGE, { what: 'the offline page' });
    // The server dropped the connection 1.5 s after the request: the lobby stayed until then.
    assert.ok(Date.now() - clickedAt >= 1400, `the offline page came after ${Date.now() - clickedAt} ms`);
    assert.deepEqual(await invokeAll(run.page, [['return_url']]), [{ ok: site('/hang-up') }]);
    dropping.hangUp = false;
    await run.page.click('#retry');
    await showing(run.page, site('/hang-up'));
    assert.ok(await run.page.$('#hang-up-page'));
  });

  it('a site page cannot make the local page lead elsewhere: query, fragment, window name and messages are ignored', async () => {
    // A failure first, so that the shell keeps a return address.
    await toLobby();
    const handedOver = run.home.openerCalls().length;
    await run.server.stop();
    await run.page.click('#table');
    await h.waitFor(() => run.page.url() === OFFLINE_PAGE, { what: 'the offline page' });
    await run.server.start();
    await showing(run.page, site('/table/7'));

    // The crafted page sets a window name, posts messages to itself and to a local page in a
    // frame, and links to the local page with the address to lead to in the query and fragment.
    await run.page.evaluate(() => { location.href = '/crafted'; });
    await showing(run.page, site('/crafted'));
    const frame = await h.waitFor(() => run.page.frames().find((f) => isLocal(f.url())), { what: 'the framed local page' });
    // Framed, the local page gets no interface: it stays offline and never moves the window.
    await h.waitFor(async () => (await frame.evaluate(() => document.getElementById('retry').hidden)) === false,
      { what: 'the framed page offline' });
    assert.equal(await frame.evaluate(() => typeof window.__LUDORA__), 'undefined');
    await run.page.click('#to-local');
    await h.waitFor(() => run.page.url().startsWith(OFFLINE_PAGE), { what: 'the crafted local address' });
    assert.equal(new URL(run.page.url()).search, `?return=${encodeURIComponent(ELSEWHERE)}`);
    assert.deepEqual(await invokeAll(run.page, [['return_url']]), [{ ok: site('/table/7') }]);
    // And once more, with the messages and the name set on the local page itself.
    await run.page.evaluate((elsewhere) => {
      window.name = elsewhere;
      window.postMessage({ returnTo: elsewhere, return_url: elsewhere }, '*');
      window.postMessage(elsewhere, '*');
    }, ELSEWHERE);
    await run.page.click('#retry');
    await showing(run.page, site('/table/7'));
    assert.equal(run.home.openerCalls().length, handedOver, 'nothing went to the system');
  });

  it('a failed address of 1 MB is not led back to: the site\'s root is', async () => {
    await toLobby();
    await run.server.stop();
    const huge = `/table/7?${'x'.repeat(1 << 20)}`;
    await run.page.evaluate((address) => { location.href = address; }, huge);
    await h.waitFor(() => run.page.url() === OFFLINE_PAGE, { what: 'the offline page' });
    assert.deepEqual(await invokeAll(run.page, [['return_url']]), [{ ok: h.SITE_URL }]);
    await run.server.start();
    await run.page.click('#retry');
    await showing(run.page, h.SITE_URL);
    assert.deepEqual((await history(run.page)).urls.slice(-1), [h.SITE_URL]);
  });
});

describe('a site that flaps', () => {
  const run = programOnTheSite('ru_RU.UTF-8', { record: false });
  const texts = TEXTS.ru;
  // Up and down every 300 ms; half a minute gives the offline page several rounds.
  const FLAP_MS = 30000;
  const FLAP_STEP_MS = 300;


  it('never shows two countdowns, two navigations at once, a growing history or an error page left standing', async () => {
    const cdp = await run.page.target().createCDPSession();
    await cdp.send('Page.enable');
    await cdp.send('Network.enable');
    const { frameTree } = await cdp.send('Page.getFrameTree');
    const mainFrame = frameTree.frame.id;
    const commits = [];
    cdp.on('Page.frameNavigated', ({ frame }) => {
      if (!frame.parentId) commits.push({ t: Date.now(), url: frame.url });
    });
    // Document requests of the main frame: never two in flight.
    const inFlight = new Set();
    let mostInFlight = 0;
    cdp.on('Network.requestWillBeSent', ({ requestId, type, frameId, redirectResponse }) => {
      if (type !== 'Document' || frameId !== mainFrame || redirectResponse) return;
      inFlight.add(requestId);
      mostInFlight = Math.max(mostInFlight, inFlight.size);
    });
    for (const done of ['Network.loadingFinished', 'Network.loadingFailed'])
      cdp.on(done, ({ requestId }) => inFlight.delete(requestId));
    // Every state of every local document, by document.
    const states = [];
    await run.page.exposeFunction('__reportLocalState', (text) => states.push(JSON.parse(text)));
    await run.page.evaluateOnNewDocument(() => {
      if (location.protocol !== 'app:') return;
      const doc = `${performance.timeOrigin}`;
      let last = '';
      new MutationObserver(() => {
        const status = document.getElementById('status');
        const hint = document.getElementById('hint');
        if (!status || !hint) return;
        const state = { doc, status: status.textContent, hint: hint.hidden ? null : hint.textContent };
        const text = JSON.stringify(state);
        if (text === last) return;
        last = text;
        window.__reportLocalState(JSON.stringify({ ...state, t: performance.timeOrigin + performance.now() }));
      }).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
    });
    let mostEntries = 0;
    const sampleHistory = async () => {
      const { entries } = await cdp.send('Page.getNavigationHistory');
      mostEntries = Math.max(mostEntries, entries.length);
    };

    // A table that moves on by itself every 100 ms, each time in place of its own entry.
    await run.page.evaluate(() => { location.href = '/table/1?next'; });
    await h.waitFor(() => run.page.url().startsWith(site('/table/')), { what: 'the first table' });
    const frames = await recordFrames(run.page);
    // At least this long, and until the offline page has come up twice (a loaded machine can
    // take longer to notice the site gone).
    const end = Date.now() + FLAP_MS;
    const offlineShown = () => commits.filter((c) => c.url === OFFLINE_PAGE).length;
    while (Date.now() < end || (offlineShown() < 2 && Date.now() < end + FLAP_MS)) {
      await (run.server.up ? run.server.stop() : run.server.start());
      await sampleHistory();
      await h.sleep(FLAP_STEP_MS);
    }
    if (!run.server.up) await run.server.start();
    // Settled: the window is back on the tables, which keep moving on.
    const settledFrom = commits.length;
    await h.waitFor(() => commits.slice(settledFrom).filter((c) => c.url.startsWith(site('/table/'))).length >= 2,
      { what: 'the tables moving on again', timeout: 20000 });
    await sampleHistory();
    await cdp.detach();
    const painted = await frames.stop();

    const kind = (url) => (url === OFFLINE_PAGE ? 'offline' : url === 'chrome-error://chromewebdata/' ? 'error'
      : url.startsWith(site('/table/')) ? 'site' : url);
    const kinds = commits.map((c) => kind(c.url));
    assert.ok(kinds.filter((k) => k === 'offline').length >= 2, `the offline page came up at least twice: ${kinds.join(' ')}`);
    for (let i = 0; i < commits.length; i++) {
      assert.ok(['offline', 'error', 'site'].includes(kinds[i]), `commit ${i}: ${commits[i].url.slice(0, 80)}`);
      // The engine's error page is only ever a step towards the offline page.
      if (kinds[i] === 'error') {
        assert.equal(kinds[i + 1], 'offline', `after the error page ${i}: ${kinds.slice(i, i + 3).join(' ')}`);
        assert.ok(commits[i + 1].t - commits[i].t < 2000, `the error page stood for ${commits[i + 1].t - commits[i].t} ms`);
      }
      if (kinds[i] === 'offline') assert.notEqual(kinds[i + 1], 'offline', `two offline pages in a row at ${i}`);
    }
    assert.equal(mostEntries, 2, 'the history stays the lobby and the current page');
    // Never the engine's white page, not even for a frame.
    assert.ok(painted.length > 10, `${painted.length} frames painted`);
    const white = painted.map(brightShare).filter((share) => share > 0.05);
    assert.deepEqual(white, [], `of ${painted.length} frames`);
    assert.equal(mostInFlight, 1, 'one navigation at a time');

    // In each offline document, one countdown: 5, 4, 3, 2, 1 at least 0.7 s apart, then an attempt.
    const byDoc = new Map();
    for (const s of states) byDoc.set(s.doc, [...(byDoc.get(s.doc) || []), s]);
    assert.ok(byDoc.size >= 2, `offline documents seen: ${byDoc.size}`);
    for (const [doc, list] of byDoc) {
      let expected = null;
      let lastChange = 0;
      for (const s of list) {
        if (s.status === texts.connecting) {
          expected = null;
          continue;
        }
        assert.equal(s.status, texts.offline, JSON.stringify(s));
        const seconds = Number(s.hint.match(/через (\d+) с/)[1]);
        if (expected === null) {
          assert.equal(seconds, 5, `doc ${doc}: the countdown starts at 5`);
        } else {
          assert.equal(seconds, expected, `doc ${doc}: ${list.map((x) => x.hint).join(', ')}`);
          assert.ok(s.t - lastChange > 700, `doc ${doc}: ${Math.round(s.t - lastChange)} ms between two steps`);
        }
        expected = seconds - 1;
        lastChange = s.t;
      }
    }
  });
});
