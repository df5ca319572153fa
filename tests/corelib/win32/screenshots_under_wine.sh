#!/usr/bin/env bash
# Takes a screenshot of each window as the Win32 window system draws it under Wine, for a look:
#   scripts/with-xvfb.sh tests/corelib/win32/screenshots_under_wine.sh SHOWCASE.exe OUT_DIR
# writes OUT_DIR/main.png and OUT_DIR/settings.png (the settings window over the main one).
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: screenshots_under_wine.sh SHOWCASE.exe OUT_DIR" >&2; exit 2; }
showcase=$1 out=$2
: "${DISPLAY:?screenshots_under_wine.sh needs a display (run it through with-xvfb.sh)}"
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
for window in main settings; do
  # The prefix is made afresh each time, which takes most of the wait.
  "$here/under_wine.sh" "$showcase" "$window" 25 &
  shown=$!
  sleep 20
  import -window root "$out/$window.png"
  wait "$shown"
done
echo "$out/main.png $out/settings.png"
