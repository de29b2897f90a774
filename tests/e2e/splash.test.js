'use strict';
// The splash page in the real program: its states and timing, its languages, the page
// commands behind it, the access rules of the page-to-shell bridge and the local origin.
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const h = require('./lib/harness');

const {
  TEXTS, isLocal, screenshots, recordSplashStates, splashLog, isConnecting, isOffline, entersOffline, waitForState,
  assertCountdown, invokeAll,
} = require('./lib/local_page');

const shots = screenshots('splash');
const screenshot = (page, name) => shots.take(page, name);

// Installed into every new document before its scripts run: whether the page's world holds a
// `qt` object at its start, and whatever is put there later.
function watchForTransport() {
  window.__qtAtStart = typeof window.qt;
  window.__qtLater = [];
  Object.defineProperty(window, 'qt', {
    configurable: true, get: () => undefined, set: (value) => { window.__qtLater.push(typeof value); },
  });
}

// A client of the bridge's raw channel transport that speaks the channel's JSON messages
// directly: 3 init, 4 idle, 6 invoke a method, 7 connect to a signal, 9 set a property,
// 10 response, 1 signal. Installed as window.rawChannel() in the bridge's own world, which
// no page script reaches (see inBridgeWorld).
function installRawChannel() {
  window.rawChannel = async () => {
    const transport = qt.webChannelTransport;
    const waiting = new Map();
    const signals = [];
    const listeners = new Set();
    const previous = transport.onmessage;
    transport.onmessage = (message) => {
      const data = typeof message.data === 'string' ? JSON.parse(message.data) : message.data;
      if (data.type === 10 && waiting.has(data.id)) {
        waiting.get(data.id)(data.data);
        waiting.delete(data.id);
        return;
      }
      if (data.type === 1) {
        signals.push(data);
        for (const heard of [...listeners]) heard(data);
      }
      if (previous) previous(message);
    };
    let nextId = 1000000;
    const request = (message) => new Promise((resolve) => {
      const id = ++nextId;
      waiting.set(id, resolve);
      transport.send(JSON.stringify({ ...message, id }));
    });
    const objects = await request({ type: 3 });
    transport.send(JSON.stringify({ type: 4 }));
    const shell = objects.shell;
    const method = (name) => shell.methods.find((m) => m[0] === name)[1];
    const answered = shell.signals.find((s) => s[0] === 'answered')[1];
    transport.send(JSON.stringify({ type: 7, object: 'shell', signal: answered }));
    return {
      shell,
      send: (text) => transport.send(text),
      request,
      // Takes the bridge over for calls marked `mark` (the bridge serves one document's mark).
      attach: (mark) => request({ type: 6, object: 'shell', method: method('attach'), args: [mark] }),
      // Invokes the bridge's invoke slot under `mark` and waits for its answer signal.
      async invoke(mark, callId, name, args = '{}') {
        const isAnswer = (x) => x.signal === answered && x.args[0] === mark && x.args[1] === callId;
        const answer = new Promise((resolve, reject) => {
          const heard = (x) => { if (isAnswer(x)) { listeners.delete(heard); resolve(x); } };
          listeners.add(heard);
          setTimeout(() => { listeners.delete(heard); reject(new Error(`no answer to ${name} in 15 s`)); }, 15000);
        });
        await request({ type: 6, object: 'shell', method: method('invoke'), args: [mark, callId, name, args] });
        const s = await answer;
        return { ok: s.args[2], payload: s.args[3] };
      },
      method,
    };
  };
}

