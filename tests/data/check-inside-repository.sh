#!/usr/bin/env bash
# Everything the tests, benchmarks and scripts read is inside the repository: no file of
# theirs names a folder beside the checkout (../shared and the like) or an absolute path
# of one machine. A clone alone must run the whole suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
hits=$(grep -r -n -I -E '\.\./shared\b|/work/' \
  --include='*.cmake' --include='CMakeLists.txt' --include='*.cpp' --include='*.h' \
  --include='*.js' --include='*.sh' --include='*.json' --include='run' \
  --exclude-dir=node_modules --exclude-dir=build --exclude-dir=.git \
  --exclude=check-inside-repository.sh --exclude-dir=data \
  tests bench fuzz scripts .ci CMakeLists.txt CMakePresets.json || true)
if [ -n "$hits" ]; then
  echo "files outside the repository are named here:" >&2
  echo "$hits" >&2
  exit 1
fi
for file in urltestdata.json toascii.json IdnaTestV2.json percent-encoding.json LICENSE-WPT.md; do
  test -s "tests/data/wpt-url/$file" || { echo "tests/data/wpt-url/$file is missing" >&2; exit 1; }
done
echo "all test data inside the repository"
