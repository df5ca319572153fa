#!/usr/bin/env bash
# The installer under Wine, on the display the caller gives (with-xvfb.sh), in a fresh prefix. For
# the current user (what /S does by default) and for all users (/S /AllUsers): a silent install
# puts the files, the Start-menu shortcut, the entry in the system's list of programs and the Path
# value in place; the console starts from the shortcut and from a copy of the executable alone
# elsewhere; the silent uninstall leaves none of it, and keeps the user's own settings.
#   installer_under_wine.sh SETUP_EXE DRIVER_EXE
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: installer_under_wine.sh SETUP_EXE DRIVER_EXE" >&2; exit 2; }
setup=$1 driver=$2
: "${DISPLAY:?installer_under_wine.sh needs a display (run it through with-xvfb.sh)}"
root=$(cd "$(dirname "$0")/../.." && pwd)
main=Korvane篮球计时器模拟工具
uninstallKey='Software\Microsoft\Windows\CurrentVersion\Uninstall\korvane-timer'
installKey='HKCU\Software\Brevon\Qel\Install'

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  timeout 10 wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "installer_under_wine: $*" >&2; exit 1; }

"$root/scripts/wine-prefix.sh" "$WINEPREFIX" >/dev/null
drive() { timeout 60 wine "$driver" "$@" | tr -d "\r"; }
# A value as text, read from an export: reg query prints in the console's code page, which
# loses the Chinese name. Nothing when the key or the value is missing.
regValue() {
  timeout 60 wine reg export "$1" "$work/key.reg" /y >/dev/null 2>&1 || return 0
  iconv -f UTF-16 -t UTF-8 "$work/key.reg" | tr -d '\r' |
    sed -n "s/^\"$2\"=\"\\(.*\\)\"\$/\\1/p" | sed 's/\\\(["\\]\)/\1/g'
}
hasKey() { timeout 60 wine reg query "$1" >/dev/null 2>&1; }
unixPath() { timeout 60 wine winepath -u "$1" 2>/dev/null | tr -d '\r'; }
# The console started by COMMAND... shows its main window and ends with it.
startsAndEnds() {
  local what=$1
  shift
  "$@" >"$work/console.txt" 2>&1 &
  local pid=$!
  drive wait "$main" || fail "the console started $what showed no main window"
  drive close "$main" gone "$main" || fail "the console started $what did not close its window"
  local status=0
  timeout 30 tail --pid="$pid" -f /dev/null || fail "the console started $what did not end"
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "the console started $what ended with status $status"
}
# A fresh setting of the user's own, which no uninstall may take.
timeout 60 wine reg add 'HKCU\Software\Brevon\Qel\Keys' /v ShotReset /d G /f >/dev/null 2>&1

