#!/usr/bin/env bash
# A long run of the console as an operator would leave it: on a private Xvfb display, the
# scoreboard simulator on a pseudo-terminal mapped as COM3, transmission on for the whole run,
# both clocks reset every 5 s (before the shot clock's 14 s can run out) and stopped and started again every minute.
# Prints the console's memory (RSS) at the start and the end, the frames the simulator counted
# against the frames 10 Hz makes over the time it saw frames, the longest gap between frames, and
# the console's own handler timings and serial write counts.
#   usage: tools/soak/soak.sh BUILD_DIR [MINUTES]     (default 30)
set -euo pipefail
usage() { echo "usage: soak.sh BUILD_DIR [MINUTES]   (MINUTES: 1 to 1440, default 30)"; }
case "${1:-}" in
  -h|--help) usage; exit 0 ;;
  '') usage >&2; exit 2 ;;
esac
[ $# -le 2 ] || { usage >&2; exit 2; }
minutes=${2:-30}
[[ "$minutes" =~ ^[0-9]+$ ]] && [ "$minutes" -ge 1 ] && [ "$minutes" -le 1440 ] \
  || { echo "soak: MINUTES must be a whole number from 1 to 1440" >&2; exit 2; }
build=$(cd "$1" && pwd) || { echo "soak: no build directory $1" >&2; exit 2; }
for exe in korvane-timer korvane-scoreboard korvane-image close-window; do
  [ -x "$build/bin/$exe" ] || { echo "soak: $build/bin/$exe is missing; build it first" >&2; exit 2; }
done
root=$(cd "$(dirname "$0")/../.." && pwd)

if [ -z "${KORVANE_IN_XVFB:-}" ]; then
  KORVANE_IN_XVFB=1 exec "$root/scripts/with-xvfb.sh" "$0" "$@"
fi

seconds=$((minutes * 60))
work=$(mktemp -d)
board='' console=''
cleanup() {
  [ -n "$console" ] && kill "$console" 2>/dev/null || true
  [ -n "$board" ] && kill "$board" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config
# Its own runtime directory: the simulator's COM3 is this run's alone.
mkdir -m 700 "$work/run" && export XDG_RUNTIME_DIR=$work/run

rssKb() { ps -o rss= -p "$1" 2>/dev/null | tr -d ' ' || true; }
source "$root/scripts/console_controls.sh" "$build/bin/korvane-image" "$build/bin/korvane-timer"
click() { clickControl "$window" $mainWindow "$1"; }
# Control centres in the main window's client area, from its layout.
resetGame() { click 按钮1; }
toggleGame() { click 按钮2; }
resetShot() { click 按钮4; }
toggleShot() { click 按钮3; }

"$build/bin/korvane-scoreboard" --map 3 --seconds $((seconds + 20)) --quiet >"$work/board.txt" &
board=$!
for _ in $(seq 1 50); do grep -q '^mapped' "$work/board.txt" 2>/dev/null && break; sleep 0.1; done
grep -q '^mapped' "$work/board.txt" || { echo "soak: the simulator did not map COM3" >&2; exit 1; }

KORVANE_HANDLER_TIMES=1 "$build/bin/korvane-timer" 2>"$work/console.txt" &
console=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Korvane' | head -n 1)
[ -n "$window" ] || { echo "soak: the console's window did not appear" >&2; exit 1; }
sleep 0.5
click 编辑框1; xdotool type 3   # the port number
click 按钮5                      # "启动"
resetGame; resetShot; toggleGame; toggleShot
started=$(date +%s)
sleep 5
rssStart=$(rssKb "$console")
rssMax=$rssStart
echo "soak: $minutes min from $(date -u +%H:%M:%S) UTC; console pid $console, RSS at start ${rssStart} kB"

elapsed=5
while [ "$elapsed" -lt "$seconds" ]; do
  sleep 5
  elapsed=$(( $(date +%s) - started ))
  kill -0 "$console" 2>/dev/null || { echo "soak: the console ended after ${elapsed} s" >&2; cat "$work/console.txt" >&2; exit 1; }
  resetGame; resetShot
  if [ $((elapsed / 60)) -ne $(((elapsed - 5) / 60)) ]; then
    toggleGame; toggleShot; sleep 1; toggleGame; toggleShot
  fi
  rss=$(rssKb "$console")
  [ -n "$rss" ] && [ "$rss" -gt "$rssMax" ] && rssMax=$rss
done
rssEnd=$(rssKb "$console")
click 按钮5 # "停止": transmission off before the window closes
sleep 1
"$build/bin/close-window" "$window"
code=0
wait "$console" || code=$?
console=''
wait "$board" || true
board=''

summary=$(grep '^frames:' "$work/board.txt" || true)
echo "console exit code $code; RSS at start ${rssStart} kB, at end ${rssEnd} kB, highest ${rssMax} kB"
if [[ "$summary" =~ ^frames:\ ([0-9]+)\ over\ ([0-9.]+)\ s.*longest\ gap\ ([0-9.]+)\ ms.*skipped\ ([0-9]+) ]]; then
  counted=${BASH_REMATCH[1]} span=${BASH_REMATCH[2]} gap=${BASH_REMATCH[3]} skipped=${BASH_REMATCH[4]}
  expected=$(awk -v s="$span" 'BEGIN { printf "%d", s * 10 + 1 }')
  echo "frames: $counted counted, $expected expected over $span s at 10 Hz; longest gap $gap ms; bytes skipped $skipped"
else
  echo "soak: the simulator printed no summary" >&2
fi
echo "simulator: $summary"
cat "$work/console.txt"
