#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Tests that need a display start their
# own Xvfb; the rest use Qt's offscreen platform. Then the same suite runs once more built with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KORVANE_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
# The fuzzers are built, so they keep compiling, but only scripts/fuzz.sh runs them.
"$root/scripts/fuzz.sh" --build-only
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
# The Debian package: built, checked by lintian and its console started from the unpacked tree.
"$root/tests/install/package_under_xvfb.sh" "$build"
# The Windows build, its suites under Wine in the fresh prefix build-windows.sh makes.
"$root/scripts/windows-tests.sh" "$build"
# The whole suite again, built with AddressSanitizer and UBSan.
"$root/scripts/sanitized-tests.sh" "$@"
