#!/usr/bin/env node
'use strict';
// Runs the whole benchmark suite against a build made with the `bench` preset and prints one
// table: each figure for the program ("ours") and for its floor ("baseline"), as medians over
// alternating runs with their minimum and maximum. Writes the same as JSON.
//
// Usage: node bench/run.js --build-dir DIR [--smoke] [--runs N] [--idle-seconds S]
//                          [--churn-seconds S] [--no-peers] [--only PARTS] [--cpus LIST] [--out FILE]
//   --only   a comma-separated choice of offline, online, fresh, phases, games, churn, micro
//            (default all)
//   --cpus   runs the measured programs on these CPUs only (taskset's list, e.g. 12-14)
//   --program  measures this build of the program instead of the build folder's (an earlier
//            commit's, say), against the build folder's floors
//
// Debian's Chromium, where it is installed, runs as a peer in the same alternating runs: its
// app window (`chromium --app=URL`) loading the site directly. The bare engine paints as the
// program does on the bench's display (no GPU draws for Xvfb): in software, with the engine
// compositing in software (`bare_engine --software`); the game pages also run in the bare
// engine with the engine's and Qt's defaults (OpenGL through Mesa's llvmpipe).
//
// Every process it starts gets a process group of its own and is ended with it; every file it
// writes, apart from the JSON result, lives in one temporary folder that is removed at the end,
// also when a run fails or the suite is interrupted.
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');

const cdp = require('./lib/cdp');
const phases = require('./lib/phases');
const tree = require('./lib/tree');
const report = require('./lib/report');
const sitePages = require('./lib/site_pages');

const ROOT = path.resolve(__dirname, '..');

function parseArgs(argv) {
  const o = { smoke: false };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`${a} needs a value`);
      return argv[++i];
    };
    if (a === '--smoke') o.smoke = true;
    else if (a === '--build-dir') o.buildDir = path.resolve(value());
    else if (a === '--runs') o.runs = Number(value());
    else if (a === '--idle-seconds') o.idleSeconds = Number(value());
    else if (a === '--churn-seconds') o.churnSeconds = Number(value());
    else if (a === '--no-peers') o.noPeers = true;
    else if (a === '--only') o.only = value().split(',');
    else if (a === '--cpus') o.cpus = value();
    else if (a === '--program') o.program = path.resolve(value());
    else if (a === '--out') o.out = path.resolve(value());
    else throw new Error(`unknown argument ${a}`);
  }
  if (!o.buildDir) throw new Error('--build-dir is required');
  return o;
}

const options = parseArgs(process.argv.slice(2));
const PARTS = ['offline', 'online', 'fresh', 'phases', 'games', 'churn', 'micro'];
for (const part of options.only || []) if (!PARTS.includes(part)) throw new Error(`--only: unknown part ${part}`);
const runs = (part) => !options.only || options.only.includes(part);
const FULL = {
  runs: 5, warmUp: true, gameSettleMs: 3000, gameMs: 5000, idleMs: 10000, settleMs: 2000, handOvers: 3, laterStarts: 3, churnMs: 300000, churnSampleMs: 5000, churnWindowMs: 30000, churnWarmUpMs: 60000, steadyGapMs: 5000,
  micro: ['--benchmark_repetitions=5', '--benchmark_enable_random_interleaving=true', '--benchmark_min_time=0.2'],
};
const SMOKE = {
  runs: 1, warmUp: false, gameModes: ['sprites'], gameSettleMs: 500, gameMs: 1000, idleMs: 1000, settleMs: 300, handOvers: 1, laterStarts: 1, churnMs: 15000, churnSampleMs: 1000, churnWindowMs: 3000, churnWarmUpMs: 0, steadyGapMs: 500,
  micro: ['--benchmark_repetitions=1', '--benchmark_min_time=0.01'],
};
const settings = { ...(options.smoke ? SMOKE : FULL) };
if (options.runs) settings.runs = options.runs;
if (options.idleSeconds) settings.idleMs = options.idleSeconds * 1000;
if (options.churnSeconds) settings.churnMs = options.churnSeconds * 1000;

const SITE_URL = require(path.join(ROOT, 'bench/lib/build.js')).useDemoBuild(options.buildDir);
const sitePort = new URL(SITE_URL).port;
const h = require(path.join(ROOT, 'tests/e2e/lib/harness.js'));
const puppeteer = require(path.join(ROOT, 'tests/e2e/node_modules/puppeteer-core'));

const BIN = {
  ours: options.program || path.join(options.buildDir, 'ludora'),
  base: path.join(options.buildDir, 'bench/baseline/bare_engine'),
  trivial: path.join(options.buildDir, 'bench/baseline/trivial_qt'),
  micro: path.join(options.buildDir, 'bench/micro/micro_bench'),
  url: path.join(options.buildDir, 'bench/url/url_bench'),
};
for (const key of ['ours', 'base', 'trivial', 'micro']) {
  if (!fs.existsSync(BIN[key])) throw new Error(`${BIN[key]} is missing: build the bench preset first`);
}
const LOCAL_ROOT = 'app://localhost/';
// A file the site offers for download, and how many times it was sent.
const BENCH_FILE = '/bench/file.bin';
const benchFile = {
  served: 0,
  serve(req, res) {
    res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': 65536 });
    res.end(Buffer.alloc(65536, 7), () => { benchFile.served += 1; });
  },
};

// Debian's Chromium as the peer, where it is installed.
function findChromium() {
  if (options.noPeers) return null;
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir, 'chromium');
    if (dir && fs.existsSync(candidate)) return candidate;
  }
  return null;
}
BIN.chromium = findChromium();
const NAMES = {
  ours: 'the program', base: 'the bare engine', gl: 'the bare engine through OpenGL', chromium: "Chromium's app window",
};
// Cards flying on the game pages: a few hundred, as a card table's animation draws.
const GAME_SPRITES = 300;
const GAME_DRAWING = {
  sprites: 'with drawImage from a sheet', bitmaps: 'with drawImage of ImageBitmaps', paths: 'with paths',
};
const GAME_MODES = Object.keys(GAME_DRAWING);
// The same window size as the program's and the bare engine's; what keeps it quiet is what a
// fair comparison of start-up needs (no first-run page, no background downloads or sync).
const CHROMIUM_FLAGS = [
  '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--window-size=1280,800',
];

