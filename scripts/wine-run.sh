#!/usr/bin/env bash
# Runs a Windows program under Wine in the given prefix, made first if it is not there yet.
# The build runs its programs through this (CMAKE_CROSSCOMPILING_EMULATOR), and so does ctest.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: wine-run.sh PREFIX PROGRAM [ARG...]" >&2; exit 2; }
prefix=$1
shift
if [ ! -f "$prefix/system.reg" ]; then
  # Parallel jobs may all find it missing: one makes it, the others wait for it.
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    [ -f "$prefix/system.reg" ] || "$(dirname "$0")/wine-prefix.sh" "$prefix"
  ) 9>"$prefix.lock"
fi
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
