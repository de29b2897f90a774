'use strict';
// Runs the real program under Xvfb with a window manager, against the demo site,
// with a per-test home and a recording xdg-open, and drives it over DevTools.
const assert = require('node:assert/strict');
const test = require('node:test');
const { spawn, execFile, execFileSync } = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { promisify } = require('util');
const puppeteer = require('puppeteer-core');
const WebSocket = require('ws'); // puppeteer-core's own WebSocket client
const demoSite = require('../../../demo-site/server.js');

const BIN = process.env.LUDORA_BIN || path.resolve(__dirname, '../../../build/demo/ludora');
// The site address compiled into the build under test: the demo preset's is
// http://127.0.0.1:8157/; a build made with another port says so in LUDORA_SITE_PORT.
const SITE_PORT = Number(process.env.LUDORA_SITE_PORT || 8157);
const SITE_URL = `http://127.0.0.1:${SITE_PORT}/`;
const OTHER_PORT = SITE_PORT + 1; // another origin for links that leave the site

// The engine switches of the session the tests start the program in.
const ENGINE_SWITCHES = '--use-fake-device-for-media-stream';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(check, { timeout = 15000, interval = 100, what = 'condition', stopOn = () => false } = {}) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await check();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    const stopped = stopOn();
    if (stopped || Date.now() > end) throw new Error(`${stopped ? 'stopped' : 'timed out'} waiting for ${what}${last instanceof Error ? `: ${last.message}` : ''}`);
    await sleep(interval);
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// Openbox on `display`, with a home of its own (its settings are the system's, its log its
// own); resolves once it manages the screen, or with why it ended before that.
async function startWindowManager(display, home) {
  const wm = spawn('openbox', ['--sm-disable'], {
    env: { ...process.env, DISPLAY: display, HOME: home, XDG_CONFIG_HOME: path.join(home, 'config'), XDG_CACHE_HOME: path.join(home, 'cache') },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  let ended = null;
  for (const stream of [wm.stdout, wm.stderr]) stream.on('data', (d) => { output += d; });
  const closed = new Promise((resolve) => wm.once('close', (code, signal) => { ended = code ?? signal; resolve(); }));
  await waitFor(() => {
    if (ended !== null) return true;
    try {
      return execFileSync('xprop', ['-root', '-display', display, '_NET_SUPPORTING_WM_CHECK'], { encoding: 'utf8' })
        .includes('window id');
    } catch {
      return false;
    }
  }, { what: 'the window manager' }).catch((e) => { wm.kill(); throw e; });
  if (ended === null) return { wm };
  await closed;
  let log = '';
  try {
    log = fs.readFileSync(path.join(home, 'cache', 'openbox', 'openbox.log'), 'utf8');
  } catch {
    // no log written
  }
  return { failure: `openbox ended with ${ended}: ${`${output}${log}`.trim()}` };
}

// One X display with a window manager, for the whole test file. Openbox has been seen to end
// at once with status 1 now and then on a loaded machine, so it gets three tries. If the
// display does not come up, everything is ended and the error says why (a display left
// running would keep the test file's process alive until its time-out).
async function startDisplay() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'ludora-e2e-wm-'));
  let wm = null;
  const stop = async () => {
    wm?.kill();
    xvfb.kill();
    fs.rmSync(home, { recursive: true, force: true });
  };
  try {
    const number = await new Promise((resolve, reject) => {
      let text = '';
      xvfb.stdio[3].on('data', (d) => {
        text += d;
        if (text.includes('\n')) resolve(text.trim());
      });
      xvfb.once('exit', (code, signal) => reject(new Error(`Xvfb ended with ${code ?? signal}`)));
    });
    const display = `:${number}`;
    const failures = [];
    while (!wm) {
      const started = await startWindowManager(display, home);
      if (started.wm) wm = started.wm;
      else if (failures.push(started.failure) === 3) throw new Error(failures.join('\n'));
    }
    return { display, stop };
  } catch (e) {
    await stop();
    throw e;
  }
}

// What the sites saw lately and when the program started, for the diagnosis of a wait that failed.
const timeline = [];
function recordEvent(text) {
  timeline.push(`${new Date().toISOString().slice(11, 23)} ${text}`);
  if (timeline.length > 40) timeline.shift();
}

