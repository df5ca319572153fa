#!/usr/bin/env bash
# Holds each start/stop key down long enough for it to repeat (key down, 1.2 s, key up), from a
# stopped clock and with two CPU hogs running, and reads back from the frames that every hold
# started its clock: a repeat taken for a new press would have stopped it again.
#   held_keys_under_xvfb.sh EXE CLOSE_WINDOW SCOREBOARD [HOLDS_PER_KEY]
set -euo pipefail
exe=$1 closeWindow=$2 scoreboard=$3 holds=${4:-4}
source "$(dirname "$0")/console_session.sh"

board= hogs=()
cleanup() {
    for hog in "${hogs[@]}"; do kill "$hog" 2>/dev/null || true; done
    [ -z "$board" ] || stopScoreboard
}
trap cleanup EXIT
for _ in 1 2; do
    timeout 600 sh -c 'while :; do :; done' &
    hogs+=($!)
done

startScoreboard "$scoreboard"
startConsole "$exe"
startSending

# Whether a clock counts: its tenths fall from one frame to the next within 0.6 s. Asked only
# once what a key did has settled (a reset seen mid-way jumps up, never down).
runs() { # game|shot
    local m column
    sleep 0.4
    m=$(mark); sleep 0.6
    [ "$(since "$m" | wc -l)" -ge 2 ] || fail "fewer than two frames in 0.6 s"
    column=1; [ "$1" = shot ] && column=2
    since "$m" | while read -r frame; do tenths "$frame"; done |
        awk -v c="$column" 'NR > 1 && $c < last { fell = 1 } { last = $c } END { exit !fell }'
}

failures=0
holdKey() { # key clock resetKey
    local name=$1 clock=$2 reset=$3 started=0 i
    for i in $(seq 1 "$holds"); do
        key "$reset"
        if runs "$clock"; then
            key "$name"
            runs "$clock" && fail "a tap of $name did not stop the $clock clock"
        fi
        xdotool keydown "$name"; sleep 1.2; xdotool keyup "$name"
        if runs "$clock"; then started=$((started + 1)); fi
    done
    echo "$name: $started of $holds holds left the $clock clock running"
    [ "$started" = "$holds" ] || failures=$((failures + 1))
}
holdKey F2 game F1
holdKey space game F1
holdKey F4 shot F3
closeConsole "$closeWindow"
[ "$failures" = 0 ] || fail "a held key clicked more than once"
