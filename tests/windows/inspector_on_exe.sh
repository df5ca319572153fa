#!/usr/bin/env bash
# The Linux build's korvane-image finds the program image in the Windows executable and prints
# for it, command by command, what it prints for the Linux executable, with the same exit code.
#   inspector_on_exe.sh KORVANE_IMAGE LINUX_EXECUTABLE WINDOWS_EXE
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: inspector_on_exe.sh KORVANE_IMAGE LINUX_EXECUTABLE WINDOWS_EXE" >&2; exit 2; }
tool=$1 linux=$2 exe=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for command in sections libraries dll fixups forms verify extract; do
  linuxStatus=0 exeStatus=0
  "$tool" "$command" "$linux" >"$work/linux" 2>&1 || linuxStatus=$?
  "$tool" "$command" "$exe" >"$work/exe" 2>&1 || exeStatus=$?
  if [ "$linuxStatus" != 0 ] || [ "$exeStatus" != 0 ]; then
    echo "FAIL: $command exits with $linuxStatus on $linux and $exeStatus on $exe" >&2
    status=1
  fi
  [ -s "$work/exe" ] || { echo "FAIL: $command printed nothing for $exe" >&2; status=1; }
  if ! cmp -s "$work/linux" "$work/exe"; then
    echo "FAIL: $command prints otherwise for $exe:" >&2
    diff "$work/linux" "$work/exe" | head -20 >&2 || true
    status=1
  fi
done
exit $status