// Runs `fn(...args)` in the bridge's own world of the page's top-level document: the world that
// holds the channel's transport. Pages never reach it; DevTools does.
async function inBridgeWorld(page, fn, ...args) {
  const cdp = await page.target().createCDPSession();
  try {
    const contexts = [];
    cdp.on('Runtime.executionContextCreated', ({ context }) => contexts.push(context));
    await cdp.send('Runtime.enable');
    const holdsTransport = async (context) => (await cdp.send('Runtime.evaluate', {
      expression: "typeof qt === 'object' && typeof qt.webChannelTransport === 'object'",
      contextId: context.id, returnByValue: true,
    })).result.value === true;
    const world = await h.waitFor(async () => {
      for (const context of contexts) if (await holdsTransport(context)) return context;
      return null;
    }, { what: 'the bridge world' });
    const { result, exceptionDetails } = await cdp.send('Runtime.callFunctionOn', {
      functionDeclaration: fn.toString(), executionContextId: world.id,
      arguments: args.map((value) => ({ value })), returnByValue: true, awaitPromise: true,
    });
    if (exceptionDetails) throw new Error(exceptionDetails.exception?.description || exceptionDetails.text);
    return result.value;
  } finally {
    await cdp.detach();
  }
}

const display = h.suite();
after(() => shots.remove());

