#!/usr/bin/env bash
# Installs everything the tests need, builds the program and the tests against the local
# demo site, and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
(cd tests/e2e && npm ci --no-audit --no-fund)
cmake --preset demo
cmake --build --preset demo
ctest --preset demo --output-on-failure "$@"
