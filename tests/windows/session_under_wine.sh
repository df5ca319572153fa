#!/usr/bin/env bash
# The console's session under Wine, on the display the caller gives (with-xvfb.sh), in a fresh
# 32-bit prefix whose COM3 is a pseudo-terminal read by the Linux build's scoreboard simulator,
# with tray_stand_in owning the notification area's window (Shell_TrayWnd) in the shell's place:
#  - a [Keys] value in the registry that names no action is told once on standard error and once
#    as a balloon;
#  - the end of the user's session (WM_QUERYENDSESSION, then WM_ENDSESSION) while sending ends
#    the console with status 0, the port closed with the line settings it had before, and the
#    notification icon removed;
#  - the pseudo-terminal closed under the console while it sends is told as a lost port, on
#    standard error and as a balloon with the same title and text as on Linux, and transmission
#    stops (the button reads 启动 again). That run also asks for the property trace and the
#    handler times, which must show the button's texts and the serial writes counted.
#   session_under_wine.sh SCOREBOARD CONSOLE_EXE DRIVER_EXE TRAY_EXE PROBE_EXE
set -euo pipefail
case ${1:-} in -h|--help) echo "usage: session_under_wine.sh SCOREBOARD CONSOLE_EXE DRIVER_EXE TRAY_EXE PROBE_EXE"; exit 0 ;; esac
[ $# -eq 5 ] || { echo "usage: session_under_wine.sh SCOREBOARD CONSOLE_EXE DRIVER_EXE TRAY_EXE PROBE_EXE" >&2; exit 2; }
board=$1 console=$2 driver=$3 tray=$4 probe=$5
: "${DISPLAY:?session_under_wine.sh needs a display (run it through with-xvfb.sh)}"
root=$(cd "$(dirname "$0")/../.." && pwd)
main=Korvane篮球计时器模拟工具

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
boardPid= trayPid= consolePid=
cleanup() {
  [ -n "$boardPid" ] && kill "$boardPid" 2>/dev/null
  timeout 10 wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "session_under_wine: $*" >&2
  echo "--- console's standard error:" >&2; cat "$work/console.txt" >&2 2>/dev/null || true
  echo "--- notification area:" >&2; cut -c1-300 "$work/tray.txt" >&2 2>/dev/null || true
  exit 1
}
said() { tr -d "\r" <"$work/console.txt"; }
# Each notification-area message as tray_stand_in printed it.
balloons() { grep -F "\"$1\"" "$work/tray.txt" || true; }
startConsole() {
  env "$@" wine "$console" >"$work/console.txt" 2>&1 &
  consolePid=$!
  drive wait "$main" sleep 500 || fail "the console's window did not show"
}
startSending() {
  local counted
  counted=$(frames)
  drive settext "$main" Edit 1 3 click "$main" 启动 sleep 1000 || fail "could not start transmission"
  [ "$(frames)" -gt "$counted" ] || fail "no frames arrived after 启动"
}
endsWithin() {
  timeout "$1" tail --pid="$consolePid" -f /dev/null || return 1
  local status=0
  wait "$consolePid" || status=$?
  [ "$status" -eq 0 ] || fail "the console ended with status $status"
}

source "$root/tests/windows/wine_console_line.sh"

wine "$tray" 240 >"$work/tray.txt" 2>&1 &
trayPid=$!
for _ in $(seq 1 100); do grep -q '^ready' "$work/tray.txt" 2>/dev/null && break; sleep 0.1; done
grep -q '^ready' "$work/tray.txt" || fail "tray_stand_in did not start"

# A [Keys] value that names no action: told once, on standard error and as one balloon.
timeout 60 wine reg add 'HKCU\Software\Brevon\Qel\Keys' /v GameRest /d G /f >/dev/null 2>&1
startConsole
told='[Keys] GameRest: no action of that name'
[ "$(said | grep -cF "$told")" -eq 1 ] || fail "standard error does not tell GameRest once"
[ "$(balloons 'Key settings not used as written' | wc -l)" -eq 1 ] || fail "no single balloon about the keys"
balloons 'Key settings not used as written' | grep -qF "\"$told (there are " || fail "the keys' balloon lacks the complaint"

# The end of the user's session while sending.
startSending
drive endsession "$main" >/dev/null || fail "could not end the session"
endsWithin 20 || fail "the console did not end with the user's session"
said | grep -qxF "korvane: the end of the user's session: ending as if the window were closed" ||
  fail "the console did not say why it ended"
portClosed "after the session's end"
after=$(lineState)
[ "$after" = "$lineBefore" ] || fail "the line's settings are '$after' after the session's end, not '$lineBefore'"
# What a DCB says, the terminal says too; its other modes are the system's own business.
[ "$(stty -F "$line" speed)" = 9600 ] || fail "the line runs at $(stty -F "$line" speed) baud after the session's end"
# Under Wine dwData is the Shell_NotifyIcon message: 2 is NIM_DELETE.
grep -q '^copydata 2:' "$work/tray.txt" || fail "the notification icon was not removed at the end"
echo "ok: the end of the session: status 0, port closed, line settings back, icon removed"

# The pseudo-terminal closes under the console while it sends.
timeout 60 wine reg delete 'HKCU\Software\Brevon\Qel\Keys' /f >/dev/null 2>&1 || true
startConsole KORVANE_TRACE_PROPERTIES=1 KORVANE_HANDLER_TIMES=1
startSending
kill "$boardPid"
wait "$boardPid" 2>/dev/null || true
boardPid=
for _ in $(seq 1 50); do said | grep -q '^lost COM3' && break; sleep 0.1; done
said | grep -qE '^lost COM3( \([^)]*\))?: the device went away \(.+\)$' ||
  fail "standard error does not tell the lost port"
[ "$(said | grep -c '^lost COM3')" -eq 1 ] || fail "the lost port was told more than once"
body=$(said | sed -n 's/^lost //p')
for _ in $(seq 1 50); do [ -n "$(balloons 'Serial port COM3 was lost')" ] && break; sleep 0.1; done
balloons 'Serial port COM3 was lost' | grep -qF "\"$body\"" || fail "no balloon 'Serial port COM3 was lost' with '$body'"
sleep 0.5
read=$(drive read "$main")
grep -qx 'Button 184,8 启动' <<<"$read" || fail "transmission did not stop: the button does not read 启动"
drive close "$main" >/dev/null || fail "could not close the main window"
endsWithin 30 || fail "the console did not end after its window closed"
button=$(said | sed -nE 's/^property 0x[0-9A-F]{8}\/0x[0-9A-F]{8} [0-9]+ = "(启动|停止)"$/\1/p')
[ "$(head -n 1 <<<"$button")" = 停止 ] && [ "$(tail -n 1 <<<"$button")" = 启动 ] ||
  fail "the property trace does not show the button going from 停止 back to 启动"
said | grep -qE '^handler 0x[0-9A-F]{4}: [0-9]+ calls, mean ' || fail "no handler times at the end"
said | grep -qE '^serial writes: [1-9][0-9]* whole, [0-9]+ dropped' || fail "no serial writes counted"
echo "ok: a lost port: told on standard error and as a balloon, transmission stopped; trace and handler times"
