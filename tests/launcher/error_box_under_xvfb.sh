#!/usr/bin/env bash
# A launcher with no runtime: the error box appears, Return closes it, and the process ends
# with 255 and the message on standard error.
set -euo pipefail
launcher=$1 errorBox=$2 shots=$3
mkdir -p "$shots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
line='Error: Not found the kernel library or the kernel library is invalid!'
fail() { echo "FAIL: $*" >&2; [ -f "$work/log" ] && cat "$work/log" >&2; exit 1; }

cp "$launcher" "$errorBox" "$work/"
XDG_CONFIG_HOME=$work/config "$work/korvane-timer" 2>"$work/log" &
pid=$!
box=$(timeout 20 xdotool search --sync --onlyvisible --name '^Error$' | head -n 1) || fail "no box with caption Error"
sleep 0.5
import -window root "$shots/launcher-error-box.png"
kill -0 "$pid" 2>/dev/null || fail "the launcher ended without waiting for the box"
xdotool windowfocus --sync "$box"
xdotool key Return
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "Return did not close the box"; }
code=0
wait "$pid" || code=$?
[ "$code" = 255 ] || fail "exit code $code, not 255"
grep -qxF "$line" "$work/log" || fail "the message is not on standard error"
echo "error box shown and closed with Return: exit code 255; screenshot $shots/launcher-error-box.png"
