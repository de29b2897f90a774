'use strict';
// A headless Wayland compositor for the tests that run the program natively on Wayland: sway
// with wlroots' headless backend and software renderer, no input devices of its own (wtype's
// virtual keyboard types), no XWayland. Sway refuses to run as root, so a root test runs it as
// nobody, in a runtime folder that nobody owns; the program (root) reaches its socket by path.
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const h = require('./harness');

const OUTPUT = 'HEADLESS-1';

// `scale`: the output's scale factor; its mode is 1920 × 1080 logical pixels. Every window floats, so that it keeps the size it asks
// for, and has no border, so that its size in the tree is the program's.
async function startCompositor({ scale = 1 } = {}) {
  const runtime = fs.mkdtempSync(path.join(os.tmpdir(), 'ludora-e2e-sway-'));
  const root = process.getuid() === 0;
  if (root) {
    const id = (flag) => Number(execFileSync('id', [flag, 'nobody'], { encoding: 'utf8' }));
    fs.chownSync(runtime, id('-u'), id('-g'));
  }
  fs.chmodSync(runtime, 0o700);
  const config = path.join(runtime, 'config');
  fs.writeFileSync(config, [
    `output ${OUTPUT} resolution ${1920 * scale}x${1080 * scale} position 0 0 scale ${scale}`,
    'xwayland disable',
    // A window that asks with a valid token gets the focus (sway's default marks it urgent).
    'focus_on_window_activation focus',
    'default_border none',
    'default_floating_border none',
    'for_window [app_id=".*"] floating enable',
    '',
  ].join('\n'), { mode: 0o644 });
  const env = {
    PATH: process.env.PATH, HOME: runtime, XDG_RUNTIME_DIR: runtime,
    WLR_BACKENDS: 'headless', WLR_RENDERER: 'pixman', WLR_LIBINPUT_NO_DEVICES: '1',
  };
  const command = root ? ['setpriv', '--reuid=nobody', '--regid=nogroup', '--clear-groups', 'sway'] : ['sway'];
  const sway = spawn(command[0], [...command.slice(1), '-c', config], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  sway.stderr.on('data', (d) => { log = (log + d).slice(-4000); });
  let ended = null;
  sway.once('exit', (code, signal) => { ended = code ?? signal; });
  let keyboard;
  const stop = () => {
    keyboard?.kill();
    sway.kill();
    fs.rmSync(runtime, { recursive: true, force: true });
  };
  const files = () => fs.readdirSync(runtime);
  try {
    await h.waitFor(() => {
      if (ended !== null) throw new Error(`sway ended with ${ended}: ${log}`);
      return files().some((f) => /^wayland-\d+$/.test(f)) && files().some((f) => f.startsWith('sway-ipc.'));
    }, { what: 'sway' });
  } catch (e) {
    stop();
    throw e;
  }
  const socket = path.join(runtime, files().find((f) => /^wayland-\d+$/.test(f)));
  const ipc = path.join(runtime, files().find((f) => f.startsWith('sway-ipc.')));
  const swaymsg = (...args) => execFileSync('swaymsg', ['-s', ipc, ...args], { encoding: 'utf8' });
  const clientEnv = { ...process.env, WAYLAND_DISPLAY: socket, XDG_RUNTIME_DIR: runtime };
  delete clientEnv.DISPLAY;
  // A keyboard from the start, so that the program binds one as it starts (sway reports none
  // without an input device) and each wtype later only adds its keys: this one's only key
  // would come after a day.
  keyboard = spawn('wtype', ['-s', '86400000', '-k', 'F24'], { env: clientEnv, stdio: 'ignore' });
  const seats = () => JSON.parse(swaymsg('-t', 'get_seats'));
  try {
    await h.waitFor(() => seats().some((s) => s.capabilities & 2), { what: 'the seat\'s keyboard' });
  } catch (e) {
    stop();
    throw e;
  }
  const compositor = {
    socket,
    swaymsg,
    // What the program is started with in a Wayland session: no X display, Qt chooses.
    env: { WAYLAND_DISPLAY: socket, XDG_SESSION_TYPE: 'wayland' },
    // The views of the tree (windows), each with its app id, pid, focus, urgency and rectangle.
    views() {
      const found = [];
      const walk = (node) => {
        if ((node.type === 'con' || node.type === 'floating_con') && node.pid) found.push(node);
        for (const child of [...(node.nodes || []), ...(node.floating_nodes || [])]) walk(child);
      };
      walk(JSON.parse(swaymsg('-t', 'get_tree')));
      return found;
    },
    // The view of the process `pid`, once it has one.
    viewOf(pid, check = () => true, what = 'the program\'s window') {
      let last;
      return h.waitFor(() => {
        last = compositor.views().find((v) => v.pid === pid);
        return last && check(last) ? last : null;
      }, { what }).catch((e) => {
        e.message += `; last seen: ${JSON.stringify(last && { app_id: last.app_id, focused: last.focused, urgent: last.urgent, rect: last.rect, fullscreen_mode: last.fullscreen_mode })}`;
        throw e;
      });
    },
    // A new activation token, as a launcher gets one for the program it starts.
    token() {
      return execFileSync('/usr/bin/python3', [path.join(__dirname, 'wayland_token.py'), socket], { encoding: 'utf8' }).trim();
    },
    // Real key presses through the compositor's virtual keyboard, to the focused window; wtype's
    // arguments (-k KEY presses and releases a key, -M/-m hold and release a modifier).
    keys(...args) {
      execFileSync('wtype', args, { env: clientEnv });
    },
    screenshot(file) {
      execFileSync('grim', ['-o', OUTPUT, file], { env: clientEnv });
    },
    stop,
  };
  return compositor;
}

module.exports = { startCompositor };
