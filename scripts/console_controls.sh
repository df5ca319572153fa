# The console's controls by their layout names, for scripts that drive it with xdotool. Where a
# control lies comes from the layout records the executable carries (`korvane-image forms`), so
# no script keeps pixel positions of its own. Source it with the inspector and the executable:
#
#   source scripts/console_controls.sh KORVANE_IMAGE EXECUTABLE
#   controlBox WINDOW NAME              "left top width height" of the control within its window
#   clickControl XID WINDOW NAME [ARG]  moves to the control's centre and clicks (ARG: more
#                                       xdotool words after "click", e.g. "--repeat 3 1")
#
# WINDOW is the layout's window id: $mainWindow or $settingsWindow.
mainWindow=0x52010001
settingsWindow=0x5201da13
consoleInspector=${1:?console_controls.sh: KORVANE_IMAGE missing}
consoleExecutable=${2:?console_controls.sh: EXECUTABLE missing}
consoleForms=

controlBox() {
  local box
  # Read when a control is asked for, so a script that clicks none needs no inspector.
  if [ -z "$consoleForms" ]; then
    consoleForms=$("$consoleInspector" forms "$consoleExecutable") \
      || { echo "console_controls.sh: cannot read the layouts of $consoleExecutable" >&2; return 1; }
  fi
  box=$(awk -v window="window $1" -v name="\"$2\"" '
    /^window / { inWindow = ($0 == window); next }
    inWindow && index($0, " " name " at ") {
      split(substr($0, index($0, " at ") + 4), f, /[ ,x]/)
      print f[1], f[2], f[3], f[4]; exit
    }' <<<"$consoleForms")
  [ -n "$box" ] || { echo "console_controls.sh: no control $2 in window $1" >&2; return 1; }
  echo "$box"
}

clickControl() {
  local xid=$1 window=$2 name=$3 box left top width height
  box=$(controlBox "$window" "$name") || return 1
  read -r left top width height <<<"$box"
  # shellcheck disable=SC2086 # the extra words are xdotool's own
  xdotool mousemove --window "$xid" $((left + width / 2)) $((top + height / 2)) click ${4:-1}
}
