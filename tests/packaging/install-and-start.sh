#!/usr/bin/env bash
# The Debian package as a user gets it: built from a clean clone of the repository with the
# README's release commands, checked by lintian (no error, no warning), installed with apt, its
# manual page rendered, the installed program started until the splash page shows, and the
# package removed again without a trace in /usr.
# Installs a package system-wide: needs root (or sudo) and no ludora package installed before.
# Usage: install-and-start.sh <repository> <site address to build in>
#   The site address should have no server, so that the splash page shows its offline state.
set -euo pipefail
repository=$1
site=$2
here=$(cd "$(dirname "$0")" && pwd)
package=ludora
app_id=com.oru.desktop
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2>/dev/null || { echo "installing a package needs root or sudo without a password" >&2; exit 1; }
  as_root=(sudo -n)
fi
if dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null | grep -qv '^not-installed$'; then
  echo "a $package package is installed already: remove it first (apt-get purge $package)" >&2
  exit 1
fi
work=$(mktemp -d)
apt_get() { "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q "$@"; }
cleanup() {
  apt_get purge "$package" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "== the package, from a clean clone"
git clone --quiet "$repository" "$work/source"
(
  cd "$work/source"
  cmake --preset release -DORU_SITE_URL="$site" >/dev/null
  cmake --build --preset release >/dev/null
  cd build/release && cpack -G DEB >/dev/null
)
deb=$(ls "$work/source/build/release/${package}"_*_*.deb)
dpkg-deb --field "$deb" Package Version Section Maintainer Depends Recommends
# Qt's Wayland platform, for a native window in a Wayland session, and its portal theme, for the
# desktop's file chooser.
test "$(dpkg-deb --field "$deb" Recommends)" = "qt6-wayland, qt6-xdgdesktopportal-platformtheme"

echo "== lintian"
# Errors and warnings fail; informational tags are only shown.
if ! lintian --fail-on error,warning --display-info "$deb" 2>/dev/null >"$work/lintian.txt"; then
  cat "$work/lintian.txt" >&2
  echo "lintian reports errors or warnings" >&2
  exit 1
fi
cat "$work/lintian.txt"

echo "== install"
find /usr -xdev | sort >"$work/usr-before.txt"
apt_get install --no-install-recommends "$deb" >/dev/null
dpkg -L "$package" | sort >"$work/installed.txt"
test -x /usr/bin/ludora
desktop-file-validate /usr/share/applications/$app_id.desktop
appstreamcli validate --no-net --explain /usr/share/metainfo/$app_id.metainfo.xml >/dev/null
test -f /usr/share/icons/hicolor/256x256/apps/$app_id.png
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
  /usr/share/doc/$package/copyright
zcat /usr/share/doc/$package/changelog.gz | head -n 1 |
  grep -q "^$package ($(dpkg-deb --field "$deb" Version)) "

echo "== man ludora"
# Rendered as man shows it, with groff's warnings on: a warning fails.
MANWIDTH=80 man --warnings -l /usr/share/man/man1/ludora.1.gz 2>"$work/man.err" | tee "$work/man.txt"
if [ -s "$work/man.err" ]; then
  cat "$work/man.err" >&2
  exit 1
fi
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT "EXIT STATUS" BUGS; do
  grep -q "^$heading\$" "$work/man.txt" || { echo "the manual page has no $heading section" >&2; exit 1; }
done

echo "== the installed program"
LUDORA_BIN=/usr/bin/ludora node --test --test-reporter=spec "$here/installed.test.js"

echo "== remove"
apt_get purge "$package" >/dev/null
if [ -n "$(dpkg -L "$package" 2>/dev/null)" ]; then
  echo "dpkg still lists files of $package" >&2
  exit 1
fi
while read -r path; do
  if [ -e "$path" ] && [ ! -d "$path" ]; then echo "left behind: $path" >&2; exit 1; fi
done <"$work/installed.txt"
# Nothing new in /usr that no package owns (other packages that apt pulled in stay).
find /usr -xdev | sort >"$work/usr-after.txt"
left=()
while read -r path; do
  dpkg -S "$path" >/dev/null 2>&1 || left+=("$path")
done < <(comm -13 "$work/usr-before.txt" "$work/usr-after.txt")
if [ "${#left[@]}" -gt 0 ]; then
  printf 'left in /usr: %s\n' "${left[@]}" >&2
  exit 1
fi
echo "installed, checked, started and removed cleanly"
