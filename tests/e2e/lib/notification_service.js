'use strict';
// A recording desktop notification service (notification_service.py) on a test's session bus.
const { spawn } = require('child_process');
const path = require('path');
const readline = require('readline');

// The recording service on `bus`: `calls` holds every Notify and CloseNotification it got, in
// order; `waitForCall(check)` waits for the first call (from `since`) that `check` accepts;
// `send(order)` gives the service a command and resolves once it has carried it out.
async function startNotificationService(bus) {
  // Debian's own interpreter, which has python3-dbus and python3-gi (a user's python may not).
  const child = spawn('/usr/bin/python3', [path.join(__dirname, 'notification_service.py')], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address }, stdio: ['pipe', 'pipe', 'inherit'],
  });
  const calls = [];
  const waiters = [];
  const commands = [];  // the resolvers of the commands sent, in order: the service answers in order
  let ready;
  const readyNow = new Promise((resolve) => { ready = resolve; });
  readline.createInterface({ input: child.stdout }).on('line', (line) => {
    const event = JSON.parse(line);
    if (event.ready) ready();
    if (event.call) {
      calls.push(event);
      for (const w of [...waiters]) w();
    }
    if (event.done) commands.shift()();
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
      const done = new Promise((resolve) => { commands.push(resolve); });
      child.stdin.write(`${JSON.stringify(order)}\n`);
      return done;
    },
    // The notifications the program left open on the desktop (the service closes none by itself
    // unless told to): `now` their summaries by id after the last call, `most` how many were open
    // at once.
    desktopOpen() {
      const now = new Map();
      let most = 0;
      for (const c of calls) {
        if (c.call === 'Notify') now.set(c.id, c.summary);
        if (c.call === 'CloseNotification') now.delete(c.id);
        most = Math.max(most, now.size);
      }
      return { now, most };
    },
    stop() {
      child.stdin.end();
      child.kill();
    },
  };
  return service;
}

module.exports = { startNotificationService };
