#!/usr/bin/env bash
# The shipped files need nothing but the system's own DLLs, and the executable carries the program
# image the build wrote, byte for byte, in its read-only section .kvimage after its length.
#   shipped_files.sh OBJDUMP OBJCOPY IMAGE EXE [DLL...]
set -euo pipefail
[ $# -ge 4 ] || { echo "usage: shipped_files.sh OBJDUMP OBJCOPY IMAGE EXE [DLL...]" >&2; exit 2; }
objdump=$1 objcopy=$2 image=$3
shift 3
exe=$1

system='^(kernel32|user32|gdi32|advapi32|comctl32|comdlg32|shell32|ole32|oleaut32|msvcrt|imm32|uxtheme|version|winmm|shlwapi)\.dll$'
status=0
for file in "$@"; do
  imports=$("$objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p')
  [ -n "$imports" ] || { echo "$file: no import table read" >&2; status=1; }
  while read -r dll; do
    [ -z "$dll" ] || echo "${dll,,}" | grep -Eq "$system" || { echo "$file needs $dll, not a system DLL" >&2; status=1; }
  done <<<"$imports"
  echo "$(basename "$file"): imports $(echo $imports)"
done

section=$("$objdump" -h "$exe" | awk '$2 == ".kvimage" { getline flags; print flags }')
[ -n "$section" ] || { echo "$exe: no .kvimage section" >&2; exit 1; }
case $section in *READONLY*) ;; *) echo "$exe: .kvimage is writable: $section" >&2; status=1 ;; esac
case $section in *CODE*) echo "$exe: .kvimage is executable: $section" >&2; status=1 ;; esac
carried=$(mktemp)
trap 'rm -f "$carried"' EXIT
"$objcopy" -O binary --only-section=.kvimage "$exe" "$carried"
size=$(stat -c %s "$image")
# The section starts with the image's length; the image follows at 16 and alignment padding after it.
stored=$(od -An -tu4 -N4 "$carried" | tr -d ' ')
[ "$stored" = "$size" ] || { echo "$exe: .kvimage gives the image's length as $stored, not $size" >&2; status=1; }
cmp -n "$size" -i 0:16 "$image" "$carried" || { echo "$exe: .kvimage differs from $image" >&2; status=1; }
[ "$(stat -c %s "$carried")" -ge $((size + 16)) ] || { echo "$exe: .kvimage is shorter than the image" >&2; status=1; }
exit $status