// The site's ports are fixed: when another process holds one, the failure names that process.
function startSite(extraPages = {}, ports = [SITE_PORT, OTHER_PORT]) {
  return demoSite.start(ports, extraPages).then((servers) => {
    for (const [i, s] of servers.entries()) {
      s.on('connection', () => recordEvent(`${ports[i]} connection`));
      s.on('request', (req) => recordEvent(`${ports[i]} ${req.method} ${req.url}`));
    }
    return {
      servers,
      stop: () => Promise.all(servers.map((s) => new Promise((r) => { s.closeAllConnections?.(); s.close(() => r()); }))),
    };
  }, (e) => {
    if (e.code === 'EADDRINUSE') e.message += `; held by: ${listenerOf(e.port)}`;
    throw e;
  });
}

function listenerOf(port) {
  try {
    return execFileSync('ss', ['-Hltnp', `sport = :${port}`], { encoding: 'utf8' }).trim() || 'no listener any more';
  } catch (e) {
    return `unknown (${e.message})`;
  }
}

// A port on 127.0.0.1 that is listening but never answers a connection: nothing accepts,
// and the listening queue is filled, so the kernel drops every further SYN and a
// client's connect runs into its time-out. Perl (perl-base, always installed) holds the
// socket; it ends when our end of its stdin closes.
const SILENT_PORT_SCRIPT = String.raw`
use strict; use Socket; use IO::Handle;
my $addr = pack_sockaddr_in($ARGV[0], inet_aton('127.0.0.1'));
socket(my $l, PF_INET, SOCK_STREAM, 0) or die "socket: $!";
setsockopt($l, SOL_SOCKET, SO_REUSEADDR, 1);
bind($l, $addr) or die "bind: $!";
listen($l, 0) or die "listen: $!";
my @queued;
for (1 .. 64) {
  socket(my $c, PF_INET, SOCK_STREAM, 0) or die "socket: $!";
  $c->blocking(0);
  connect($c, $addr);
  my $w = ''; vec($w, fileno($c), 1) = 1;
  last unless select(undef, $w, undef, 0.2) > 0 && unpack('i', getsockopt($c, SOL_SOCKET, SO_ERROR)) == 0;
  push @queued, $c;
}
die "the listening queue never filled\n" if @queued == 64;
print "ready\n"; STDOUT->flush;
1 while <STDIN>;
`;

function startSilentPort(port = SITE_PORT) {
  const child = spawn('perl', ['-e', SILENT_PORT_SCRIPT, String(port)], { stdio: ['pipe', 'pipe', 'pipe'] });
  let err = '';
  child.stderr.on('data', (d) => { err += d; });
  return new Promise((resolve, reject) => {
    child.stdout.once('data', () => resolve({
      stop: () => new Promise((r) => {
        if (child.exitCode !== null || child.signalCode !== null) { r(); return; }
        child.once('exit', () => r());
        child.stdin.end();
        child.kill();
      }),
    }));
    child.once('exit', (code) => reject(new Error(`silent port ${port}: exit ${code} ${err}`)));
  });
}

// The program hands at most five addresses a second to the system, and the same address
// again within a second only once; the rest are dropped. A test that hands over address
// after address keeps within that, by the times it saw each one arrive at the opener (an
// arrival is after the program's decision, so a pause from it is never too short).
const HAND_OVERS_PER_SECOND = 5;
function handOverPace() {
  const arrivals = []; // { address, at }
  return {
    // Resolves once the program would start `address`.
    async before(address) {
      const fifthLast = arrivals[arrivals.length - HAND_OVERS_PER_SECOND];
      const same = arrivals.filter((a) => a.address === address).pop();
      const ready = Math.max(fifthLast ? fifthLast.at + 1000 : 0, same ? same.at + 1000 : 0);
      if (ready > Date.now()) await sleep(ready - Date.now());
    },
    arrived(address) { arrivals.push({ address, at: Date.now() }); },
  };
}

// Hands over address after address, each by `act`, at the program's pace; each must arrive at
// the recording xdg-open, and nothing else. Resolves with the calls since the checker was made.
function handOverChecker(home) {
  const pace = handOverPace();
  const before = home.openerCalls().length;
  // Those that came before count as if they had only just arrived.
  for (const [address] of home.openerCalls().slice(-HAND_OVERS_PER_SECOND)) pace.arrived(address);
  const expected = [];
  return async (act, address) => {
    await pace.before(address);
    await act();
    expected.push([address]);
    await waitFor(() => home.openerCalls().length >= before + expected.length, { what: `the hand-over of ${address}` });
    pace.arrived(address);
    assert.deepEqual(home.openerCalls().slice(before), expected);
    return expected;
  };
}

