#!/usr/bin/env bash
# Runs a Windows program under wine in a prefix of the test build's own, made on first use:
# the null display driver (windows can be made without a display) and a home of its own (wine
# must not write into the real one). The tests' emulator (CMAKE_CROSSCOMPILING_EMULATOR).
# Usage: run-under-wine.sh <folder> <program.exe> [arguments...]
#        run-under-wine.sh <folder> --stop    ends the prefix's wine server
set -euo pipefail
folder=${1:?usage: $0 <folder> <program> [arguments...]}
shift
export WINEPREFIX=$folder/prefix
export HOME=$folder/home
export WINEDEBUG=-all,err+module
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LC_ALL=C.UTF-8

if [ "${1:-}" = --stop ]; then
  wineserver -k >/dev/null 2>&1 || true
  exit 0
fi
if [ ! -e "$folder/ready" ]; then
  mkdir -p "$folder"
  (
    flock 9
    if [ ! -e "$folder/ready" ]; then
      rm -rf "$WINEPREFIX" "$HOME"
      mkdir -p "$WINEPREFIX" "$HOME"
      printf 'WINE REGISTRY Version 2\n\n[Software\\\\Wine\\\\Drivers]\n"Graphics"="null"\n' >"$WINEPREFIX/user.reg"
      wineboot -i >/dev/null 2>&1
      touch "$folder/ready"
    fi
  ) 9>"$folder/lock"
fi
exec wine "$@"