# mode | setup's arguments | root key of the list of programs | folder under | Start menu (unix, relative to drive_c)
user=$(whoami)
modes=(
  "current user|/S|HKCU|\\AppData\\Local\\Programs\\korvane-timer|users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
  "all users|/S /AllUsers|HKLM|C:\\Program Files\\korvane-timer|ProgramData/Microsoft/Windows/Start Menu/Programs"
)
for row in "${modes[@]}"; do
  IFS='|' read -r mode args hive folder menu <<<"$row"
  # shellcheck disable=SC2086 # the arguments are words
  timeout 120 wine "$setup" $args || fail "the $mode install ended with status $?"
  timeout 60 wineserver -w || true

  dir=$(regValue "$installKey" Path)
  [[ ${dir,,} == *"${folder,,}" ]] || fail "the $mode install wrote Path '$dir', not a folder ending in $folder"
  entry="$hive\\$uninstallKey"
  [ "$(regValue "$entry" InstallLocation)" = "$dir" ] || fail "the $mode entry's InstallLocation is not $dir"
  [ "$(regValue "$entry" DisplayName)" = "$main" ] || fail "the $mode entry's DisplayName is '$(regValue "$entry" DisplayName)'"
  [ "$(regValue "$entry" DisplayVersion)" = 1.0.0 ] || fail "the $mode entry's DisplayVersion is not 1.0.0"
  [ "$(regValue "$entry" DisplayIcon)" = "$dir\\korvane-timer.exe,0" ] || fail "the $mode entry's DisplayIcon is '$(regValue "$entry" DisplayIcon)'"
  uninstaller=$(regValue "$entry" UninstallString)
  [[ $uninstaller == "\"$dir\\uninstall.exe\" /"* ]] || fail "the $mode entry's UninstallString is '$uninstaller'"
  timeout 60 wine uninstaller --list | tr -d '\r' | grep -q '^korvane-timer|' ||
    fail "the $mode install is missing from the system's list of programs"

  installed=$(unixPath "$dir")
  for file in korvane-timer.exe corelib.rtn corelib.rtx uninstall.exe; do
    [ -f "$installed/$file" ] || fail "the $mode install has no $file in $installed"
  done
  cmp -s "$installed/corelib.rtn" "$installed/corelib.rtx" || fail "the $mode install's corelib.rtx is not its corelib.rtn"
  shortcut="$WINEPREFIX/drive_c/$menu/$main.lnk"
  [ -f "$shortcut" ] || fail "the $mode install made no $shortcut"
  # The link names the installed executable, as target and as icon.
  [ "$({ strings -a "$shortcut"; strings -el "$shortcut"; } | grep -ci "korvane-timer\\\\korvane-timer.exe")" -ge 1 ] ||
    fail "the $mode shortcut does not name the installed executable"

  startsAndEnds "from the $mode Start-menu shortcut" wine start /wait /unix "$shortcut"
  # The executable alone elsewhere finds corelib.rtx through Path.
  mkdir -p "$WINEPREFIX/drive_c/elsewhere"
  cp "$installed/korvane-timer.exe" "$WINEPREFIX/drive_c/elsewhere/"
  startsAndEnds "as a copy alone (after the $mode install)" wine 'C:\elsewhere\korvane-timer.exe'
  rm -rf "$WINEPREFIX/drive_c/elsewhere"

  # As the system's list of programs would, quietly: the uninstaller copies itself away and
  # returns at once, so the wait is for the prefix's processes to end.
  read -r -a uninstallArgs <<<"${uninstaller#\""$dir"\\uninstall.exe\" }"
  timeout 120 wine "$dir\\uninstall.exe" "${uninstallArgs[@]}" /S || fail "the $mode uninstall ended with status $?"
  timeout 60 wineserver -w || fail "the $mode uninstall did not end within 60 s"
  [ ! -e "$installed" ] || fail "the $mode uninstall left $installed: $(ls "$installed")"
  [ ! -e "$shortcut" ] || fail "the $mode uninstall left the shortcut"
  ! hasKey "$entry" || fail "the $mode uninstall left its entry in the list of programs"
  ! hasKey "$installKey" || fail "the $mode uninstall left $installKey"
  [ "$(regValue 'HKCU\Software\Brevon\Qel\Keys' ShotReset)" = G ] || fail "the $mode uninstall took the user's [Keys]"
done

# A folder of the user's choice (/D); Path is taken only while it names the folder being removed:
# here another installation wrote it since.
timeout 120 wine "$setup" /S '/D=C:\Timer' || fail "the install into C:\Timer ended with status $?"
timeout 60 wineserver -w || true
dir=$(regValue "$installKey" Path)
[ "$dir" = 'C:\Timer' ] || fail "the install with /D=C:\Timer wrote Path '$dir'"
[ -f "$WINEPREFIX/drive_c/Timer/korvane-timer.exe" ] || fail "the install with /D=C:\Timer put no executable there"
timeout 60 wine reg add "$installKey" /v Path /d 'D:\other' /f >/dev/null 2>&1
timeout 120 wine "$dir\\uninstall.exe" /S || fail "the uninstall ended with status $?"
timeout 60 wineserver -w || fail "the uninstall did not end within 60 s"
[ ! -e "$(unixPath "$dir")" ] || fail "the uninstall left $dir"
[ "$(regValue "$installKey" Path)" = 'D:\other' ] || fail "the uninstall took a Path that named another installation"
echo "installer under Wine: current user and all users and into a chosen folder installed silently, started from the shortcut and as a copy alone, uninstalled silently leaving nothing; the user's settings and another installation's Path kept"
