#!/usr/bin/env bash
# The launcher run under Wine as a user runs it, with no runtime library anywhere: its box is
# closed by its OK button, and the process ends with status 255 (ExitProcess(-1)).
#   launcher_exit_status.sh WINE_RUN PREFIX LAUNCHER CLOSER
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: launcher_exit_status.sh WINE_RUN PREFIX LAUNCHER CLOSER" >&2; exit 2; }
wine_run=$1 prefix=$2 launcher=$3 closer=$4

dir=$(mktemp -d)
# The prefix's Wine server starts and ends with this test (see scripts/wine-display-run.sh).
stop() { WINEPREFIX=$prefix timeout 10 wineserver -k 2>/dev/null || true; }
stop
trap 'stop; rm -rf "$dir"' EXIT
cp "$launcher" "$dir/korvane-timer.exe"
# No installation directory either.
"$wine_run" "$prefix" reg delete 'HKCU\Software\Brevon' /f >/dev/null 2>&1 || true

"$wine_run" "$prefix" "$dir/korvane-timer.exe" &
launched=$!
closed=0
timeout 60 "$wine_run" "$prefix" "$closer" || closed=$?
status=0
timeout 30 tail --pid=$launched -f /dev/null || { kill $launched 2>/dev/null; echo "the launcher did not end" >&2; exit 1; }
wait $launched || status=$?
[ "$closed" -eq 0 ] || { echo "the box was not the launcher's error box (closer status $closed)" >&2; exit 1; }
[ "$status" -eq 255 ] || { echo "the launcher ended with status $status, not 255" >&2; exit 1; }
echo "launcher: box closed, exit status $status"
