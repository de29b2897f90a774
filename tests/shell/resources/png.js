// Reading the header of a PNG image, for the icon checks.
"use strict";

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

// Width, height and bits per pixel of a PNG image, or null when the bytes are not one.
function pngHeader(bytes) {
  if (bytes.length < 33 || !bytes.subarray(0, 8).equals(SIGNATURE) || bytes.toString("latin1", 12, 16) !== "IHDR") {
    return null;
  }
  const samplesPerPixel = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[bytes[25]];
  return {
    width: bytes.readUInt32BE(16),
    height: bytes.readUInt32BE(20),
    bitsPerPixel: samplesPerPixel * bytes[24],
  };
}

// Collects failed expectations so that one run reports all of them.
function checker(name) {
  const failures = [];
  return {
    expect(condition, message) {
      if (!condition) failures.push(message);
      return condition;
    },
    expectEqual(actual, expected, what) {
      const a = JSON.stringify(actual);
      const e = JSON.stringify(expected);
      if (a !== e) failures.push(`${what}: got ${a}, expected ${e}`);
    },
    finish() {
      for (const failure of failures) console.error(`${name}: ${failure}`);
      process.exitCode = failures.length === 0 ? 0 : 1;
    },
  };
}

module.exports = { pngHeader, checker };