describe('the site does not answer; Russian preferred language', () => {
  let silent;
  let home;
  let app;
  let page;
  const texts = TEXTS.ru;

  before(async () => {
    // Connections to the site run into the 3 s time-out, so each attempt stays visible.
    silent = await h.startSilentPort(h.SITE_PORT);
    home = h.makeHome();
    app = await h.startApp(display.display, home, { lang: 'ru_RU.UTF-8' });
    page = await h.mainPage(app, isLocal);
    // Reload with the recorder in place, so that the page's first state is recorded too.
    await page.evaluateOnNewDocument(recordSplashStates);
    await page.reload();
  });
  after(async () => {
    if (app) {
      // A SIGTERM ends the program in order: status 0 shows it survived all of the below.
      assert.equal((await h.stopApp(app)).code, 0);
    }
    await silent?.stop();
    home?.remove();
  });

  it('starts connecting, in Russian, with no hint and no button', async () => {
    const { log } = await waitForState(page, (s) => isConnecting(s, texts), 'the connecting state');
    assert.equal(log[0].lang, 'ru');
    assert.equal(log[0].retryText, texts.retry);
    assert.equal(log[0].address, '');
    assert.match(await page.evaluate(() => navigator.language), /^ru/);
    assert.equal(await page.title(), 'Ludora');
    await screenshot(page, 'splash-connecting-ru.png');
    // The picture shows the connecting state only if nothing changed around it.
    const after = await splashLog(page);
    assert.ok(after.every((s) => isConnecting(s, texts)), 'still the first attempt after the screenshot');
  });

  it('goes offline with the site address shown, counts 5 to 1 a second apart, then tries again', async () => {
    const { log, i } = await waitForState(page, entersOffline(texts), 'the offline state');
    assert.equal(log[i].status, 'Нет соединения с сервером');
    // Already on the first failed attempt: host and the port that is not the default.
    assert.equal(log[i].address, `127.0.0.1:${h.SITE_PORT}`);
    await screenshot(page, 'splash-offline-ru.png');
    const shot = await splashLog(page);
    assert.ok(isOffline(shot[shot.length - 1], texts), 'still offline after the screenshot');

    const done = await waitForState(page, (s) => isConnecting(s, texts), 'the next attempt', 0, i);
    assertCountdown(done.log, i, texts);
    assert.equal(done.log[done.i].address, `127.0.0.1:${h.SITE_PORT}`, 'the address line stays during the attempt');
  });

  it('the retry button starts an attempt at once, and the old countdown never fires', async () => {
    // Second offline state; press the button when the hint reads 3.
    const offline = await waitForState(page, entersOffline(texts), 'the second offline state', 1);
    await waitForState(page, (s) => s.hint === texts.retryIn(3), 'the hint at 3 s', 0, offline.i);
    // Captured on the way down, before the button's own listener runs.
    await page.evaluate(() => {
      document.addEventListener('click', () => { window.__clickAt = performance.now(); }, true);
    });
    await page.click('#retry');
    const clickAt = await h.waitFor(() => page.evaluate(() => window.__clickAt), { what: 'the click' });

    const third = await waitForState(page, (s, i, l) => s.t > clickAt && entersOffline(texts)(s, i, l),
      'offline after the retry');
    const done = await waitForState(page, (s) => isConnecting(s, texts), 'the attempt after that', 0, third.i);
    const log = done.log;
    const sinceClick = log.filter((s) => s.t >= clickAt);
    // At once: the state right after the click is connecting, made in the click's own task.
    assert.ok(isConnecting(sinceClick[0], texts), JSON.stringify(sinceClick[0]));
    assert.ok(sinceClick[0].t - clickAt < 100, `connecting ${sinceClick[0].t - clickAt} ms after the click`);
    // During the 3 s attempt the old countdown would have shown 2 and 1 and started an
    // attempt of its own; nothing but the attempt's end changes the page.
    assert.equal(log.indexOf(sinceClick[1]), third.i, 'the next change is the end of the attempt');
    assertCountdown(log, third.i, texts);
  });

  it('answers the splash page its two commands and the granted queries, and refuses the rest', async () => {
    const results = await invokeAll(page, [
      ['site_url'], ['check_site'], ['plugin:window|inner_size'], ['plugin:app|name'], ['plugin:app|version'],
      ['plugin:app|identifier'], ['plugin:window|set_title', { title: 'x' }], ['plugin:opener|open_url', { url: 'https://x.test/' }],
      ['plugin:window-state|save_window_state', { flags: 63 }], ['nope'],
    ]);
    const viewport = await page.evaluate(() => ({
      width: Math.round(innerWidth * devicePixelRatio), height: Math.round(innerHeight * devicePixelRatio),
    }));
    assert.deepEqual(results, [
      { ok: h.SITE_URL },
      { ok: false },
      { ok: viewport },
      { ok: 'Ludora' },
      { ok: '0.1.0' },
      { ok: 'com.oru.desktop' },
      { error: 'Command plugin:window|set_title not allowed by ACL' },
      { error: 'Command plugin:opener|open_url not allowed by ACL' },
      { error: 'Command plugin:window-state|save_window_state not allowed by ACL' },
      { error: 'Command nope not found' },
    ]);
    assert.equal(h.programWindows(display.display)[0].title, 'Ludora', 'the refused set_title changed nothing');
    assert.deepEqual(home.openerCalls(), [], 'the refused open_url opened nothing');
  });

  it('check_site runs off the UI thread: other commands are answered while it waits', async () => {
    const order = await page.evaluate(async () => {
      const seen = [];
      const check = window.__LUDORA__.core.invoke('check_site').then((v) => seen.push(['check_site', v]));
      const name = window.__LUDORA__.core.invoke('plugin:app|name').then((v) => seen.push(['name', v]));
      await Promise.all([check, name]);
      return seen;
    });
    // The silent site keeps check_site for its 3 s time-out; the query does not wait for it.
    assert.deepEqual(order, [['name', 'Ludora'], ['check_site', false]]);
  });

  it('an answer meant for a document that is gone reaches no later document', async () => {
    // Every answer that reaches a document, by call id, in order.
    await page.evaluateOnNewDocument(() => {
      window.__answerIds = [];
      document.addEventListener('ludora-bridge-answer', (e) => window.__answerIds.push(JSON.parse(e.detail)[0]));
    });
    // A check under call id 2, which the silent site keeps for 3 s; meanwhile a new document
    // takes this one's place and makes its own calls 1 (site_url) and 2 (check_site).
    await page.evaluate(() => {
      document.dispatchEvent(new CustomEvent('ludora-bridge-call', { detail: JSON.stringify([2, 'check_site', '{}']) }));
    });
    await page.reload();
    const { i } = await waitForState(page, entersOffline(texts), 'the new document offline');
    // The next attempt's first answer: by then an answer to the old call would have come too.
    await waitForState(page, (s) => isConnecting(s, texts), 'the next attempt', 0, i);
    await h.waitFor(() => page.evaluate(() => window.__answerIds.length > 2), { what: 'the next attempt\'s answers' });
    assert.deepEqual((await page.evaluate(() => window.__answerIds)).slice(0, 3), [1, 2, 3]);
  });

  it('garbage through the bridge gets refusals, and the bridge keeps working', async () => {
    const huge = 'x'.repeat(1 << 20);
    const results = await invokeAll(page, [
      [123], [null], [{}], [['a', 'b']], [huge], ['plugin:'], ['plugin:window'], ['plugin:window|'],
      ['\u0000'], ['\ud800'], ['site_url\u0000'], ['plugin:window|inner_size\u0000'],
    ]);
    assert.deepEqual(results.slice(0, 4), [
      { error: 'Command 123 not found' }, { error: 'Command null not found' },
      { error: 'Command [object Object] not found' }, { error: 'Command a,b not found' },
    ]);
    assert.ok(results[4].error === `Command ${huge} not found`, 'the huge name comes back in its refusal');
    assert.deepEqual(results.slice(5, 8), [
      { error: 'Command plugin: not allowed by ACL' }, { error: 'Command plugin:window not allowed by ACL' },
      { error: 'Command plugin:window| not allowed by ACL' },
    ]);
    for (const r of results.slice(8)) assert.ok(r.error?.startsWith('Command '), JSON.stringify(r));
    assert.match(results[11].error, / not allowed by ACL$/);

    // Arguments that cannot become JSON reject the call instead of leaving it pending.
    const unconvertible = await page.evaluate(async () => {
      const cycle = {};
      cycle.self = cycle;
      const settle = (p) => p.then((v) => ['resolved', v], (e) => ['rejected', String(e)]);
      return Promise.all([
        settle(window.__LUDORA__.core.invoke()),
        settle(window.__LUDORA__.core.invoke('site_url', 1n)),
        settle(window.__LUDORA__.core.invoke('site_url', cycle)),
        settle(window.__LUDORA__.core.invoke(Symbol('x'))),
      ]);
    });
    assert.deepEqual(unconvertible[0], ['rejected', 'Command undefined not found']);
    for (const [how] of unconvertible.slice(1)) assert.equal(how, 'rejected');

    // A burst of 1000 calls: every one settles with its own answer.
    const burst = await page.evaluate(async () => {
      const names = ['nope', 'plugin:window|set_title', 'site_url', 'plugin:app|name'];
      const calls = Array.from({ length: 1000 }, (_, i) => window.__LUDORA__.core.invoke(names[i % 4]).then(
        (v) => `${i % 4}:${v}`, (e) => `${i % 4}:${e}`));
      const settled = await Promise.all(calls);
      const counts = {};
      for (const s of settled) counts[s] = (counts[s] || 0) + 1;
      return counts;
    });
    assert.deepEqual(burst, {
      '0:Command nope not found': 250,
      '1:Command plugin:window|set_title not allowed by ACL': 250,
      [`2:${h.SITE_URL}`]: 250,
      '3:Ludora': 250,
    });

    // The raw transport in the bridge's world: broken messages, wrong argument types, unknown
    // objects and methods, arguments that are not JSON, calls under a mark of nobody's.
    await inBridgeWorld(page, installRawChannel);
    const raw = await inBridgeWorld(page, async () => {
      const c = await window.rawChannel();
      for (const text of ['', '{', 'null', '[]', '"x"', '{"type":6}', '{"type":6,"object":"nobody","method":1,"args":[]}',
        '{"type":6,"object":"shell","method":99999,"args":[]}', '{"type":6,"object":"shell","method":-1,"args":[]}',
        '{"type":9,"object":"shell","property":42,"value":1}', '{"type":7,"object":"shell","signal":-5}',
        '{"type":8,"object":"shell","signal":12345}', '{"type":1234}'])
        c.send(text);
      const inv = c.method('invoke');
      c.send(JSON.stringify({ type: 6, object: 'shell', method: inv, args: ['x', {}, []] }));
      c.send(JSON.stringify({ type: 6, object: 'shell', method: inv, args: [1] }));
      c.send(JSON.stringify({ type: 6, object: 'shell', method: inv, args: 'not a list' }));
      c.send(JSON.stringify({ type: 6, object: 'shell', method: c.method('attach'), args: [{}] }));
      // A call under a mark that is not the document's gets no answer; the one after it does.
      const stray = c.invoke('nobody', 500, 'site_url').then(() => 'answered');
      await c.attach('raw');
      const answers = [
        await c.invoke('raw', 501, 'site_url', '{not json'),
        await c.invoke('raw', 502, 'plugin:window|inner_size', '\u0000'),
        await c.invoke('raw', 503, 'nope', '[[[['),
      ];
      return [await Promise.race([stray, Promise.resolve('none')]), ...answers];
    });
    assert.deepEqual(raw, [
      'none',
      { ok: true, payload: JSON.stringify(h.SITE_URL) },
      { ok: true, payload: JSON.stringify(await page.evaluate(() => ({ height: innerHeight, width: innerWidth }))) },
      { ok: false, payload: 'Command nope not found' },
    ]);
    // The raw client took the bridge over; a new document attaches its own again.
    await page.reload();
    await h.waitFor(() => page.evaluate(() => typeof window.__LUDORA__ === 'object'), { what: 'the new document' });
    assert.deepEqual(await invokeAll(page, [['plugin:app|name']]), [{ ok: 'Ludora' }]);
  });

  it('answers every local address, however odd, from the store', async () => {
    const html = fs.readFileSync(path.join(__dirname, '../../src/index.html'), 'utf8');
    const css = fs.readFileSync(path.join(__dirname, '../../src/splash.css'), 'utf8');
    const answers = await page.evaluate(async (paths) => {
      const get = (p) => new Promise((resolve) => {
        const x = new XMLHttpRequest();
        try {
          x.open('GET', p);
        } catch (e) {
          resolve({ refusedByEngine: e.name });
          return;
        }
        x.onload = () => resolve({ status: x.status, type: x.getResponseHeader('content-type'), body: x.responseText });
        x.onerror = () => resolve({ error: true });
        x.send();
      });
      const out = {};
      for (const p of paths) out[p] = await get(p);
      return out;
    }, ['/' + 'a'.repeat(200000), '/%', '/%zz', '/%C3%28', '/%FF%FE', '/%E2%82', '/../../etc/passwd',
      '/%2E%2E%2F%2E%2E%2Fetc%2Fpasswd', '/..%2Fsplash.css', '/a/b/c/../../../splash.css', '/%73plash.css',
      '/SPLASH.CSS', '/splash.css/', '/index', '/%00', '/splash.css%00', '/a\u0000b']);
    const markup = (a) => a.status === 200 && a.type === 'text/html' && a.body.endsWith(html.slice(html.indexOf('<meta charset')));
    const stylesheet = (a) => a.status === 200 && a.type === 'text/css' && a.body === css;
    const expected = {
      '/%': markup, '/%zz': markup, '/%C3%28': markup, '/%FF%FE': markup, '/%E2%82': markup,
      '/../../etc/passwd': markup, '/%2E%2E%2F%2E%2E%2Fetc%2Fpasswd': markup, '/..%2Fsplash.css': markup,
      '/a/b/c/../../../splash.css': stylesheet, '/%73plash.css': stylesheet, '/SPLASH.CSS': markup,
      '/splash.css/': stylesheet, '/index': markup,
    };
    expected['/' + 'a'.repeat(200000)] = markup;
    for (const [p, check] of Object.entries(expected)) {
      const a = answers[p];
      assert.ok(check(a), `${p.slice(0, 40)}: ${JSON.stringify({ ...a, body: a.body?.slice(0, 80) })}`);
    }
    // This engine refuses an address with a NUL escape before it reaches the program.
    for (const p of ['/%00', '/splash.css%00', '/a\u0000b'])
      assert.ok(markup(answers[p]) || answers[p].refusedByEngine === 'SyntaxError', `${p}: ${JSON.stringify(answers[p])}`);
  });

  it("the splash page's policy comes first in its head and blocks an inline script", async () => {
    // One source for each script at the top of the local content, in name order (splash.js first).
    const content = path.join(__dirname, '../../src');
    const sources = fs.readdirSync(content).filter((f) => f.endsWith('.js')).sort()
      .map((f) => `'sha256-${crypto.createHash('sha256').update(fs.readFileSync(path.join(content, f))).digest('base64')}'`);
    const found = await page.evaluate(async () => {
      const meta = document.head.firstElementChild;
      const violations = [];
      document.addEventListener('securitypolicyviolation', (e) => violations.push(e.effectiveDirective));
      const script = document.createElement('script');
      script.textContent = 'window.__inlineRan = true;';
      document.head.appendChild(script);
      // The violation event is queued as a task; wait for it rather than for a fixed time.
      for (let i = 0; i < 100 && violations.length === 0; i++) await new Promise((r) => setTimeout(r, 20));
      return {
        tag: meta.outerHTML.startsWith('<meta http-equiv="Content-Security-Policy"'),
        policy: meta.getAttribute('content'), ran: window.__inlineRan === true, violations,
      };
    });
    assert.ok(found.tag);
    const directives = Object.fromEntries(found.policy.split(';').map((d) => d.trim().split(' '))
      .map(([name, ...sources]) => [name, sources]));
    assert.deepEqual(directives, {
      'default-src': ["'self'"],
      'img-src': ["'self'", 'data:'],
      'script-src': ["'self'", ...sources],
    });
    assert.equal(found.ran, false);
    assert.deepEqual(found.violations, ['script-src-elem']);
  });
});

