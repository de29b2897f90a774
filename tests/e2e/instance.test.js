'use strict';
// One running program per user: later starts hand over to the first instance and
// end with status 0, and the first instance's window comes forward.
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('child_process');
const fs = require('fs');
const net = require('net');
const path = require('path');
const h = require('./lib/harness');

const SOCKET_NAME = 'com.oru.desktop-siw';
const FORWARD_TAG = 1543;

const display = h.suite();

const D = () => display.display;
const xdotool = (...args) => h.x(D(), 'xdotool', args).trim();

async function theWindow(pid) {
  return h.waitFor(() => {
    const wins = h.programWindows(D()).filter((w) => pid === undefined || Number(xdotool('getwindowpid', w.id)) === pid);
    return wins.length === 1 ? wins[0] : null;
  }, { what: 'one program window' });
}

const startCover = () => h.startCover(D());

// Records the windows mapped on the display (MapNotify on the root's children).
function watchMaps() {
  const child = spawn('stdbuf', ['-oL', 'xev', '-display', D(), '-root', '-event', 'substructure'], { stdio: ['ignore', 'pipe', 'ignore'] });
  let text = '';
  child.stdout.on('data', (d) => { text += d; });
  const maps = () => [...text.matchAll(/^MapNotify event.*\n\s+event 0x[0-9a-f]+, window (0x[0-9a-f]+), override (\w+)/gm)]
    .map((m) => `${m[1]} override ${m[2]}`);
  return {
    count: () => maps().length,
    // The maps after the first `from`, with what the windows are if they still exist.
    since(from) {
      return maps().slice(from).map((m) => {
        try {
          return `${m}: ${h.x(D(), 'xprop', ['-id', m.split(' ')[0], 'WM_CLASS', 'WM_NAME', '_NET_WM_PID']).replace(/\n/g, '; ')}`;
        } catch {
          return `${m}: gone`;
        }
      });
    },
    stop() { child.kill(); },
  };
}

// A later start may wait 10 s for the first instance's answer; past that it has failed to end.
const LATER_START_LIMIT_MS = 20000;

async function laterStart(home, options = {}) {
  const app = await h.startApp(D(), home, { devtools: false, ...options });
  const timer = setTimeout(() => app.child.kill('SIGKILL'), LATER_START_LIMIT_MS);
  const ended = await app.exited;
  clearTimeout(timer);
  return { ...ended, lines: h.programLines(app.stderr + app.stdout) };
}

async function assertComesForward(win) {
  await h.waitFor(() => h.activeWindow(D()) === win.id && h.topWindow(D()) === win.id,
    { what: 'the program window to be active and on top' });
  assert.equal(h.windowInfo(D(), win.id).mapped, true);
}

// A request in the format the program's later starts write to the socket.
function requestFrame(directory, args, token = '') {
  const payload = Buffer.from([directory, ...args].join('\0'));
  const tokenBytes = Buffer.from(token);
  const header = Buffer.alloc(20);
  header.write('oru\x01', 0, 'latin1');
  header.writeBigUInt64LE(BigInt(FORWARD_TAG), 4);
  header.writeUInt32LE(payload.length, 12);
  header.writeUInt32LE(tokenBytes.length, 16);
  return Buffer.concat([header, payload, tokenBytes]);
}

