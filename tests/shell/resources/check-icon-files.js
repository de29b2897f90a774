// Checks the icon files of the program: every PNG has the size its name gives, icon.ico holds the six
// images of the Windows icon group as 32-bit PNG in their order, icon.icns holds well-formed PNG
// elements, and the splash page draws the same mark as the vector source.
// Usage: ORU_APP_ID=<program identifier> node check-icon-files.js <repository root>
"use strict";
const fs = require("fs");
const path = require("path");
const { pngHeader, checker } = require("./png.js");

const root = process.argv[2];
const appId = process.env.ORU_APP_ID;  // the build's program identifier
if (!appId) throw new Error("check-icon-files: ORU_APP_ID is not set");
const icons = path.join(root, "shell/icons");
const check = checker("check-icon-files");

function expectSquarePng(file, size) {
  const png = pngHeader(fs.readFileSync(path.join(icons, file)));
  if (!check.expect(png !== null, `${file} is not a PNG file`)) return;
  check.expectEqual([png.width, png.height, png.bitsPerPixel], [size, size, 32], `${file} size and bits per pixel`);
}

expectSquarePng("32x32.png", 32);
expectSquarePng("128x128.png", 128);
expectSquarePng("128x128@2x.png", 256);
for (const size of [16, 24, 32, 48, 64, 128, 256, 512]) {
  expectSquarePng(`hicolor/${size}x${size}/apps/${appId}.png`, size);
}

function checkIco() {
  const ico = fs.readFileSync(path.join(icons, "icon.ico"));
  check.expectEqual([ico.readUInt16LE(0), ico.readUInt16LE(2)], [0, 1], "icon.ico header");
  const sizes = [];
  for (let i = 0; i < ico.readUInt16LE(4); i++) {
    const entry = 6 + 16 * i;
    const size = ico[entry] || 256;
    sizes.push(size);
    check.expectEqual(ico.readUInt16LE(entry + 6), 32, `icon.ico bits per pixel of the ${size} px entry`);
    const start = ico.readUInt32LE(entry + 12);
    const png = pngHeader(ico.subarray(start, start + ico.readUInt32LE(entry + 8)));
    if (check.expect(png !== null, `icon.ico: the ${size} px image is not stored as PNG`)) {
      check.expectEqual([png.width, png.height, png.bitsPerPixel], [size, size, 32], `icon.ico ${size} px image`);
    }
  }
  check.expectEqual(sizes, [32, 16, 24, 48, 64, 256], "icon.ico image sizes, in order");
}

function checkIcns() {
  const icns = fs.readFileSync(path.join(icons, "icon.icns"));
  check.expectEqual(icns.toString("latin1", 0, 4), "icns", "icon.icns magic");
  check.expectEqual(icns.readUInt32BE(4), icns.length, "icon.icns total length");
  const sizeByType = { ic07: 128, ic08: 256, ic09: 512, ic10: 1024 };
  const types = [];
  for (let at = 8; at + 8 <= icns.length;) {
    const type = icns.toString("latin1", at, at + 4);
    const length = icns.readUInt32BE(at + 4);
    if (!check.expect(length >= 8 && at + length <= icns.length, `icon.icns ${type} has a bad length`)) return;
    types.push(type);
    const png = pngHeader(icns.subarray(at + 8, at + length));
    const size = sizeByType[type];
    if (check.expect(png !== null, `icon.icns ${type} is not PNG data`)) {
      check.expectEqual([png.width, png.height], [size, size], `icon.icns ${type} image size`);
    }
    at += length;
  }
  check.expectEqual(types, ["ic07", "ic08", "ic09", "ic10"], "icon.icns elements");
}

// The drawing elements of an svg element, with the whitespace between them removed.
function drawing(markup, file) {
  const svg = /<svg\b[^>]*>([\s\S]*?)<\/svg>/.exec(markup);
  if (!check.expect(svg !== null, `${file} holds no svg element`)) return null;
  return svg[1].trim().split(/>\s+</).join("><");
}

function checkSameMark() {
  const mark = drawing(fs.readFileSync(path.join(icons, "mark.svg"), "utf8"), "mark.svg");
  const page = drawing(fs.readFileSync(path.join(root, "src/index.html"), "utf8"), "src/index.html");
  const scalable = fs.readFileSync(path.join(icons, `hicolor/scalable/apps/${appId}.svg`), "utf8");
  check.expect(mark !== null && mark === page, "the splash page's mark differs from shell/icons/mark.svg");
  check.expect(mark !== null && /<path\b[^>]*\sd="[^"]+"/.test(mark), "mark.svg has no path");
  check.expect(scalable === fs.readFileSync(path.join(icons, "mark.svg"), "utf8"),
    "the scalable hicolor icon differs from mark.svg");
}

checkIco();
checkIcns();
checkSameMark();
check.finish();
