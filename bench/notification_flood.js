#!/usr/bin/env node
// A page's flood of notifications against a slow desktop notification service: 10,000
// notifications in one go, with a recording notification service on a private session bus that
// answers each Notify a second after it came, beside the same flood to a service that answers at
// once (the floor, in the same run). It measures the private memory (USS) of the program's own
// process and of its process tree after the page loaded and once the flood has settled, and
// counts the Notify calls and the notifications left open on the desktop.
//
//   node bench/notification_flood.js --build-dir build/bench [--runs N] [--count N] [--out FILE]
'use strict';
const fs = require('fs');
const path = require('path');

const ROOT = path.resolve(__dirname, '..');
const args = process.argv.slice(2);
const option = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
const buildDir = path.resolve(option('--build-dir', path.join(ROOT, 'build/bench')));
const runs = Number(option('--runs', 3));
const count = Number(option('--count', 10000));
const out = path.resolve(option('--out', path.join(buildDir, 'bench-notification-flood.json')));

require(path.join(ROOT, 'bench/lib/build.js')).useDemoBuild(buildDir);
process.env.LUDORA_BIN = path.join(buildDir, 'ludora');
const h = require(path.join(ROOT, 'tests/e2e/lib/harness.js'));
const atspi = require(path.join(ROOT, 'tests/e2e/lib/atspi.js'));
const { treeMemoryKiB } = require(path.join(ROOT, 'bench/lib/tree.js'));
const { startNotificationService } = require(path.join(ROOT, 'tests/e2e/lib/notification_service.js'));

const OPEN_LIMIT = 256;
const SLOW_MS = 1000;
const PAGE = `<!doctype html><meta charset="utf-8"><title>Стол</title><body><h1>Стол 7</h1><script>
window.shown = 0;
window.flood = (n) => {
  for (let i = 0; i < n; ++i) new Notification('flood ' + i, { body: 'Стол 7' }).onshow = () => { shown++; };
};
</script>`;

// A home where the site's notifications were allowed before.
function grantedHome() {
  const home = h.makeHome();
  const file = path.join(home.dir, 'data', 'com.oru.desktop', 'site-permissions.json');
  fs.mkdirSync(path.dirname(file), { recursive: true });
  const origin = h.SITE_URL.replace(/\/$/, '');
  fs.writeFileSync(file, `{\n  "version": 1,\n  "origins": {\n    "${origin}": {\n      "notifications": "allow"\n    }\n  }\n}\n`);
  return home;
}

const mib = (kib) => Number((kib / 1024).toFixed(1));
function memory(pid) {
  const m = treeMemoryKiB(pid);
  return { mainUssMiB: mib(m.byRole.main.uss), treeUssMiB: mib(m.uss) };
}

// One flood of `count` notifications to a service that answers after `delayMs`.
async function flood(display, delayMs) {
  const home = grantedHome();
  const bus = await atspi.startBus(home, { accessibilityOnly: true });
  const service = await startNotificationService(bus);
  const app = await h.startApp(display.display, home, { env: bus.env });
  try {
    const page = await h.mainPage(app, (u) => u === h.SITE_URL);
    await page.waitForFunction(() => typeof window.flood === 'function' && Notification.permission === 'granted');
    await service.send({ delay: delayMs });
    await h.sleep(2000);
    const before = memory(app.child.pid);
    const started = performance.now();
    await page.evaluate((n) => window.flood(n), count);
    // Settled: the newest has shown and the desktop holds what the program leaves open.
    await h.waitFor(async () => await page.evaluate(() => window.shown) > 0 &&
      service.calls.some((c) => c.call === 'Notify' && c.summary === `flood ${count - 1}`) &&
      service.desktopOpen().now.size <= Math.min(count, OPEN_LIMIT), { what: 'the flood to settle', timeout: 120000 })
      .catch(() => {});  // a program that keeps too many open never settles: its figures say so
    await h.sleep(2000);
    const settledMs = Math.round(performance.now() - started);
    const after = memory(app.child.pid);
    const open = service.desktopOpen();
    return {
      before,
      after,
      mainGrowthMiB: Number((after.mainUssMiB - before.mainUssMiB).toFixed(1)),
      treeGrowthMiB: Number((after.treeUssMiB - before.treeUssMiB).toFixed(1)),
      settledMs,
      notifyCalls: service.calls.filter((c) => c.call === 'Notify').length,
      openAtEnd: open.now.size,
      mostOpen: open.most,
      shown: await page.evaluate(() => window.shown),
    };
  } finally {
    await h.stopApp(app);
    service.stop();
    bus.stop();
    home.remove();
  }
}

async function main() {
  const display = await h.startDisplay();
  const site = await h.startSite({ '/': () => PAGE });
  const results = [];
  try {
    for (let i = 0; i < runs; ++i) {
      // Alternating, so that the machine's drift falls on both.
      const pair = i % 2 === 0 ? [['slow', SLOW_MS], ['prompt', 0]] : [['prompt', 0], ['slow', SLOW_MS]];
      const run = {};
      for (const [name, delay] of pair) run[name] = await flood(display, delay);
      results.push(run);
    }
  } finally {
    await site.stop();
    await display.stop();
  }
  fs.writeFileSync(out, `${JSON.stringify({ count, slowMs: SLOW_MS, runs: results }, null, 2)}\n`);
  const column = (pick) => results.map(pick).join(' / ');
  const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
  console.log(`${count} notifications, service answering after ${SLOW_MS} ms ("slow") or at once ("prompt"), ${runs} run(s):`);
  for (const name of ['slow', 'prompt']) {
    console.log(`  ${name}: private memory growth, program ${column((r) => r[name].mainGrowthMiB)} MiB, tree ${column((r) => r[name].treeGrowthMiB)} MiB`);
    console.log(`  ${name}: Notify calls ${column((r) => r[name].notifyCalls)}, open at the end ${column((r) => r[name].openAtEnd)}, at most ${column((r) => r[name].mostOpen)}, shown ${column((r) => r[name].shown)}, settled in ${column((r) => r[name].settledMs)} ms`);
  }
  const growth = (name) => median(results.map((r) => r[name].mainGrowthMiB));
  console.log(`  median program growth: slow ${growth('slow')} MiB, prompt ${growth('prompt')} MiB, difference ${Number((growth('slow') - growth('prompt')).toFixed(1))} MiB`);
  console.log(`(written to ${out})`);
}

main().catch((e) => {
  console.error(e.stack || e.message);
  process.exit(1);
});
