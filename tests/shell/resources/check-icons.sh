#!/usr/bin/env bash
# Renders the icons again into a temporary folder and requires the committed files to be byte for byte
# the same, then checks their formats and that the splash page draws the same mark.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/scripts/make-icons.sh" "$work/icons"
# mark.svg is the source, not an output.
diff --recursive --exclude=mark.svg "$root/shell/icons" "$work/icons"
node "$here/check-icon-files.js" "$root"
