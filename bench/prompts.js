#!/usr/bin/env node
// A page's burst of permission requests and notifications against the program's UI thread:
// 1,000 Notification.requestPermission() calls, then 100 notifications, with a recording
// notification service on a private session bus, then 1,000 clipboard reads (asked through the
// same bar). It measures the longest wait of a DevTools
// round trip to the browser (answered on the UI thread, which runs the engine's browser loop),
// sampled back to back, when idle, during each burst and while the bar is answered; and it
// counts the bars (one after each burst, none after one click on "Allow"), the answers, the
// desktop's Notify calls and the reads that got the clipboard's text.
//
//   node bench/prompts.js --build-dir build/bench [--runs N] [--out FILE]
'use strict';
const { execFile, spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { promisify } = require('util');

const ROOT = path.resolve(__dirname, '..');
const args = process.argv.slice(2);
const option = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
const buildDir = path.resolve(option('--build-dir', path.join(ROOT, 'build/bench')));
const runs = Number(option('--runs', 3));
const out = path.resolve(option('--out', path.join(buildDir, 'bench-prompts.json')));

require(path.join(ROOT, 'bench/lib/build.js')).useDemoBuild(buildDir);
process.env.LUDORA_BIN = path.join(buildDir, 'ludora');
const h = require(path.join(ROOT, 'tests/e2e/lib/harness.js'));
const atspi = require(path.join(ROOT, 'tests/e2e/lib/atspi.js'));
const prompt = require(path.join(ROOT, 'tests/e2e/lib/prompt_bar.js'));
const { startNotificationService } = require(path.join(ROOT, 'tests/e2e/lib/notification_service.js'));

const REQUESTS = 1000;
const NOTIFICATIONS = 100;
const READS = 1000;
const CLIPBOARD_TEXT = 'Стол 7: приглашение';
const PAGE = `<!doctype html><meta charset="utf-8"><title>Стол</title><body><h1>Стол 7</h1><script>
window.answers = [];
window.shown = 0;
window.askMany = () => { for (let i = 0; i < ${REQUESTS}; ++i) Notification.requestPermission().then((a) => answers.push(a)); };
window.reads = [];
window.readMany = () => {
  for (let i = 0; i < ${READS}; ++i) navigator.clipboard.readText().then((t) => reads.push(t), (e) => reads.push(e.name));
};
window.notifyMany = () => {
  for (let i = 0; i < ${NOTIFICATIONS}; ++i) new Notification('Ход ' + i, { body: 'Стол ' + i }).onshow = () => { shown++; };
};
</script>`;

// Sends Browser.getVersion back to back while `during` runs; the longest round trip and the median.
async function roundTrips(cdp, during) {
  const times = [];
  let running = true;
  const sampler = (async () => {
    while (running) {
      const start = performance.now();
      await cdp.send('Browser.getVersion');
      times.push(performance.now() - start);
    }
  })();
  try {
    await during();
  } finally {
    running = false;
    await sampler;
  }
  times.sort((a, b) => a - b);
  return { longestMs: Number(times[times.length - 1].toFixed(2)), medianMs: Number(times[times.length >> 1].toFixed(2)), samples: times.length };
}

async function oneRun(display) {
  const home = h.makeHome();
  const bus = await atspi.startBus(home, { accessibilityOnly: true });
  const service = await startNotificationService(bus);
  const app = await h.startApp(display.display, home, { env: bus.env });
  try {
    const page = await h.mainPage(app, (u) => u === h.SITE_URL);
    await page.waitForFunction(() => typeof window.askMany === 'function');
    const win = await h.waitFor(() => h.programWindows(display.display)[0], { what: 'the window' });
    const cdp = await app.browser.target().createCDPSession();
    const figures = { idle: await roundTrips(cdp, () => h.sleep(2000)) };

    // The bar is looked at between the measured phases only: a screenshot holds up the display,
    // and with it the program, for a good part of a frame (idleWhileLooking says how long).
    figures.idleWhileLooking = await roundTrips(cdp, async () => {
      for (let i = 0; i < 10; ++i) await prompt.barOnScreen(display.display, win);
    });
    // A burst started by `burst`, one bar, a click on its "Allow" and the page's `count` answers
    // in `answers`: the figures of the burst and the answering, and the bars shown.
    const burstThroughTheBar = async (name, burst, answers, count) => {
      figures[`${name}Burst`] = await roundTrips(cdp, async () => {
        await page.evaluate(burst);
        await h.sleep(1500);  // the whole burst reaches the program meanwhile
      });
      const bar = await prompt.barOnScreen(display.display, win);
      if (!bar) throw new Error(`no bar after the burst of ${name}`);
      figures[`${name}Answering`] = await roundTrips(cdp, async () => {
        await promisify(execFile)('xdotool', ['mousemove', '--window', win.id, String(bar.allow.x), String(bar.allow.y), 'click', '1'],
          { env: { ...process.env, DISPLAY: display.display } });
        await h.waitFor(() => page.evaluate((a, n) => window[a].length === n, answers, count), { what: 'every answer', timeout: 30000 });
        await h.sleep(1000);  // a second bar would show by now
      });
      // One bar answered every request: none is left, and nothing was asked twice.
      figures[`${name}BarsShown`] = 1 + ((await prompt.barOnScreen(display.display, win)) ? 1 : 0);
    };
    await burstThroughTheBar('request', () => window.askMany(), 'answers', REQUESTS);
    const answers = await page.evaluate(() => window.answers);
    figures.granted = answers.filter((a) => a === 'granted').length;

    const before = service.calls.length;
    figures.notificationBurst = await roundTrips(cdp, async () => {
      await page.evaluate(() => window.notifyMany());
      await service.waitForCall((c) => c.call === 'Notify' && c.summary === `Ход ${NOTIFICATIONS - 1}`, { since: before, timeout: 30000 });
      await h.waitFor(() => page.evaluate((n) => window.shown === n, NOTIFICATIONS), { what: 'every show event', timeout: 30000 });
    });
    figures.notifyCalls = service.calls.slice(before).filter((c) => c.call === 'Notify').length;
    figures.shown = await page.evaluate(() => window.shown);

    // Reads need the clipboard filled (xclip serves it in the background) and the page focused.
    const env = { ...process.env, DISPLAY: display.display, TEXT: CLIPBOARD_TEXT };
    spawnSync('sh', ['-c', 'printf %s "$TEXT" | xclip -selection clipboard'], { stdio: 'ignore', env });
    await promisify(execFile)('xdotool', ['windowactivate', '--sync', win.id], { env });
    await h.waitFor(() => page.evaluate(() => document.hasFocus()), { what: 'the page to have the focus' });
    await burstThroughTheBar('read', () => window.readMany(), 'reads', READS);
    figures.textsRead = (await page.evaluate(() => window.reads)).filter((t) => t === CLIPBOARD_TEXT).length;
    return figures;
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
    for (let i = 0; i < runs; ++i) results.push(await oneRun(display));
  } finally {
    await site.stop();
    await display.stop();
  }
  fs.writeFileSync(out, `${JSON.stringify({ requests: REQUESTS, notifications: NOTIFICATIONS, reads: READS, runs: results }, null, 2)}\n`);
  const column = (pick) => results.map(pick).join(' / ');
  console.log(`UI-thread round trip, longest (median) in ms, over ${runs} run(s):`);
  for (const phase of ['idle', 'idleWhileLooking', 'requestBurst', 'requestAnswering', 'notificationBurst', 'readBurst', 'readAnswering'])
    console.log(`  ${phase.padEnd(18)} ${column((r) => `${r[phase].longestMs} (${r[phase].medianMs})`)}`);
  console.log(`  bars shown         ${column((r) => r.requestBarsShown)} (requests), ${column((r) => r.readBarsShown)} (reads)`);
  console.log(`  granted answers    ${column((r) => r.granted)} of ${REQUESTS}`);
  console.log(`  Notify calls       ${column((r) => r.notifyCalls)} of ${NOTIFICATIONS}`);
  console.log(`  show events        ${column((r) => r.shown)} of ${NOTIFICATIONS}`);
  console.log(`  texts read         ${column((r) => r.textsRead)} of ${READS}`);
  console.log(`(written to ${out})`);
}

main().catch((e) => {
  console.error(e.stack || e.message);
  process.exit(1);
});
