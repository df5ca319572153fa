#!/usr/bin/env bash
# Builds the Windows console (scripts/build-windows.sh, into $KORVANE_WINDOWS_BUILD_DIR or
# build-windows/) and runs its tests under Wine. Given the Linux build's folder, first checks that
# both builds wrote the same program image.
set -euo pipefail
case ${1:-} in -h|--help) echo "usage: windows-tests.sh [LINUX_BUILD_DIR]"; exit 0 ;; esac
[ $# -le 1 ] || { echo "usage: windows-tests.sh [LINUX_BUILD_DIR]" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
windows=$(realpath -m "${KORVANE_WINDOWS_BUILD_DIR:-$root/build-windows}")

# The Linux build, when given, also draws the executable's icon.
[ $# -eq 0 ] || export KORVANE_LINUX_BUILD_DIR=$1
"$root/scripts/build-windows.sh" "$windows"
if [ $# -eq 1 ]; then
  cmp "$1/app/program.img" "$windows/app/program.img" ||
    { echo "windows-tests: the Windows build wrote another program image than Linux's" >&2; exit 1; }
  # The whole console's test reads its line with the Linux build's scoreboard simulator.
  # The inspector's test reads the .exe with the Linux build's korvane-image.
  cmake "$windows" -DKORVANE_SCOREBOARD="$(realpath "$1")/bin/korvane-scoreboard" \
    -DKORVANE_LINUX_BUILD="$(realpath "$1")" >/dev/null
fi
# A Wine server left behind would outlive the run: ended whatever happens.
trap 'WINEPREFIX=$windows/wine-prefix timeout 10 wineserver -k 2>/dev/null || true' EXIT
cd "$windows"
ctest --output-on-failure -j"$(nproc)"
