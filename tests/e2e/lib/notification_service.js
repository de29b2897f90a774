'use strict';
// A recording desktop notification service (notification_service.py) on a test's session bus.
const { spawn } = require('child_process');
const path = require('path');
const readline = require('readline');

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

module.exports = { startNotificationService };
