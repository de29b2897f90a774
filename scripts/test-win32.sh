#!/usr/bin/env bash
# Builds the Windows forms of the Qt-free code with mingw-w64 and tests them under wine:
# the GoogleTest binaries (guard, window-state core, folders, configuration thread, site
# check, opener), then real processes exchanging single-instance requests.
# Usage: scripts/test-win32.sh [build-dir]   (default: build/win32)
# Exit status 0 only if every check passed.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/win32}")  # wine needs the programs by absolute path
work=$(mktemp -d "${TMPDIR:-/tmp}/oru-win32-XXXXXX")

export WINEPREFIX=$work/prefix
export WINEDEBUG=-all,err+module
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LC_ALL=C.UTF-8
export HOME=$work/home  # wine must not write into the real home folder

cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

cmake -S "$root/tests/win32" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 >/dev/null

# A fresh prefix with the null display driver, so that windows can be created without a display.
mkdir -p "$WINEPREFIX" "$HOME"
printf 'WINE REGISTRY Version 2\n\n[Software\\\\Wine\\\\Drivers]\n"Graphics"="null"\n' >"$WINEPREFIX/user.reg"
wineboot -i >/dev/null 2>&1

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
check_eq() {  # name, expected, actual
  if [ "$2" != "$3" ]; then fail "$1: expected [$2], got [$3]"; fi
}

probe=$build/oru_instance_guard_probe.exe
run_probe() { wine "$probe" "$@"; }
wait_for_ready() {  # output file of a background probe
  for _ in $(seq 600); do
    if grep -q '^ready$' "$1" 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  fail "$1: the probe never became ready"
  return 1
}

echo "== unit tests"
for tests in oru_instance_guard_tests oru_window_state_core_tests oru_downloads_tests navigation_hand_over_tests \
  navigation_opener_tests oru_user_folders_tests oru_big_stack_tests oru_site_connect_tests; do
  # The opener's handlers must get this variable as the session set it, not as the program did.
  (cd "$work" && QTWEBENGINE_CHROMIUM_FLAGS='--lang=ru --enable-logging' wine "$build/$tests.exe" --gtest_brief=1) || fail "$tests"
done

echo "== a later start hands its request to the first instance"
id=com.oru.wine-test.exchange
run_probe first "$id" 2 >"$work/first.out" 2>"$work/first.err" &
first_pid=$!
if wait_for_ready "$work/first.out"; then
  mkdir "$work/каталог"
  later_out=$(cd "$work/каталог" && run_probe later "$id" "Привет, мир" "日本語" "" "a|b" 2>"$work/later.err") ||
    fail "later start exited with status $?"
  check_eq "later start" forwarded "$later_out"
  check_eq "later start's standard error" "" "$(cat "$work/later.err")"
  legacy_out=$(run_probe later-legacy "$id" 'C:\dir|C:\prog.exe|--flag') || fail "legacy start exited with status $?"
  check_eq "legacy start" forwarded "$legacy_out"
  wait "$first_pid" || fail "first instance exited with status $?"

  mapfile -t got <"$work/first.out"
  [[ ${got[1]:-} == 'cwd=Z:\'*'\каталог' ]] || fail "working directory: got [${got[1]:-}]"
  [[ ${got[2]:-} == 'arg='*'\oru_instance_guard_probe.exe' ]] || fail "program path: got [${got[2]:-}]"
  expected=(ready "${got[1]:-}" "${got[2]:-}" arg=later "arg=$id" "arg=Привет, мир" arg=日本語 arg= "arg=a|b" end
    'cwd=C:\dir' 'arg=C:\prog.exe' arg=--flag end released)
  check_eq "requests received" "$(printf '%s\n' "${expected[@]}")" "$(printf '%s\n' "${got[@]}")"
  check_eq "first instance's standard error" "" "$(cat "$work/first.err")"

  check_eq "start after the first released its guard" first "$(run_probe later "$id")"
fi

echo "== a lock without a window leaves the later start unguarded"
id=com.oru.wine-test.lock-only
run_probe hold-lock "$id" 60000 >"$work/hold.out" &
hold_pid=$!
if wait_for_ready "$work/hold.out"; then
  check_eq "start while only the lock exists" unguarded "$(run_probe later "$id")"
fi
kill "$hold_pid" 2>/dev/null || true
wait "$hold_pid" 2>/dev/null || true

echo "== a later start gives up on a busy first instance after 10000 ms"
id=com.oru.wine-test.busy
run_probe first "$id" 1 15000 >"$work/busy.out" &
busy_pid=$!
if wait_for_ready "$work/busy.out"; then
  busy_out=$(run_probe later "$id" 2>"$work/busy-later.err") || fail "later start exited with status $?"
  check_eq "later start" forwarded "$busy_out"
  warning=$(tr -d '\r' <"$work/busy-later.err")
  # One line naming the time-out and the system error (ERROR_TIMEOUT); the error's text is the system's.
  [[ $warning == 'единственный экземпляр: не удалось передать запуск работающему экземпляру за 10000 мс (ошибка 1460'*')' &&
    $warning != *$'\n'* ]] || fail "warning: got [$warning]"
fi
kill "$busy_pid" 2>/dev/null || true
wait "$busy_pid" 2>/dev/null || true

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all Windows checks passed"