const nowMs = () => performance.timeOrigin + performance.now();
// CLOCK_MONOTONIC in milliseconds: the clock of the engine's trace events.
const monoMs = () => Number(process.hrtime.bigint()) / 1e6;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// --- Processes and clean-up --------------------------------------------------------------

const started = new Set(); // children with their own process group
let scratch; // the temporary folder
let display;
let site;

function startGroup(bin, args, env) {
  // taskset runs the program in its own process (exec), so the pid is the program's.
  const [file, argv] = options.cpus ? ['taskset', ['-c', options.cpus, bin, ...args]] : [bin, args];
  const child = spawn(file, argv, { env, detached: true, stdio: ['ignore', 'ignore', 'pipe'], cwd: scratch });
  const proc = { child, stderr: '' };
  child.stderr.on('data', (d) => { proc.stderr = (proc.stderr + d).slice(-4000); });
  proc.exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  child.once('error', (e) => { proc.stderr += String(e); });
  started.add(proc);
  return proc;
}

function groupAlive(proc) {
  try {
    process.kill(-proc.child.pid, 0);
    return true;
  } catch {
    return false;
  }
}

function killGroup(proc, signal = 'SIGKILL') {
  try {
    process.kill(-proc.child.pid, signal);
  } catch {
    // already gone
  }
}

async function endGroup(proc) {
  killGroup(proc);
  for (let i = 0; i < 50 && groupAlive(proc); i++) await sleep(20);
  started.delete(proc);
}

function running(proc) {
  return proc.child.exitCode === null && proc.child.signalCode === null;
}

// Closes the program's windows as a user would, so that it ends cleanly and its profile
// stays sound for the next run; whatever is left is killed with its group.
async function closeApp(proc) {
  if (running(proc)) {
    let ids = [];
    try {
      ids = h.x(display.display, 'xdotool', ['search', '--pid', String(proc.child.pid)]).split('\n').filter(Boolean);
    } catch {
      // no window (yet)
    }
    for (const id of ids) {
      try {
        h.x(display.display, 'wmctrl', ['-i', '-c', id]);
      } catch {
        // the window went away meanwhile
      }
    }
    if (ids.length) await Promise.race([proc.exited, sleep(8000)]);
    if (running(proc)) {
      proc.child.kill('SIGTERM');
      await Promise.race([proc.exited, sleep(3000)]);
    }
  }
  await endGroup(proc);
}

let cleaning;
function cleanUp() {
  cleaning ||= (async () => {
    for (const proc of [...started]) await endGroup(proc);
    if (site) await site.stop().catch(() => {});
    if (display) await display.stop().catch(() => {});
    if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
  })();
  return cleaning;
}

for (const [signal, number] of [['SIGINT', 2], ['SIGTERM', 15], ['SIGHUP', 1]]) {
  process.on(signal, () => {
    console.error(`bench: ${signal}, cleaning up`);
    cleanUp().finally(() => process.exit(128 + number));
  });
}

// --- Program environment ------------------------------------------------------------------

function makeHome(name) {
  const dir = path.join(scratch, name);
  for (const sub of ['config', 'data', 'cache', 'run', 'tmp']) fs.mkdirSync(path.join(dir, sub), { recursive: true, mode: 0o700 });
  return dir;
}

function appEnv(home, debugPort) {
  const env = {
    PATH: process.env.PATH,
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, 'config'),
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
    XDG_RUNTIME_DIR: path.join(home, 'run'),
    TMPDIR: path.join(home, 'tmp'),
    DISPLAY: display.display,
    LANG: 'ru_RU.UTF-8',
    LANGUAGE: 'ru_RU',
  };
  if (debugPort) env.QTWEBENGINE_REMOTE_DEBUGGING = `127.0.0.1:${debugPort}`;
  // Chromium refuses to run as root with its sandbox.
  if (process.getuid && process.getuid() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = '1';
  return env;
}


const asRoot = process.getuid && process.getuid() === 0;

// How each kind starts: the program alone, the bare engine with the address (painting as the
// program does, or through OpenGL), Chromium's app window with a profile folder in the home;
// each with its DevTools endpoint when `debugPort` is given.
function command(kind, scenario, home, debugPort) {
  if (kind === 'ours') return { bin: BIN.ours, args: [], env: appEnv(home, debugPort) };
  const address = scenario === 'offline' ? LOCAL_ROOT : SITE_URL;
  if (kind === 'base') return { bin: BIN.base, args: ['--software', address], env: appEnv(home, debugPort) };
  if (kind === 'gl') return { bin: BIN.base, args: [address], env: appEnv(home, debugPort) };
  const args = [`--app=${SITE_URL}`, ...CHROMIUM_FLAGS, `--user-data-dir=${path.join(home, 'chromium')}`];
  if (debugPort) args.push(`--remote-debugging-port=${debugPort}`);
  // Chromium refuses to run as root with its sandbox.
  if (asRoot) args.push('--no-sandbox');
  return { bin: BIN.chromium, args, env: appEnv(home) };
}

function portAnswers(port) {
  return new Promise((resolve) => {
    const s = net.connect({ host: '127.0.0.1', port });
    s.once('connect', () => { s.destroy(); resolve(true); });
    s.once('error', () => resolve(false));
  });
}

// --- Observing pages over DevTools --------------------------------------------------------

