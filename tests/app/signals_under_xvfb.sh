#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end the console as closing its main window does: exit code 0, the
# shut-down runs, and the port it was sending on is closed with the line settings it had before.
# The line is the scoreboard printer's pseudo-terminal, mapped as COM3; its settings are read
# with stty before the console opens it and after the console has ended. A signal that was
# ignored when the console started (nohup) stays ignored.
set -euo pipefail
exe=$1 scoreboard=$2
source "$(dirname "$0")/console_session.sh"

startScoreboard "$scoreboard"
slave=$boardLine
[ -c "$slave" ] || fail "no pseudo-terminal named by the scoreboard: '$slave'"

# Settings the console never uses itself, so a line left as the console set it shows.
stty -F "$slave" sane 9600
before=$(stty -F "$slave" -g)

frameCount() { grep -cE '^[0-9]+:[0-9]{2}\.[0-9] [0-9]+\.[0-9]$' "$frames" || true; }
startSending() {
    clickControl "$main" $mainWindow 编辑框1
    sleep 0.2
    xdotool type --delay 50 3
    clickControl "$main" $mainWindow 按钮5
    local m
    m=$(frameCount)
    for _ in $(seq 1 30); do [ "$(frameCount)" -gt "$m" ] && break; sleep 0.1; done
    [ "$(frameCount)" -gt "$m" ] || fail "no frames arrived after 启动"
    [ "$(stty -F "$slave" -g)" != "$before" ] || fail "the console sends without having set the line"
}

# signal | ignored at start | settings window up | what must happen
cases=(
  "TERM|no|no|ends"
  "INT|no|no|ends"
  "HUP|no|no|ends"
  "TERM|no|yes|ends"
  "HUP|yes|no|keeps running"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r sig ignored settings outcome <<<"$entry"
    name="SIG$sig, ignored at start: $ignored, settings window up: $settings"
    # A script's background job starts with SIGINT ignored; each case sets what it wants instead.
    if [ "$ignored" = yes ]; then how=--ignore-signal=$sig; else how=--default-signal=$sig; fi
    startConsole "$exe" "$how" KORVANE_HANDLER_TIMES=1
    startSending
    if [ "$settings" = yes ]; then
        clickControl "$main" $mainWindow 按钮6
        timeout 10 xdotool search --sync --onlyvisible --name '^设置时间$' >/dev/null \
            || fail "$name: the settings window did not open"
    fi
    kill -s "$sig" "$pid"
    if [ "$outcome" = "keeps running" ]; then
        sleep 1
        kill -0 "$pid" 2>/dev/null || fail "$name: the console ended"
        m=$(frameCount)
        sleep 0.5
        [ "$(frameCount)" -gt "$m" ] || fail "$name: transmission stopped"
        kill -s TERM "$pid" # ends it the same way as the other cases
    fi
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && fail "$name: the console did not end"
    after=$(stty -F "$slave" -g)
    [ "$after" = "$before" ] || fail "$name: line left as $after, not $before"
    # The runtime prints the handler times after the shut-down routine has run.
    grep -q '^serial writes: ' "$log" || fail "$name: the runtime's shut-down did not run"
    code=0
    wait "$pid" || code=$?
    [ "$code" = 0 ] || fail "$name: exit code $code, not 0"
    flock -n "$slave" true || fail "$name: the port is still claimed"
    echo "ok: $name: exit code 0, shut-down ran, line settings back"
    pid=
    rm -f "$log"
done