// Every value the window's _NET_STARTUP_ID takes from now on: a request the program acts on
// names its start there (its activation token), in the order the requests are acted on.
async function watchStartupIds(win) {
  const child = spawn('stdbuf', ['-oL', 'xprop', '-display', D(), '-spy', '-id', win.id, '-notype', '_NET_STARTUP_ID'],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  let text = '';
  child.stdout.on('data', (d) => { text += d; });
  // xprop prints the current value (or that there is none) before it watches.
  await h.waitFor(() => text.includes('\n'), { what: 'the watch on _NET_STARTUP_ID' });
  return {
    ids: () => [...text.matchAll(/^_NET_STARTUP_ID = "(.*)"$/gm)].map((m) => m[1]),
    stop() { child.kill(); },
  };
}

// Node code run as another process: sends one request, prints "answered" for the
// answer byte 1 or "closed" when the connection ends without it.
const SEND_REQUEST = `
const s = require('net').connect(process.argv[1]);
let out = 'closed';
s.on('connect', () => s.write(Buffer.from(process.argv[2], 'base64')));
s.on('data', (d) => { if (d[0] === 1) out = 'answered'; s.destroy(); });
s.on('error', (e) => { out = e.code === 'EACCES' ? 'no access' : 'closed'; });
s.on('close', () => console.log(out));
`;

function sendRequestAs(user, socketPath, token = '') {
  const frame = requestFrame('/', [h.BIN], token).toString('base64');
  const command = user ? ['setpriv', `--reuid=${user}`, '--regid=nogroup', '--clear-groups', process.execPath] : [process.execPath];
  return new Promise((resolve) => {
    const child = spawn(command[0], [...command.slice(1), '-e', SEND_REQUEST, socketPath, frame], { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    child.stdout.on('data', (d) => { out += d; });
    child.once('exit', () => resolve(out.trim()));
  });
}

test('a later start exits 0 without a window and the first window comes forward, also from minimised and with arguments', async () => {
  const home = h.makeHome();
  const maps = watchMaps();
  const first = await h.startApp(D(), home);
  let cover;
  try {
    const win = await theWindow();
    const page = await h.mainPage(first, (u) => u.startsWith('app://localhost/'));
    await page.evaluate(() => { window.sameDocument = true; });

    cover = await startCover();
    // The watcher saw the cover being mapped, so it would see a window of a later start.
    await h.waitFor(() => maps.count() > 0, { what: 'the map of the cover' });
    const mapsBefore = maps.count();
    const plain = await laterStart(home);
    assert.deepEqual(plain, { code: 0, signal: null, lines: [] });
    await assertComesForward(win);
    // Coming forward maps nothing; a window of the later start would have been mapped.
    assert.deepEqual(maps.since(mapsBefore), []);

    // Somewhere of its own, then minimised behind the other window.
    xdotool('windowsize', '--sync', win.id, '1100', '700');
    xdotool('windowmove', '--sync', win.id, '150', '120');
    const placed = await h.waitFor(() => {
      const w = h.windowInfo(D(), win.id);
      return w.width === 1100 && w.height === 700 ? w : null;
    }, { what: 'the new size' });
    await cover.focus();
    xdotool('windowminimize', '--sync', win.id);
    await h.waitFor(() => !h.windowInfo(D(), win.id).mapped, { what: 'the window to be minimised' });

    const withArgs = await laterStart(home, { args: ['--new-window', '/tmp/some file.txt', 'https://example.org/'], cwd: '/' });
    assert.deepEqual(withArgs, { code: 0, signal: null, lines: [] });
    await assertComesForward(win);
    // The window manager animates the restore, so the place is read once the window stands still.
    const where = (w) => ({ x: w.x, y: w.y, width: w.width, height: w.height });
    let restored;
    await h.waitFor(() => {
      restored = where(h.windowInfo(D(), win.id));
      return JSON.stringify(restored) === JSON.stringify(where(placed));
    }, { what: 'the window to stand at its place before minimising' }).catch(() => {});
    assert.deepEqual(restored, where(placed));

    // The arguments were not acted on: same document, no hand-over to the system, one window.
    assert.equal(await page.evaluate(() => window.sameDocument), true);
    assert.equal((await first.browser.pages()).length, 1);
    assert.deepEqual(home.openerCalls(), []);
    assert.equal(h.programWindows(D()).length, 1);
    assert.equal(first.child.exitCode, null);
  } finally {
    cover?.stop();
    maps.stop();
    await h.stopApp(first);
    home.remove();
  }
});

test('20 starts at once leave one window and 19 processes that exited 0; after SIGKILL the next start is the first', async () => {
  const home = h.makeHome();
  const apps = await Promise.all(Array.from({ length: 20 }, () => h.startApp(D(), home, { devtools: false })));
  let next;
  try {
    const ended = await h.waitFor(() => {
      const done = apps.filter((a) => a.child.exitCode !== null || a.child.signalCode !== null);
      return done.length >= 19 ? done : null;
    }, { what: '19 later starts to end', timeout: 60000 });
    const running = apps.filter((a) => !ended.includes(a));
    assert.equal(running.length, 1);
    for (const a of ended) assert.deepEqual([a.child.exitCode, h.programLines(a.stderr)], [0, []]);
    const survivor = running[0].child;
    // An unguarded start would have kept running with a window of its own.
    await theWindow(survivor.pid);
    assert.equal(h.programWindows(D()).length, 1);

    survivor.kill('SIGKILL');
    await running[0].exited;
    // The killed instance leaves its socket file behind; the lock went with the process.
    assert.ok(fs.existsSync(path.join(home.dir, 'run', SOCKET_NAME)));
    await h.waitFor(() => h.programWindows(D()).length === 0, { what: 'the killed window to go' });

    next = await h.startApp(D(), home, { devtools: false });
    const win = await theWindow(next.child.pid);
    assert.equal(next.child.exitCode, null);
    // It listens on the socket now: a later start hands over to it.
    const cover = await startCover();
    try {
      assert.deepEqual(await laterStart(home), { code: 0, signal: null, lines: [] });
      await assertComesForward(win);
    } finally {
      cover.stop();
    }
  } finally {
    for (const a of apps) await h.stopApp(a);
    if (next) await h.stopApp(next);
    home.remove();
  }
});

test('a later start with a startup-notification id (X11): the window comes forward answering that start, and the launch feedback ends', async () => {
  const home = h.makeHome();
  const first = await h.startApp(D(), home, { devtools: false });
  // Startup-notification messages are client messages to the root window.
  const messages = spawn('stdbuf', ['-oL', 'xev', '-display', D(), '-root', '-event', 'property'], { stdio: ['ignore', 'pipe', 'ignore'] });
  let seen = '';
  messages.stdout.on('data', (d) => { seen += d; });
  let cover;
  try {
    const win = await theWindow(first.child.pid);
    cover = await startCover();
    const id = `launcher-${process.pid}-host-ludora-0_TIME${0x7ffffff8}`;
    assert.deepEqual(await laterStart(home, { env: { DESKTOP_STARTUP_ID: id } }), { code: 0, signal: null, lines: [] });
    await assertComesForward(win);
    const property = () => h.x(D(), 'xprop', ['-id', win.id, '-notype', '_NET_STARTUP_ID']);
    await h.waitFor(() => property().includes(`"${id}"`), { what: 'the window to name the start it answers' });
    // The message ("remove: ID=…") begins in one of the window's own messages.
    const hex = `0x${Number(win.id).toString(16)}`;
    await h.waitFor(() => seen.split('ClientMessage event').some((m) => m.includes(`window ${hex}`) && m.includes('_NET_STARTUP_INFO_BEGIN')),
      { what: 'the start\'s "remove" message' });
  } finally {
    cover?.stop();
    messages.kill();
    await h.stopApp(first);
    home.remove();
  }
});

// Running a process as another user takes root (as in CI).
const asRootOnly = { skip: process.getuid() !== 0 && 'needs root to start processes as user nobody' };

test('another user\'s process cannot bring the window forward', asRootOnly, async () => {
  const home = h.makeHome();
  const first = await h.startApp(D(), home, { devtools: false });
  const otherHome = h.makeHome();
  // Where the program keeps its guard, and Qt its runtime folder, for a user whose runtime
  // folder is unusable; removed afterwards if this test made them.
  const madeHere = ['/tmp/com.oru.desktop-65534', '/tmp/runtime-nobody'].filter((f) => !fs.existsSync(f));
  let cover, other, startupIds;
  try {
    const win = await theWindow(first.child.pid);
    startupIds = await watchStartupIds(win);
    cover = await startCover();
    const socketPath = path.join(home.dir, 'run', SOCKET_NAME);

    // With the runtime folder private and the socket 0600, another user cannot even reach the socket.
    fs.chmodSync(home.dir, 0o711);
    assert.equal(await sendRequestAs('nobody', socketPath), 'no access');

    // Past the file permissions, the peer's credentials decide: refused without an answer.
    fs.chmodSync(path.join(home.dir, 'run'), 0o711);
    fs.chmodSync(socketPath, 0o666);
    const refused = `refused-${process.pid}`;
    const answered = `answered-${process.pid}`;
    assert.equal(await sendRequestAs('nobody', socketPath, refused), 'closed');
    assert.equal(h.activeWindow(D()), cover.id);
    // The same request from the same user is answered and brings the window forward. Requests
    // are acted on in the order they came: had the refused one been acted on all the same, the
    // window would have named its start before this one's.
    assert.equal(await sendRequestAs(null, socketPath, answered), 'answered');
    await assertComesForward(win);
    await h.waitFor(() => startupIds.ids().includes(answered), { what: 'the window to name the answered start' });
    assert.deepEqual(startupIds.ids(), [answered]);

    // The program itself, started by another user with this user's runtime folder: it does not
    // use a folder it does not own, so it neither reaches the first instance nor fails, but runs
    // as that user's own first instance with its own window.
    await cover.focus();
    fs.chmodSync(otherHome.dir, 0o755);
    for (const sub of ['', 'config', 'data', 'cache', 'run']) fs.chownSync(path.join(otherHome.dir, sub), 65534, 65534);
    other = await h.startApp(D(), otherHome, {
      wrapper: ['setpriv', '--reuid=nobody', '--regid=nogroup', '--clear-groups'],
      env: { XDG_RUNTIME_DIR: path.join(home.dir, 'run') },
    });
    const otherWin = await theWindow(other.child.pid);
    assert.notEqual(otherWin.id, win.id);
    assert.notEqual(h.topWindow(D()), win.id);
    await h.mainPage(other, (u) => u.startsWith('app://localhost/'));
    assert.equal(first.child.exitCode, null);
    assert.deepEqual(await h.stopApp(other), { code: 0, signal: null });
  } finally {
    startupIds?.stop();
    cover?.stop();
    if (other) await h.stopApp(other, 'SIGKILL');
    await h.stopApp(first);
    home.remove();
    otherHome.remove();
    for (const folder of madeHere) fs.rmSync(folder, { recursive: true, force: true });
  }
});

// flock(1) runs its command as a child that inherits the lock: end both.
function killGroup(child) {
  try { process.kill(-child.pid, 'SIGKILL'); } catch { /* already gone */ }
}

test('a socket file removed or replaced while the first instance runs is made again: later starts still hand over', async () => {
  const home = h.makeHome();
  const maps = watchMaps();
  const first = await h.startApp(D(), home, { devtools: false });
  let cover;
  try {
    const win = await theWindow(first.child.pid);
    const socketPath = path.join(home.dir, 'run', SOCKET_NAME);
    cover = await startCover();
    await h.waitFor(() => maps.count() > 0, { what: 'the map of the cover' });
    const mapsBefore = maps.count();
    const losses = [
      ['removed', () => fs.rmSync(socketPath)],
      ['replaced by a regular file', () => { fs.rmSync(socketPath); fs.writeFileSync(socketPath, 'x'); }],
    ];
    for (const [name, lose] of losses) {
      await cover.focus();
      lose();
      // The start comes at once, before the first instance has noticed: it waits for the socket.
      assert.deepEqual(await laterStart(home), { code: 0, signal: null, lines: [] }, name);
      await assertComesForward(win);
      assert.ok(fs.statSync(socketPath).isSocket(), name);
    }
    // No later start ran as a second instance: nothing was mapped, one window, the first still running.
    assert.deepEqual(maps.since(mapsBefore), []);
    assert.equal(h.programWindows(D()).length, 1);
    assert.equal(first.child.exitCode, null);
    assert.deepEqual(h.programLines(first.stderr), []);
  } finally {
    cover?.stop();
    maps.stop();
    await h.stopApp(first);
    home.remove();
  }
});

test('a lock held with nobody listening: a later start waits a while, then stops with one line and status 101, without a window', async () => {
  const home = h.makeHome();
  const lockPath = path.join(home.dir, 'run', 'com.oru.desktop-sim');
  const socketPath = path.join(home.dir, 'run', SOCKET_NAME);
  // A holder of the lock that never listens (flock(1) holds it while its command runs).
  const holder = spawn('flock', ['--nonblock', lockPath, 'sh', '-c', 'echo locked; exec sleep 600'],
    { stdio: ['ignore', 'pipe', 'ignore'], detached: true });
  const maps = watchMaps();
  try {
    await new Promise((resolve) => holder.stdout.once('data', resolve));
    const started = Date.now();
    const later = await laterStart(home);
    assert.deepEqual(later, {
      code: 101,
      signal: null,
      lines: [`ошибка при работе программы: single-instance: работающий экземпляр держит ${lockPath}, но не слушает ${socketPath} за 5000 мс: второй экземпляр не запущен`],
    });
    assert.ok(Date.now() - started >= 5000, 'it waited for the socket');
    assert.deepEqual(maps.since(0), []);
    assert.deepEqual(h.programWindows(D()), []);
  } finally {
    maps.stop();
    killGroup(holder);
    home.remove();
  }
});

// Node code run as another user: holds the lock (through flock(1) around it) and listens on the
// socket path, printing "ready", then "connection" and "bytes N" for what arrives.
const FOREIGN_LISTENER = `
const server = require('net').createServer((c) => {
  console.log('connection');
  c.on('data', (d) => console.log('bytes ' + d.length));
  c.on('error', () => {});
});
server.listen(process.argv[1], () => { require('fs').chmodSync(process.argv[1], 0o777); console.log('ready'); });
`;

test('a runtime folder that others may write into, with another user\'s listener in it: it gets nothing, the program uses its private folder', asRootOnly, async () => {
  const home = h.makeHome();
  const run = path.join(home.dir, 'run');
  const privateFolder = `/tmp/com.oru.desktop-${process.getuid()}`;
  const madeHere = [privateFolder, '/tmp/runtime-nobody'].filter((f) => !fs.existsSync(f));
  fs.chmodSync(home.dir, 0o755);
  fs.chmodSync(run, 0o777);
  const listener = spawn('setpriv', ['--reuid=nobody', '--regid=nogroup', '--clear-groups',
    'flock', '--nonblock', path.join(run, 'com.oru.desktop-sim'), process.execPath, '-e', FOREIGN_LISTENER, path.join(run, SOCKET_NAME)],
  { stdio: ['ignore', 'pipe', 'pipe'], detached: true });
  let heard = '';
  listener.stdout.on('data', (d) => { heard += d; });
  let first, cover;
  try {
    await h.waitFor(() => heard.includes('ready'), { what: 'the other user\'s listener' });
    first = await h.startApp(D(), home, { devtools: false });
    const win = await theWindow(first.child.pid);
    assert.ok(fs.statSync(path.join(privateFolder, SOCKET_NAME)).isSocket());
    cover = await startCover();
    // A later start with the same folder finds the first instance through the private folder too.
    assert.deepEqual(await laterStart(home), { code: 0, signal: null, lines: [] });
    await assertComesForward(win);
    assert.equal(heard, 'ready\n');
    assert.equal(first.child.exitCode, null);
  } finally {
    cover?.stop();
    if (first) await h.stopApp(first);
    killGroup(listener);
    home.remove();
    for (const folder of madeHere) fs.rmSync(folder, { recursive: true, force: true });
  }
});

// Bounded junk against the socket: silent connections held open, random bytes, 1 MiB
// blocks, and a valid header that announces more than a request may carry.
function startFlood(socketPath, { connections = 600, seconds = 8 } = {}) {
  const kinds = [
    () => Buffer.alloc(0),
    () => require('crypto').randomBytes(512),
    () => Buffer.alloc(1024 * 1024, 0x41),
    () => { const f = requestFrame('/', ['x']); f.writeUInt32LE(0x7fffffff, 12); return f; },
  ];
  const open = new Set();
  let started = 0;
  let connected = 0;
  let stopped = false;
  const end = Date.now() + seconds * 1000;
  const one = () => {
    if (stopped || started >= connections || Date.now() > end) return;
    const junk = kinds[started++ % kinds.length]();
    const s = net.connect(socketPath);
    open.add(s);
    s.on('connect', () => { connected++; if (junk.length) s.write(junk); });
    s.on('error', () => {});
    s.on('close', () => { open.delete(s); setTimeout(one, 5); });
  };
  for (let i = 0; i < 64; i++) one();
  return {
    started: () => started,
    connected: () => connected,
    stop() {
      stopped = true;
      for (const s of open) s.destroy();
    },
  };
}

test('a flood of junk connections: the first instance stays responsive and acts on nothing', async () => {
  const home = h.makeHome();
  const first = await h.startApp(D(), home);
  let cover, flood;
  try {
    const win = await theWindow(first.child.pid);
    const page = await h.mainPage(first, (u) => u.startsWith('app://localhost/'));
    await page.evaluate(() => { window.sameDocument = true; });
    cover = await startCover();

    flood = startFlood(path.join(home.dir, 'run', SOCKET_NAME));
    await h.waitFor(() => flood.connected() >= 64, { what: 'the flood to be under way' });
    // A real start during the flood is answered in time (no time-out warning) and brings the window forward.
    assert.deepEqual(await laterStart(home), { code: 0, signal: null, lines: [] });
    await assertComesForward(win);
    assert.equal(await page.evaluate(() => 6 * 7), 42);
    // The receiver kept taking in and dropping junk all the while.
    await h.waitFor(() => flood.started() >= 300, { what: 'the flood to go on' });
    flood.stop();

    // Afterwards: still running, same document, nothing handed to the system, still one window, and still forwarding.
    await cover.focus();
    assert.deepEqual(await laterStart(home), { code: 0, signal: null, lines: [] });
    await assertComesForward(win);
    assert.equal(await page.evaluate(() => window.sameDocument), true);
    assert.deepEqual(home.openerCalls(), []);
    assert.equal(h.programWindows(D()).length, 1);
    assert.equal(first.child.exitCode, null);
    assert.deepEqual(h.programLines(first.stderr), []);
  } finally {
    flood?.stop();
    cover?.stop();
    await h.stopApp(first);
    home.remove();
  }
});
