#!/usr/bin/env bash
# Builds the Debian package in a build directory, checks it with lintian (errors fail, and so do
# hardening and ldconfig findings), checks each shipped binary with hardening-check, unpacks it
# and starts the console from the unpacked tree under Xvfb: it must end with exit code 0.
#   tests/install/package_under_xvfb.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB >"$work/cpack.log") || { cat "$work/cpack.log" >&2; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$build/korvane-timer_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "FAIL: no $deb" >&2; exit 1; }
dpkg-deb -f "$deb" Depends | grep -q 'fonts-dseg' || { echo "FAIL: Depends lacks fonts-dseg" >&2; exit 1; }

# lintian exits 1 when it reports errors and 2 when it could not check at all; its tags go to
# standard output (as root it also warns on standard error).
status=0
lintian -I --no-tag-display-limit "$deb" >"$work/lintian.log" 2>"$work/lintian.err" || status=$?
cat "$work/lintian.log"
if [ "$status" -gt 1 ]; then
  cat "$work/lintian.err" >&2
  echo "FAIL: lintian could not check $deb (exit $status)" >&2
  exit 1
fi
if grep -q '^E:' "$work/lintian.log"; then
  echo "FAIL: lintian reports errors for $deb" >&2
  exit 1
fi
if grep -E '^[EW]: .*(no-manual-page|manpage-)' "$work/lintian.log" >&2; then
  echo "FAIL: lintian finds fault with the manual pages of $deb" >&2
  exit 1
fi

# Every shipped binary carries the distribution's hardening.
if grep -E '^[EWI]: .*hardening-' "$work/lintian.log" >&2; then
  echo "FAIL: lintian finds binaries of $deb without hardening" >&2
  exit 1
fi
# The private libraries need no linker cache, so no maintainer script runs ldconfig.
if grep -E '^[EWI]: .*ldconfig' "$work/lintian.log" >&2; then
  echo "FAIL: lintian finds fault with ldconfig in $deb" >&2
  exit 1
fi
dpkg-deb -e "$deb" "$work/control"
if grep -l ldconfig "$work/control"/* >&2; then
  echo "FAIL: maintainer scripts of $deb call ldconfig" >&2
  exit 1
fi

dpkg-deb -x "$deb" "$work/tree"
binaries=$(find "$work/tree" -type f -exec sh -c 'file -b "$1" | grep -q "^ELF"' _ {} \; -print)
[ -n "$binaries" ] || { echo "FAIL: no binaries found in $deb" >&2; exit 1; }
# Control-flow protection is compiled in, but the C library's start files lack its marker, so no
# program linked on this system carries it (/usr/bin/ls neither): hardening-check is told not to
# ask for it. Every other check must say yes; the library's PIE check says it does not apply.
for binary in $binaries; do
  status=0
  hardening-check --nocfprotection "$binary" >"$work/hardening.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ] || grep -E ': no\b' "$work/hardening.log" | grep -vq '(ignored)$'; then
    cat "$work/hardening.log" >&2
    echo "FAIL: hardening-check finds ${binary#"$work/tree"} without hardening" >&2
    exit 1
  fi
done

mkdir -p "$work/config"
"$root/scripts/with-xvfb.sh" bash -c '
  set -euo pipefail
  source "$1/tests/app/console_session.sh"
  cd /
  startConsole "$2/tree/usr/bin/korvane-timer" XDG_CONFIG_HOME="$2/config"
  icon=$(xprop -id "$main" _NET_WM_ICON)
  grep -qF "Icon (32 x 32)" <<<"$icon" || fail "no window icon"
  closeConsole "$3"' _ "$root" "$work" "$build/bin/close-window"
echo "package $deb: lintian without errors, hardening or ldconfig findings, hardening-check passed on" \
  "$(wc -w <<<"$binaries") binaries, unpacked console ran and ended with exit code 0"
