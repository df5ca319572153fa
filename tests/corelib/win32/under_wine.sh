#!/usr/bin/env bash
# Runs a Windows program under Wine in a fresh 32-bit prefix of its own, on the display the
# caller gives (DISPLAY), and returns its exit status. The prefix goes when the program ends.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: under_wine.sh PROGRAM.exe [ARG...]" >&2; exit 2; }
: "${DISPLAY:?under_wine.sh needs a display (run it through with-xvfb.sh)}"

prefix=$(mktemp -d)
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  # `wineserver -w` can wait for ever; a kill is certain.
  wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT

timeout 120 wineboot -i >/dev/null 2>&1
# Wine's own fonts draw the caption buttons; no window manager runs, so Wine frames the windows.
mkdir -p "$prefix/drive_c/windows/Fonts"
cp /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/" 2>/dev/null || true
timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
# Chinese glyphs for the system's faces come from a linked font, as on any Windows installation;
# here the one Debian font that has them.
for face in Tahoma "Tahoma Bold" "Microsoft Sans Serif"; do
  timeout 60 wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v "$face" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1
done

status=0
timeout 150 wine "$@" || status=$?
exit "$status"
