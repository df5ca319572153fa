#!/usr/bin/env bash
# Without a usable display nothing waits and nothing aborts: the launcher's failure prints its
# line and ends with 255 at once, the console says a display is needed and ends with 3.
set -uo pipefail
launcher=$1 errorBox=$2 runtime=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/missing" "$work/present" "$work/config"
cp "$launcher" "$errorBox" "$work/missing/"
cp "$launcher" "$runtime" "$work/present/"
failures=0

# name | folder | exit code | text expected on standard error | environment words
cases=(
  "failure, no display variable|missing|255|Error: Not found the kernel library|"
  "failure, display pointing nowhere|missing|255|Error: Not found the kernel library|DISPLAY=:97"
  "failure, offscreen platform|missing|255|Error: Not found the kernel library|DISPLAY=:97 QT_QPA_PLATFORM=offscreen"
  "console, no display variable|present|3|run it on a virtual X server|"
  "console, display pointing nowhere|present|3|run it on a virtual X server|DISPLAY=:97"
  "console, wayland socket missing|present|3|run it on a virtual X server|WAYLAND_DISPLAY=korvane-none QT_QPA_PLATFORM=wayland"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name folder expected text words <<<"$entry"
  # shellcheck disable=SC2086
  timeout 15 env -i PATH=/usr/bin:/bin HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work" $words \
      "$work/$folder/korvane-timer" >"$work/out" 2>"$work/err"
  code=$?
  if [ "$code" != "$expected" ] || ! grep -qF "$text" "$work/err"; then
    echo "FAIL: $name: exit code $code (want $expected)"; sed 's/^/    /' "$work/err"; failures=$((failures + 1))
  else
    echo "ok: $name: exit code $code"
  fi
  ls "$work"/core* >/dev/null 2>&1 && { echo "FAIL: $name left a core dump"; failures=$((failures + 1)); }
done
[ "$failures" = 0 ]
