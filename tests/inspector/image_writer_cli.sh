#!/usr/bin/env bash
# korvane-image-writer: --help, refused arguments, and the image it writes.
set -euo pipefail
tool=$1 image=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$work" && "$tool" --help >help) || fail "--help exited $?"
grep -q '^usage: korvane-image-writer OUTPUT' "$work/help" || fail "--help printed: $(cat "$work/help")"

for args in "" "--bogus" "-o" "a b"; do
  status=0
  # shellcheck disable=SC2086 # the cases are word lists on purpose
  (cd "$work" && "$tool" $args 2>err) || status=$?
  [ "$status" -eq 2 ] || fail "'$args' exited $status, not 2"
  grep -q '^usage:' "$work/err" || fail "'$args' said: $(cat "$work/err")"
done
[ "$(ls "$work")" = "$(printf 'err\nhelp')" ] || fail "a refused call wrote a file: $(ls "$work")"

"$tool" "$work/program.img"
cmp -s "$work/program.img" "$image" || fail "the written image differs from the build's"
echo "ok"
