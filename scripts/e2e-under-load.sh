#!/usr/bin/env bash
# Runs the end-to-end tests again and again with every core busy (stress-ng --cpu 0 beside
# them), to find tests that depend on timing: each test file up to <rounds> times, until it
# fails (ctest --repeat until-fail).
# Usage: scripts/e2e-under-load.sh <build-dir> [rounds]   (default: 10)
set -euo pipefail
build=${1:?usage: $0 <build-dir> [rounds]}
rounds=${2:-10}

stress-ng --cpu 0 --quiet &
stress=$!
trap 'kill "$stress" 2>/dev/null || true; wait "$stress" 2>/dev/null || true' EXIT

ctest --test-dir "$build" -L e2e --output-on-failure --repeat "until-fail:$rounds"
