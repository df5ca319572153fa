#!/usr/bin/env bash
# Compares two builds of the console (before and after a change) measured the same way in one run,
# interleaved so that whatever else the machine does hits both alike: before then after in odd
# rounds, after then before in even ones, so that whatever going first or second does favours
# neither. Each round runs, for the Linux console and then the Windows console under Wine:
#   quiet: transmission on to the scoreboard simulator and both clocks running (each reset every
#          5 s so that neither runs out) for SECONDS, sampling CPU time and RSS;
#   hogs:  the same with two CPU hogs running, for frames per second and the longest gap.
# The simulator, close-window and console_driver.exe are the instruments and come from the before
# builds for both sides; each side's console and layout inspector come from its own build.
# Prints one table: the median over the rounds, the lowest and highest in brackets.
set -euo pipefail
usage="usage: measure_before_after.sh [--seconds S] [--rounds N] LINUX_BEFORE LINUX_AFTER WINDOWS_BEFORE WINDOWS_AFTER
  --seconds S   length of each measuring window, 10 to 600 (default 30)
  --rounds N    before/after pairs per platform and load, 1 to 20 (default 4; even
                balances the order)
The Linux build dirs need bin/korvane-timer, bin/korvane-image (and, in LINUX_BEFORE,
bin/korvane-scoreboard and bin/close-window); the Windows ones bin/korvane-timer.exe and
bin/corelib.rtn (and, in WINDOWS_BEFORE, bin/console_driver.exe).
Figures (all from the measuring window unless said):
  console CPU   utime+stime of the console's process (/proc/PID/stat) in % of one core, quiet
                runs; under Wine the process running korvane-timer.exe, without wineserver
  Xvfb CPU      the same for the private X server the consoles draw on, quiet runs
  wineserver    the same for the prefix's wineserver, quiet runs (Wine only)
  RSS           the console process's VmRSS at the end of the window, quiet runs
  frames/s      frames the simulator counted over the time it saw frames (from 启动 to 停止),
                runs with two CPU hogs
  longest gap   the longest time between two frames the simulator saw, runs with two CPU hogs"
fail() { echo "measure_before_after: $*" >&2; exit 1; }
refuse() { echo "measure_before_after: $*" >&2; echo "${usage%%$'\n'*}" >&2; exit 2; }

args=("$@")
seconds=30 rounds=4 dirs=()
while [ $# -gt 0 ]; do
  case $1 in
    -h|--help) echo "$usage"; exit 0 ;;
    --seconds|--rounds)
      [ $# -ge 2 ] || refuse "$1 needs a value"
      [[ "$2" =~ ^[1-9][0-9]{0,3}$ ]] || refuse "$1 $2: not a whole number"
      if [ "$1" = --seconds ]; then seconds=$2; else rounds=$2; fi
      shift 2 ;;
    -*) refuse "unknown option $1" ;;
    *) dirs+=("$1"); shift ;;
  esac
