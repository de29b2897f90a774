'use strict';
// The installed package: started from its installed path, it shows the splash page
// with the window class and icon of its desktop entry.
const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('../e2e/lib/harness');

test('the installed program starts to the splash page', async () => {
  const display = await h.startDisplay();
  const home = h.makeHome();
  const app = await h.startApp(display.display, home);
  try {
    const page = await h.mainPage(app, (u) => u.startsWith('app://localhost/'));
    await h.waitFor(async () => (await page.$eval('#status', (e) => e.textContent)) === 'Нет соединения с сервером',
      { what: 'the offline state of the splash page' });
    const [win] = h.programWindows(display.display);
    assert.equal(win.title, 'Ludora');
    const wmClass = h.x(display.display, 'xprop', ['-id', win.id, 'WM_CLASS']);
    assert.match(wmClass, /"com\.oru\.desktop"/);
    // The mark's violet fills most of the icon; Qt's stand-in icon has none of it.
    assert.ok(h.iconPixelsOfColour(display.display, win.id, 0x5f4cfe) > 1000, 'the window shows the mark as its icon');
  } finally {
    await h.stopApp(app);
    home.remove();
    await display.stop();
  }
});
