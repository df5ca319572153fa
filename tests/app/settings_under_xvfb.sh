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

clickControl "$main" $mainWindow 按钮6 # 设置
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
spin() { # spinner up|down count
    local left top width height dy
    read -r left top width height < <(controlBox $settingsWindow "$1")
    dy=$((height / 4))
    [ "$2" = down ] && dy=$((height * 3 / 4))
    xdotool mousemove --window "$dialog" $((left + width / 2)) $((top + dy)) click --repeat "$3" --delay 80 1
}
spin 调节器1 up 8;    spin 调节器1 down 1    # minutes: 8, then 7
spin 调节器2 up 46;   spin 调节器2 down 1    # seconds: 46, then 45
spin 调节器3 down 2;  spin 调节器3 up 4; spin 调节器3 down 1 # tenths: stays 0, 4, then 3
spin 调节器4 up 16;   spin 调节器4 down 1    # shot seconds: 16, then 15
spin 调节器5 up 7;    spin 调节器5 down 1    # shot tenths: 7, then 6
sleep 0.3
import -window root "$shots/settings-dialog-set.png"

clickControl "$dialog" $settingsWindow 按钮1 # 确认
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