done
[ ${#dirs[@]} -eq 4 ] || refuse "four build directories are needed, ${#dirs[@]} given"
if [ "$seconds" -lt 10 ] || [ "$seconds" -gt 600 ]; then refuse "--seconds $seconds: not from 10 to 600"; fi
[ "$rounds" -le 20 ] || refuse "--rounds $rounds: not from 1 to 20"
for i in 0 1 2 3; do
  [ -d "${dirs[$i]}" ] || refuse "no build directory ${dirs[$i]}"
  dirs[i]=$(cd "${dirs[$i]}" && pwd)
done
linuxBefore=${dirs[0]} linuxAfter=${dirs[1]} windowsBefore=${dirs[2]} windowsAfter=${dirs[3]}
needs() {
  local dir=$1 file
  shift
  for file in "$@"; do [ -f "$dir/bin/$file" ] || refuse "$dir/bin/$file is missing: build it first"; done
}
needs "$linuxBefore" korvane-timer korvane-image korvane-scoreboard close-window
needs "$linuxAfter" korvane-timer korvane-image
needs "$windowsBefore" korvane-timer.exe corelib.rtn console_driver.exe
needs "$windowsAfter" korvane-timer.exe corelib.rtn
for tool in Xvfb xdotool wine wineserver; do
  command -v "$tool" >/dev/null || refuse "$tool is not installed"
done
root=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "${KORVANE_IN_XVFB:-}" ]; then
  KORVANE_IN_XVFB=1 exec "$root/scripts/with-xvfb.sh" "$0" "${args[@]}"
fi

# with-xvfb.sh runs this script beside its server.
xvfb=$(pgrep -P "$PPID" -x Xvfb | head -n 1) || true
[ -n "$xvfb" ] || fail "cannot find the X server of display $DISPLAY"
board=$linuxBefore/bin/korvane-scoreboard
closeWindow=$linuxBefore/bin/close-window
driver=$windowsBefore/bin/console_driver.exe
ticksPerSecond=$(getconf CLK_TCK)
mainCaption=Korvane篮球计时器模拟工具
# Time for the clicks around the window: the simulator stops by itself this long after it.
margin=15

scratch=$(mktemp -d)
hogs=()
stopHogs() {
  local pid
  for pid in "${hogs[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${hogs[@]}"; do wait "$pid" 2>/dev/null || true; done
  hogs=()
}
trap 'stopHogs; rm -rf "$scratch"' EXIT
startHogs() {
  for _ in 1 2; do
    timeout $((seconds + 300)) sh -c 'while :; do :; done' &
    hogs+=($!)
  done
}

# utime+stime of a process in clock ticks.
cpuTicks() {
  local stat fields
  stat=$(<"/proc/$1/stat") || return 1
  read -r -a fields <<<"${stat##*) }"
  echo $((fields[11] + fields[12]))
}
rssKb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
percent() { awk -v key="$1" -v t="$2" -v w="$3" -v hz="$ticksPerSecond" 'BEGIN { printf "%s=%.1f\n", key, 100 * t / hz / w }'; }
# Sleeps until SECONDS after the EPOCHREALTIME START.
sleepUntil() {
  local left
  left=$(awk -v s="$1" -v at="$2" -v now="$EPOCHREALTIME" 'BEGIN { d = s + at - now; printf "%.3f", (d > 0 ? d : 0) }')
  sleep "$left"
}

# Checks the simulator's output in FILE and prints "fps=... gap=... frames=...": fails when it saw
# no frames, or when a clock did not run the whole time.
frameFigures() {
  local file=$1 summary
  summary=$(grep '^frames: ' "$file" || true)
  [[ "$summary" =~ ^frames:\ ([0-9]+)\ over\ ([0-9.]+)\ s,\ ([0-9.]+)\ frames/s,\ longest\ gap\ ([0-9.]+)\ ms ]] ||
    fail "the simulator printed no summary ($2)"
  [ "${BASH_REMATCH[1]}" -ge 2 ] || fail "the simulator saw ${BASH_REMATCH[1]} frames ($2)"
  echo "frames=${BASH_REMATCH[1]} fps=${BASH_REMATCH[3]} gap=${BASH_REMATCH[4]}"
  # Each running clock steps down about once a frame; a reset steps it up. Half the frames is
  # far below what a running clock gives and far above what one stopped part of the time does.
  awk -v what="$2" '
    $1 ~ /^[0-9]+:[0-9][0-9]\.[0-9]$/ && $2 ~ /^[0-9]+\.[0-9]$/ {
      split($1, g, /[:.]/); game = g[1] * 600 + g[2] * 10 + g[3]
      split($2, s, /\./); shot = s[1] * 10 + s[2]
      # The frames before both resets show what the console starts with.
      if (!n && (game == 0 || shot == 0)) next
      if (n++) { gameSteps += game < lastGame; shotSteps += shot < lastShot }
      zero += (game == 0 || shot == 0)
      lastGame = game; lastShot = shot
    }
    END {
      if (n < 2 || gameSteps < n / 2 || shotSteps < n / 2 || zero) {
        printf "measure_before_after: the clocks did not both run (%s): %d frames, game clock stepped %d times, shot clock %d, %d at zero\n", what, n, gameSteps, shotSteps, zero > "/dev/stderr"
        exit 1
      }
    }' "$file" || exit 1
}

# The end of a run, once its window is closed: waits for the console to end and the simulator to
# sum up, then prints the figures from the caller's samples (t0 t1 c0 c1 x0 x1, s0 s1 under Wine)
# as key=value. PLATFORM names the run in messages.
finishRun() {
  local wall
  timeout 30 tail --pid="$console" -f /dev/null || fail "the console did not end after its window closed ($build)"
  console=''
  wait "$sim" || fail "the simulator failed ($build)"
  sim=''
  wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
  percent cpu $((c1 - c0)) "$wall"
  percent xvfb $((x1 - x0)) "$wall"
  if [ -n "${s0:-}" ]; then percent server $((s1 - s0)) "$wall"; else echo "server=-"; fi
  echo "rss=$rss"
  frameFigures "$work/board.txt" "$1 $load, $build" | tr ' ' '\n'
}

# One run of the Linux console in BUILD with LOAD (quiet|hogs); prints its figures as key=value.
runLinux() (
  local build=$1 load=$2 work console window t0 t1 c0 c1 x0 x1 rss at sim
  work=$(mktemp -d "$scratch/linux.XXXXXX")
  console='' sim=''
  trap 'stopHogs; [ -n "$console" ] && kill "$console" 2>/dev/null; [ -n "$sim" ] && kill "$sim" 2>/dev/null; true' EXIT
  export XDG_CONFIG_HOME=$work/config
  # Its own runtime directory: the simulator's COM3 is this run's alone.
  mkdir -m 700 "$work/run" && export XDG_RUNTIME_DIR=$work/run
  source "$root/scripts/console_controls.sh" "$build/bin/korvane-image" "$build/bin/korvane-timer"
  controlBox "$mainWindow" 按钮5 >/dev/null || fail "cannot read the layout of $build/bin/korvane-timer"
  click() { clickControl "$window" "$mainWindow" "$1" || fail "cannot click $1 ($build)"; }
  [ "$load" = hogs ] && startHogs

  "$build/bin/korvane-timer" 2>"$work/console.txt" &
  console=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$console" --name '^Korvane' | head -n 1) || true
  [ -n "$window" ] || fail "the console's window did not appear ($build): $(cat "$work/console.txt")"
  "$board" --map 3 --seconds $((seconds + margin)) >"$work/board.txt" &
  sim=$!
  for _ in $(seq 1 100); do grep -q '^mapped' "$work/board.txt" 2>/dev/null && break; sleep 0.1; done
  grep -q '^mapped' "$work/board.txt" || fail "the simulator did not map COM3"
  sleep 0.5
  click 编辑框1 && xdotool type 3
  click 按钮5                      # "启动"
  click 按钮1; click 按钮4          # reset the game clock and the shot clock
  click 按钮2; click 按钮3          # and run both
  sleep 1
  t0=$EPOCHREALTIME c0=$(cpuTicks "$console") x0=$(cpuTicks "$xvfb")
  for ((at = 5; at < seconds; at += 5)); do
    sleepUntil "$at" "$t0"
    click 按钮1; click 按钮4
  done
  sleepUntil "$seconds" "$t0"
  c1=$(cpuTicks "$console") x1=$(cpuTicks "$xvfb") rss=$(rssKb "$console") t1=$EPOCHREALTIME
  kill -0 "$sim" 2>/dev/null || fail "the simulator ended before the window did: raise the margin"
  click 按钮5                      # "停止"
  sleep 0.5
  "$closeWindow" "$window" || true
  finishRun Linux
)

# The wineserver of the prefix PREFIX: the one whose environment names it.
prefixServer() {
  local dir
  for dir in /proc/[0-9]*; do
    [[ "$(cat "$dir/comm" 2>/dev/null)" == wineserver* ]] || continue
    tr '\0' '\n' 2>/dev/null <"$dir/environ" | grep -qxF "WINEPREFIX=$1" && echo "${dir#/proc/}"
  done
  true
}

# One run of the Windows console in BUILD under Wine with LOAD; prints its figures as key=value.
runWine() (
  local build=$1 load=$2 work console consolePid server window t0 t1 c0 c1 x0 x1 s0 s1 rss sim line resets
  work=$(mktemp -d "$scratch/wine.XXXXXX")
  console='' sim='' resets=''
  export WINEPREFIX=$work/prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  trap 'stopHogs; [ -n "$console" ] && kill "$console" 2>/dev/null; [ -n "$sim" ] && kill "$sim" 2>/dev/null
        timeout 10 wineserver -k >/dev/null 2>&1; true' EXIT
  # A copy of the template made once: the system files linked, what a run writes copied.
  mkdir "$WINEPREFIX"
  local entry
  for entry in "$template"/* "$template"/.[!.]*; do
    [ -e "$entry" ] || [ -L "$entry" ] || continue
    [ "${entry##*/}" != wineserver ] || continue # the template's server's own file
    if [ "${entry##*/}" = drive_c ]; then cp -al "$entry" "$WINEPREFIX/"; else cp -a "$entry" "$WINEPREFIX/"; fi
  done
  drive() { timeout 90 wine "$driver" "$@" >/dev/null 2>&1; }
  # The prefix's server directory is made by the first program alone: two starting at once can
  # each make one, and the loser's name is left in the prefix for a directory that is gone.
  timeout 60 wine cmd /c exit >/dev/null 2>&1 || fail "wine does not start in a copy of the prefix"
  [ "$load" = hogs ] && startHogs

  wine "$build/bin/korvane-timer.exe" >"$work/console.txt" 2>&1 &
  console=$!
  drive wait "$mainCaption" || fail "the console's window did not appear ($build): $(cat "$work/console.txt")"
  "$board" --seconds $((seconds + margin)) >"$work/board.txt" &
  sim=$!
  for _ in $(seq 1 100); do grep -q '^line: ' "$work/board.txt" 2>/dev/null && break; sleep 0.1; done
  line=$(sed -n 's/^line: //p' "$work/board.txt")
  [ -n "$line" ] || fail "the simulator opened no pseudo-terminal"
  ln -sfn "$line" "$WINEPREFIX/dosdevices/com3"
  # 重置/开始/停止 1 are the shot clock's, 2 the game clock's, in creation order.
  drive settext "$mainCaption" Edit 1 3 click "$mainCaption" 启动 \
    click "$mainCaption" 重置 1 click "$mainCaption" 重置 2 \
    click "$mainCaption" 开始/停止 1 click "$mainCaption" 开始/停止 2 || fail "cannot start the console ($build)"
  # The loader becomes the Windows process itself; its name is the .exe's, cut to 15 bytes.
  consolePid=$console
  [ "$(cat "/proc/$consolePid/comm" 2>/dev/null)" = korvane-timer.e ] ||
    fail "process $consolePid is not the console under Wine ($(cat "/proc/$consolePid/comm" 2>/dev/null))"
  server=$(prefixServer "$WINEPREFIX")
  [ "$(wc -w <<<"$server")" -eq 1 ] || fail "cannot tell the prefix's wineserver (found '$server')"
  # One driver for all the resets: a new Wine process each time would load the server.
  local steps=()
  for ((at = 5; at < seconds - 1; at += 5)); do
    steps+=(sleep 5000 click "$mainCaption" 重置 1 click "$mainCaption" 重置 2)
  done
  if [ ${#steps[@]} -gt 0 ]; then drive "${steps[@]}" & resets=$!; fi
  sleep 1
  t0=$EPOCHREALTIME c0=$(cpuTicks "$consolePid") x0=$(cpuTicks "$xvfb") s0=$(cpuTicks "$server")
  sleepUntil "$seconds" "$t0"
  c1=$(cpuTicks "$consolePid") x1=$(cpuTicks "$xvfb") s1=$(cpuTicks "$server") rss=$(rssKb "$consolePid")
  t1=$EPOCHREALTIME
  kill -0 "$sim" 2>/dev/null || fail "the simulator ended before the window did: raise the margin"
  if [ -n "$resets" ]; then wait "$resets" || fail "the resets failed ($build)"; fi
  resets=''
  drive click "$mainCaption" 停止 sleep 500 close "$mainCaption" || fail "cannot stop the console ($build)"
  finishRun Wine
)

echo "measure_before_after: making the Wine prefix" >&2
template=$scratch/template
"$root/scripts/wine-prefix.sh" "$template" >/dev/null

results=$scratch/results.txt
: >"$results"
for ((round = 1; round <= rounds; round++)); do
  for platform in Linux Wine; do
    for load in quiet hogs; do
      sides="before after"
      [ $((round % 2)) -eq 1 ] || sides="after before"
      for side in $sides; do
        case $platform/$side in
          Linux/before) dir=$linuxBefore ;; Linux/after) dir=$linuxAfter ;;
          Wine/before) dir=$windowsBefore ;; Wine/after) dir=$windowsAfter ;;
        esac
        if [ $platform = Linux ]; then out=$(runLinux "$dir" $load); else out=$(runWine "$dir" $load); fi
        stopHogs
        line="$round $platform $side $load $(tr '\n' ' ' <<<"$out")"
        echo "$line" >>"$results"
        echo "round $round: $platform $side, $load: $(tr '\n' ' ' <<<"$out")" >&2
      done
    done
  done
