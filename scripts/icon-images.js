// What the icon-container writers share: reading their PNG images and running as a command.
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

// The command `name <output.extension> <image.png>...`: writes to the output what `build` makes
// of the images. Exit status 2 for a wrong call, 1 for a failure, which it names.
function runIconWriter(name, extension, build) {
  const args = process.argv.slice(2);
  if (args.length < 2) {
    console.error(`usage: ${name} <output.${extension}> <image.png>...`);
    process.exitCode = 2;
    return;
  }
  const [output, ...inputs] = args;
  try {
    fs.writeFileSync(output, build(inputs.map(readRgbaPng)));
  } catch (error) {
    console.error(`${name}: ${error.message}`);
    process.exitCode = 1;
  }
}

module.exports = { readRgbaPng, runIconWriter };
