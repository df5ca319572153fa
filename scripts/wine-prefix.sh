#!/usr/bin/env bash
# Makes a fresh 32-bit Wine prefix at PREFIX for the Windows build and its tests: Wine's own
# fonts copied in (the window captions need them) and, since no window manager runs under Xvfb,
# windows placed by Wine itself.
set -euo pipefail
[ $# -eq 1 ] && [ "${1:0:1}" != - ] || { echo "usage: wine-prefix.sh PREFIX" >&2; exit 2; }
prefix=$(realpath -m "$1")

rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all
# No add-on installers (.NET, HTML engine): nothing here needs them and they would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="
timeout 120 wineboot -i >/dev/null 2>&1
for dir in /usr/share/wine/fonts /usr/lib/wine/fonts; do
  [ -d "$dir" ] && cp -f "$dir"/* "$prefix/drive_c/windows/Fonts/" 2>/dev/null || true
done
timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
# Chinese glyphs for the system's faces come from a linked font, as on any Windows installation;
# here the one Debian font that has them.
for face in Tahoma "Tahoma Bold" "Microsoft Sans Serif"; do
  timeout 60 wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v "$face" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1
done
# wineboot leaves the server running; it must not outlive this script's work unseen.
timeout 30 wineserver -w || wineserver -k || true
[ -f "$prefix/system.reg" ] || { echo "wine-prefix.sh: no prefix made at $prefix" >&2; exit 1; }
