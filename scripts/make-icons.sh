#!/usr/bin/env bash
# Renders every icon file of the program from the one vector drawing shell/icons/mark.svg.
# Usage: scripts/make-icons.sh [output folder]   (default: shell/icons, where the outputs are committed)
# rsvg-convert writes no time stamps, so the same drawing gives the same bytes on the same librsvg.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mark=$root/shell/icons/mark.svg
out=${1:-$root/shell/icons}
# The program's identifier names the desktop theme's files: the top-level CMakeLists.txt sets it.
app_id=$(sed -n 's/^set(ORU_APP_ID "\([^"]*\)")$/\1/p' "$root/CMakeLists.txt")
[ -n "$app_id" ] || { echo "make-icons.sh: CMakeLists.txt sets no ORU_APP_ID" >&2; exit 1; }

for tool in rsvg-convert node; do
  command -v "$tool" >/dev/null || { echo "make-icons.sh: $tool is missing" >&2; exit 1; }
done

sizes=(16 24 32 48 64 128 256 512 1024)
hicolor_sizes=(16 24 32 48 64 128 256 512)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for n in "${sizes[@]}"; do
  rsvg-convert --width "$n" --height "$n" --output "$work/$n.png" "$mark"
done

mkdir -p "$out"
cp "$work/32.png" "$out/32x32.png"
cp "$work/128.png" "$out/128x128.png"
cp "$work/256.png" "$out/128x128@2x.png"
# The Windows icon group keeps its images in this order.
node "$root/scripts/make-ico.js" "$out/icon.ico" "$work"/{32,16,24,48,64,256}.png
node "$root/scripts/make-icns.js" "$out/icon.icns" "$work"/{128,256,512,1024}.png

for n in "${hicolor_sizes[@]}"; do
  mkdir -p "$out/hicolor/${n}x$n/apps"
  cp "$work/$n.png" "$out/hicolor/${n}x$n/apps/$app_id.png"
done
mkdir -p "$out/hicolor/scalable/apps"
cp "$mark" "$out/hicolor/scalable/apps/$app_id.svg"
