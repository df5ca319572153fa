#!/usr/bin/env bash
# Runs the console from the keyboard under Xvfb against the scoreboard printer on a
# pseudo-terminal, and reads back from the frames what each key did:
#   F1/F3 reset both clocks, F2/F4 start them, Space stops the game clock even with a button
#   focused, Space in the port box starts it without being typed there, F5 opens the settings
#   window and keys do nothing while it is up (Space clicks none of its buttons); then, with
#   [Keys] remapped, the new key works and the old one does not, and an entry that does not
#   parse, one naming no action and a letter bound alone are each told once.
set -euo pipefail
exe=$1 closeWindow=$2 scoreboard=$3
source "$(dirname "$0")/console_session.sh"

startScoreboard "$scoreboard"
mkdir -p "$XDG_CONFIG_HOME/Brevon"

startConsole "$exe"
startSending

m=$(mark); key F1 F3; sleep 0.5
since "$m" | grep -qx '1:10.0 14.0' || fail "F1 and F3 did not give the reset frame: $(lastFrame)"

m=$(mark); key F2 F4; sleep 1.2
read -r game shot < <(tenths "$(lastFrame)")
[ "$game" -lt 700 ] && [ "$shot" -lt 140 ] || fail "F2 and F4 did not start both clocks: $(lastFrame)"
echo "running after F2 F4: $(lastFrame)"

# The focus sits on 按钮5 after the click; Space must still go to the game clock, not click it.
key space; sleep 0.4
m=$(mark); sleep 0.6
read -r game1 shot1 < <(tenths "$(since "$m" | head -n 1)")
read -r game2 shot2 < <(tenths "$(since "$m" | tail -n 1)")
[ "$game1" = "$game2" ] || fail "Space did not stop the game clock: $game1 then $game2 tenths"
[ "$shot2" -lt "$shot1" ] || fail "the shot clock stopped with the game clock"
echo "game clock stopped at $game2 tenths, shot clock still running"

# Space in the port box: the game clock starts and the box still names COM3, which the next
# start of transmission proves by reaching the port again.
clickBox
m=$(mark); key space; sleep 0.8
read -r game3 _ < <(tenths "$(since "$m" | tail -n 1)")
[ "$game3" -lt "$game2" ] || fail "Space in the port box did not start the game clock"
clickSend # 停止
m=$(mark); clickSend; sleep 0.6 # 启动 again, "COM" + the box's text
[ -n "$(since "$m")" ] || fail "no frames after restarting: Space was typed into the port box"
echo "Space in the port box started the game clock; the box still reads 3"

# F5 opens the settings window; while it is up F1 does not reset the game clock, and Space,
# pressed by habit, neither reaches the focused 确认 (which would copy the boxes' zeros into both
# clocks and close the window) nor anything else.
key F5
dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^设置时间$' | head -n 1) \
    || fail "F5 did not open the settings window"
m=$(mark)
key F1
xdotool key --window "$main" F1
key space F2 F4
sleep 0.6
since "$m" | grep -q '^1:10.0 ' && fail "F1 reset the game clock while the settings window was up"
since "$m" | grep -q '^0:00.0 0.0$' && fail "Space in the settings window set both clocks to zero"
xdotool search --onlyvisible --name '^设置时间$' >/dev/null || fail "Space closed the settings window"
read -r game4 shot4 < <(tenths "$(since "$m" | tail -n 1)")
[ "$game4" -lt "$game3" ] && [ "$shot4" -lt "$shot2" ] || fail "keys in the settings window stopped a clock"
"$closeWindow" "$dialog"
for _ in $(seq 1 30); do xdotool search --onlyvisible --name '^设置时间$' >/dev/null 2>&1 || break; sleep 0.1; done
echo "F5 opened the settings window; F1, Space, F2 and F4 did nothing meanwhile"
closeConsole "$closeWindow"

# Remapped: G resets the game clock, F1 no longer does; the unparsable entry keeps F3.
# An entry naming no action is told once and ignored; G can no longer be typed, which is told once.
printf '[Keys]\nGameReset=G\nShotReset=Ctrl+Nowhere\nGameRest=F6\n' >>"$XDG_CONFIG_HOME/Brevon/Qel.conf"
startConsole "$exe"
startSending
m=$(mark); key F1; sleep 0.5
since "$m" | grep -q '^1:10.0 ' && fail "F1 still resets the game clock after GameReset=G"
m=$(mark); key g F3; sleep 0.5
since "$m" | grep -qx '1:10.0 14.0' || fail "G and F3 did not give the reset frame: $(lastFrame)"
closeConsole "$closeWindow"
for told in 'ShotReset=Ctrl+Nowhere' '\[Keys\] GameRest: no action' 'GameReset=G: G can no longer be typed'; do
    complaints=$(grep -c "$told" "$log" || true)
    [ "$complaints" = 1 ] || fail "\"$told\" was told $complaints times, not once"
done
grep '\[Keys\]' "$log"
echo "remapped key works, default key does not"

# A settings file that cannot be read leaves every default key and is told once, not per action.
rm "$XDG_CONFIG_HOME/Brevon/Qel.conf"
mkfifo "$XDG_CONFIG_HOME/Brevon/Qel.conf"
startConsole "$exe"
closeConsole "$closeWindow"
refusals=$(grep -c 'a pipe, not a regular file' "$log" || true)
[ "$refusals" = 1 ] || fail "the unusable settings file was told $refusals times at start, not once"
echo "an unusable settings file is told once"
