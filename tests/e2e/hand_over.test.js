'use strict';
// What a page can make the program hand to the system, in the real program against the
// demo site and the recording xdg-open: a burst of a thousand addresses starts a bounded
// number of handlers and the page stays responsive; an address too long for the system is
// refused in one short line; a mail program is never asked to attach a file.
const test = require('node:test');
const assert = require('node:assert/strict');
const net = require('net');
const h = require('./lib/harness');
const { page: html } = require('../../demo-site/server.js');

const SITE = h.SITE_URL;
const OTHER = `http://127.0.0.1:${h.OTHER_PORT}/`;
const MOST_RUNNING = 3;
const LONGEST = 128 * 1024 - 1; // Linux's limit for one argument, less its terminating NUL
const pages = {
  // Navigations in a burst from one click, and a heartbeat to show that the page runs on.
  '/burst': (url) => html('Очередь', `
<button id="distinct">разные</button><button id="same">одинаковые</button>
<script>
window.beats = 0;
setInterval(() => { window.beats += 1; }, 20);
const away = ${JSON.stringify(`${OTHER}burst/`)};
document.getElementById('distinct').onclick = () => {
  for (let i = 0; i < 1000; i++) location.href = away + i;
};
// Fewer than the 200 navigations in 10 s after which the engine holds a page's navigations back.
document.getElementById('same').onclick = () => {
  for (let i = 0; i < 150; i++) location.href = away + 'same';
  location.href = ${JSON.stringify(`${OTHER}marker`)};
};
</script>`),
  '/mail': () => html('Почта', `
<a id="attachment" href="mailto:?ATTACHMENT=%2Fetc%2Fpasswd&amp;body=hi">письмо</a>
<a id="encoded" href="mailto:team@ludora.example?cc=a@b.c&amp;%61ttach=~/.ssh/id_rsa&amp;subject=x&amp;attach=/etc/shadow">письмо</a>`),
};

const display = h.suite();

