#!/usr/bin/env bash
# Measures the Windows console's link under Wine as tools/measure_link.sh does the Linux one's: a
# fresh prefix on a private Xvfb display, COM3 the scoreboard simulator's pseudo-terminal, "3"
# typed into the port box, 启动 clicked, the game clock reset and run for SECONDS (default 12),
# then the window closed. Prints the simulator's summary, the game clock's drift and the runtime's
# handler timings with its count of serial writes.
#   usage: tools/measure_wine_link.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR [SECONDS]
set -euo pipefail
usage="usage: measure_wine_link.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR [SECONDS]"
case ${1:-} in -h|--help) echo "$usage"; exit 0 ;; esac
[ $# -ge 2 ] && [ $# -le 3 ] || { echo "$usage" >&2; exit 2; }
windows=$(cd "$1" && pwd) linux=$(cd "$2" && pwd) seconds=${3:-12}
root=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "${KORVANE_IN_XVFB:-}" ]; then
  KORVANE_IN_XVFB=1 exec "$root/scripts/with-xvfb.sh" "$0" "$windows" "$linux" "$seconds"
fi

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'timeout 10 wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
"$root/scripts/wine-prefix.sh" "$WINEPREFIX" >/dev/null

stdbuf -oL "$linux/bin/korvane-scoreboard" --seconds $((seconds + 8)) |
  while IFS= read -r line; do echo "$EPOCHREALTIME $line"; done >"$work/board.txt" &
board=$!
for _ in $(seq 1 50); do grep -q ' line: ' "$work/board.txt" 2>/dev/null && break; sleep 0.1; done
ln -sfn "$(sed -n 's/^[0-9.]* line: //p' "$work/board.txt")" "$WINEPREFIX/dosdevices/com3"

main=Korvane篮球计时器模拟工具
KORVANE_HANDLER_TIMES=1 wine "$windows/bin/korvane-timer.exe" >"$work/console.txt" 2>&1 &
console=$!
# 按钮1 is the second 重置 and 按钮2 the second 开始/停止 in creation order.
timeout $((seconds + 60)) wine "$windows/bin/console_driver.exe" wait "$main" settext "$main" Edit 1 3 \
  click "$main" 启动 click "$main" 重置 2 click "$main" 开始/停止 2 sleep $((seconds * 1000)) close "$main" >/dev/null
wait "$console" || true
wait "$board" || true
grep ' frames: ' "$work/board.txt" | cut -d' ' -f2-
"$root/tools/clock_drift.sh" <"$work/board.txt" || true
tr -d '\r' <"$work/console.txt"
