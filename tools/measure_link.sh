#!/usr/bin/env bash
# Measures the scoreboard link as an operator would run it: the console on a private Xvfb display,
# the scoreboard simulator on a pseudo-terminal mapped as COM3, "3" typed into the port box,
# 启动 clicked, frames counted for SECONDS (default 12), then the window closed.
# Prints the simulator's summary, the game clock's drift and the runtime's handler timings.
#   usage: tools/measure_link.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=$(cd "${1:?usage: measure_link.sh BUILD_DIR [SECONDS]}" && pwd)
seconds=${2:-12}
root=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "${KORVANE_IN_XVFB:-}" ]; then
  KORVANE_IN_XVFB=1 exec "$root/scripts/with-xvfb.sh" "$0" "$build" "$seconds"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
# Its own runtime directory: the simulator's COM3 is this run's alone.
mkdir -m 700 "$work/run" && export XDG_RUNTIME_DIR=$work/run

# Each line stamped with its arrival time, for the drift.
stdbuf -oL "$build/bin/korvane-scoreboard" --map 3 --seconds $((seconds + 4)) |
  while IFS= read -r line; do echo "$EPOCHREALTIME $line"; done >"$work/board.txt" &
board=$!
for _ in $(seq 1 50); do grep -q ' mapped' "$work/board.txt" 2>/dev/null && break; sleep 0.1; done

KORVANE_HANDLER_TIMES=1 "$build/bin/korvane-timer" 2>"$work/console.txt" &
console=$!
source "$root/scripts/console_controls.sh" "$build/bin/korvane-image" "$build/bin/korvane-timer"
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Korvane' | head -n 1)
sleep 0.5
clickControl "$window" $mainWindow 编辑框1 && xdotool type 3  # the port number
clickControl "$window" $mainWindow 按钮5                       # "启动"
clickControl "$window" $mainWindow 按钮1                       # reset the game clock
clickControl "$window" $mainWindow 按钮2                       # run it while sending
sleep "$seconds"
"$build/bin/close-window" "$window"
wait "$console" || true
wait "$board" || true
grep ' frames: ' "$work/board.txt" | cut -d' ' -f2-
"$root/tools/clock_drift.sh" <"$work/board.txt" || true
cat "$work/console.txt"
