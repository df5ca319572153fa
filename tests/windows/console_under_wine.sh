#!/usr/bin/env bash
# The whole Windows console under Wine, on the display the caller gives (with-xvfb.sh): a fresh
# 32-bit prefix whose COM3 is a pseudo-terminal read by the Linux build's scoreboard simulator,
# the windows driven by console_driver.exe. Checks the reset frame, running frames at about ten a
# second, the settings window's spinners and confirm, the keys F1 to F5 and Space, and that closing the main window ends the
# console with status 0, the port closed and its line settings (the DCB, read by serial_probe) as
# they were before the console opened it.
#   console_under_wine.sh SCOREBOARD CONSOLE_EXE DRIVER_EXE PROBE_EXE [SCREENSHOT_DIR]
# CONSOLE_EXE has corelib.rtn beside it. With SCREENSHOT_DIR, both windows are photographed there.
set -euo pipefail
[ $# -ge 4 ] && [ $# -le 5 ] || { echo "usage: console_under_wine.sh SCOREBOARD CONSOLE_EXE DRIVER_EXE PROBE_EXE [SCREENSHOT_DIR]" >&2; exit 2; }
board=$1 console=$2 driver=$3 probe=$4 shots=${5:-}
: "${DISPLAY:?console_under_wine.sh needs a display (run it through with-xvfb.sh)}"
root=$(cd "$(dirname "$0")/../.." && pwd)
main=Korvane篮球计时器模拟工具
settings=设置时间

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
boardPid=
cleanup() {
  [ -n "$boardPid" ] && kill "$boardPid" 2>/dev/null
  timeout 10 wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "console_under_wine: $*" >&2; echo "--- frames seen:" >&2; uniq -c "$work/board.txt" | tail -n 15 >&2; exit 1; }

source "$root/tests/windows/wine_console_line.sh"

# "CLASS x,y TEXT" of the control at x,y of a window's read-out.
shown() { awk -v at="$2" '$2 == at { sub(/^[^ ]+ [^ ]+ ?/, ""); print; exit }' <<<"$1"; }

# The shot clock's reset moves from F3 to G in the registry's [Keys].
timeout 60 wine reg add 'HKCU\Software\Brevon\Qel\Keys' /v ShotReset /d G /f >/dev/null 2>&1
wine "$console" >"$work/console.txt" 2>&1 &
consolePid=$!
drive wait "$main" settext "$main" Edit 1 3 click "$main" 启动 sleep 500 \
  click "$main" 重置 1 click "$main" 重置 2 sleep 500 || fail "could not start transmission"
read=$(drive read "$main")
# 标签1 (hidden) holds the text of the frame last built.
[ "$(shown "$read" 184,192)" = "00 00 0A 01 00 0E 00 AB CD " ] || fail "after the resets the frame is '$(shown "$read" 184,192)'"
# The board shows that frame as 1 minute 10 seconds, shot clock 14.
[ "$(tail -n 1 "$work/board.txt")" = "1:10.0 14.0" ] || fail "the board's last frame after the resets is not 1:10.0 14.0"
[ -n "$shots" ] && import -window root "$shots/main-window-wine.png"

# Run the game clock (the second 开始/停止 in creation order: 按钮2) for three seconds.
counted=$(frames)
drive click "$main" 开始/停止 2 sleep 3000 click "$main" 开始/停止 2 sleep 300 || fail "could not run the clock"
running=$(tail -n +"$((counted + 1))" "$work/board.txt" | grep '^[0-9]*:')
count=$(wc -l <<<"$running")
distinct=$(cut -d' ' -f1 <<<"$running" | sort -u | wc -l)
# About ten frames a second: 33 over 3.3 s; the bounds only catch a rate gone wrong.
[ "$count" -ge 24 ] && [ "$count" -le 42 ] || fail "$count frames in about 3.3 s of running"
[ "$distinct" -ge 20 ] || fail "the game clock took only $distinct values while running"
sort -r -c <<<"$(cut -d' ' -f1 <<<"$running" | uniq)" 2>/dev/null || fail "the game clock did not only count down"

# Settings: spinners set the values (up-down controls in creation order: 调节器5 .. 调节器1).
drive click "$main" 设置 wait "$settings" \
  spin "$settings" 5 up sleep 150 spin "$settings" 5 up sleep 150 spin "$settings" 3 up sleep 150 \
  spin "$settings" 2 up sleep 150 spin "$settings" 2 up sleep 150 spin "$settings" 2 up sleep 150 \
  spin "$settings" 2 down sleep 150 spin "$settings" 1 up sleep 300 || fail "could not use the settings window"
read=$(drive read "$settings")
values="$(shown "$read" 24,32) $(shown "$read" 140,32) $(shown "$read" 256,32) $(shown "$read" 82,112) $(shown "$read" 198,112)"
[ "$values" = "2 0 1 2 1" ] || fail "the settings window shows '$values' after the spinners, not '2 0 1 2 1'"
[ -n "$shots" ] && import -window root "$shots/settings-window-wine.png"
drive click "$settings" 确认 gone "$settings" sleep 500 || fail "confirm did not close the settings window"
read=$(drive read "$main")
clocks="$(shown "$read" 24,56):$(shown "$read" 90,56).$(shown "$read" 176,56) $(shown "$read" 46,120).$(shown "$read" 134,120)"
[ "$clocks" = "2:0.1 2.1" ] || fail "the main window shows $clocks after confirm, not 2:0.1 2.1"
[ "$(tail -n 1 "$work/board.txt")" = "2:00.1 2.1" ] || fail "the board's last frame after confirm is not 2:00.1 2.1"

# Keys: F1 and G (from the registry) reset, F2 / Space and F4 run and stop, F3 no longer resets,
# F5 opens the settings window, where no key clicks anything. Posted to the control with the
# focus (the port box may have it).
drive key "$main" 0x70 key "$main" 0x47 sleep 400 || fail "could not press F1 and G"
[ "$(tail -n 1 "$work/board.txt")" = "1:10.0 14.0" ] || fail "F1 and G did not reset both clocks"
drive key "$main" 0x71 sleep 1500 key "$main" 0x20 key "$main" 0x73 sleep 1000 key "$main" 0x73 sleep 400 ||
  fail "could not press F2, Space and F4"
keyed=$(tail -n 1 "$work/board.txt")
sleep 0.5
[ "$(tail -n 1 "$work/board.txt")" = "$keyed" ] || fail "Space or F4 did not stop a clock"
game=${keyed% *} shot=${keyed#* }
[[ $game == 1:0[89].* ]] || fail "F2 then Space left the game clock at $game, not about 1.5 s below 1:10.0"
[[ $shot == 1[23].* ]] || fail "F4 twice left the shot clock at $shot, not about 1 s below 14.0"
drive key "$main" 0x72 sleep 400 || fail "could not press F3"
[ "$(tail -n 1 "$work/board.txt")" = "$keyed" ] || fail "F3 reset the shot clock though [Keys] gave its reset to G"
drive key "$main" 0x74 wait "$settings" key "$settings" 0x70 sleep 400 || fail "F5 did not open the settings window"
[ "$(tail -n 1 "$work/board.txt")" = "$keyed" ] || fail "F1 reset the game clock while the settings window was up"
drive close "$settings" gone "$settings" || fail "could not close the settings window"

# Closing the main window ends the console with status 0 and the port closed.
drive close "$main" || fail "could not close the main window"
timeout 30 tail --pid="$consolePid" -f /dev/null || fail "the console did not end after its window closed"
status=0
wait "$consolePid" || status=$?
[ "$status" -eq 0 ] || fail "the console ended with status $status"
portClosed "after the console ended"
# The console ran the line at 19200 baud (the board read its frames) and put it back on close.
lineAfter=$(lineState)
[ "$lineAfter" = "$lineBefore" ] || fail "the line's settings are '$lineAfter' after the console, not '$lineBefore'"
echo "console under Wine: reset frame, $count frames in 3.3 s running ($distinct clock values), settings 2:00.1 2.1, keys, exit 0, port closed, line settings back"
