#!/usr/bin/env bash
# Builds the Debian package, installs it with apt, starts the installed program until
# the splash page shows, and removes the package again.
# Usage: install-and-start.sh <build folder>
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! sudo -n true 2>/dev/null; then echo "installing a package needs root or sudo: skipped"; exit 77; fi
  sudo_cmd=(sudo -n)
fi
if dpkg -s ludora >/dev/null 2>&1; then echo "a ludora package is installed already: skipped"; exit 77; fi

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/ludora_*_*.deb | head -n 1)
trap '"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q ludora >/dev/null 2>&1 || true' EXIT
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" >/dev/null

test -x /usr/bin/ludora
desktop-file-validate /usr/share/applications/com.oru.desktop.desktop
appstreamcli validate --no-net --explain /usr/share/metainfo/com.oru.desktop.metainfo.xml >/dev/null
test -f /usr/share/icons/hicolor/256x256/apps/com.oru.desktop.png

LUDORA_BIN=/usr/bin/ludora node --test --test-reporter=spec "$here/installed.test.js"
