#!/usr/bin/env bash
# Installs what the program needs, builds it against the local demo site, and starts
# the demo site and the program. Close the window to end both.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
cmake --preset run
cmake --build --preset run --target ludora
node demo-site/server.js 8157 &
site=$!
trap 'kill $site 2>/dev/null || true' EXIT
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi  # Chromium's sandbox refuses root
build/run/ludora
