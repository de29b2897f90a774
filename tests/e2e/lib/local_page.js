'use strict';
// What the tests of the local pages share: the pages' texts, a recorder of their states, and
// the checks of the offline state's countdown.
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const h = require('./harness');

const TEXTS = {
  ru: {
    connecting: 'Подключение к серверу…',
    offline: 'Нет соединения с сервером',
    retryIn: (sec) => `Проверьте интернет. Повторим через ${sec} с`,
    retry: 'Повторить',
  },
  en: {
    connecting: 'Connecting to the server…',
    offline: 'No connection to the server',
    retryIn: (sec) => `Check your internet connection. Retrying in ${sec} s`,
    retry: 'Retry',
  },
};
const isLocal = (u) => u.startsWith('app://localhost/');

// Screenshots of one test file: kept in a folder of the run, copied where the developers
// look at them. `remove` ends the run's folder.
function screenshots(prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `ludora-${prefix}-shots-`));
  const shared = process.env.LUDORA_SHOTS_DIR || '/tmp/ludora-shots';
  return {
    async take(page, name) {
      const file = path.join(dir, name);
      await page.screenshot({ path: file });
      fs.mkdirSync(shared, { recursive: true });
      fs.copyFileSync(file, path.join(shared, name));
    },
    remove: () => fs.rmSync(dir, { recursive: true, force: true }),
  };
}

// Installed into every new document before its scripts run: a MutationObserver that
// records each distinct state of the local page's lines, with the page's clock.
function recordSplashStates() {
  const log = [];
  window.__splashLog = log;
  const read = () => {
    const el = (id) => document.getElementById(id);
    const [status, hint, retry, address] = ['status', 'hint', 'retry', 'address'].map(el);
    if (!status || !hint || !retry || !address) return null;
    return {
      status: status.textContent, hint: hint.textContent, hintHidden: hint.hidden, retryHidden: retry.hidden,
      retryText: retry.textContent, address: address.textContent, lang: document.documentElement.lang,
    };
  };
  new MutationObserver(() => {
    const t = performance.now();
    const state = read();
    const last = log[log.length - 1];
    if (!state || (last && Object.keys(state).every((k) => state[k] === last[k]))) return;
    log.push({ t, ...state });
  }).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
}

const splashLog = (page) => page.evaluate(() => window.__splashLog || []);
const isConnecting = (s, texts) => s.status === texts.connecting && s.hintHidden && s.retryHidden;
const isOffline = (s, texts) => s.status === texts.offline && !s.hintHidden && !s.retryHidden;

// Index of the n-th state (0-based) from `from` on for which `match(state, index, log)` holds.
function nth(log, match, n = 0, from = 0) {
  for (let i = from; i < log.length; i++) if (match(log[i], i, log) && n-- === 0) return i;
  return -1;
}
// The state in which the page entered the offline state (the countdown's first second).
const entersOffline = (texts) => (s, i, log) => isOffline(s, texts) && !(i > 0 && isOffline(log[i - 1], texts));

async function waitForState(page, match, what, n = 0, from = 0) {
  return h.waitFor(async () => {
    const log = await splashLog(page);
    const i = nth(log, match, n, from);
    return i >= 0 ? { log, i } : null;
  }, { what, timeout: 30000 });
}

// The offline state entered at log[i]: the hint lines shown until the next attempt, and
// when that attempt started. Checks 5, 4, 3, 2, 1 a second apart, then connecting.
function assertCountdown(log, i, texts) {
  const states = [];
  let j = i;
  for (; j < log.length && !isConnecting(log[j], texts); j++) states.push(log[j]);
  assert.ok(j < log.length, 'the countdown ended in a new attempt');
  for (const s of states) assert.ok(isOffline(s, texts), `offline throughout: ${JSON.stringify(s)}`);
  // Each hint as it first showed (the address line may fill in during a second).
  const hints = states.filter((s, k) => k === 0 || s.hint !== states[k - 1].hint);
  assert.deepEqual(hints.map((s) => s.hint), [5, 4, 3, 2, 1].map(texts.retryIn));
  const times = [...hints.map((s) => s.t), log[j].t];
  // Generous bounds: the timer ticks once a second; a loaded machine may delay a tick.
  for (let k = 1; k < times.length; k++) {
    const gap = times[k] - times[k - 1];
    assert.ok(gap > 700 && gap < 1800, `step ${k} came after ${Math.round(gap)} ms`);
  }
  return j;
}

// The share of an 8-bit RGB or RGBA PNG image's pixels that are near white: the engine's own
// error pages are white, the program's pages and the stand-in site dark.
function brightShare(png) {
  const width = png.readUInt32BE(16);
  const height = png.readUInt32BE(20);
  const channels = { 2: 3, 6: 4 }[png[25]];
  assert.ok(png[24] === 8 && channels, 'an 8-bit RGB or RGBA image');
  const data = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    if (png.toString('latin1', at + 4, at + 8) === 'IDAT') data.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  let previous = Buffer.alloc(stride);
  let bright = 0;
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? line[x - channels] : 0;
      const b = previous[x];
      const c = x >= channels ? previous[x - channels] : 0;
      const p = a + b - c;
      const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      line[x] = (line[x] + predictor) & 0xff;
    }
    for (let x = 0; x < stride; x += channels) if (line[x] > 220 && line[x + 1] > 220 && line[x + 2] > 220) bright++;
    previous = line;
  }
  return bright / (width * height);
}

// Calls through the page's interface, settled into values.
function invokeAll(page, calls) {
  return page.evaluate(async (list) => Promise.all(list.map(async ([name, args]) => {
    try {
      return { ok: await window.__LUDORA__.core.invoke(name, args) };
    } catch (e) {
      return { error: String(e) };
    }
  })), calls);
}

module.exports = {
  TEXTS, isLocal, screenshots, recordSplashStates, splashLog, isConnecting, isOffline, nth, entersOffline,
  waitForState, assertCountdown, invokeAll, brightShare,
};
