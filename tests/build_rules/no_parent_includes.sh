#!/usr/bin/env bash
# A folder reaches another folder's headers only through the include interface of a library it
# links; a path that climbs out of the folder ("../") would slip past that, so none may.
set -euo pipefail
root=$1
found=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"\.\./' "$root" \
          --include='*.cpp' --include='*.h' --exclude-dir=build --exclude-dir='build-*' --exclude-dir=.git || true)
if [ -n "$found" ]; then
  echo "includes that climb out of their folder:" >&2
  echo "$found" >&2
  exit 1
fi
echo "ok"
