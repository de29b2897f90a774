#!/usr/bin/env bash
# Builds the Windows forms of the Qt-free code with mingw-w64 and runs their tests under wine
# (tests/win32: the GoogleTest programs, found by test discovery, and the single-instance guard
# with real processes). Arguments after the build folder go to ctest.
# Usage: scripts/test-win32.sh [build-dir] [ctest arguments...]   (default: build/win32)
# Exit status 0 only if every test passed.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/win32}")  # wine needs the programs by absolute path
shift || true

# The prefix's wine server ends with the run, not some seconds after it.
trap '"$root/tests/win32/run-under-wine.sh" "$build/wine" --stop' EXIT

cmake -S "$root/tests/win32" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 >/dev/null
ctest --test-dir "$build" --output-on-failure -j4 "$@"
