#!/usr/bin/env bash
# Cross-builds the Windows console into BUILD_DIR (default build-windows/): korvane-timer.exe,
# corelib.rtn once its window system is there, korvane-timer-1.0.0-win32.zip, its installer
# korvane-timer-1.0.0-win32-setup.exe (installer/), and the unit
# suites that run under Wine. Makes a fresh 32-bit Wine prefix in BUILD_DIR/wine-prefix first.
set -euo pipefail
case ${1:-} in
  -h|--help) echo "usage: build-windows.sh [BUILD_DIR]"; exit 0 ;;
  -*) echo "usage: build-windows.sh [BUILD_DIR]" >&2; exit 2 ;;
esac
[ $# -le 1 ] || { echo "usage: build-windows.sh [BUILD_DIR]" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-windows}")

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
"$root/scripts/wine-prefix.sh" "$build/wine-prefix"
# The prefix of the tests that show windows is made afresh on first use.
rm -rf "$build/wine-prefix-display"
cmake --build "$build" -j"$(nproc)"
# The image writer ran under Wine; its server must not outlive the build.
WINEPREFIX=$build/wine-prefix timeout 10 wineserver -k 2>/dev/null || true
