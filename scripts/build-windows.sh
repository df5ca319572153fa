#!/usr/bin/env bash
# Cross-builds the Windows console into BUILD_DIR (default build-windows/): korvane-timer.exe,
# corelib.rtn once its window system is there, korvane-timer-1.0.0-win32.zip, its installer
# korvane-timer-1.0.0-win32-setup.exe (installer/), and the unit
# suites that run under Wine. Makes a fresh 32-bit Wine prefix in BUILD_DIR/wine-prefix first.
# The executable's icon is drawn by the host's icon maker (Qt): in the Linux build named by
# KORVANE_LINUX_BUILD_DIR, else in a host build of its own in BUILD_DIR/host-icons.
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
host=$(realpath -m "${KORVANE_LINUX_BUILD_DIR:-$build/host-icons}")
[ -f "$host/CMakeCache.txt" ] ||
  cmake -S "$root" -B "$host" -DKORVANE_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$host" --target korvane_icons >/dev/null
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" -DKORVANE_ICON_FILE="$host/resources/icons/korvane-timer.ico" >/dev/null
"$root/scripts/wine-prefix.sh" "$build/wine-prefix"
# The prefix of the tests that show windows is made afresh on first use.
rm -rf "$build/wine-prefix-display"
cmake --build "$build" -j"$(nproc)"
# The image writer ran under Wine; its server must not outlive the build.
WINEPREFIX=$build/wine-prefix timeout 10 wineserver -k 2>/dev/null || true
