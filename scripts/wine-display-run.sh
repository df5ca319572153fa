#!/usr/bin/env bash
# Runs a Windows program under Wine on the current display, in a prefix whose Wine server starts
# and ends with it. A Wine server keeps talking to the display its first window came up on, so a
# server left from an earlier Xvfb would show this program's windows nowhere: tests that show
# windows get a prefix of their own (wine-prefix-display) and run one at a time.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: wine-display-run.sh PREFIX PROGRAM [ARG...]" >&2; exit 2; }
prefix=$1
shift
stop() { WINEPREFIX=$prefix timeout 10 wineserver -k 2>/dev/null || true; }
stop
trap stop EXIT
"$(dirname "$0")/wine-run.sh" "$prefix" "$@"
