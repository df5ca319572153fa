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
"$root/scripts/sanitized-tests.sh" "$@"