async function attach(proc, port) {
  let browser;
  for (const end = Date.now() + 30000; !browser; await sleep(50)) {
    if (!running(proc)) throw new Error(`ended early (${proc.child.exitCode ?? proc.child.signalCode}): ${proc.stderr.trim()}`);
    if (Date.now() > end) throw new Error('no DevTools endpoint within 30 s');
    browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${port}`, defaultViewport: null, protocolTimeout: 20000 })
      .catch(() => null);
  }
  const target = await browser.waitForTarget((t) => t.type() === 'page', { timeout: 20000 });
  return { browser, session: await target.createCDPSession() };
}

// What the page says about itself; times are the page's epoch milliseconds.
const STATE = `(() => {
  const nav = performance.getEntriesByType('navigation')[0];
  const fcp = performance.getEntriesByName('first-contentful-paint')[0];
  const status = document.getElementById('status');
  const hint = document.getElementById('hint');
  return {
    href: location.href, origin: performance.timeOrigin,
    fcp: fcp ? fcp.startTime : null, load: nav ? nav.loadEventEnd : 0, fetchStart: nav ? nav.fetchStart : null,
    status: status ? status.textContent : '', offline: !!hint && !hint.hidden,
  };
})()`;

async function evaluate(session, expression) {
  const r = await session.send('Runtime.evaluate', { expression, returnByValue: true });
  if (r.exceptionDetails) throw new Error(r.exceptionDetails.text);
  return r.result.value;
}

// The page's clock minus ours, from the quickest of a few round trips.
async function clockOffset(session) {
  let best = null;
  for (let i = 0; i < 5; i++) {
    const before = nowMs();
    const page = await evaluate(session, 'performance.timeOrigin + performance.now()');
    const after = nowMs();
    if (!best || after - before < best.rtt) best = { rtt: after - before, offset: page - (before + after) / 2 };
  }
  return best.offset;
}

// Polls the page until `ready(state)`; the state's times are then converted to our clock.
async function observe(session, ready, what, timeout = 30000) {
  const state = await h.waitFor(async () => {
    try {
      const s = await evaluate(session, STATE);
      return ready(s) ? s : null;
    } catch {
      return null; // between two documents
    }
  }, { timeout, interval: 50, what });
  return { state, offset: await clockOffset(session) };
}

const onSplash = (s) => s.href.startsWith(LOCAL_ROOT) && s.fcp !== null && s.status.length > 0;
const onSite = (s) => s.href.startsWith(SITE_URL) && s.load > 0;

// Reports, in the splash page, each answer of check_site with the page's times. In the program
// it wraps the bridge as the shell defines it (before any page script runs); in the bare engine
// it stands in for the bridge with one that answers in the next task, `reachable` for
// check_site, so that the same page does the same work.
function splashProbe(standIn, reachable) {
  return `(() => {
  if (location.protocol !== 'app:') return;
  const now = () => performance.timeOrigin + performance.now();
  const wrap = (bridge) => Object.freeze({ core: Object.freeze({ invoke(name, args) {
    const called = now();
    const answer = bridge.core.invoke(name, args);
    if (name === 'check_site') {
      answer.then((v) => console.debug('ludora-bench', 'check_site', v, performance.timeOrigin, called, now()), () => {});
    }
    return answer;
  } }) });
  if (${standIn}) {
    const site = ${JSON.stringify(SITE_URL)};
    const invoke = (name) => new Promise((resolve) => setTimeout(() => resolve(name === 'site_url' ? site : ${reachable}), 0));
    window.__LUDORA__ = wrap({ core: { invoke } });
    return;
  }
  const define = Object.defineProperty;
  Object.defineProperty = function (target, key, descriptor) {
    if (target === window && key === '__LUDORA__') {
      Object.defineProperty = define;
      descriptor = { ...descriptor, value: wrap(descriptor.value) };
    }
    return define.call(Object, target, key, descriptor);
  };
})();`;
}

// Installs the probe for every later document of the page; returns the answers it reports.
async function probeSplash(session, standIn, reachable) {
  const answers = [];
  session.on('Runtime.consoleAPICalled', (e) => {
    const [tag, what, value, origin, called, at] = e.args.map((a) => a.value);
    if (tag === 'ludora-bench' && what === 'check_site') answers.push({ value, origin, called, at });
  });
  await session.send('Runtime.enable');
  await session.send('Page.enable');
  await session.send('Page.addScriptToEvaluateOnNewDocument', { source: splashProbe(standIn, reachable) });
  return answers;
}

// Keeps the DevTools connection quiet during an idle window.
async function quiet(session) {
  await session.send('Runtime.disable');
  await session.send('Page.disable');
}

// --- One start of the program or of the bare engine -----------------------------------------

// Scenarios: `offline` (the splash page with the site down), `online` (the site up, a home
// kept across runs), `fresh` (the site up, a new home and so a new profile: what a new player
// sees; start-up only).
async function launch(kind, scenario, record) {
  const port = await h.freePort();
  const fresh = scenario === 'fresh';
  const home = fresh ? makeHome(`${kind}-fresh-${freshHomes++}`) : homes[kind];
  // A start with a new profile is timed alone: no DevTools endpoint at all.
  const { bin, args, env } = command(kind, scenario, home, fresh ? null : port);
  const t0 = nowMs();
  const proc = startGroup(bin, args, env);
  const memory = tree.sampleMemoryPeaks(proc.child.pid);
  let devtools;
  try {
    const result = {};
    if (scenario !== 'offline') {
      // The site page reports its own times (the page's clock is the machine's wall clock, as
      // ours is); DevTools is attached only after it did.
      const timing = await h.waitFor(() => lobbyTimings.find((t) => t.at > t0), {
        timeout: 30000, interval: 10, what: 'the site page reporting its load and paint',
        stopOn: () => !running(proc),
      }).catch((e) => {
        throw new Error(running(proc) ? e.message : `ended early (${proc.child.exitCode ?? proc.child.signalCode}): ${proc.stderr.trim()}`);
      });
      result.startupMs = timing.origin + timing.load - t0;
      result.startupPaintMs = timing.origin + timing.fcp - t0;
      result.siteLoadMs = timing.load;
    }
    if (fresh) {
      if (record) record(result);
      return result;
    }
    devtools = await attach(proc, port);
    const { session } = devtools;
    if (scenario === 'offline') {
      const { state, offset } = await observe(session, onSplash, 'the splash painted with its status text');
      result.startupMs = state.origin + state.fcp - offset - t0;
      result.firstNavigationMs = state.origin - offset - t0;
    }
    await sleep(settings.settleMs);
    const peak = await memory.stop();
    result.peakPssMiB = peak.pss.pss / 1024;
    result.peakUssMiB = peak.uss.uss / 1024;
    result.peakPrivateDirtyMiB = peak.privateDirty.privateDirty / 1024;
    result.peakPssSample = peak.pss;
    // The idle window starts on a fresh splash document; in the bare engine its stand-in bridge
    // answers check_site false, so that both pages run the same countdown and retries.
    if (scenario === 'offline') {
      await probeSplash(session, kind === 'base', false);
      const { state: first } = await observe(session, onSplash, 'the splash page');
      await session.send('Page.navigate', { url: LOCAL_ROOT });
      await observe(session, (s) => s.origin > first.origin && s.offline, 'the offline countdown on a new splash page');
    }
    await quiet(session);

    // Per 10 s, whatever the window's length.
    const per10s = 10000 / settings.idleMs;
    const idleWindow = async () => {
      const before = tree.cpuSnapshot(proc.child.pid);
      await sleep(settings.idleMs);
      const cpu = tree.cpuBetween(before, tree.cpuSnapshot(proc.child.pid));
      if (!running(proc)) throw new Error(`ended during the idle window: ${proc.stderr}`);
      return {
        ms: cpu.ms * per10s, statMs: cpu.statMs * per10s,
        byRole: Object.fromEntries(Object.entries(cpu.byRole).map(([k, v]) => [k, v * per10s])),
      };
    };
    const early = await idleWindow();
    result.idleCpuMs = early.ms;
    result.idleCpuStatMs = early.statMs;
    result.idleCpuByRole = early.byRole;
    if (scenario === 'online') {
      // Once the engine's own work after a navigation is over (its garbage collector runs a few
      // times in the first seconds after a document went away): what a page left open costs.
      await sleep(settings.steadyGapMs);
      const steady = await idleWindow();
      result.steadyIdleCpuMs = steady.ms;
      result.steadyIdleCpuByRole = steady.byRole;
    }

    if (scenario === 'online' && kind !== 'chromium') {
      // The same page after one download: ours saved it and shows its strip; the bare engine,
      // which has no download handler, dropped the same request.
      await download(session, kind);
      await sleep(settings.settleMs);
      const afterDownload = tree.cpuSnapshot(proc.child.pid);
      await sleep(settings.idleMs);
      result.idleAfterDownloadCpuMs = tree.cpuBetween(afterDownload, tree.cpuSnapshot(proc.child.pid)).ms * per10s;
      if (!running(proc)) throw new Error(`ended during the idle window after a download: ${proc.stderr}`);

      // The hand-over: the splash page again, its stand-in bridge answering true.
      const answers = await probeSplash(session, kind === 'base', true);
      Object.assign(result, await handOvers(session, answers));
      if (kind === 'ours') Object.assign(result, await laterStarts(appEnv(homes.ours)));
    }
    if (record) record(result);
    return result;
  } catch (e) {
    throw new Error(`${NAMES[kind]}, ${scenario}: ${e.message}`);
  } finally {
    await memory.stop();
    if (devtools) await devtools.browser.disconnect().catch(() => {});
    await closeApp(proc);
    if (fresh) fs.rmSync(home, { recursive: true, force: true });
  }
}

// --- Game pages --------------------------------------------------------------------------

// One run of a game page ("sprites", "bitmaps" or "paths", served at "/" of the site by the caller) in a
// kept home, without DevTools: once the page has drawn for a while, its frames per second and
// the process tree's CPU time per frame and per second over the window.
async function gameRun(kind, frameReports) {
  const { bin, args, env } = command(kind, 'online', homes[kind], null);
  const t0 = nowMs();
  const proc = startGroup(bin, args, env);
  try {
    const latest = () => frameReports.findLast((r) => r.at > t0);
    await h.waitFor(() => latest(), { timeout: 30000, interval: 20, what: 'the game page drawing', stopOn: () => !running(proc) })
      .catch((e) => {
        throw new Error(running(proc) ? e.message : `ended early (${proc.child.exitCode ?? proc.child.signalCode}): ${proc.stderr.trim()}`);
      });
    await sleep(settings.gameSettleMs);
    const first = latest();
    const before = tree.cpuSnapshot(proc.child.pid);
    await sleep(settings.gameMs);
    const last = latest();
    const cpu = tree.cpuBetween(before, tree.cpuSnapshot(proc.child.pid));
    if (!running(proc)) throw new Error(`ended while drawing: ${proc.stderr}`);
    const frames = last.frames - first.frames;
    const seconds = (last.at - first.at) / 1000;
    if (frames <= 0 || seconds <= 0) {
      const since = frameReports.filter((r) => r.at > t0);
      throw new Error(`the game page drew no frame in the window (${since.length} reports, the last ${JSON.stringify(since.at(-1))})`);
    }
    const window = settings.gameMs / 1000;
    return {
      fps: frames / seconds, cpuMsPerFrame: cpu.ms / (frames * (window / seconds)), cpuMsPerSecond: cpu.ms / window,
      mainCpuMsPerSecond: (cpu.byRole.main || 0) / window,
    };
  } catch (e) {
    throw new Error(`${NAMES[kind]}, game page: ${e.message}`);
  } finally {
    await closeApp(proc);
  }
}

// --- Where the start-up's time goes --------------------------------------------------------

// The demo site's record of the current start: when each connection was opened and each
// request arrived, on the monotonic clock.
const siteRecord = { connections: [], requests: [] };

function recordSite(servers) {
  for (const server of servers) {
    server.on('connection', (socket) => {
      const connection = { at: monoMs(), requests: 0 };
      siteRecord.connections.push(connection);
      socket.on('data', () => { connection.requests += 1; });
    });
    server.on('request', (request) => siteRecord.requests.push({ at: monoMs(), path: new URL(request.url, SITE_URL).pathname }));
  }
}

// What the engine's trace needs for the phases: the pages' DOM events (the bridge's calls and
// answers) and nothing heavier.
const TRACE_CATEGORIES = ['devtools.timeline', 'blink.user_timing'];

// One start with a new profile, watched from as early as the engine allows: tracing starts as
// soon as the DevTools endpoint answers, and the page is asked for its document over and over
// until the site page has painted, so that the splash document's time origin is seen while it
// lasts. The watching costs the engine some work: these runs give the phases, not the
// start-up figures.
async function phaseRun(kind) {
  const port = await h.freePort();
  const home = makeHome(`${kind}-phases-${freshHomes++}`);
  const { bin, args, env } = command(kind, 'online', home, port);
  siteRecord.connections = [];
  siteRecord.requests = [];
  const t0 = monoMs();
  const proc = startGroup(bin, args, env);
  let connection;
  try {
    const version = await cdp.waitForEndpoint(port, { alive: () => running(proc) });
    connection = await cdp.connect(version.webSocketDebuggerUrl);
    const events = [];
    let traced;
    const complete = new Promise((resolve) => { traced = resolve; });
    connection.on((message) => {
      if (message.method === 'Tracing.dataCollected') events.push(...message.params.value);
      if (message.method === 'Tracing.tracingComplete') traced();
    });
    await connection.send('Tracing.start', {
      traceConfig: { includedCategories: TRACE_CATEGORIES, recordMode: 'recordAsMuchAsPossible' }, transferMode: 'ReportEvents',
    });
    const page = await h.waitFor(async () => {
      const { targetInfos } = await connection.send('Target.getTargets');
      return targetInfos.find((t) => t.type === 'page');
    }, { timeout: 20000, interval: 5, what: 'the page target' });
    const { sessionId } = await connection.send('Target.attachToTarget', { targetId: page.targetId, flatten: true });
    const ask = async (expression) => {
      const r = await connection.send('Runtime.evaluate', { expression, returnByValue: true }, sessionId);
      if (r.exceptionDetails) throw new Error(r.exceptionDetails.text);
      return r.result.value;
    };
    let splash = null;
    let seenSite = false;
    const state = await h.waitFor(async () => {
      const s = await ask(STATE).catch(() => null); // between two documents
      if (!s) return null;
      if (!seenSite && splash === null && s.href.startsWith(LOCAL_ROOT)) splash = s.origin;
      if (s.href.startsWith(SITE_URL)) seenSite = true;
      return onSite(s) && s.fcp !== null ? s : null;
    }, { timeout: 30000, interval: 5, what: 'a site page loaded and painted' });
    // The page's clock minus the monotonic one, from the quickest of a few round trips.
    let best = null;
    for (let i = 0; i < 5; i++) {
      const before = monoMs();
      const now = await ask('performance.timeOrigin + performance.now()');
      const after = monoMs();
      if (!best || after - before < best.rtt) best = { rtt: after - before, offset: now - (before + after) / 2 };
    }
    await sleep(300); // the last events reach the trace buffer
    await connection.send('Tracing.end');
    await Promise.race([complete, sleep(10000)]);
    const mono = (epoch) => epoch - best.offset;
    return phases.phasesOf({
      t0,
      splash: kind === 'ours' && splash !== null ? mono(splash) : null,
      site: { origin: mono(state.origin), load: state.load, fcp: state.fcp },
      events,
      requests: siteRecord.requests,
      connections: siteRecord.connections,
    });
  } catch (e) {
    throw new Error(`${NAMES[kind]}, phases: ${e.message}`);
  } finally {
    if (connection) connection.close();
    await closeApp(proc);
    fs.rmSync(home, { recursive: true, force: true });
  }
}

// --- Navigation churn -----------------------------------------------------------------------

// Least-squares slope of y over x.
function slope(points) {
  const n = points.length;
  if (n < 2) return null;
  const mx = points.reduce((a, p) => a + p.x, 0) / n;
  const my = points.reduce((a, p) => a + p.y, 0) / n;
  const sxx = points.reduce((a, p) => a + (p.x - mx) ** 2, 0);
  return sxx > 0 ? points.reduce((a, p) => a + (p.x - mx) * (p.y - my), 0) / sxx : null;
}

// Growth per minute of the memory that stays: private memory swings by tens of MiB while pages
// come and go (heaps between collections, the engine's caches), so the trend is fitted to the
// lowest sample of each window, after a warm-up in which the caches fill.
function growthPerMinute(samples, key) {
  const windowMinutes = settings.churnWindowMs / 60000;
  const lows = new Map();
  for (const p of samples) {
    if (p.minutes < settings.churnWarmUpMs / 60000) continue;
    const w = Math.floor(p.minutes / windowMinutes);
    if (!lows.has(w) || p[key] < lows.get(w).y) lows.set(w, { x: (w + 0.5) * windowMinutes, y: p[key] });
  }
  return slope([...lows.values()]);
}

const CHURN_PATHS = ['/games', '/', '/login', '/'];

// The site's pages one after another, each as a link would open it, for `churnMs`, with the
// tree's private memory read every `churnSampleMs`: its growth per minute.
async function churn(kind) {
  const port = await h.freePort();
  const { bin, args, env } = command(kind, 'online', homes[kind], port);
  const proc = startGroup(bin, args, env);
  let devtools;
  try {
    devtools = await attach(proc, port);
    const { session } = devtools;
    let { state } = await observe(session, onSite, 'the site page');
    const samples = [];
    const sample = (start) => {
      const m = tree.treeMemoryKiB(proc.child.pid);
      samples.push({ minutes: (monoMs() - start) / 60000, ussMiB: m.uss / 1024, privateDirtyMiB: m.privateDirty / 1024 });
    };
    const start = monoMs();
    sample(start);
    let nextSample = start + settings.churnSampleMs;
    let navigations = 0;
    while (monoMs() - start < settings.churnMs) {
      const target = new URL(CHURN_PATHS[navigations % CHURN_PATHS.length], SITE_URL).href;
      await evaluate(session, `location.assign(${JSON.stringify(target)})`);
      const previous = state.origin;
      ({ state } = await observe(session, (s) => s.href === target && s.origin > previous && s.load > 0, `the site page ${target}`));
      navigations += 1;
      if (monoMs() >= nextSample) {
        sample(start);
        nextSample += settings.churnSampleMs;
      }
    }
    sample(start);
    return {
      churnUssMiBPerMinute: growthPerMinute(samples, 'ussMiB'), churnPrivateDirtyMiBPerMinute: growthPerMinute(samples, 'privateDirtyMiB'),
      churnNavigations: navigations, churnMinutes: samples[samples.length - 1].minutes, churnSamples: samples,
    };
  } catch (e) {
    throw new Error(`${NAMES[kind]}, navigation churn: ${e.message}`);
  } finally {
    if (devtools) await devtools.browser.disconnect().catch(() => {});
    await closeApp(proc);
  }
}

// One download of BENCH_FILE from the page, as a click on a link would start it: done once ours
// has saved it, or once the server has sent it to the bare engine.
async function download(session, kind) {
  const folder = path.join(homes[kind], 'Downloads');
  fs.rmSync(folder, { recursive: true, force: true });
  const served = benchFile.served;
  await session.send('Runtime.evaluate', {
    expression: `(() => { const a = document.createElement('a'); a.href = ${JSON.stringify(BENCH_FILE)};
      a.download = 'bench.bin'; document.body.append(a); a.click(); a.remove(); })()`,
    userGesture: true,
  });
  const end = Date.now() + 15000;
  const done = () => (kind === 'ours' ? fs.existsSync(path.join(folder, 'bench.bin')) : benchFile.served > served);
  while (!done()) {
    if (Date.now() > end) throw new Error('the download did not end within 15 s');
    await sleep(50);
  }
}

async function handOvers(session, answers) {
  const splashToCall = [];
  const callToAnswer = [];
  const toNavigation = [];
  const toFetch = [];
  for (let i = 0; i < settings.handOvers; i++) {
    const seen = answers.length;
    await session.send('Page.navigate', { url: LOCAL_ROOT });
    const { state } = await observe(session,
      (s) => answers.length > seen && onSite(s) && s.origin > answers[answers.length - 1].at - 1,
      'check_site answered true and the site loaded again');
    const answer = answers[answers.length - 1];
    if (answer.value !== true) throw new Error(`check_site answered ${answer.value}`);
    // All times come from the engine's one wall clock, in two documents.
    splashToCall.push(answer.called - answer.origin);
    callToAnswer.push(answer.at - answer.called);
    toNavigation.push(state.origin - answer.at);
    toFetch.push(state.origin + state.fetchStart - answer.at);
  }
  const median = (v) => report.summary(v).median;
  return {
    splashToCallMs: median(splashToCall), checkSiteMs: median(callToAnswer), handOverNavigationMs: median(toNavigation), handOverFetchMs: median(toFetch),
  };
}

// Wall time from exec to exit of one process.
async function timedRun(bin, env) {
  const t0 = nowMs();
  const proc = startGroup(bin, [], env);
  const ended = await Promise.race([proc.exited, sleep(15000).then(() => null)]);
  const ms = nowMs() - t0;
  await endGroup(proc);
  if (!ended) throw new Error(`${path.basename(bin)} did not end within 15 s`);
  if (ended.code !== 0) throw new Error(`${path.basename(bin)} ended with ${ended.code ?? ended.signal}: ${proc.stderr}`);
  return ms;
}

// A later start of the program while the first one runs, and the trivial Qt program, in turns.
async function laterStarts(env) {
  const ours = [];
  const trivial = [];
  for (let i = 0; i < settings.laterStarts; i++) {
    if (i % 2 === 0) {
      ours.push(await timedRun(BIN.ours, env));
      trivial.push(await timedRun(BIN.trivial, env));
    } else {
      trivial.push(await timedRun(BIN.trivial, env));
      ours.push(await timedRun(BIN.ours, env));
    }
  }
  return { laterStartMs: report.summary(ours).median, trivialQtMs: report.summary(trivial).median };
}

// --- Google Benchmark programs -----------------------------------------------------------

const NS_PER = { ns: 1, us: 1e3, ms: 1e6, s: 1e9 };

// Benchmark names in the order the program registers them.
function benchmarkNames(bin, extra) {
  return execFileSync(bin, [...extra, '--benchmark_list_tests=true'], { encoding: 'utf8' }).split('\n').filter(Boolean);
}

function runGoogleBenchmark(bin, extra) {
  const out = path.join(scratch, `${path.basename(bin)}.json`);
  execFileSync(bin, [...settings.micro, ...extra, `--benchmark_out=${out}`, '--benchmark_out_format=json'],
    { stdio: ['ignore', 'ignore', 'inherit'], timeout: 600000 });
  const runs = JSON.parse(fs.readFileSync(out, 'utf8')).benchmarks.filter((b) => b.run_type === 'iteration');
  for (const b of runs) if (b.error_occurred) throw new Error(`${path.basename(bin)}: ${b.name}: ${b.error_message}`);
  return runs;
}

// What each micro-benchmark's floor is, by the start of its name.
const FLOORS = [
  ['content answer', 'a copy of the uncompressed bytes'],
  ['window-state', 'the JSON library alone'],
  ['instance request', 'plain joining / splitting'],
  ['check_site', 'one blocking connect'],
];

// Every "<figure>/ours" with its "<figure>/floor", in nanoseconds per operation.
function microFigures() {
  const runs = runGoogleBenchmark(BIN.micro, []);
  const byName = new Map(benchmarkNames(BIN.micro, []).map((name) => [name, []]));
  for (const b of runs) {
    const name = b.run_name || b.name;
    byName.get(name)?.push(b.real_time * NS_PER[b.time_unit]);
  }
  const figures = [];
  for (const [name, samples] of byName) {
    if (!name.endsWith('/ours')) continue;
    const figureName = name.slice(0, -'/ours'.length);
    const floor = FLOORS.find(([prefix]) => figureName.startsWith(prefix));
    figures.push(report.figure(figureName, 'ns', floor ? floor[1] : 'floor', samples, byName.get(`${figureName}/floor`) || []));
  }
  return figures;
}

// The URL library's parse and classify against QUrl, in nanoseconds per address.
function urlFigures() {
  if (!fs.existsSync(BIN.url)) {
    console.error('bench: url_bench is not built; its figures are left out');
    return [];
  }
  const filter = ['--benchmark_filter=^(ours|qurl)/'];
  const runs = runGoogleBenchmark(BIN.url, filter);
  const perAddress = new Map(benchmarkNames(BIN.url, filter).map((name) => [name, []]));
  for (const b of runs) {
    const name = b.run_name || b.name;
    perAddress.get(name)?.push((b.real_time * NS_PER[b.time_unit]) / b.addresses);
  }
  const figures = [];
  for (const [name, samples] of perAddress) {
    if (!name.startsWith('ours/')) continue;
    const corpus = name.slice('ours/'.length);
    figures.push(report.figure(`URL parse + classify, ${corpus} addresses`, 'ns/address', 'QUrl',
      samples, perAddress.get(`qurl/${corpus}`) || []));
  }
  return figures;
}

// --- The suite ------------------------------------------------------------------------------

let homes;
let freshHomes = 0;
// What the site's lobby reported of each start: { origin, fcp, load, at }.
const lobbyTimings = [];

async function main() {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'ludora-bench-'));
  display = await h.startDisplay();
  // One home each, kept across runs: later runs start with a profile, as users do.
  homes = { ours: makeHome('ours'), base: makeHome('base'), gl: makeHome('gl'), chromium: makeHome('chromium') };
  const engines = ['ours', 'base'];
  const online = BIN.chromium ? [...engines, 'chromium'] : engines;
  if (!BIN.chromium && !options.noPeers) console.error('bench: chromium is not installed (scripts/bench.sh --peers installs it); its column is left out');

  const samples = {};
  const phaseSamples = { ours: {}, base: {} };
  const keep = (kind, scenario) => (result) => {
    for (const [key, value] of Object.entries(result)) (samples[`${kind}.${scenario}.${key}`] ||= []).push(value);
  };
  const offline = async (kind, record) => {
    if (await portAnswers(Number(sitePort))) throw new Error(`something listens on the site port ${sitePort}: the offline runs need it closed`);
    return launch(kind, 'offline', record);
  };
  const withSite = async (work, pages = { [BENCH_FILE]: benchFile, ...sitePages.timedLobby((t) => lobbyTimings.push(t), nowMs) }) => {
    site = await h.startSite(pages, [Number(sitePort)]);
    recordSite(site.servers);
    try {
      await work();
    } finally {
      await site.stop();
      site = null;
    }
  };
  // Each run takes the kinds in another order, so that none is always first or last.
  const rotate = (list, n) => list.map((_, i) => list[(i + n) % list.length]);

  if (settings.warmUp) {
    console.error('bench: warm-up run (not counted)');
    if (runs('offline')) for (const kind of engines) await offline(kind);
    await withSite(async () => {
      if (runs('online')) for (const kind of online) await launch(kind, 'online');
      if (runs('fresh') || runs('phases')) for (const kind of online) await launch(kind, 'fresh');
    });
  }
  for (let run = 0; run < settings.runs; run++) {
    const order = rotate(online, run);
    console.error(`bench: run ${run + 1} of ${settings.runs} (${order.join(' then ')})`);
    if (runs('offline')) for (const kind of order.filter((k) => engines.includes(k))) await offline(kind, keep(kind, 'offline'));
    await withSite(async () => {
      if (runs('online')) for (const kind of order) await launch(kind, 'online', keep(kind, 'online'));
      if (runs('fresh')) for (const kind of order) await launch(kind, 'fresh', keep(kind, 'fresh'));
      if (runs('phases')) {
        for (const kind of order.filter((k) => engines.includes(k))) {
          const seen = await phaseRun(kind);
          for (const [key, value] of Object.entries(seen)) (phaseSamples[kind][key] ||= []).push(value);
        }
      }
    });
  }
  if (runs('games')) {
    const players = BIN.chromium ? ['ours', 'base', 'gl', 'chromium'] : ['ours', 'base', 'gl'];
    for (const mode of settings.gameModes || GAME_MODES) {
      const frameReports = [];
      await withSite(async () => {
        for (let run = 0; run < settings.runs; run++) {
          const order = rotate(players, run);
          console.error(`bench: game page (${mode}), run ${run + 1} of ${settings.runs} (${order.join(' then ')})`);
          for (const kind of order) keep(kind, `game-${mode}`)(await gameRun(kind, frameReports));
        }
      }, sitePages.gamePages(mode, GAME_SPRITES, (r) => frameReports.push(r), nowMs));
    }
  }
  if (runs('churn')) {
    console.error(`bench: navigation churn, ${settings.churnMs / 1000} s each`);
    await withSite(async () => {
      for (const kind of engines) keep(kind, 'churn')(await churn(kind));
    });
  }
  if (runs('micro')) console.error('bench: micro-benchmarks');
  const s = (key) => samples[key] || [];
  const peer = (key) => (BIN.chromium ? s(`chromium.${key}`) : null);
  // The idle windows on the site page, in seconds after it loaded.
  const windowAfterLoad = (n) => {
    const start = settings.settleMs + n * (settings.idleMs + settings.steadyGapMs);
    return `${start / 1000}–${(start + settings.idleMs) / 1000} s after load`;
  };
  const bareSplash = 'bare engine painting as ours, same splash page';
  const bareSite = 'bare engine painting as ours, same site page';
  const startUp = (label, scenario) => [
    report.figure(`start → site page loaded, ${label}`, 'ms', bareSite, s(`ours.${scenario}.startupMs`), s(`base.${scenario}.startupMs`), peer(`${scenario}.startupMs`)),
    report.figure(`start → site page painted, ${label}`, 'ms', bareSite, s(`ours.${scenario}.startupPaintMs`), s(`base.${scenario}.startupPaintMs`), peer(`${scenario}.startupPaintMs`)),
    report.figure(`site page: its navigation start → loaded, ${label}`, 'ms', bareSite, s(`ours.${scenario}.siteLoadMs`), s(`base.${scenario}.siteLoadMs`), peer(`${scenario}.siteLoadMs`)),
  ];
  const figures = [
    report.figure('start → first navigation start', 'ms', bareSplash, s('ours.offline.firstNavigationMs'), s('base.offline.firstNavigationMs')),
    report.figure('start → splash painted with its status text', 'ms', bareSplash, s('ours.offline.startupMs'), s('base.offline.startupMs')),
    ...startUp('new profile', 'fresh'),
    ...startUp('kept profile', 'online'),
    report.figure('peak PSS of the process tree, splash', 'MiB', bareSplash, s('ours.offline.peakPssMiB'), s('base.offline.peakPssMiB')),
    report.figure('peak PSS of the process tree, site page', 'MiB', bareSite, s('ours.online.peakPssMiB'), s('base.online.peakPssMiB'), peer('online.peakPssMiB')),
    report.figure('peak Private_Dirty of the process tree, splash', 'MiB', bareSplash, s('ours.offline.peakPrivateDirtyMiB'), s('base.offline.peakPrivateDirtyMiB')),
    report.figure('peak Private_Dirty of the process tree, site page', 'MiB', bareSite, s('ours.online.peakPrivateDirtyMiB'), s('base.online.peakPrivateDirtyMiB'), peer('online.peakPrivateDirtyMiB')),
    report.figure('peak private memory (USS) of the process tree, splash', 'MiB', bareSplash, s('ours.offline.peakUssMiB'), s('base.offline.peakUssMiB')),
    report.figure('peak private memory (USS) of the process tree, site page', 'MiB', bareSite, s('ours.online.peakUssMiB'), s('base.online.peakUssMiB'), peer('online.peakUssMiB')),
    report.figure('idle CPU per 10 s, offline countdown', 'ms', `${bareSplash}, stand-in bridge`, s('ours.offline.idleCpuMs'), s('base.offline.idleCpuMs')),
    report.figure(`idle CPU per 10 s, static site page, ${windowAfterLoad(0)}`, 'ms', bareSite, s('ours.online.idleCpuMs'), s('base.online.idleCpuMs'), peer('online.idleCpuMs')),
    report.figure(`idle CPU per 10 s, static site page, ${windowAfterLoad(1)}`, 'ms', bareSite, s('ours.online.steadyIdleCpuMs'), s('base.online.steadyIdleCpuMs'), peer('online.steadyIdleCpuMs')),
    report.figure('idle CPU per 10 s, site page after a download (strip shown)', 'ms', `${bareSite}, download dropped`,
      s('ours.online.idleAfterDownloadCpuMs'), s('base.online.idleAfterDownloadCpuMs')),
    report.figure('splash navigation start → check_site called', 'ms', 'bare engine, stand-in bridge',
      s('ours.online.splashToCallMs'), s('base.online.splashToCallMs')),
    report.figure('check_site in the page: call → answer true', 'ms', 'bare engine, stand-in bridge',
      s('ours.online.checkSiteMs'), s('base.online.checkSiteMs')),
    report.figure('hand-over: check_site true → site navigation start', 'ms', 'bare engine, stand-in bridge',
      s('ours.online.handOverNavigationMs'), s('base.online.handOverNavigationMs')),
    report.figure('hand-over: check_site true → site fetch start', 'ms', 'bare engine, stand-in bridge',
      s('ours.online.handOverFetchMs'), s('base.online.handOverFetchMs')),
    ...GAME_MODES.flatMap((mode) => {
      const what = `${GAME_SPRITES} cards drawn ${GAME_DRAWING[mode]}`;
      const game = (key, label, unit) => [
        report.figure(`game page, ${what}: ${label}`, unit, bareSite, s(`ours.game-${mode}.${key}`), s(`base.game-${mode}.${key}`), peer(`game-${mode}.${key}`)),
        report.figure(`game page, ${what}: ${label}, against OpenGL`, unit, 'bare engine through OpenGL', s(`ours.game-${mode}.${key}`), s(`gl.game-${mode}.${key}`)),
      ];
      return [...game('fps', 'frames per second', 'fps'), ...game('cpuMsPerFrame', 'CPU per frame', 'ms'),
        ...game('cpuMsPerSecond', 'CPU per second', 'ms')];
    }),
    report.figure('later start: exec → exit', 'ms', 'trivial Qt program', s('ours.online.laterStartMs'), s('ours.online.trivialQtMs')),
    report.figure(`navigation churn, ${settings.churnMs / 60000} min: USS growth`, 'MiB/min', 'bare engine, same pages',
      s('ours.churn.churnUssMiBPerMinute'), s('base.churn.churnUssMiBPerMinute')),
    report.figure(`navigation churn, ${settings.churnMs / 60000} min: Private_Dirty growth`, 'MiB/min', 'bare engine, same pages',
      s('ours.churn.churnPrivateDirtyMiBPerMinute'), s('base.churn.churnPrivateDirtyMiBPerMinute')),
    report.figure('navigation churn: pages loaded', 'pages', 'bare engine, same pages', s('ours.churn.churnNavigations'), s('base.churn.churnNavigations')),
    ...(runs('micro') ? [...microFigures(), ...urlFigures()] : []),
  ].filter((f) => f.ours || f.base);

  const result = {
    date: new Date().toISOString(),
    machine: { cpus: os.cpus().length, model: os.cpus()[0]?.model, loadAverage: os.loadavg(), kernel: os.release() },
    settings: { smoke: options.smoke, ...settings, siteUrl: SITE_URL, peer: BIN.chromium },
    figures,
    phases: Object.fromEntries(phases.PHASES.map(({ key, name }) => [key, {
      name, ours: report.summary(phaseSamples.ours[key] || []), base: report.summary(phaseSamples.base[key] || []),
    }])),
    runs: samples,
    phaseRuns: phaseSamples,
  };
  const out = options.out || path.join(options.buildDir, 'bench-results.json');
  fs.writeFileSync(out, `${JSON.stringify(result, null, 2)}\n`);
  console.log(report.table(figures));
  console.log('\nWhere the start-up goes (new profile, traced runs; the tracing adds to every phase):');
  console.log(report.phaseTable(phaseSamples, phases.PHASES));
  console.log(`\nload average ${os.loadavg().map((v) => v.toFixed(1)).join(' ')} on ${os.cpus().length} CPUs; ` +
    `${options.smoke ? 'smoke run: 1 run each, figures are not meaningful; ' : ''}JSON: ${out}`);
}

main()
  .then(() => cleanUp().then(() => process.exit(0)))
  .catch((e) => {
    console.error(`bench: ${e.stack || e.message}`);
    cleanUp().finally(() => process.exit(1));
  });
