'use strict';
// The permission bar as a screenshot of the program's window shows it (the bar is the
// program's own widget, outside the page).
const h = require('./harness');

// The bar's colours (the splash page's): its background, the "Allow" and the "Block" buttons.
const BAR = [0x24, 0x24, 0x2c];
const ALLOW = [0x5f, 0x4c, 0xfe];
const BLOCK = [0x3a, 0x3a, 0x44];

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

// The bar as a screenshot shows it: its strip at the top of the window and its two buttons.
async function barOnScreen(display, win) {
  const pixels = await h.windowPixels(display, win.id);
  const strip = box(pixels, BAR, 80);
  const allow = box(pixels, ALLOW, 80);
  const block = box(pixels, BLOCK, 80);
  if (!strip || !allow || !block || strip.left !== 0 || strip.top !== 0) return null;
  return { strip, allow, block, close: { x: Math.round((block.right + pixels.width) / 2), y: block.y } };
}

module.exports = { barOnScreen };
