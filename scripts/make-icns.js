#!/usr/bin/env node
// Writes an Apple icon file (.icns) holding the given PNG images, each under the element type of its size.
// Usage: node scripts/make-icns.js <output.icns> <image.png>...
"use strict";
const { runIconWriter } = require("./icon-images.js");

// Element types that carry PNG data, by the image's width and height in pixels.
const ELEMENT_TYPE_BY_SIZE = new Map([
  [128, "ic07"],
  [256, "ic08"],
  [512, "ic09"],
  [1024, "ic10"],
]);
const HEADER_SIZE = 8; // four-character type, then the big-endian length that includes these 8 bytes

function header(type, length) {
  const bytes = Buffer.alloc(HEADER_SIZE);
  bytes.write(type, 0, "latin1");
  bytes.writeUInt32BE(length, 4);
  return bytes;
}

function icnsFile(images) {
  const elements = images.map((image) => {
    const type = ELEMENT_TYPE_BY_SIZE.get(image.width);
    if (type === undefined || image.height !== image.width) {
      throw new Error(`no icon element type for a ${image.width}x${image.height} image`);
    }
    return Buffer.concat([header(type, HEADER_SIZE + image.bytes.length), image.bytes]);
  });
  const length = elements.reduce((sum, element) => sum + element.length, HEADER_SIZE);
  return Buffer.concat([header("icns", length), ...elements]);
}

runIconWriter("make-icns.js", "icns", icnsFile);
