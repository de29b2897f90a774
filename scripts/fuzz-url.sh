#!/usr/bin/env bash
# Builds the URL parser's fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and fuzzes it for a bounded time, starting from a
# corpus built from the web-platform-tests URL data. Fails if the fuzzer finds
# a crash, a sanitizer report or a URL whose serialization does not parse back.
# Usage: scripts/fuzz-url.sh [SECONDS]   (default 90)
set -euo pipefail
seconds=${1:-90}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORU_FUZZ_BUILD_DIR:-$root/build/fuzz-url}

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORU_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build "$build" --parallel "${ORU_JOBS:-2}" --target run-url-fuzzer
