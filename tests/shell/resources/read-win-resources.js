// Reads a compiled resource file (.res) of ludora.exe back and checks its resources:
// the icon group 32512, the version block and the common-controls manifest.
// Usage: node read-win-resources.js <file.res>
"use strict";
const fs = require("fs");
const { pngHeader, checker } = require("./png.js");

const RT_ICON = 3;
const RT_GROUP_ICON = 14;
const RT_VERSION = 16;
const RT_MANIFEST = 24;
const LANGUAGE_EN_US = 1033;

const align4 = (offset) => (offset + 3) & ~3;

// A resource type or name: 0xFFFF and a number, or a NUL-terminated UTF-16 string.
function readId(bytes, offset) {
  if (bytes.readUInt16LE(offset) === 0xffff) return { id: bytes.readUInt16LE(offset + 2), end: offset + 4 };
  let end = offset;
  while (bytes.readUInt16LE(end) !== 0) end += 2;
  return { id: bytes.toString("utf16le", offset, end), end: end + 2 };
}

// The resources of a .res file in file order, each with its type, name, language and data.
function readResFile(bytes) {
  const resources = [];
  let offset = 0;
  while (offset + 8 <= bytes.length) {
    const dataSize = bytes.readUInt32LE(offset);
    const headerSize = bytes.readUInt32LE(offset + 4);
    const type = readId(bytes, offset + 8);
    const name = readId(bytes, type.end);
    const fixed = align4(name.end);
    const language = bytes.readUInt16LE(fixed + 6);
    const dataStart = offset + headerSize;
    // The file begins with an empty entry (type 0, name 0) that marks it as a 32-bit resource file.
    if (!(type.id === 0 && name.id === 0 && dataSize === 0)) {
      resources.push({ type: type.id, name: name.id, language, data: bytes.subarray(dataStart, dataStart + dataSize) });
    }
    offset = align4(dataStart + dataSize);
  }
  return resources;
}

// One node of a version block: key, value (text or bytes) and children, laid out as in VS_VERSIONINFO.
function readVersionNode(bytes, offset) {
  const length = bytes.readUInt16LE(offset);
  const valueLength = bytes.readUInt16LE(offset + 2);
  const isText = bytes.readUInt16LE(offset + 4) === 1;
  let keyEnd = offset + 6;
  while (bytes.readUInt16LE(keyEnd) !== 0) keyEnd += 2;
  const key = bytes.toString("utf16le", offset + 6, keyEnd);
  const valueStart = align4(keyEnd + 2);
  const valueBytes = isText ? valueLength * 2 : valueLength;
  let value = bytes.subarray(valueStart, valueStart + valueBytes);
  if (isText) value = value.toString("utf16le").replace(/\0+$/, "");
  const children = [];
  let child = align4(valueStart + valueBytes);
  while (child < offset + length) {
    const node = readVersionNode(bytes, child);
    children.push(node);
    child = align4(child + node.length);
  }
  return { key, value, children, length };
}

function checkIconGroup(check, resources) {
  const group = resources.find((r) => r.type === RT_GROUP_ICON);
  if (!check.expect(group !== undefined, "no icon group")) return;
  check.expectEqual(group.name, 32512, "icon group number");
  check.expectEqual(group.language, LANGUAGE_EN_US, "icon group language");
  const data = group.data;
  check.expectEqual([data.readUInt16LE(0), data.readUInt16LE(2)], [0, 1], "icon group header");
  const entries = [];
  for (let i = 0; i < data.readUInt16LE(4); i++) {
    const at = 6 + 14 * i;
    entries.push({
      size: data[at] || 256,
      bitCount: data.readUInt16LE(at + 6),
      bytesInRes: data.readUInt32LE(at + 8),
      iconId: data.readUInt16LE(at + 12),
    });
  }
  check.expectEqual(entries.map((e) => e.size), [32, 16, 24, 48, 64, 256], "icon group image sizes, in order");
  for (const entry of entries) {
    check.expectEqual(entry.bitCount, 32, `bits per pixel of the ${entry.size} px entry`);
    const icon = resources.find((r) => r.type === RT_ICON && r.name === entry.iconId);
    if (!check.expect(icon !== undefined, `icon ${entry.iconId} of the ${entry.size} px entry is missing`)) continue;
    check.expectEqual(icon.data.length, entry.bytesInRes, `byte count of the ${entry.size} px entry`);
    const png = pngHeader(icon.data);
    if (!check.expect(png !== null, `the ${entry.size} px image is not PNG data`)) continue;
    check.expectEqual([png.width, png.height, png.bitsPerPixel], [entry.size, entry.size, 32],
      `PNG size and bits per pixel of the ${entry.size} px image`);
  }
}

