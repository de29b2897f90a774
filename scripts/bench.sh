#!/usr/bin/env bash
# Builds the program and its benchmarks in Release (the `bench` preset) and runs the whole
# benchmark suite: one table of figures against their floors, also written as JSON to
# <build folder>/bench-results.json.
# Usage: scripts/bench.sh [--smoke] [--peers] [--build-dir DIR] [--site-port PORT] [--no-build] [-- driver options]
#   --smoke       one short run of everything, for CI (figures are not meaningful)
#   --peers       install the peer the start-up is compared with (Debian's chromium) when missing;
#                 an installed chromium is measured in any case (driver option --no-peers leaves it out)
#   --build-dir   build folder (default build/bench)
#   --site-port   port of the local demo site compiled into the build (default 8157)
#   --no-build    use the build folder as it is
# Installs what is missing first: the test dependencies (scripts/install-deps.sh test) and the
# npm packages of tests/e2e.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build/bench
port=8157
smoke=()
do_build=1
peers=0
while [ $# -gt 0 ]; do
  case $1 in
    --smoke) smoke=(--smoke) ;;
    --peers) peers=1 ;;
    --build-dir) build=$(realpath -m "$2"); shift ;;
    --site-port) port=$2; shift ;;
    --no-build) do_build=0 ;;
    --) shift; break ;;
    *) echo "bench.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

# What a fresh clone lacks: the build and display tools (Debian packages), then the DevTools
# client the driver uses (the e2e tests' npm packages, from their lock file).
for tool in cmake ninja Xvfb openbox xdotool wmctrl node npm; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    "$root/scripts/install-deps.sh" test
    break
  fi
done
if [ ! -d "$root/tests/e2e/node_modules/puppeteer-core" ]; then
  (cd "$root/tests/e2e" && npm ci --no-audit --no-fund)
fi

if [ "$peers" = 1 ] && ! command -v chromium >/dev/null 2>&1; then
  "$root/scripts/install-deps.sh" peers
fi

if [ "$do_build" = 1 ]; then
  cmake --preset bench -S "$root" -B "$build" -DORU_SITE_URL="http://127.0.0.1:$port/" >/dev/null
  cmake --build "$build" --parallel "${ORU_JOBS:-2}" --target ludora bare_engine trivial_qt micro_bench url_bench
fi

# The driver ends every process and removes every folder it made, also when interrupted;
# pass the interruption on to it and wait for it to finish.
node "$root/bench/run.js" --build-dir "$build" "${smoke[@]}" "$@" &
driver=$!
trap 'kill -TERM "$driver" 2>/dev/null || true; wait "$driver"; exit 130' INT TERM HUP
wait "$driver"
