#!/usr/bin/env bash
# Installs the build into a temporary prefix and starts the console from / through bin/, as a
# user would; then starts a copied launcher that finds the runtime only through [Install] Path=.
set -euo pipefail
build=$1 closeWindow=$2 shots=$3
mkdir -p "$shots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../app/console_session.sh"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
[ "$(readlink "$prefix/bin/korvane-timer")" = ../lib/korvane-timer/korvane-timer ] \
    || fail "bin/korvane-timer is not the relative symlink into lib/korvane-timer"
for file in lib/korvane-timer/korvane-timer lib/korvane-timer/corelib.rtn lib/korvane-timer/korvane-error-box.so \
    bin/korvane-image bin/korvane-scoreboard share/applications/korvane-timer.desktop \
    share/metainfo/org.korvane.timer.metainfo.xml share/icons/hicolor/scalable/apps/korvane-timer.svg \
    share/icons/hicolor/16x16/apps/korvane-timer.png share/icons/hicolor/32x32/apps/korvane-timer.png \
    share/icons/hicolor/64x64/apps/korvane-timer.png share/korvane-timer/korvane-timer.ico \
    share/korvane-timer/korvane-timer.svg; do
    [ -f "$prefix/$file" ] || fail "not installed: $file"
done
unexpected=$(find "$prefix" -name '*test*' -o -name 'korvane-image-writer' -o -name 'close-window' \
    -o -name 'fake_runtime*' -o -name 'korvane-icon-maker')
[ -z "$unexpected" ] || fail "installed but only for building or testing: $unexpected"
# Nothing of the window system is loaded before the runtime is found.
if readelf -d "$prefix/lib/korvane-timer/korvane-timer" | grep NEEDED | grep -qi qt; then
    fail "the launcher links the window system"
fi
for size in 16 32 64; do
    got=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x${size}/apps/korvane-timer.png")
    [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
done
desktop-file-validate "$prefix/share/applications/korvane-timer.desktop" || fail "desktop entry does not validate"
appstreamcli validate --no-net "$prefix/share/metainfo/org.korvane.timer.metainfo.xml" >/dev/null \
    || fail "metainfo does not validate"

# Every command has a manual page that man shows without a warning.
for command in "$prefix"/bin/*; do
    name=$(basename "$command")
    page=$prefix/share/man/man1/$name.1.gz
    [ -f "$page" ] || fail "no manual page for $name"
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$work/page" 2>"$work/page.err" \
        || fail "man could not show the page of $name"
    [ ! -s "$work/page.err" ] || fail "the page of $name has warnings: $(cat "$work/page.err")"
    grep -qE "^ +$name +- " "$work/page" || fail "the page of $name names no $name"
done

windowIcon() { # WINDOW
    local property
    property=$(xprop -id "$1" _NET_WM_ICON)
    grep -qF 'Icon (32 x 32)' <<<"$property" || fail "window $1 carries no 32 x 32 icon"
}

# Through the symlink, from /, with no settings file at all.
mkdir -p "$work/config"
cd /
startConsole "$prefix/bin/korvane-timer" XDG_CONFIG_HOME="$work/config"
windowIcon "$main"
import -window root "$shots/installed-console.png"
# The settings window (opened with 设置, 按钮6) shows the same icon.
clickControl "$main" $mainWindow 按钮6
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^设置时间$' | head -n 1) \
    || fail "the settings dialog did not appear"
windowIcon "$dialog"
"$closeWindow" "$dialog"
sleep 0.5
closeConsole "$closeWindow"
echo "installed console started through bin/ from /: window icon present, exit code 0"

# A launcher on its own finds the runtime through the settings file.
mkdir -p "$work/alone" "$work/qel" "$work/config/Brevon"
cp "$prefix/lib/korvane-timer/korvane-timer" "$work/alone/"
cp "$prefix/lib/korvane-timer/corelib.rtn" "$work/qel/corelib.rtx"
printf '[Install]\nPath=%s\n' "$work/qel" >"$work/config/Brevon/Qel.conf"
startConsole "$work/alone/korvane-timer" XDG_CONFIG_HOME="$work/config"
windowIcon "$main"
closeConsole "$closeWindow"
echo "copied launcher found corelib.rtx through [Install] Path=: exit code 0"
