'use strict';
// Documents the program loads by itself (the start, the return from the offline page, "load
// again" after a crash) start with nothing focused, as a browser's new tab does: the player's
// first key press decides. A focused first link would follow one Enter.
const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./lib/harness');
const demo = require('../../demo-site/server.js');

let tableLoads = 0;
const PAGES = {
  '/': () => demo.page('Ludora — лобби', `
<a id="first" href="/games">Игры</a> <button id="play">Играть</button> <input id="chat">`),
  '/table': () => { tableLoads += 1; return demo.page('Ludora — стол', `
<a id="first" href="/games">Игры</a> <button id="play">Играть</button> <input id="chat">`); },
};
const TABLE = `${h.SITE_URL}table`;
const STOPPED = `app://localhost/stopped.html?page=${encodeURIComponent(TABLE)}`;

const display = h.suite();

async function loaded(app, address) {
  const page = await h.mainPage(app, (u) => u === address);
  await h.waitFor(() => page.evaluate(() => document.readyState === 'complete'), { what: `${address} loaded` });
  return page;
}

// What has the focus once the window is active and the page has painted twice.
async function focusOf(page) {
  const [win] = await h.waitFor(() => { const w = h.programWindows(display.display); return w.length ? w : null; },
    { what: 'the window' });
  await h.waitFor(() => h.activeWindow(display.display) === win.id, { what: 'the window active' });
  return page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve({
    active: document.activeElement === document.body ? 'body' : document.activeElement?.id || document.activeElement?.tagName,
    ringed: [...document.querySelectorAll(':focus-visible')].map((e) => e.id || e.tagName),
  })))));
}

const NOTHING = { active: 'body', ringed: [] };

async function crash(page) {
  const cdp = await page.target().createCDPSession();
  await cdp.send('Runtime.evaluate', { expression: 'document.readyState' });
  cdp.send('Page.crash').catch(() => {});
}

test('at start nothing is focused, Enter follows no link, and the first Tab reaches the first link', async () => {
  const site = await h.startSite(PAGES);
  try {
    await h.withProgram(display.display, {}, async ({ app }) => {
      const page = await loaded(app, h.SITE_URL);
      assert.deepEqual(await focusOf(page), NOTHING);
      const [win] = h.programWindows(display.display);
      h.realKeys(display.display, win.id, 'Return');
      h.realKeys(display.display, win.id, 'Tab');
      await h.waitFor(() => page.evaluate(() => document.activeElement.id === 'first'), { what: 'the first link focused by Tab' });
      assert.equal(page.url(), h.SITE_URL, 'Enter followed a link');
    });
  } finally {
    await site.stop();
  }
});

test('back from the offline page, the page has nothing focused', () => h.withProgram(display.display, {}, async ({ app }) => {
  // The site is down at the start: the offline page counts down, then the site answers.
  const offline = await h.mainPage(app, (u) => u.startsWith('app://localhost/'));
  assert.deepEqual(await focusOf(offline), NOTHING);
  const site = await h.startSite(PAGES);
  try {
    const page = await loaded(app, h.SITE_URL);
    assert.deepEqual(await focusOf(page), NOTHING);
    // In play: the site goes, a page of it fails to load, the offline page brings it back.
    await site.stop();
    await page.evaluate((to) => { location.href = to; }, TABLE);
    await h.mainPage(app, (u) => u.startsWith('app://localhost/offline'));
  } finally {
    await site.stop();
  }
  const again = await h.startSite(PAGES);
  try {
    assert.deepEqual(await focusOf(await loaded(app, TABLE)), NOTHING);
  } finally {
    await again.stop();
  }
}));

test('after a crash, on the stopped page and after "load again", nothing is focused', async () => {
  const site = await h.startSite(PAGES);
  try {
    await h.withProgram(display.display, {}, async ({ app }) => {
      const start = await loaded(app, h.SITE_URL);
      await start.goto(TABLE);
      const page0 = await loaded(app, TABLE);
      tableLoads = 0;
      await crash(page0);
      // Loaded again at once after the first end.
      await h.waitFor(() => tableLoads === 1, { what: 'the page again' });
      let page = await loaded(app, TABLE);
      assert.deepEqual(await focusOf(page), NOTHING);
      await crash(page);
      page = await loaded(app, STOPPED);
      await h.waitFor(() => page.evaluate(() => typeof window.__LUDORA__ === 'object'), { what: 'the stopped page\'s interface' });
      assert.deepEqual(await focusOf(page), NOTHING);
      const [win] = h.programWindows(display.display);
      await h.realClick(display.display, win.id, page, '#load-again');
      await h.waitFor(() => tableLoads === 2, { what: 'the page loaded again' });
      assert.deepEqual(await focusOf(await loaded(app, TABLE)), NOTHING);
    });
  } finally {
    await site.stop();
  }
});
