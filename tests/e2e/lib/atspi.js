'use strict';
// Reads the program's own widgets the way a screen reader does: over the AT-SPI accessibility
// bus of a private D-Bus session (at-spi2-core's bus launcher), with gdbus.
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');

// A bus that starts nothing on demand but the accessibility bus (no installed desktop daemon) and
// the services of `startable` (name: command line). Its limits are a desktop session bus's
// (session.conf), not the far lower defaults of dbus-daemon that a system bus keeps.
function accessibilityOnlyConfig(home, startable) {
  const services = path.join(home.dir, 'bus-services');
  fs.mkdirSync(services, { recursive: true });
  fs.copyFileSync('/usr/share/dbus-1/services/org.a11y.Bus.service', path.join(services, 'org.a11y.Bus.service'));
  for (const [name, command] of Object.entries(startable)) {
    fs.writeFileSync(path.join(services, `${name}.service`), `[D-BUS Service]\nName=${name}\nExec=${command}\n`);
  }
  const config = path.join(home.dir, 'session-bus.conf');
  fs.writeFileSync(config, `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <servicedir>${services}</servicedir>
  <limit name="max_replies_per_connection">50000</limit>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`);
  return config;
}

// A private session bus whose accessibility bus lives in the home's runtime folder. `wrapper`
// runs the bus and every query as the program's user (a bus admits only its own user). With
// `accessibilityOnly`, the accessibility bus and those of `startable` are the only services the
// bus starts on demand.
async function startBus(home, { wrapper = [], accessibilityOnly = false, startable = {} } = {}) {
  const runtime = path.join(home.dir, 'run');
  const config = accessibilityOnly ? `--config-file=${accessibilityOnlyConfig(home, startable)}` : '--session';
  const command = [...wrapper, 'dbus-daemon', config, '--nofork', '--print-address=1'];
  const daemon = spawn(command[0], command.slice(1), {
    env: { PATH: process.env.PATH, HOME: home.dir, XDG_RUNTIME_DIR: runtime },
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const address = await new Promise((resolve, reject) => {
    let text = '';
    daemon.stdout.on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(text.trim());
    });
    daemon.once('exit', (code) => reject(new Error(`dbus-daemon ended with ${code}`)));
  });
  const gdbus = (args) => {
    const cmd = [...wrapper, 'gdbus', 'call', ...args];
    return execFileSync(cmd[0], cmd.slice(1), { encoding: 'utf8', timeout: 10000, stdio: ['ignore', 'pipe', 'pipe'] });
  };
  let a11y;
  const call = (dest, object, method, ...args) => {
    if (!a11y) {
      const answer = gdbus(['--address', address, '--dest', 'org.a11y.Bus', '--object-path', '/org/a11y/bus',
        '--method', 'org.a11y.Bus.GetAddress']);
      a11y = answer.match(/'([^']*)'/)[1];
    }
    return gdbus(['--address', a11y, '--dest', dest, '--object-path', object, '--method', method, ...args]);
  };
  return {
    address,
    // What the program needs to find the bus and to keep its accessibility on.
    env: { DBUS_SESSION_BUS_ADDRESS: address, QT_LINUX_ACCESSIBILITY_ALWAYS_ON: '1' },
    call,
    stop: () => daemon.kill(),
  };
}

// GVariant text of GetChildren: [(':1.0', objectpath '/a/1'), (':1.0', '/a/2')]
// (Qt names a child that is gone /org/a11y/atspi/null.)
function references(text) {
  return [...text.matchAll(/\('([^']*)', (?:objectpath )?'([^']*)'\)/g)].map((m) => ({ dest: m[1], path: m[2] }))
    .filter((r) => r.path !== '/org/a11y/atspi/null');
}

// An accessible object: its role, name, whether it shows, its screen rectangle and children.
function node(bus, ref) {
  const accessible = 'org.a11y.atspi.Accessible';
  const property = (name) => bus.call(ref.dest, ref.path, 'org.freedesktop.DBus.Properties.Get', accessible, name);
  const name = property('Name').match(/<'((?:[^'\\]|\\.)*)'>/)[1].replace(/\\(.)/g, '$1');
  const role = bus.call(ref.dest, ref.path, `${accessible}.GetRoleName`).match(/'([^']*)'/)[1];
  // GetState: two 32-bit words; state 25 is "showing", 12 "focused".
  const words = bus.call(ref.dest, ref.path, `${accessible}.GetState`).replace(/uint32/g, '').match(/\d+/g).map(Number);
  const showing = Boolean(words[0] & (1 << 25));
  const focused = Boolean(words[0] & (1 << 12));
  return {
    ...ref,
    name,
    role,
    showing,
    focused,
    children: () => references(bus.call(ref.dest, ref.path, `${accessible}.GetChildren`)).map((r) => node(bus, r)),
    // x, y, width, height on the screen (coordinate type 0).
    extents: () => {
      const [x, y, width, height] = bus.call(ref.dest, ref.path, 'org.a11y.atspi.Component.GetExtents', '0')
        .match(/-?\d+/g).map(Number);
      return { x, y, width, height };
    },
  };
}

// The applications on the accessibility bus.
function applications(bus) {
  return references(bus.call('org.a11y.atspi.Registry', '/org/a11y/atspi/accessible/root',
    'org.a11y.atspi.Accessible.GetChildren')).map((r) => node(bus, r));
}

// The first object, breadth first below the applications, for which `accept` is true; the
// web page's own tree is not searched.
function find(bus, accept) {
  const queue = applications(bus);
  while (queue.length) {
    const n = queue.shift();
    if (accept(n)) return n;
    if (n.role !== 'web document') queue.push(...n.children());
  }
  return null;
}

// Every object below `root` that shows, depth first, as { role, name, node }.
function showingBelow(root) {
  const out = [];
  for (const child of root.children()) {
    if (!child.showing) continue;
    out.push(child);
    out.push(...showingBelow(child));
  }
  return out;
}

// The context menu that shows now. Qt lists no popup among an application's children, but
// names every accessible object by a number counted up from 2^31 as it is created: the
// newest menu is found by counting on until a run of numbers names nothing.
function popupMenu(bus, app) {
  let menu = null;
  for (let id = 2 ** 31, misses = 0; misses < 40; id++) {
    const ref = { dest: app.dest, path: `/org/a11y/atspi/accessible/${id}` };
    try {
      const n = node(bus, ref);
      misses = 0;
      if (n.role === 'popup menu' && n.showing) menu = n;
    } catch {
      misses++;
    }
  }
  return menu;
}

module.exports = { startBus, find, showingBelow, popupMenu };
