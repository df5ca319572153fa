# Sourced by the tests that run the whole console under Wine: a fresh 32-bit prefix in $work
# whose COM3 is the pseudo-terminal of the Linux scoreboard simulator ($board), with line
# settings the console never uses itself (9600 baud), so a line left as the console set it shows.
# Needs $root, $work, $board, $driver, $probe and a fail function; sets $boardPid, $line and
# $lineBefore, and defines drive, frames, lineState and portClosed.
"$root/scripts/wine-prefix.sh" "$WINEPREFIX" >/dev/null
stdbuf -oL "$board" --seconds 0 >"$work/board.txt" &
boardPid=$!
for _ in $(seq 1 50); do grep -q '^line: ' "$work/board.txt" 2>/dev/null && break; sleep 0.1; done
line=$(sed -n 's/^line: //p' "$work/board.txt")
[ -n "$line" ] || fail "the scoreboard made no pseudo-terminal"
ln -sfn "$line" "$WINEPREFIX/dosdevices/com3"

# Console output ends its lines in CRLF.
drive() { timeout 60 wine "$driver" "$@" | tr -d "\r"; }
frames() { grep -c '^[0-9]*:' "$work/board.txt" || true; }
# The line's settings as Windows gives them (the DCB), read without changing them.
lineState() { timeout 60 wine "$probe" --state '\\.\COM3' | tr -d "\r"; }
# Fails unless the scoreboard is the only process that still holds the line open.
portClosed() {
  local fd pid
  for fd in /proc/[0-9]*/fd/*; do
    [ "$(readlink "$fd" 2>/dev/null)" = "$line" ] || continue
    pid=${fd#/proc/}; pid=${pid%%/*}
    [ "$pid" = "$boardPid" ] || fail "process $pid still holds $line open $1"
  done
}

stty -F "$line" sane 9600
lineBefore=$(lineState)
[[ $lineBefore == "baud 9600 "* ]] || fail "the line's settings read as '$lineBefore' before the console"