describe('English preferred language; the site comes up', () => {
  let site;
  let home;
  let app;
  let page;
  const texts = TEXTS.en;

  before(async () => {
    home = h.makeHome();
    app = await h.startApp(display.display, home, { lang: 'en_US.UTF-8' });
    page = await h.mainPage(app, isLocal);
    await page.evaluateOnNewDocument(recordSplashStates);
    await page.evaluateOnNewDocument(watchForTransport);
    await page.reload();
  });
  after(async () => {
    if (app) await h.stopApp(app);
    await site?.stop();
    home?.remove();
  });

  it('shows the English texts and sets lang="en"', async () => {
    // Nothing listens on the site's port: each attempt fails at once.
    const { log, i } = await waitForState(page, entersOffline(texts), 'the offline state');
    // Before the script runs the markup shows the Russian connecting text; the script
    // turns it into the English one before the first answer comes.
    const connecting = log.findIndex((s) => isConnecting(s, texts));
    assert.ok(connecting >= 0 && connecting < i, JSON.stringify(log));
    assert.equal(log[connecting].lang, 'en');
    for (const s of log.slice(0, connecting)) assert.ok(isConnecting(s, TEXTS.ru), JSON.stringify(s));
    assert.equal(log[i].lang, 'en');
    assert.equal(log[i].retryText, 'Retry');
    assert.equal(log[i].hint, texts.retryIn(5));
    assert.equal(log[i].address, `127.0.0.1:${h.SITE_PORT}`);
    assert.equal(await page.evaluate(() => navigator.language), 'en');
    await screenshot(page, 'splash-offline-en.png');
  });

  it('with the site reachable, the window ends on the site in a renderer of its own, and cannot go back to the splash', async () => {
    const splashRenderers = h.renderers(app);
    site = await h.startSite();
    // The countdown's own next attempt finds the site.
    await h.waitFor(async () => page.url() === h.SITE_URL && (await page.evaluate(() => document.readyState)) === 'complete',
      { what: 'the site page', timeout: 20000 });
    // The local pages, which hold the bridge, never share a process with the site: the
    // splash page's renderer ends once the site page has taken its place.
    await h.waitFor(() => splashRenderers.some((pid) => !h.renderers(app).includes(pid)),
      { what: "the splash page's renderer gone" });
    // Nor does a spare renderer idle beside the site's, kept for a move to another site that a
    // window kept on one site does not make.
    await h.waitFor(() => h.renderers(app).length === 1, { what: "the site page's renderer alone" });
    assert.equal(await page.evaluate(() => history.length), 1);
    await page.evaluate(() => { window.__sameDocument = true; history.back(); });
    // history.back() with no earlier entry does nothing: the browser's history still holds the
    // site's entry alone, and the document paints on.
    const cdp = await page.target().createCDPSession();
    const { currentIndex, entries } = await cdp.send('Page.getNavigationHistory');
    await cdp.detach();
    assert.deepEqual({ currentIndex, urls: entries.map((e) => e.url) }, { currentIndex: 0, urls: [h.SITE_URL] });
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    assert.equal(page.url(), h.SITE_URL);
    assert.equal(await page.evaluate(() => window.__sameDocument), true);
  });

  it('a site page finds no bridge: no interface and no transport in its world, at any moment', async () => {
    assert.equal(page.url(), h.SITE_URL);
    const seen = await page.evaluate(() => ({
      atStart: window.__qtAtStart, later: window.__qtLater, iface: typeof window.__LUDORA__,
      frame: (() => {
        const frame = document.body.appendChild(document.createElement('iframe'));
        return typeof frame.contentWindow.qt;
      })(),
    }));
    assert.deepEqual(seen, { atStart: 'undefined', later: [], iface: 'undefined', frame: 'undefined' });
  });

  it('back from the site to a local page, the bridge serves the local page again', async () => {
    await site.stop();
    site = null;
    await page.evaluate(() => { location.href = 'app://localhost/'; });
    await h.waitFor(() => isLocal(page.url()), { what: 'the local page' });
    const { log, i } = await waitForState(page, entersOffline(texts), 'the local page offline');
    assert.equal(log[i].address, `127.0.0.1:${h.SITE_PORT}`, 'the local page got its answers');
    assert.deepEqual(await invokeAll(page, [['plugin:app|name'], ['site_url']]), [
      { ok: 'Ludora' }, { ok: h.SITE_URL },
    ]);
    // The transport stays in the bridge's world for local pages too.
    assert.deepEqual(await page.evaluate(() => [window.__qtAtStart, window.__qtLater]), ['undefined', []]);
  });

  it('only app://localhost is local: other hosts of the scheme are neither shown nor served', async () => {
    const doc = await page.evaluate(() => { window.doc = Math.random(); return window.doc; });
    const shown = page.url();
    for (const address of ['app://other/', 'app://localhost./', 'app://app.localhost/', 'http://app.localhost/']) {
      await page.evaluate((a) => { location.href = a; }, address);
    }
    // A marker that does reach the opener: everything before it has been judged.
    const marker = `http://127.0.0.1:${h.OTHER_PORT}/marker`;
    await page.evaluate((a) => { location.href = a; }, marker);
    await h.waitFor(() => home.openerCalls().length > 0, { what: 'the marker' });
    assert.deepEqual(home.openerCalls(), [[marker]]);
    assert.equal(page.url(), shown);
    assert.equal(await page.evaluate(() => window.doc), doc);
    // Nor does the local content come out under another host of the scheme.
    const answers = await page.evaluate(async () => Promise.all(['app://other/splash.css', 'app://localhost./'].map(
      (address) => new Promise((resolve) => {
        const x = new XMLHttpRequest();
        x.open('GET', address);
        x.onload = () => resolve(`status ${x.status}`);
        x.onerror = () => resolve('refused');
        x.send();
      }))));
    assert.deepEqual(answers, ['refused', 'refused']);
  });
});
