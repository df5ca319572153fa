#!/usr/bin/env bash
# Frames per second and game-clock drift of the Linux console and the Windows console under Wine,
# one after the other in the same run, idle and then with two CPU hogs running.
#   usage: tools/measure_consoles.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR [SECONDS]   (default 60)
set -euo pipefail
usage="usage: measure_consoles.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR [SECONDS]"
case ${1:-} in -h|--help) echo "$usage"; exit 0 ;; esac
[ $# -ge 2 ] && [ $# -le 3 ] || { echo "$usage" >&2; exit 2; }
linux=$1 windows=$2 seconds=${3:-60}
tools=$(cd "$(dirname "$0")" && pwd)

hogs=()
trap 'for pid in "${hogs[@]}"; do kill "$pid" 2>/dev/null || true; done' EXIT
for load in idle "two CPU hogs"; do
  if [ "$load" != idle ]; then
    for _ in 1 2; do timeout $((seconds * 3 + 120)) sh -c 'while :; do :; done' & hogs+=($!); done
  fi
  echo "== Linux console, $load, $seconds s"
  "$tools/measure_link.sh" "$linux" "$seconds" | grep -E '^(frames|clock drift):'
  echo "== Windows console under Wine, $load, $seconds s"
  "$tools/measure_wine_link.sh" "$windows" "$linux" "$seconds" | grep -E '^(frames|clock drift):'
done
