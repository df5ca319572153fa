#!/usr/bin/env bash
# korvane-image on the built executable and on broken images: exit codes and what it prints.
set -euo pipefail
tool=$1 exe=$2 image=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$tool" verify "$exe" >"$work/out" || fail "verify refused the built executable"
grep -qx "well formed" "$work/out" || fail "verify printed: $(cat "$work/out")"

"$tool" extract "$exe" >"$work/extracted"
cmp -s "$work/extracted" "$image" || fail "extract does not give the image the build wrote"

"$tool" sections "$exe" >"$work/sections"
[ "$(cut -d' ' -f1 "$work/sections" | tr '\n' ' ')" = "const form help code var @reloc1 " ] \
  || fail "sections: $(cat "$work/sections")"
grep -q '^var header 0x[0-9a-f]* flags 0x13 loaded 0x14 stored 0x0 data 0xffffffff fixups 0x0$' "$work/sections" \
  || fail "var line: $(grep '^var' "$work/sections")"

# Whole outputs go to files first: a reader that stops early must not break the writer's pipe.
"$tool" forms "$exe" >"$work/forms"
grep -q '"按钮6" at 248,152 80x32 visible+tab-stop event 0->0x1cf4' "$work/forms" || fail "forms lacks 按钮6"
"$tool" dll "$exe" >"$work/dll"
[ "$(sed -n 8p "$work/dll")" = "7 Kernel32 CloseHandle" ] || fail "dll table"
"$tool" fixups "$exe" >"$work/fixups"
[ "$(grep -c ' kind 3 ' "$work/fixups")" = 9 ] || fail "fixups: want 9 code-address places"

# Broken images: a clear message naming where, exit code 1.
head -c 100 "$image" >"$work/short"
if "$tool" verify "$work/short" 2>"$work/err"; then fail "a truncated image passed"; fi
grep -q "0x" "$work/err" || fail "no offset in: $(cat "$work/err")"
printf '\177ELF' >"$work/notelf"
if "$tool" verify "$work/notelf" 2>/dev/null; then fail "a stump of an ELF file passed"; fi

# Inputs that are no image file: every command refuses them unopened with the reason and exit
# code 1. Under a time limit, since a reader that opens a pipe waits for a writer forever.
mkdir "$work/dir"
mkfifo "$work/fifo"
truncate -s $((64 * 1024 * 1024 + 1)) "$work/huge"
ln -s /dev/zero "$work/zero-link"
while read -r input reason; do
  for command in sections libraries dll fixups forms extract verify; do
    status=0
    timeout 10 "$tool" "$command" "$input" >/dev/null 2>"$work/err" || status=$?
    [ "$status" -eq 1 ] || fail "$command $input exited $status, not 1: $(cat "$work/err")"
    grep -qF "cannot read $input: $reason" "$work/err" || fail "$command $input said: $(cat "$work/err")"
  done
done <<EOF
$work/dir a directory, not a regular file
$work/fifo a pipe, not a regular file
$work/huge larger than 67108864 bytes
/dev/zero a character device, not a regular file
$work/zero-link a character device, not a regular file
$work/missing no such file
EOF

"$tool" --help >"$work/help" || fail "--help exited $?"
grep -q '^Usage: korvane-image COMMAND FILE' "$work/help" || fail "--help printed: $(cat "$work/help")"

# Refused calls: exit code 2 and the usage on standard error, before any file is read.
for args in "" "verify" "frobnicate $exe" "frobnicate /no/such/file" "verify $exe extra" "--bogus"; do
  status=0
  # shellcheck disable=SC2086 # the cases are word lists on purpose
  "$tool" $args >/dev/null 2>"$work/err" || status=$?
  [ "$status" -eq 2 ] || fail "'$args' exited $status, not 2"
  grep -q '^Usage:' "$work/err" || fail "'$args' said: $(cat "$work/err")"
done
echo "inspector checks passed"
