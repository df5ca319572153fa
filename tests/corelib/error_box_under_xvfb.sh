#!/usr/bin/env bash
# A runtime error reported by one of two ticking timers, with a display, so that the error box is
# really up: from the report on, no tick may reach the program; once the box is closed, or a
# SIGTERM has closed it, the shut-down runs and the program ends with 1.
#   usage: error_box_under_xvfb.sh PROBE CLOSE_WINDOW
set -uo pipefail
probe=$1 closeWindow=$2
log=$(mktemp)
trap 'rm -f "$log"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null' EXIT
fail() { echo "FAIL: $*" >&2; cat "$log" >&2; exit 1; }

for how in close-window SIGTERM; do
  "$probe" two-timers >"$log" 2>&1 &
  pid=$!
  box=$(timeout 20 xdotool search --sync --onlyvisible --name '^运行时错误$' | head -n 1) || fail "no error box appeared"
  grep -q 'runtime error 1 in routine 0x401e6e0 at position 3' "$log" || fail "the report is not on standard error"
  sleep 1.5 # fifteen intervals of either timer: time enough for ticks that should not come
  if [ "$how" = close-window ]; then
    "$closeWindow" "$box" || fail "could not close the error box"
  else
    kill -s TERM "$pid"
  fi
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "$how: the program did not end after the box closed"
  code=0
  wait "$pid" || code=$?
  pid=
  [ "$code" = 1 ] || fail "$how: exit code $code, not 1"

  after=$(sed -n '/^runtime error/,$p' "$log")
  echo "$after" | grep -q 'timer tick' && fail "$how: ticks reached the program after the report"
  [ "$(grep -c '^shut-down ran$' "$log")" = 1 ] || fail "$how: the shut-down did not run exactly once"
  echo "$after" | grep -q '^shut-down ran$' || fail "$how: the shut-down ran before the report"
  grep -q '^first timer tick 3$' "$log" || fail "$how: the first timer did not reach its third tick"
  echo "error box ended by $how: nothing ran after the report; shut-down ran; exit 1"
done