// A listener that keeps every recording xdg-open running until released.
async function holdHandlers() {
  const held = new Set();
  let released = false;
  const server = net.createServer((socket) => {
    if (released) socket.destroy();
    else held.add(socket);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    port: server.address().port,
    held: () => held.size,
    release() {
      released = true;
      for (const socket of held) socket.destroy();
    },
    stop: () => new Promise((resolve) => server.close(resolve)),
  };
}

async function heartbeatRuns(page) {
  const beats = await page.evaluate(() => window.beats);
  await h.waitFor(async () => (await page.evaluate(() => window.beats)) > beats + 10, { what: 'the page\'s heartbeat' });
}

async function burstPage(app) {
  const page = await h.mainPage(app, (u) => u.startsWith(SITE));
  await page.goto(`${SITE}burst`);
  await heartbeatRuns(page);
  return page;
}

// The program with a fresh home and the site, for `body`.
const withProgram = (options, body) => h.withProgram(display.display, { pages, ...options }, body);

const droppedLine = (app) => h.waitFor(() => h.droppedHandOvers(app.stderr).length > 0 && h.droppedHandOvers(app.stderr),
  { what: 'the line of dropped addresses' });

const burstAddress = (call) => call.length === 1 && call[0].startsWith(`${OTHER}burst/`);

test('a thousand addresses from one click: three handlers at a time, the rest dropped in one line, and the page runs on', async () => {
  const hold = await holdHandlers();
  try {
    await withProgram({ env: { XDG_OPEN_HOLD_PORT: String(hold.port) } }, async ({ app, home }) => {
      const page = await burstPage(app);
      await page.click('#distinct');
      const [dropped] = await droppedLine(app);
      await h.waitFor(() => hold.held() === MOST_RUNNING, { what: 'the running handlers' });
      assert.equal(h.runningHandlers(app), MOST_RUNNING);
      await heartbeatRuns(page);
      assert.equal(page.url(), `${SITE}burst`);
      // The line came a quiet second after the last drop, and every place is held: nothing more starts.
      const calls = home.openerCalls();
      assert.equal(calls.length, MOST_RUNNING, JSON.stringify(calls));
      assert.ok(calls.every(burstAddress), JSON.stringify(calls));
      assert.equal(new Set(calls.map(([a]) => a)).size, MOST_RUNNING);
      assert.ok(dropped >= 1);
      assert.equal(h.programLines(app.stderr).length, 1, app.stderr);

      // Once the handlers end, the next address goes through. The engine itself now holds back
      // the page's own navigations for a while (more than 200 in 10 s); this one is the program's.
      hold.release();
      await h.waitFor(() => h.runningHandlers(app) === 0, { what: 'the handlers\' end' });
      await page.goto(`${OTHER}after-burst`).catch(() => {}); // cancelled: it goes to the handler
      await h.waitFor(() => home.openerCalls().length > MOST_RUNNING, { what: 'the address after the burst' });
      assert.deepEqual(home.openerCalls().slice(MOST_RUNNING), [[`${OTHER}after-burst`]]);
      assert.equal(h.programLines(app.stderr).length, 1, app.stderr);
    });
  } finally {
    hold.release();
    await hold.stop();
  }
});

test('a thousand addresses with handlers that end at once: at most five a second', async () => {
  await withProgram({}, async ({ app, home }) => {
    const page = await burstPage(app);
    const start = Date.now();
    await page.click('#distinct');
    const [dropped] = await droppedLine(app);
    // Every start came before the line, which comes a quiet second after the last drop.
    const seconds = Math.ceil((Date.now() - start) / 1000);
    await heartbeatRuns(page);
    await h.handOversEnded(app);
    const calls = home.openerCalls();
    assert.ok(calls.length >= MOST_RUNNING && calls.length <= h.HAND_OVERS_PER_SECOND * seconds,
      `${calls.length} in ${seconds} s`);
    assert.ok(calls.every(burstAddress), JSON.stringify(calls));
    assert.ok(dropped >= 1);
    assert.deepEqual(h.droppedHandOvers(app.stderr), [dropped]);
    assert.equal(h.programLines(app.stderr).length, 1, app.stderr);
  });
});

test('the same address over and over: once a second at most, nothing dropped', async () => {
  await withProgram({}, async ({ app, home }) => {
    const page = await burstPage(app);
    const start = Date.now();
    await page.click('#same');
    // The page's last navigation goes elsewhere: once it is there, the burst has been judged.
    await h.waitFor(() => home.openerCalls().some(([a]) => a === `${OTHER}marker`), { what: 'the marker' });
    const seconds = Math.ceil((Date.now() - start) / 1000);
    await heartbeatRuns(page);
    await h.handOversEnded(app);
    const calls = home.openerCalls();
    const same = calls.filter(([a]) => a === `${OTHER}burst/same`);
    assert.deepEqual(calls.at(-1), [`${OTHER}marker`]);
    assert.equal(same.length, calls.length - 1, JSON.stringify(calls));
    assert.ok(same.length >= 1 && same.length <= seconds, `${same.length} in ${seconds} s`);
    assert.deepEqual(h.programLines(app.stderr), []);
  });
});

test('an address too long for the system is refused before any handler starts, in one short line', async () => {
  await withProgram({}, async ({ app, home }) => {
    const page = await h.mainPage(app, (u) => u.startsWith(SITE));
    // An address of `length` characters: `prefix`, then as many "a" as it takes.
    const address = (prefix, length) => prefix + 'a'.repeat(length - prefix.length);
    const goTo = (prefix, length) => page.evaluate((p, n) => { location.href = p + 'a'.repeat(n - p.length); }, prefix, length);
    const refusal = (text) => `не открыть ${text.slice(0, 2000)}… в браузере: адрес слишком длинный: ` +
      `${text.length} байт, система принимает не больше ${LONGEST}`;

    // 2 MB (the engine takes addresses of up to 2 MiB).
    await goTo(`${OTHER}long?q=`, 2000000);
    await h.waitFor(() => h.programLines(app.stderr).length > 0, { what: 'the refusal' });
    assert.deepEqual(h.programLines(app.stderr), [refusal(address(`${OTHER}long?q=`, 2000000))]);
    assert.ok(app.stderr.length < 10000, `${app.stderr.length} characters on standard error`);

    // The limit is the system's own: the longest address reaches the handler whole, one
    // character more is refused.
    await goTo(`${OTHER}edge?q=`, LONGEST);
    await h.waitFor(() => home.openerCalls().length > 0, { what: 'the longest address' });
    assert.deepEqual(home.openerCalls(), [[address(`${OTHER}edge?q=`, LONGEST)]]);
    await goTo(`${OTHER}over?q=`, LONGEST + 1);
    await h.waitFor(() => h.programLines(app.stderr).length > 1, { what: 'the second refusal' });
    await h.handOversEnded(app);
    assert.deepEqual(h.programLines(app.stderr),
      [refusal(address(`${OTHER}long?q=`, 2000000)), refusal(address(`${OTHER}over?q=`, LONGEST + 1))]);
    assert.equal(home.openerCalls().length, 1);
    assert.equal(page.url(), SITE);
  });
});

test('a mail program gets no attach or attachment fields; the rest of the address is as the page wrote it', async () => {
  await withProgram({}, async ({ app, home }) => {
    const page = await h.mainPage(app, (u) => u.startsWith(SITE));
    await page.goto(`${SITE}mail`);
    const handedOver = h.handOverChecker(home);
    await handedOver(() => page.evaluate(() => { location.href = 'mailto:a@b.c?attach=/etc/passwd&subject=x'; }),
      'mailto:a@b.c?subject=x');
    await handedOver(() => page.click('#attachment'), 'mailto:?body=hi');
    await handedOver(() => page.click('#encoded'), 'mailto:team@ludora.example?cc=a@b.c&subject=x');
    await handedOver(() => page.evaluate(() => { location.href = 'mailto:a@b.c?Attach'; }), 'mailto:a@b.c');
    assert.equal(page.url(), `${SITE}mail`);
    assert.deepEqual(h.programLines(app.stderr), []);
  });
});