function checkVersion(check, resources) {
  const version = resources.find((r) => r.type === RT_VERSION);
  if (!check.expect(version !== undefined, "no version block")) return;
  check.expectEqual(version.name, 1, "version block number");
  const root = readVersionNode(version.data, 0);
  check.expectEqual(root.key, "VS_VERSION_INFO", "version block key");
  const fixed = root.value;
  if (!check.expect(fixed.length === 52, `fixed version part is ${fixed.length} bytes, expected 52`)) return;
  const dword = (i) => fixed.readUInt32LE(4 * i);
  check.expectEqual(dword(0), 0xfeef04bd, "fixed part signature");
  const quad = (ms, ls) => [ms >>> 16, ms & 0xffff, ls >>> 16, ls & 0xffff].join(".");
  check.expectEqual(quad(dword(2), dword(3)), "0.1.0.0", "file version");
  check.expectEqual(quad(dword(4), dword(5)), "0.1.0.0", "product version");
  check.expectEqual(dword(6), 0x3f, "file flags mask");
  check.expectEqual(dword(7), 0, "file flags");
  check.expectEqual(dword(8), 0x40004, "file OS");
  check.expectEqual(dword(9), 1, "file type (application)");

  const stringInfo = root.children.find((c) => c.key === "StringFileInfo");
  if (check.expect(stringInfo !== undefined, "no StringFileInfo")) {
    check.expectEqual(stringInfo.children.map((t) => t.key), ["000004B0"], "string tables");
    const strings = Object.fromEntries(stringInfo.children[0].children.map((s) => [s.key, s.value]));
    check.expectEqual(strings, {
      CompanyName: "Ludora",
      FileDescription: "Ludora",
      ProductName: "Ludora",
      FileVersion: "0.1.0",
      ProductVersion: "0.1.0",
    }, "version strings");
  }
  const varInfo = root.children.find((c) => c.key === "VarFileInfo");
  const translation = varInfo?.children.find((c) => c.key === "Translation");
  if (check.expect(translation !== undefined, "no VarFileInfo translation")) {
    const pairs = [];
    for (let i = 0; i + 4 <= translation.value.length; i += 4) {
      pairs.push([translation.value.readUInt16LE(i), translation.value.readUInt16LE(i + 2)]);
    }
    check.expectEqual(pairs, [[0x0000, 0x04b0]], "translation (language, code page)");
  }
}

function checkManifest(check, resources) {
  const manifest = resources.find((r) => r.type === RT_MANIFEST);
  if (!check.expect(manifest !== undefined, "no manifest")) return;
  check.expectEqual(manifest.name, 1, "manifest number");
  const text = manifest.data.toString("utf8");
  const dependency = /<dependentAssembly>\s*<assemblyIdentity\b([^>]*)\/>\s*<\/dependentAssembly>/.exec(text);
  if (!check.expect(dependency !== null, "the manifest names no dependent assembly")) return;
  const attributes = Object.fromEntries([...dependency[1].matchAll(/(\w+)="([^"]*)"/g)].map((m) => [m[1], m[2]]));
  check.expectEqual(attributes, {
    type: "win32",
    name: "Microsoft.Windows.Common-Controls",
    version: "6.0.0.0",
    processorArchitecture: "*",
    publicKeyToken: "6595b64144ccf1df",
    language: "*",
  }, "common-controls dependency");
}

const check = checker("read-win-resources");
const resources = readResFile(fs.readFileSync(process.argv[2]));
const types = [...new Set(resources.map((r) => r.type))].sort((a, b) => a - b);
check.expectEqual(types, [RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST], "resource types present");
checkIconGroup(check, resources);
checkVersion(check, resources);
checkManifest(check, resources);
check.finish();
