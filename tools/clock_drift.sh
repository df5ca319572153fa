#!/usr/bin/env bash
# Reads the scoreboard simulator's frame lines, each prefixed with its arrival time in seconds
# ("1765630000.123456 1:09.8 14.0"), and prints how far the game clock drifted from the wall clock
# between the first and the last step down of its value (a reset steps it up and is left out). Frames come every 100 ms, so each end is
# known to a tenth: the figure's resolution is about ±0.1 s.
#   usage: tools/clock_drift.sh < TIMESTAMPED_FRAMES
set -euo pipefail
case ${1:-} in -h|--help) echo "usage: clock_drift.sh < TIMESTAMPED_FRAMES"; exit 0 ;; esac
[ $# -eq 0 ] || { echo "usage: clock_drift.sh < TIMESTAMPED_FRAMES" >&2; exit 2; }
awk '
  $2 ~ /^[0-9]+:[0-9][0-9]\.[0-9]$/ {
    split($2, part, /[:.]/)
    value = part[1] * 60 + part[2] + part[3] / 10
    if (seen && value < last) {
      if (!changes++) { firstTime = $1; firstValue = value }
      lastTime = $1; lastValue = value
    }
    seen = 1; last = value
  }
  END {
    if (changes < 2) { print "clock drift: the game clock did not run"; exit 1 }
    wall = lastTime - firstTime; clock = firstValue - lastValue
    printf "clock drift: the game clock ran %.1f s in %.2f s of wall time: %+.2f s\n", clock, wall, clock - wall
  }'
