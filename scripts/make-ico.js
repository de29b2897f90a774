#!/usr/bin/env node
// Writes a Windows icon file (.ico) holding the given PNG images, stored as PNG, in the order given.
// Usage: node scripts/make-ico.js <output.ico> <image.png>...
"use strict";
const fs = require("fs");

const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const PNG_COLOUR_TYPE_RGBA = 6;

// Reads a PNG file and checks that it is 8-bit RGBA (32 bits per pixel), the only form both icon
// containers are given here.
function readRgbaPng(file) {
  const bytes = fs.readFileSync(file);
  const isPng = bytes.length >= 33 && bytes.subarray(0, 8).equals(PNG_SIGNATURE) &&
    bytes.toString("latin1", 12, 16) === "IHDR";
  if (!isPng) throw new Error(`${file}: not a PNG file`);
  const width = bytes.readUInt32BE(16);
  const height = bytes.readUInt32BE(20);
  if (bytes[24] !== 8 || bytes[25] !== PNG_COLOUR_TYPE_RGBA) {
    throw new Error(`${file}: not an 8-bit RGBA PNG`);
  }
  return { width, height, bytes };
}

const ICONDIR_SIZE = 6;
const ICONDIRENTRY_SIZE = 16;

function icoFile(images) {
  const directory = Buffer.alloc(ICONDIR_SIZE + ICONDIRENTRY_SIZE * images.length);
  directory.writeUInt16LE(0, 0); // reserved
  directory.writeUInt16LE(1, 2); // resource type: icon
  directory.writeUInt16LE(images.length, 4);
  let offset = directory.length;
  images.forEach((image, index) => {
    if (image.width > 256 || image.height > 256) {
      throw new Error(`an icon image is at most 256 pixels wide and high, not ${image.width}x${image.height}`);
    }
    const entry = ICONDIR_SIZE + ICONDIRENTRY_SIZE * index;
    directory.writeUInt8(image.width % 256, entry); // 0 stands for 256
    directory.writeUInt8(image.height % 256, entry + 1);
    directory.writeUInt8(0, entry + 2); // no palette
    directory.writeUInt8(0, entry + 3); // reserved
    directory.writeUInt16LE(1, entry + 4); // colour planes
    directory.writeUInt16LE(32, entry + 6); // bits per pixel
    directory.writeUInt32LE(image.bytes.length, entry + 8);
    directory.writeUInt32LE(offset, entry + 12);
    offset += image.bytes.length;
  });
  return Buffer.concat([directory, ...images.map((image) => image.bytes)]);
}

function main(args) {
  if (args.length < 2) {
    console.error("usage: make-ico.js <output.ico> <image.png>...");
    return 2;
  }
  const [output, ...inputs] = args;
  fs.writeFileSync(output, icoFile(inputs.map(readRgbaPng)));
  return 0;
}

module.exports = { readRgbaPng };

if (require.main === module) {
  try {
    process.exitCode = main(process.argv.slice(2));
  } catch (error) {
    console.error(`make-ico.js: ${error.message}`);
    process.exitCode = 1;
  }
}
