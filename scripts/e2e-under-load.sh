#!/usr/bin/env bash
# Runs the end-to-end tests round after round with every core busy (stress-ng --cpu 0 beside
# them), to find tests that depend on timing. Stops at the first failing round.
# Usage: scripts/e2e-under-load.sh <build-dir> [rounds]   (default: 10)
set -euo pipefail
build=${1:?usage: $0 <build-dir> [rounds]}
rounds=${2:-10}

stress-ng --cpu 0 --quiet &
stress=$!
trap 'kill "$stress" 2>/dev/null || true; wait "$stress" 2>/dev/null || true' EXIT

for round in $(seq "$rounds"); do
  echo "== round $round of $rounds"
  if ! ctest --test-dir "$build" -L e2e --output-on-failure; then
    echo "round $round failed" >&2
    exit 1
  fi
done
echo "all $rounds rounds passed"
