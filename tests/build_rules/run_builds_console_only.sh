#!/usr/bin/env bash
# The run command builds what the console needs and starts it; the tests and tools wait for the
# test command. cmake is replaced by a recorder that makes a stand-in console, so nothing is
# built and the check takes no time.
#   tests/build_rules/run_builds_console_only.sh SOURCE_DIR
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/stubs"
cat >"$work/stubs/cmake" <<STUB
#!/usr/bin/env bash
echo "\$*" >>"$work/cmake.log"
mkdir -p "$work/build/bin"
printf '#!/bin/sh\necho console started\n' >"$work/build/bin/korvane-timer"
chmod +x "$work/build/bin/korvane-timer"
STUB
chmod +x "$work/stubs/cmake"

# With a display the run command starts the console at once; nothing here talks to the display.
PATH="$work/stubs:$PATH" DISPLAY=:none KORVANE_BUILD_DIR="$work/build" "$root/scripts/run.sh" >"$work/out" \
  || fail "the run command failed: $(cat "$work/out")"
grep -qx "console started" "$work/out" || fail "the console was not started: $(cat "$work/out")"
builds=$(grep -- '--build' "$work/cmake.log") || fail "nothing was built: $(cat "$work/cmake.log")"
[ "$(wc -l <<<"$builds")" -eq 1 ] || fail "more than one build: $builds"
grep -qE -- '--target korvane-timer$' <<<"$builds" || fail "the run command built more than the console: $builds"
echo "ok: $builds"
