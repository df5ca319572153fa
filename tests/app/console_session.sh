# Sourced by the whole-program scripts: starts the console on the current X display with the
# given environment words before it, and waits for its main window.
#   startConsole EXE [VAR=value...]   sets $pid, $log and $main; defines fail; knows the controls
#                                     by name (scripts/console_controls.sh, with the korvane-image
#                                     that lies beside EXE)
#   startScoreboard SCOREBOARD        the scoreboard printer on a pseudo-terminal mapped as COM3
#                                     in a private XDG_CONFIG_HOME: sets $board, $frames (what it
#                                     prints) and $boardLine (the pseudo-terminal); stopScoreboard
#                                     ends it and removes both, at exit too unless the script has
#                                     an exit trap of its own (which then calls stopScoreboard)
startConsole() {
    local exe=$1
    shift
    source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/console_controls.sh" "$(dirname "$exe")/korvane-image" "$exe"
    log=$(mktemp)
    env "$@" "$exe" 2>"$log" &
    pid=$!
    main=$(timeout 20 xdotool search --sync --onlyvisible --name '^Korvane篮球计时器模拟工具$' | head -n 1) \
        || fail "the main window did not appear"
    sleep 0.5
}

fail() {
    echo "FAIL: $*" >&2
    [ -n "${log:-}" ] && cat "$log" >&2
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
    exit 1
}

# Closes the main window as its close button would and expects the console to end with 0.
closeConsole() {
    local closeWindow=$1
    "$closeWindow" "$main" || fail "could not ask the window to close"
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && fail "the console did not end after its window closed"
    local code=0
    wait "$pid" || code=$?
    [ "$code" = 0 ] || fail "exit code $code"
}

startScoreboard() {
    export XDG_CONFIG_HOME XDG_RUNTIME_DIR
    XDG_CONFIG_HOME=$(mktemp -d)
    # The simulator's COM3 mapping lives in the runtime directory; a private one keeps tests that
    # run at the same time from refusing each other's mapping.
    XDG_RUNTIME_DIR=$(mktemp -d)
    frames=$(mktemp)
    "$1" --map 3 >"$frames" &
    board=$!
    [ -n "$(trap -p EXIT)" ] || trap stopScoreboard EXIT
    for _ in $(seq 1 50); do grep -q '^mapped COM3' "$frames" && break; sleep 0.1; done
    grep -q '^mapped COM3' "$frames" || fail "the scoreboard did not map COM3"
    boardLine=$(sed -n 's/^line: //p' "$frames")
}

stopScoreboard() {
    [ -z "${board:-}" ] || kill "$board" 2>/dev/null || true
    rm -rf "${XDG_CONFIG_HOME:?}" "${XDG_RUNTIME_DIR:?}" "${frames:?}"
    board=
}

# Reading back what the console sent, once startScoreboard runs:
#   startSending                      types 3 into the port box and presses 启动
#   mark / since MARK / lastFrame     frame lines ("m:ss.t ss.t") sent after a mark, the latest
#   tenths FRAME                      "game-tenths shot-tenths" of one frame line
mark() { wc -l <"$frames"; }
since() { tail -n +"$(($1 + 1))" "$frames" | grep -E '^[0-9]+:[0-9]{2}\.[0-9] [0-9]+\.[0-9]$' || true; }
lastFrame() { since 0 | tail -n 1; }
tenths() {
    awk '{split($1, g, /[:.]/); split($2, s, "."); print (g[1] * 60 + g[2]) * 10 + g[3], s[1] * 10 + s[2]}' <<<"$1"
}
key() { xdotool key --clearmodifiers "$@"; }
# Port box 编辑框1 and the transmission button 按钮5 of the main window.
clickBox() { clickControl "$main" $mainWindow 编辑框1; sleep 0.2; }
clickSend() { clickControl "$main" $mainWindow 按钮5; sleep 0.3; }
startSending() {
    clickBox
    xdotool type --delay 50 3
    clickSend
    for _ in $(seq 1 30); do [ -n "$(lastFrame)" ] && return; sleep 0.1; done
    fail "no frames arrived after 启动"
}
