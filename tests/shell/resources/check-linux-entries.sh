#!/usr/bin/env bash
# Validates the desktop entry and the AppStream metainfo as the build writes them, and checks that they
# carry the program's identity, name each other and the icon, and that the entry's comment is the
# package description.
# Usage: check-linux-entries.sh <desktop entry> <metainfo>
set -euo pipefail
entry=$1
metainfo=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
app_id=${ORU_APP_ID:?the build passes the program identifier}
description="Ludora — настольные и карточные игры онлайн"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# appstreamcli may keep a cache under the home folder.
export HOME=$work XDG_CACHE_HOME=$work/cache

desktop-file-validate "$entry"
appstreamcli validate --no-net "$metainfo"

failed=0
fail() { echo "check-linux-entries.sh: $*" >&2; failed=1; }
value() { sed -n "s/^$1=//p" "$entry"; }
[ "$(basename "$entry")" = "$app_id.desktop" ] || fail "the desktop entry is not named $app_id.desktop"
[ "$(basename "$metainfo")" = "$app_id.metainfo.xml" ] || fail "the metainfo is not named $app_id.metainfo.xml"
if grep -n '@[A-Z_]*@' "$entry" "$metainfo"; then fail "a value was left unfilled"; fi
[ "$(value Name)" = Ludora ] || fail "Name is not Ludora"
[ "$(value Exec)" = ludora ] || fail "Exec is not ludora"
[ "$(value Comment)" = "$description" ] || fail "Comment is not the package description \"$description\""
[ "$(value Icon)" = "$app_id" ] || fail "Icon is not $app_id"
[ "$(value StartupWMClass)" = "$app_id" ] || fail "StartupWMClass is not $app_id"
# Launchers give a start its activation token only when the entry asks for one; the window
# comes forward with it and ends the launch feedback.
[ "$(value StartupNotify)" = true ] || fail "StartupNotify is not true"
[ "$(value Categories)" = "Game;BoardGame;CardGame;" ] || fail "Categories are not Game;BoardGame;CardGame;"
[ -f "$root/shell/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "no scalable hicolor icon named $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $app_id.desktop"
grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo id is not $app_id"
grep -q '<name>Ludora</name>' "$metainfo" || fail "the metainfo name is not Ludora"
grep -q '<release version="0.1.0" date="[0-9-]*"/>' "$metainfo" || fail "the metainfo's release is not 0.1.0"
exit "$failed"
