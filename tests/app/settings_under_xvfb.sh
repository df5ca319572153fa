#!/usr/bin/env bash
# Starts the console on the current X display, opens the time-setting dialog with 设置, sets
# 7:45.3 and 15.6 with real clicks on the spinner arrows, confirms, and checks from the runtime's
# property trace that the main window's displays now show those values. Then closes the console
# as a user would: exit code 0.
set -euo pipefail
exe=$1 closeWindow=$2 shots=$3
mkdir -p "$shots"
source "$(dirname "$0")/console_session.sh"
startConsole "$exe" KORVANE_TRACE_PROPERTIES=1

# 按钮6 (设置) at (248, 152), 80 x 32.
xdotool mousemove --window "$main" 288 168 click 1
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^设置时间$' | head -n 1) \
  || fail "the settings dialog did not appear"
sleep 0.5

read -r x y w h < <(xwininfo -id "$dialog" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
  /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')
echo "dialog $dialog at ($x, $y), $w x $h"
[ "$w" = 380 ] && [ "$h" = 250 ] || fail "dialog is $w x $h, not 380 x 250"
import -window root "$shots/settings-dialog.png"

# Each spinner is 40 x 48: the upper half steps up, the lower half down. Clicks come quickly
# enough to pair into double clicks, and each must still count once.
spin() { # left top up|down count
    local dy=12
    [ "$3" = down ] && dy=36
    xdotool mousemove --window "$dialog" $(($1 + 20)) $(($2 + dy)) click --repeat "$4" --delay 80 1
}
spin 63 32 up 8;    spin 63 32 down 1    # minutes: 8, then 7
spin 179 32 up 46;  spin 179 32 down 1   # seconds: 46, then 45
spin 295 32 down 2; spin 295 32 up 4; spin 295 32 down 1 # tenths: stays 0, 4, then 3
spin 122 112 up 16; spin 122 112 down 1  # shot seconds: 16, then 15
spin 237 112 up 7;  spin 237 112 down 1  # shot tenths: 7, then 6
sleep 0.3
import -window root "$shots/settings-dialog-set.png"

# 确认 at (136, 184), 80 x 32.
xdotool mousemove --window "$dialog" 176 200 click 1
for _ in $(seq 1 50); do
    xdotool search --onlyvisible --name '^设置时间$' >/dev/null 2>&1 || break
    sleep 0.1
done
xdotool search --onlyvisible --name '^设置时间$' >/dev/null 2>&1 && fail "the dialog did not close on 确认"
sleep 0.3
import -window root "$shots/after-settings.png"

# The last text written to each display, by unit id.
lastWritten() {
    grep -a "^property 0x52010001/$1 8 = " "$log" | tail -n 1 | sed -e 's/^[^=]*= "//' -e 's/"$//'
}
expect() { # unit name value
    local got
    got=$(lastWritten "$1")
    [ "$got" = "$3" ] || fail "$2 shows '$got', not '$3'"
}
expect 0x16010002 节分 7
expect 0x16010003 节秒 45
expect 0x16010004 节跑秒 3
expect 0x16010005 进攻秒 15
expect 0x16010006 进攻跑秒 6

closeConsole "$closeWindow"
echo "displays show 7:45.3 and 15.6; console ended with exit code 0; screenshots in $shots"
grep -a '^property 0x52010001/0x1601000[2-6] ' "$log" | tail -n 5
