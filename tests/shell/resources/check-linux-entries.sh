#!/usr/bin/env bash
# Validates the desktop entry and the AppStream metainfo, and checks that they name each other and the icon
# and that the entry's comment is the package description.
# Usage: check-linux-entries.sh <package description>
set -euo pipefail
description=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
linux=$root/shell/linux
app_id=com.oru.desktop
entry=$linux/$app_id.desktop
metainfo=$linux/$app_id.metainfo.xml

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# appstreamcli may keep a cache under the home folder.
export HOME=$work XDG_CACHE_HOME=$work/cache

desktop-file-validate "$entry"
appstreamcli validate --no-net "$metainfo"

failed=0
fail() { echo "check-linux-entries.sh: $*" >&2; failed=1; }
value() { sed -n "s/^$1=//p" "$entry"; }
[ "$(value Comment)" = "$description" ] || fail "Comment is not the package description \"$description\""
[ "$(value Icon)" = "$app_id" ] || fail "Icon is not $app_id"
[ "$(value StartupWMClass)" = "$app_id" ] || fail "StartupWMClass is not $app_id"
[ "$(value Categories)" = "Game;BoardGame;CardGame;" ] || fail "Categories are not Game;BoardGame;CardGame;"
[ -f "$root/shell/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "no scalable hicolor icon named $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $app_id.desktop"
grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo id is not $app_id"
exit "$failed"
