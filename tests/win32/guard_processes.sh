#!/usr/bin/env bash
# The single-instance guard's Windows form with real processes under wine: the probe starts as
# the program does, as a first instance or a later one.
# Usage: guard_processes.sh exchange|lock_only|busy <run-under-wine.sh> <wine folder> <probe.exe>
# Exit status 0 only if every check of the case passed.
set -euo pipefail
case_name=$1
wine_run=$2
wine_folder=$3
probe=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/oru-win32-guard-XXXXXX")
background=()
cleanup() {
  for pid in "${background[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
check_eq() {  # name, expected, actual
  if [ "$2" != "$3" ]; then fail "$1: expected [$2], got [$3]"; fi
}
run_probe() { "$wine_run" "$wine_folder" "$probe" "$@"; }
# A probe in the background, by the process id of its wine process, so that the clean-up ends it.
start_probe() {  # output file, then the probe's arguments
  local out=$1
  shift
  "$wine_run" "$wine_folder" "$probe" "$@" >"$out" 2>"$out.err" &
  background+=($!)
}
wait_for_ready() {  # output file of a background probe
  for _ in $(seq 600); do
    if grep -q '^ready$' "$1" 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  fail "$1: the probe never became ready (its output: [$(cat "$1" 2>/dev/null)], its errors: [$(cat "$1.err" 2>/dev/null)])"
  return 1
}

# A later start hands its request to the first instance.
exchange() {
  local id=com.oru.wine-test.exchange
  start_probe "$work/first.out" first "$id" 2
  local first_pid=$!
  wait_for_ready "$work/first.out" || return 0
  mkdir "$work/каталог"
  local later_out legacy_out
  later_out=$(cd "$work/каталог" && run_probe later "$id" "Привет, мир" "日本語" "" "a|b" 2>"$work/later.err") ||
    fail "later start exited with status $?"
  check_eq "later start" forwarded "$later_out"
  check_eq "later start's standard error" "" "$(cat "$work/later.err")"
  legacy_out=$(run_probe later-legacy "$id" 'C:\dir|C:\prog.exe|--flag') || fail "legacy start exited with status $?"
  check_eq "legacy start" forwarded "$legacy_out"
  wait "$first_pid" || fail "first instance exited with status $?"

  local got expected
  mapfile -t got <"$work/first.out"
  [[ ${got[1]:-} == 'cwd=Z:\'*'\каталог' ]] || fail "working directory: got [${got[1]:-}]"
  [[ ${got[2]:-} == 'arg='*'\oru_instance_guard_probe.exe' ]] || fail "program path: got [${got[2]:-}]"
  expected=(ready "${got[1]:-}" "${got[2]:-}" arg=later "arg=$id" "arg=Привет, мир" arg=日本語 arg= "arg=a|b" end
    'cwd=C:\dir' 'arg=C:\prog.exe' arg=--flag end released)
  check_eq "requests received" "$(printf '%s\n' "${expected[@]}")" "$(printf '%s\n' "${got[@]}")"
  check_eq "first instance's standard error" "" "$(cat "$work/first.out.err")"

  check_eq "start after the first released its guard" first "$(run_probe later "$id")"
}

# A lock without a window leaves the later start unguarded.
lock_only() {
  local id=com.oru.wine-test.lock-only
  start_probe "$work/hold.out" hold-lock "$id" 60000
  wait_for_ready "$work/hold.out" || return 0
  check_eq "start while only the lock exists" unguarded "$(run_probe later "$id")"
}

# A later start gives up on a busy first instance after 10000 ms.
busy() {
  local id=com.oru.wine-test.busy
  start_probe "$work/busy.out" first "$id" 1 15000
  wait_for_ready "$work/busy.out" || return 0
  local busy_out warning
  busy_out=$(run_probe later "$id" 2>"$work/busy-later.err") || fail "later start exited with status $?"
  check_eq "later start" forwarded "$busy_out"
  warning=$(tr -d '\r' <"$work/busy-later.err")
  # One line naming the time-out and the system error (ERROR_TIMEOUT); the error's text is the system's.
  [[ $warning == 'единственный экземпляр: не удалось передать запуск работающему экземпляру за 10000 мс (ошибка 1460'*')' &&
    $warning != *$'\n'* ]] || fail "warning: got [$warning]"
}

case $case_name in
  exchange | lock_only | busy) "$case_name" ;;
  *) echo "unknown case: $case_name" >&2; exit 2 ;;
esac
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
