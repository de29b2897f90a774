'use strict';
// A private D-Bus session bus for one test file (what dbus-run-session gives), and a recording
// desktop notification service on it (notification_service.py).
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const readline = require('readline');

// No service folders: nothing is started on demand, so a bus without our service really has no
// notification service (an installed daemon would otherwise be activated).
const BUS_CONFIG = `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`;

async function startSessionBus() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ludora-bus-'));
  const config = path.join(dir, 'session.conf');
  fs.writeFileSync(config, BUS_CONFIG);
  const daemon = spawn('dbus-daemon', [`--config-file=${config}`, '--nofork', '--print-address=1'],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  const address = await new Promise((resolve, reject) => {
    let text = '';
    daemon.stdout.on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(text.trim());
    });
    daemon.once('exit', (code) => reject(new Error(`dbus-daemon ended with ${code}`)));
  });
  return {
    address,
    dir,
    stop() {
      daemon.kill();
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

// The recording service on `bus`: `calls` holds every Notify and CloseNotification it got, in
// order; `next(check)` waits for the first call from now on (or already recorded, from
// `since`) that `check` accepts.
async function startNotificationService(bus) {
  // Debian's own interpreter, which has python3-dbus and python3-gi (a user's python may not).
  const child = spawn('/usr/bin/python3', [path.join(__dirname, 'notification_service.py')], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address }, stdio: ['pipe', 'pipe', 'inherit'],
  });
  const calls = [];
  const waiters = [];
  let ready;
  const readyNow = new Promise((resolve) => { ready = resolve; });
  readline.createInterface({ input: child.stdout }).on('line', (line) => {
    const event = JSON.parse(line);
    if (event.ready) ready();
    if (event.call) {
      calls.push(event);
      for (const w of [...waiters]) w();
    }
    if (event.done) for (const w of [...waiters]) w();
  });
  await readyNow;
  const service = {
    calls,
    // Resolves with the first call at index >= since that `check` accepts.
    waitForCall(check, { since = 0, timeout = 15000 } = {}) {
      return new Promise((resolve, reject) => {
        const look = () => {
          const found = calls.slice(since).find(check);
          if (!found) return false;
          waiters.splice(waiters.indexOf(look), 1);
          clearTimeout(timer);
          resolve(found);
          return true;
        };
        const timer = setTimeout(() => {
          waiters.splice(waiters.indexOf(look), 1);
          reject(new Error(`no such call to the notification service; got ${JSON.stringify(calls.slice(since))}`));
        }, timeout);
        waiters.push(look);
        look();
      });
    },
    send(order) {
      child.stdin.write(`${JSON.stringify(order)}\n`);
    },
    stop() {
      child.stdin.end();
      child.kill();
    },
  };
  return service;
}

module.exports = { startSessionBus, startNotificationService };
