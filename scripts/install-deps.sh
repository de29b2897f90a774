#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the program need.
# Usage: scripts/install-deps.sh [run|test|peers]   (default: test, which is a superset of run;
#   peers: the programs the benchmarks compare with, Debian's Chromium)
set -euo pipefail
what=${1:-test}

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

build_pkgs=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-declarative-dev qt6-webengine-dev qt6-pdf-dev qt6-webchannel-dev libqt6webenginecore6-bin libxcb1-dev
  libbrotli-dev nlohmann-json3-dev libicu-dev
  libwayland-dev wayland-protocols qt6-base-private-dev
  xdg-utils qt6-translations-l10n nodejs
)
# Qt's Wayland platform, which the package recommends: the program runs natively in a Wayland
# session with it (and the tests run it so). Qt's xdg-desktop-portal theme, which it recommends
# too: the desktop's own file chooser. The program speaks xdg-activation itself, through the
# Wayland client library.
run_pkgs=(qt6-wayland qt6-xdgdesktopportal-platformtheme libwayland-client0)
test_pkgs=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb openbox x11-utils xdotool wmctrl xclip imagemagick
  dbus-daemon at-spi2-core libglib2.0-bin python3-dbus python3-gi
  librsvg2-bin desktop-file-utils appstream dpkg-dev file lintian man-db git
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine64 wine
  stress-ng
  sway grim wtype
)
peer_pkgs=(chromium)
pkgs=("${build_pkgs[@]}" "${run_pkgs[@]}")
if [ "$what" = test ]; then pkgs+=("${test_pkgs[@]}"); fi
if [ "$what" = peers ]; then pkgs=("${peer_pkgs[@]}"); fi
# Debian's npm conflicts with Node builds that bundle their own; add it only when missing.
command -v npm >/dev/null 2>&1 || pkgs+=(npm)

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${pkgs[@]}"
