#!/usr/bin/env bash
# Compiles the Windows resource script (as the build fills it in) with the mingw-w64 resource
# compiler and reads the result back.
# Usage: check-win-resources.sh <ludora.rc>
set -euo pipefail
script=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
shell_dir=$(cd "$here/../../../shell" && pwd)
windres=${WINDRES:-x86_64-w64-mingw32-windres}
command -v "$windres" >/dev/null || { echo "check-win-resources.sh: $windres is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$windres" --include-dir "$shell_dir" --output-format res --output "$work/ludora.res" "$script"
node "$here/read-win-resources.js" "$work/ludora.res"
