'use strict';
// The permission bar as a screenshot of the program's window shows it (the bar is the
// program's own widget over the top of the page). Its answers take input a moment after it
// shows: until then their words are dimmed, after it they are white.
const h = require('./harness');

// The bar's colours (the splash page's): its background, the "Allow" and the "Block" buttons.
const BAR = [0x24, 0x24, 0x2c];
const ALLOW = [0x5f, 0x4c, 0xfe];
const BLOCK = [0x3a, 0x3a, 0x44];
const WORDS = [0xfe, 0xfe, 0xfe];

function count(pixels, colour, area) {
  let n = 0;
  for (let y = area.top; y <= area.bottom; ++y) {
    for (let x = area.left; x <= area.right; ++x) {
      const p = pixels.at(x, y);
      if (p[0] === colour[0] && p[1] === colour[1] && p[2] === colour[2]) n += 1;
    }
  }
  return n;
}

function box(pixels, colour, rows) {
  let left = Infinity, right = -1, top = Infinity, bottom = -1;
  for (let y = 0; y < rows; ++y) {
    for (let x = 0; x < pixels.width; ++x) {
      const p = pixels.at(x, y);
      if (p[0] === colour[0] && p[1] === colour[1] && p[2] === colour[2]) {
        left = Math.min(left, x); right = Math.max(right, x); top = Math.min(top, y); bottom = Math.max(bottom, y);
      }
    }
  }
  return right < 0 ? null : { left, right, top, bottom, x: Math.round((left + right) / 2), y: Math.round((top + bottom) / 2) };
}

// The bar as a screenshot shows it: its strip at the top of the window, its two buttons, where
// its close button is, and whether its answers take input (`armed`).
async function barOnScreen(display, win) {
  const pixels = await h.windowPixels(display, win.id);
  const strip = box(pixels, BAR, 80);
  const allow = box(pixels, ALLOW, 80);
  const block = box(pixels, BLOCK, 80);
  if (!strip || !allow || !block || strip.left !== 0 || strip.top !== 0) return null;
  const armed = count(pixels, WORDS, allow) > 0 && count(pixels, WORDS, block) > 0;
  return { strip, allow, block, armed, close: { x: Math.round((block.right + pixels.width) / 2), y: block.y } };
}

// The bar once its answers take input.
function armedBar(display, win) {
  return h.waitFor(async () => { const bar = await barOnScreen(display, win); return bar?.armed && bar; },
    { what: 'the permission bar to take input' });
}

module.exports = { barOnScreen, armedBar };