// The handlers (the recording xdg-open) that the program has started and not yet collected
// (one that has ended but is not yet collected still counts), by /proc.
function runningHandlers(app) {
  return fs.readdirSync('/proc').filter((entry) => {
    try {
      const [, name, parent] = fs.readFileSync(`/proc/${entry}/stat`, 'utf8').match(/^\d+ \((.*)\) \S+ (\d+)/);
      return name === 'xdg-open' && Number(parent) === app.child.pid;
    } catch {
      return false; // not a process, or gone meanwhile
    }
  }).length;
}

// Resolves once the program runs no handler. After a marker address has reached the opener,
// every address the program judged before it has been handed over or refused: the decisions
// are taken in order, each admitted one starts its handler at once, and the marker's ran.
function handOversEnded(app) {
  return waitFor(() => runningHandlers(app) === 0, { what: 'the handlers\' end' });
}

// The counts of the program's lines about dropped hand-overs, in order.
function droppedHandOvers(stderr) {
  return programLines(stderr).map((l) => l.match(/^не открыть (\d+) адрес(?:а|ов)? в браузере: слишком много сразу$/))
    .filter(Boolean).map((m) => Number(m[1]));
}

// A fresh, private home with XDG folders for one or more runs of the program.
function makeHome() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ludora-e2e-'));
  for (const sub of ['config', 'data', 'cache', 'run']) fs.mkdirSync(path.join(dir, sub), { mode: 0o700 });
  return {
    dir,
    configFolder: path.join(dir, 'config', 'com.oru.desktop'),
    stateFile: path.join(dir, 'config', 'com.oru.desktop', '.window-state.json'),
    openerLog: path.join(dir, 'xdg-open.log'),
    openerCalls() {
      if (!fs.existsSync(this.openerLog)) return [];
      return fs.readFileSync(this.openerLog, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l));
    },
    // The engine switches the last handler was started with.
    openerEngineSwitches() {
      return fs.readFileSync(`${this.openerLog}.engine-switches`, 'utf8');
    },
    remove() {
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

function programEnv(display, home, { lang = 'ru_RU.UTF-8', env = {}, debugPort } = {}) {
  const e = {
    PATH: `${path.join(__dirname, '..', 'bin')}:${process.env.PATH}`,
    HOME: home.dir,
    XDG_CONFIG_HOME: path.join(home.dir, 'config'),
    XDG_DATA_HOME: path.join(home.dir, 'data'),
    XDG_CACHE_HOME: path.join(home.dir, 'cache'),
    XDG_RUNTIME_DIR: path.join(home.dir, 'run'),
    XDG_OPEN_LOG: home.openerLog,
    DISPLAY: display,
    LANG: lang,
    LANGUAGE: lang.split('.')[0],
    QTWEBENGINE_CHROMIUM_FLAGS: ENGINE_SWITCHES,
    ...env,
  };
  if (debugPort) e.QTWEBENGINE_REMOTE_DEBUGGING = `127.0.0.1:${debugPort}`;
  // A build with the sanitizers (ORU_SANITIZE) takes their settings from the test's environment.
  for (const name of ['ASAN_OPTIONS', 'UBSAN_OPTIONS']) if (process.env[name]) e[name] = process.env[name];
  // Chromium refuses to run as root with its sandbox; ordinary users keep it.
  if (process.getuid && process.getuid() === 0) e.QTWEBENGINE_DISABLE_SANDBOX = '1';
  return e;
}

// Starts the program; resolves once its DevTools endpoint answers (or, with
// devtools: false, at once). `exited` resolves with { code, signal }. `wrapper` is a
// command that execs the program (e.g. ['setpriv', '--reuid=nobody', ...]).
async function startApp(display, home, options = {}) {
  const { args = [], devtools = true, wrapper = [] } = options;
  const debugPort = devtools ? await freePort() : undefined;
  const command = [...wrapper, BIN, ...args];
  recordEvent('the program starts');
  const child = spawn(command[0], command.slice(1), {
    env: programEnv(display, home, { ...options, debugPort }),
    stdio: ['ignore', 'pipe', 'pipe'],
    cwd: options.cwd || home.dir,
  });
  const app = { child, stdout: '', stderr: '', debugPort };
  child.stdout.on('data', (d) => { app.stdout += d; });
  child.stderr.on('data', (d) => { app.stderr += d; });
  app.exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  if (devtools) {
    // A program that ended is reported at once, with what it wrote, rather than as a silent
    // endpoint; a start on a fully loaded machine may take long, hence the wide bound.
    let ended;
    app.exited.then((status) => { ended = status; });
    try {
      app.browser = await waitFor(async () => {
        if (ended) throw new Error(`the program ended (${JSON.stringify(ended)})`);
        return puppeteer.connect({
          browserURL: `http://127.0.0.1:${debugPort}`, defaultViewport: null, protocolTimeout: 20000,
        });
      }, { what: 'the DevTools endpoint', timeout: 60000, stopOn: () => ended });
    } catch (e) {
      if (!ended) child.kill('SIGKILL');
      e.message += `\nits standard error:\n${app.stderr.slice(-4000)}`;
      throw e;
    }
  }
  return app;
}

// The main window's page, once it shows an address for which `accept` is true. The page is
// attached to only once its target names such an address: a DevTools session that attaches to
// the page while the engine moves it to another renderer (the splash page's hand-over to the
// site) can leave that navigation stalled for good.
async function mainPage(app, accept = () => true) {
  try {
    return await waitFor(async () => {
      const target = app.browser.targets().find((t) => t.type() === 'page' && accept(t.url()));
      const page = target && await target.page();
      return page && accept(page.url()) ? page : null;
    }, { what: 'the main page' });
  } catch (e) {
    e.message += `\n${await pageDiagnosis(app)}`;
    throw e;
  }
}

// What the program shows when a wait for its page fails: its pages with their documents, the
// targets as the DevTools endpoint lists them, the renderers, the timeline and its last words.
async function pageDiagnosis(app) {
  const lines = [];
  try {
    for (const p of await app.browser.pages()) {
      const shown = await Promise.race([
        p.evaluate(() => `${document.readyState}: ${document.body?.innerText.replace(/\s+/g, ' ').slice(0, 200)}`),
        sleep(3000).then(() => 'no answer in 3 s'),
      ]);
      lines.push(`page ${p.url()}: ${shown}`);
    }
  } catch (e) { lines.push(`pages: ${e.message}`); }
  try {
    const list = await (await fetch(`http://127.0.0.1:${app.debugPort}/json/list`)).json();
    for (const t of list) lines.push(`listed: ${t.type} ${t.url} "${t.title}"`);
  } catch (e) { lines.push(`list: ${e.message}`); }
  lines.push(`renderers: ${renderers(app).join(' ')}`);
  lines.push(`now ${new Date().toISOString().slice(11, 23)}; lately:\n${timeline.join('\n')}`);
  lines.push(`standard error:\n${app.stderr.slice(-2000)}`);
  return lines.join('\n');
}

// What a start that can open no display writes: the fatal stop's one line.
const NO_DISPLAY_LINE = /^ошибка при работе программы: не удалось открыть дисплей: нет ни X-сервера, ни Wayland, ни модуля платформы Qt для них\n(?![\s\S])/;

// Lines the program wrote to standard error, without the engine's own chatter.
function programLines(text) {
  return text.split('\n').filter((l) => l && !/^\[\d+:\d+:|^Sandboxing disabled|^Remote debugging|^DevTools listening|^qt\.|^\s|^GL Type|^Surface|^QSG|^Using|^Init Parameters/.test(l));
}

function x(display, cmd, args) {
  return execFileSync(cmd, args, {
    env: { ...process.env, DISPLAY: display }, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'],
  });
}

// Top-level windows of the program (by its window class), with their geometry.
function programWindows(display) {
  let ids = [];
  try {
    ids = x(display, 'xdotool', ['search', '--onlyvisible', '--class', 'com.oru.desktop']).split('\n').filter(Boolean);
  } catch {
    return [];
  }
  // A window may go away between the search and the query.
  return ids.flatMap((id) => {
    try {
      return [windowInfo(display, id)];
    } catch {
      return [];
    }
  });
}

// The program's top-level windows, once it shows one.
function windowsShown(display) {
  return waitFor(() => { const w = programWindows(display); return w.length ? w : null; }, { what: 'the window' });
}

function windowInfo(display, id) {
  const out = x(display, 'xwininfo', ['-id', id]);
  const num = (re) => Number(out.match(re)[1]);
  return {
    id,
    x: num(/Absolute upper-left X:\s+(-?\d+)/),
    y: num(/Absolute upper-left Y:\s+(-?\d+)/),
    width: num(/Width:\s+(\d+)/),
    height: num(/Height:\s+(\d+)/),
    mapped: /Map State: IsViewable/.test(out),
    title: x(display, 'xdotool', ['getwindowname', id]).replace(/\n$/, ''),
  };
}

// A window as its window manager keeps it: the client area (x, y, width, height, as windowInfo),
// the frame's thickness on each side (_NET_FRAME_EXTENTS), the frame's top-left corner (outerX,
// outerY) and the _NET_WM_STATE flags without their prefix (e.g. 'MAXIMIZED_VERT', 'HIDDEN').
function managedWindow(display, id) {
  const info = windowInfo(display, id);
  const props = x(display, 'xprop', ['-id', id, '_NET_FRAME_EXTENTS', '_NET_WM_STATE']);
  const extents = props.match(/_NET_FRAME_EXTENTS\(CARDINAL\) = (\d+), (\d+), (\d+), (\d+)/);
  const [left, right, top, bottom] = extents ? extents.slice(1).map(Number) : [0, 0, 0, 0];
  const states = [...props.matchAll(/_NET_WM_STATE_(\w+)/g)].map((m) => m[1]);
  return { ...info, left, right, top, bottom, outerX: info.x - left, outerY: info.y - top, states };
}

// The managed window `id` once `check` holds for it; on a timeout, says how it was last seen.
async function windowWhere(display, id, check, what) {
  let last;
  try {
    return await waitFor(() => { last = managedWindow(display, id); return check(last) ? last : null; }, { what });
  } catch (e) {
    e.message += `; the window last: ${JSON.stringify(last)}`;
    throw e;
  }
}

// The window that has the focus (decimal id, as programWindows gives it), or null.
function activeWindow(display) {
  try {
    return x(display, 'xdotool', ['getactivewindow']).trim() || null;
  } catch {
    return null;
  }
}

// The top-most managed window by the window manager's stacking list (decimal id), or null.
function topWindow(display) {
  const ids = x(display, 'xprop', ['-root', '_NET_CLIENT_LIST_STACKING']).match(/0x[0-9a-f]+/gi) || [];
  return ids.length ? String(Number(ids[ids.length - 1])) : null;
}

// The page targets that the engine's DevTools endpoint lists (puppeteer may hide some).
async function devtoolsPages(app) {
  const list = await (await fetch(`http://127.0.0.1:${app.debugPort}/json/list`)).json();
  return list.filter((t) => t.type === 'page');
}

// A bare DevTools session on the main page, without puppeteer. While puppeteer is
// connected, its browser-wide auto-attach makes this engine (Chromium 102) stall the
// opener's scripts in window.open when the program denies the new window; tests of new
// windows disconnect it and drive the page through this instead.
async function bareSession(app, accept = () => true) {
  if (app.browser) {
    await app.browser.disconnect();
    app.browser = null;
  }
  const target = await waitFor(async () => (await devtoolsPages(app)).find((t) => accept(t.url)),
    { what: 'the main page' });
  const ws = new WebSocket(target.webSocketDebuggerUrl);
  await new Promise((resolve, reject) => { ws.once('open', resolve); ws.once('error', reject); });
  let lastId = 0;
  const pending = new Map();
  ws.on('message', (data) => {
    const message = JSON.parse(data);
    const answer = pending.get(message.id);
    if (!answer) return; // an event
    pending.delete(message.id);
    if (message.error) answer.reject(new Error(message.error.message));
    else answer.resolve(message.result);
  });
  ws.on('close', () => {
    for (const answer of pending.values()) answer.reject(new Error('the DevTools session closed'));
    pending.clear();
  });
  const send = (method, params = {}) => new Promise((resolve, reject) => {
    const id = ++lastId;
    pending.set(id, { resolve, reject });
    ws.send(JSON.stringify({ id, method, params }));
  });
  // Runs script text in the page (without a user gesture unless asked) and returns its value.
  const evaluate = async (expression, { userGesture = false } = {}) => {
    const { result, exceptionDetails } = await send('Runtime.evaluate',
      { expression, returnByValue: true, awaitPromise: true, userGesture });
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.exception?.description || exceptionDetails.text}`);
    return result.value;
  };
  const session = {
    send,
    evaluate,
    url: () => evaluate('location.href'),
    // A real mouse click in the middle of the element, once the page has painted a frame
    // (the engine drops input that comes before).
    async click(selector) {
      const at = await evaluate(`new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => {
        const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
        resolve({ x: r.x + r.width / 2, y: r.y + r.height / 2 });
      })))`);
      await send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: at.x, y: at.y });
      for (const type of ['mousePressed', 'mouseReleased']) {
        await send('Input.dispatchMouseEvent', { type, x: at.x, y: at.y, button: 'left', clickCount: 1 });
      }
    },
    close: () => ws.close(),
  };
  app.bareSession = session;
  return session;
}

// The titles that an X window has, in order, as the X server announces them: resolves once the
// spy has read the current one (the first in the list), so no later change goes unseen. A
// change that comes before the spy has read the previous one replaces it unseen.
async function recordWindowTitles(display, id) {
  const spy = spawn('xprop', ['-display', display, '-id', id, '-spy', '_NET_WM_NAME'], {
    env: { ...process.env, LC_ALL: 'C.UTF-8' }, stdio: ['ignore', 'pipe', 'ignore'],
  });
  let text = '';
  spy.stdout.on('data', (d) => { text += d; });
  const recorder = {
    // xprop writes each as `_NET_WM_NAME(UTF8_STRING) = "…"`, quoted as JSON quotes.
    titles: () => text.split('\n').filter((l) => l.includes('= ')).map((l) => JSON.parse(l.slice(l.indexOf('= ') + 2))),
    stop: () => spy.kill(),
  };
  await waitFor(() => recorder.titles().length > 0, { what: 'the title spy' });
  return recorder;
}

// The renderer processes of the program: the engine's zygotes, the program's children, fork
// them, each from its main thread. /proc lists them without starting a process per look.
function renderers(app) {
  const childrenOf = (pid) => {
    try {
      return fs.readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').split(' ').filter(Boolean).map(Number);
    } catch {
      return [];
    }
  };
  return childrenOf(app.child.pid).flatMap(childrenOf);
}

// The window's pixels as X has them, taken without holding up the caller's event loop.
async function windowPixels(display, id) {
  const info = windowInfo(display, id);
  const { stdout: raw } = await promisify(execFile)('import', ['-window', id, '-depth', '8', 'rgb:-'],
    { env: { ...process.env, DISPLAY: display }, maxBuffer: 64 * 1024 * 1024, encoding: 'buffer' });
  return { width: info.width, height: info.height, at: (x, y) => [...raw.subarray((y * info.width + x) * 3, (y * info.width + x) * 3 + 3)] };
}

// How many pixels of the window's icon (_NET_WM_ICON, every size) have the given
// opaque colour, 0xRRGGBB.
function iconPixelsOfColour(display, id, rgb) {
  const argb = String((0xff000000 + rgb) >>> 0);
  const values = x(display, 'xprop', ['-id', id, '-notype', '32c', '_NET_WM_ICON']).split(/[=,]/).map((v) => v.trim());
  return values.filter((v) => v === argb).length;
}

// Another client's window over the program's, with the focus; `focus()` gives it the focus again.
async function startCover(display) {
  const title = `cover-${process.pid}-${Date.now()}`;
  const child = spawn('xmessage', ['-title', title, '-geometry', '1920x1080+0+0', 'another program'], {
    env: { ...process.env, DISPLAY: display }, stdio: 'ignore',
  });
  const xdotool = (...args) => x(display, 'xdotool', args).trim();
  const id = await waitFor(() => { try { return xdotool('search', '--name', `^${title}$`).split('\n')[0]; } catch { return null; } },
    { what: 'the covering window' });
  const cover = {
    id,
    focus() {
      xdotool('windowactivate', '--sync', id);
      // As if the user had just typed there: a user time later than any request the program may make.
      x(display, 'xprop', ['-id', id, '-f', '_NET_WM_USER_TIME', '32c', '-set', '_NET_WM_USER_TIME', String(0x7ffffff0)]);
      return waitFor(() => activeWindow(display) === id && topWindow(display) === id, { what: 'the cover to have the focus' });
    },
    stop() { child.kill(); },
  };
  await cover.focus();
  return cover;
}

async function stopApp(app, signal = 'SIGTERM') {
  if (app.browser) await app.browser.disconnect().catch(() => {});
  if (app.bareSession) app.bareSession.close();
  if (app.child.exitCode === null && app.child.signalCode === null) app.child.kill(signal);
  return app.exited;
}

// A real mouse click (XTEST) in the middle of the element that `selector` finds in `page` (a
// puppeteer page of the window `id`, whose page fills the window from its top-left corner), once
// the window has the focus and the page has painted. Buttons: 1 left, 3 right, 8 back, 9 forward.
async function realClick(display, id, page, selector, button = 1) {
  const at = await page.evaluate((s) => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => {
    const r = document.querySelector(s).getBoundingClientRect();
    resolve([Math.round((r.x + r.width / 2) * devicePixelRatio), Math.round((r.y + r.height / 2) * devicePixelRatio)]);
  }))), selector);
  x(display, 'xdotool', ['windowactivate', '--sync', id]);
  x(display, 'xdotool', ['mousemove', '--window', id, String(at[0]), String(at[1]), 'click', String(button)]);
}

// Real key presses (XTEST) to the window `id`, once it has the focus; xdotool's key names.
function realKeys(display, id, ...keys) {
  x(display, 'xdotool', ['windowactivate', '--sync', id]);
  x(display, 'xdotool', ['key', '--clearmodifiers', ...keys]);
}

// The managed windows whose title is exactly `title` (decimal ids), as the window manager lists them.
function windowsTitled(display, title) {
  // wmctrl -l: id, desktop, host, then the title.
  return x(display, 'wmctrl', ['-l']).split('\n').filter(Boolean).map((l) => l.match(/^(0x[0-9a-f]+)\s+\S+\s+\S+\s(.*)$/i))
    .filter((m) => m && m[2] === title).map((m) => String(Number(m[1])));
}

// The site's page at `address` (relative to the site's address) in the main window, once the
// program has moved on to the site: { app, page, id }, with the window's id.
async function openSitePage(display, app, address) {
  const start = await mainPage(app, (u) => u.startsWith(SITE_URL));
  await start.goto(`${SITE_URL}${address}`);
  const page = await mainPage(app, (u) => u === `${SITE_URL}${address}`);
  const [win] = await windowsShown(display);
  return { app, page, id: win.id };
}

// One test's run of the program: a fresh home, the demo site serving `pages` when they are
// given, and the program started in that home with the other options (with `app: false`, the
// test starts it itself). `body` gets { home, site, app, start }, where `start(options)` starts
// the program (again) in the same home. Afterwards, also when a start or `body` fails, every
// program started here is ended with `signal`, the site is stopped and the home removed.
async function withProgram(display, options, body) {
  const { pages, app: startAtOnce = true, signal = 'SIGTERM', ...appOptions } = options;
  const apps = [];
  const run = {
    home: makeHome(),
    site: null,
    app: null,
    async start(more = appOptions) {
      const app = await startApp(display, run.home, more);
      apps.push(app);
      return app;
    },
  };
  try {
    if (pages) run.site = await startSite(pages);
    if (startAtOnce) run.app = await run.start();
    await body(run);
  } finally {
    for (const app of apps.reverse()) await stopApp(app, signal);
    await run.site?.stop();
    run.home.remove();
  }
}

// The test file's X display with its window manager and, given `pages`, the demo site serving
// them: started before the file's first test and stopped after its last. `display` is the X
// display's name; a test may stop `site` and start it again (it is stopped at the end if running).
function suite({ pages } = {}) {
  const files = { display: null, site: null };
  let screen = null;
  test.before(async () => {
    screen = await startDisplay();
    files.display = screen.display;
    if (pages) files.site = await startSite(pages);
  });
  test.after(async () => {
    await files.site?.stop();
    await screen?.stop();
  });
  return files;
}

module.exports = {
  BIN, SITE_URL, SITE_PORT, ENGINE_SWITCHES, OTHER_PORT, HAND_OVERS_PER_SECOND, NO_DISPLAY_LINE,
  sleep, waitFor, freePort, x,
  suite, startDisplay, startSite, startSilentPort, makeHome, startApp, stopApp, withProgram,
  mainPage, openSitePage, devtoolsPages, bareSession, programLines, handOverChecker, droppedHandOvers, runningHandlers,
  handOversEnded,
  programWindows, windowsShown, windowInfo, managedWindow, windowWhere, activeWindow, topWindow, windowsTitled, recordWindowTitles,
  windowPixels, renderers, iconPixelsOfColour, startCover, realClick, realKeys,
};
