#!/usr/bin/env bash
# The scoreboard's window under Xvfb, fed by the real console over a pseudo-terminal: it shows
# "no signal" before any frame, follows the running clocks, stands still while they are
# stopped, goes back to "no signal" once transmission stops, and fills the screen on F11.
# Screenshots of each stage are left in the screenshot folder.
set -euo pipefail
exe=$1 closeWindow=$2 scoreboard=$3 shots=$4
mkdir -p "$shots"
source "$(dirname "$0")/../app/console_session.sh"

export XDG_CONFIG_HOME=$(mktemp -d)
# Its own runtime directory: the simulator's COM3 is this test's alone.
export XDG_RUNTIME_DIR=$(mktemp -d)
out=$(mktemp) err=$(mktemp)
board=
cleanup() { [ -n "$board" ] && kill "$board" 2>/dev/null; rm -rf "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$out" "$err"; }
trap cleanup EXIT

"$scoreboard" --map 3 --display >"$out" 2>"$err" &
board=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Scoreboard /dev/' | head -n 1) \
    || fail "the scoreboard window did not appear"
grep -q '^mapped COM3' "$out" || fail "the scoreboard did not map COM3"
# Clear of the console's window at (50, 50), 465 x 250: a screenshot of a window shows whatever
# lies over it.
xdotool windowmove --sync "$window" 300 340
sleep 0.5

# The digits only, without the status line under them.
digits() { import -window "$window" "$shots/$1.png"; convert "$shots/$1.png" -crop 100%x84%+0+0 +repage "$shots/$1-digits.png"; }
same() { [ "$(compare -metric AE "$shots/$1-digits.png" "$shots/$2-digits.png" null: 2>&1 || true)" = 0 ]; }
# The last link state told on standard error.
linkState() { grep -xE 'signal|no signal' "$err" | tail -n 1 || true; }

digits board-no-signal-at-start
[ "$(linkState)" = "" ] || [ "$(linkState)" = "no signal" ] || fail "link state '$(linkState)' before any frame"

startConsole "$exe"
clickControl "$main" $mainWindow 编辑框1
xdotool type --delay 50 3
clickControl "$main" $mainWindow 按钮5 # 启动
sleep 0.3
xdotool key F1 F3 F2 F4
sleep 0.8
[ "$(linkState)" = signal ] || fail "the board did not see the signal: '$(linkState)'"
digits board-running-1
sleep 1
digits board-running-2
same board-running-1 board-running-2 && fail "the board did not follow the running clocks"

xdotool key F2 F4
sleep 0.5
digits board-stopped-1
sleep 1
digits board-stopped-2
same board-stopped-1 board-stopped-2 || fail "the board changed while both clocks stood still"
same board-running-2 board-stopped-1 && fail "the board shows the same as while running"

clickControl "$main" $mainWindow 按钮5 # 停止
sleep 0.8
[ "$(linkState)" = "no signal" ] || fail "no 'no signal' after the frames stopped: '$(linkState)'"
digits board-no-signal-after
same board-stopped-2 board-no-signal-after && fail "the board looks the same without a signal"
closeConsole "$closeWindow"

# F11 fills the screen, to serve as the display of a second one; Esc gives the window back.
size() { xwininfo -id "$window" | awk '/Width:/{w=$NF} /Height:/{h=$NF} END{print w "x" h}'; }
xdotool mousemove --window "$window" 100 100 key F11
sleep 0.6
[ "$(size)" = 1024x768 ] || fail "F11 left the board at $(size), not the screen's 1024x768"
import -window root "$shots/board-full-screen.png"
xdotool key Escape
sleep 0.6
[ "$(size)" = 640x400 ] || fail "Esc left the board at $(size), not 640x400"

"$closeWindow" "$window"
for _ in $(seq 1 50); do kill -0 "$board" 2>/dev/null || break; sleep 0.1; done
code=0
wait "$board" || code=$?
board=
[ "$code" = 0 ] || fail "the scoreboard ended with $code after its window closed"
grep -E '^frames: [0-9]+ over [0-9.]+ s, [0-9.]+ frames/s, longest gap [0-9.]+ ms, bytes skipped 0$' "$out" \
    || fail "no summary line after the window closed"
echo "link states: $(grep -xE 'signal|no signal' "$err" | paste -sd,)"
echo "board followed the clocks, stood still, showed no signal; screenshots in $shots"