done

# The table: per platform and side, the median of each figure over the rounds with its range.
echo
echo "$seconds s windows, $rounds rounds; median [lowest-highest]"
awk '
  function figure(key, line,   i, kv) {
    for (i = 5; i <= NF; i++) { split($i, kv, "="); if (kv[1] == key) return kv[2] }
    return "-"
  }
  function add(name, v) { if (v != "-") { count[row, name]++; vals[row, name, count[row, name]] = v + 0 } }
  {
    row = $2 " " $3
    if (!(row in seen)) { seen[row] = 1; order[++rows] = row }
    if ($4 == "quiet") { add("cpu", figure("cpu")); add("xvfb", figure("xvfb")); add("server", figure("server")); add("rss", figure("rss") / 1024) }
    else { add("fps", figure("fps")); add("gap", figure("gap")) }
  }
  function cell(name, fmt,   n, i, j, t, a) {
    n = count[row, name]
    if (!n) return "-"
    for (i = 1; i <= n; i++) a[i] = vals[row, name, i]
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    m = n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    if (n == 1) return sprintf(fmt, m)
    return sprintf(fmt " [" fmt "-" fmt "]", m, a[1], a[n])
  }
  END {
    printf "%-13s %-19s %-19s %-19s %-22s %-22s %s\n", "console", "CPU %", "Xvfb CPU %", "wineserver %", "RSS MB", "frames/s (hogs)", "longest gap ms (hogs)"
    for (r = 1; r <= rows; r++) {
      row = order[r]
      printf "%-13s %-19s %-19s %-19s %-22s %-22s %s\n", row, cell("cpu", "%.1f"), cell("xvfb", "%.1f"), cell("server", "%.1f"), cell("rss", "%.1f"), cell("fps", "%.2f"), cell("gap", "%.0f")
    }
  }' "$results"
