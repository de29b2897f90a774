'use strict';
// The site's pages for the benchmarks, each reporting its own times to the site, so that no
// DevTools connection needs to be attached while they are timed (an attached one costs the
// engine work of its own, some 20–30 ms of a start-up).
//
// The lobby: the demo site's first page with a script that posts, once the page has loaded and
// painted, its time origin (the navigation start, on the machine's wall clock), its first
// contentful paint and its load event end.
//
// Game pages: a card table animated at the display's rate, drawn on a 2D
// canvas with drawImage from a sprite sheet (as card games draw their cards) or with paths.
// Each page reports its frame count to the site four times a second.
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const PAGE = fs.readFileSync(path.join(__dirname, '..', 'pages', 'table.html'), 'utf8');
const CARD = { w: 72, h: 100 };
const SHEET = { columns: 13, rows: 4 };

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// A sheet of 52 cards: a white face with a rounded border, a coloured suit block and stripes,
// with transparent corners, so that drawing it blends as real card images do.
function cardSheet() {
  const width = CARD.w * SHEET.columns;
  const height = CARD.h * SHEET.rows;
  const rows = [];
  const suits = [[200, 30, 40], [20, 20, 20], [200, 30, 40], [20, 20, 20]];
  for (let y = 0; y < height; y++) {
    const row = Buffer.alloc(1 + width * 4);
    for (let x = 0; x < width; x++) {
      const cx = x % CARD.w;
      const cy = y % CARD.h;
      const suit = suits[Math.floor(y / CARD.h)];
      const rank = Math.floor(x / CARD.w);
      const r = 8;
      const dx = Math.max(r - cx, cx - (CARD.w - 1 - r), 0);
      const dy = Math.max(r - cy, cy - (CARD.h - 1 - r), 0);
      const inside = dx * dx + dy * dy <= r * r;
      let px = [0, 0, 0, 0];
      if (inside) {
        const edge = dx * dx + dy * dy > (r - 1.5) * (r - 1.5) || cx < 1 || cy < 1 || cx > CARD.w - 2 || cy > CARD.h - 2;
        const block = cx > 18 && cx < 54 && cy > 28 && cy < 72;
        const stripe = cy > 8 && cy < 8 + 2 + rank && cx > 6 && cx < 14;
        px = edge ? [90, 90, 90, 255] : block || stripe ? [...suit, 255] : [250, 250, 245, 255];
      }
      row.set(px, 1 + x * 4);
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(Buffer.concat(rows))), chunk('IEND', Buffer.alloc(0)),
  ]);
}

const SHEET_PNG = cardSheet();

// The site's pages for one game run: the table at "/" (where every program starts), the sheet,
// and the report address. `onReport({ frames, at })` gets each report, `at` on the caller's clock.
function gamePages(mode, sprites, onReport, now) {
  return {
    '/': () => PAGE.replace('__MODE__', JSON.stringify(mode)).replace('__SPRITES__', String(sprites)),
    '/play/cards.png': { serve(req, res) { res.writeHead(200, { 'Content-Type': 'image/png' }); res.end(SHEET_PNG); } },
    '/play/report': reportSink(onReport, now),
  };
}

// Reads a posted JSON report and hands it on with the time it arrived.
function reportSink(onReport, now) {
  return {
    serve(req, res) {
      let body = '';
      req.on('data', (d) => { body += d; });
      req.on('end', () => {
        const at = now();
        try {
          onReport({ ...JSON.parse(body), at });
        } catch {
          // a torn report
        }
        res.writeHead(204);
        res.end();
      });
    },
  };
}

const LOBBY = `<!doctype html><html lang="ru"><head><meta charset="utf-8"><title>Ludora — лобби</title>
<style>body{font-family:sans-serif;background:#1b1b22;color:#eee;margin:2rem}a{color:#9289fe}</style>
</head><body><h1>Лобби</h1>
<p>Столы: шахматы, нарды, дурак.</p>
<nav><a id="games" href="/games">Игры</a> · <a id="login" href="/login">Вход</a></nav>
<script>
"use strict";
(() => {
  let fcp = null;
  let load = null;
  const send = () => {
    if (fcp === null || load === null) return;
    fetch("/bench/timing", { method: "POST", body: JSON.stringify({ origin: performance.timeOrigin, fcp, load }) }).catch(() => {});
  };
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) if (e.name === "first-contentful-paint") { fcp = e.startTime; send(); }
  }).observe({ type: "paint", buffered: true });
  addEventListener("load", () => setTimeout(() => {
    load = performance.getEntriesByType("navigation")[0].loadEventEnd;
    send();
  }, 0));
})();
</script></body></html>`;

// The lobby at "/" and its report address; `onTiming({ origin, fcp, load, at })`.
function timedLobby(onTiming, now) {
  return { '/': () => LOBBY, '/bench/timing': reportSink(onTiming, now) };
}

module.exports = { gamePages, timedLobby };
