#!/usr/bin/env node
// Writes a Windows icon file (.ico) holding the given PNG images, stored as PNG, in the order given.
// Usage: node scripts/make-ico.js <output.ico> <image.png>...
"use strict";
const { runIconWriter } = require("./icon-images.js");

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

runIconWriter("make-ico.js", "ico", icoFile);
