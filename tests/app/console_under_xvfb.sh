#!/usr/bin/env bash
# Starts the console on the current X display, checks its window, clicks the game clock's reset
# and start buttons, takes screenshots and closes the window as a user would: exit code 0.
set -euo pipefail
exe=$1 closeWindow=$2 shots=$3
mkdir -p "$shots"
source "$(dirname "$0")/console_session.sh"
startConsole "$exe"
window=$main

read -r x y w h < <(xwininfo -id "$window" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
  /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')
echo "window $window at ($x, $y), $w x $h"
[ "$w" = 465 ] && [ "$h" = 250 ] || fail "window is $w x $h, not 465 x 250"
[ "$x" = 50 ] && [ "$y" = 50 ] || fail "window is at ($x, $y), not (50, 50)"

import -window root "$shots/main-window.png"

# 按钮1 resets the game clock, 按钮2 starts and stops it.
clickControl "$window" $mainWindow 按钮1
sleep 0.3
import -window root "$shots/after-reset.png"
clickControl "$window" $mainWindow 按钮2
sleep 1.2
import -window root "$shots/running.png"
clickControl "$window" $mainWindow 按钮2

differs() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" != 0 ]; }
differs "$shots/main-window.png" "$shots/after-reset.png" || fail "reset changed nothing on the screen"
differs "$shots/after-reset.png" "$shots/running.png" || fail "the running clock did not change the screen"

closeConsole "$closeWindow"
echo "console ended with exit code 0; screenshots in $shots"
cat "$log"
