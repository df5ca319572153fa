#!/usr/bin/env bash
# Installs what is missing, builds and starts the console. Without a display it runs the console
# on a private Xvfb server and writes a screenshot every few seconds so it can be looked at.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KORVANE_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
# Only the console: the executable brings the runtime library and the error box it loads. The
# tests, tools and fuzzers are left to the test command.
"$root/scripts/build.sh" korvane-timer

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/bin/korvane-timer"
fi

shot=$build/console.png
echo "No display: running the console under Xvfb. Screenshot: $shot (refreshed every 2 s; Ctrl+C ends)."
exec "$root/scripts/with-xvfb.sh" bash -c '
  "$1" & pid=$!
  trap "kill $pid 2>/dev/null" INT TERM
  while kill -0 $pid 2>/dev/null; do sleep 2; import -window root "$2" 2>/dev/null || true; done
  wait $pid' _ "$build/bin/korvane-timer" "$shot"
