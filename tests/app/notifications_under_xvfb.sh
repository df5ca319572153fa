#!/usr/bin/env bash
# A port that does not open, and a port lost while the console sends on it (the scoreboard's
# pseudo-terminal goes away), are told on standard error and, where a session bus runs, as a
# desktop notification naming the port, the device and the reason. On a private bus a stand-in
# notification server owns the name and dbus-monitor reads the Notify calls. Without a bus, or
# with one named that is not there, standard error alone says it, nothing else complains, and no
# click waits for a bus.
set -euo pipefail
exe=$1 closeWindow=$2 scoreboard=$3 notificationServer=$4
source "$(dirname "$0")/console_session.sh"

work=$(mktemp -d)
helpers=()
stopHelpers() { for p in "${helpers[@]}"; do kill "$p" 2>/dev/null || true; done; helpers=(); }
trap 'stopHelpers; [ -n "${board:-}" ] && stopScoreboard; rm -rf "$work"' EXIT

# A private session bus with the stand-in server and dbus-monitor on it, listening where the
# arguments say (dbus-daemon's --address) or where it likes; sets $busAddress.
startPrivateBus() {
    dbus-daemon --session --nofork --print-address=3 "$@" 3>"$work/address" 2>/dev/null &
    helpers+=($!)
    for _ in $(seq 1 50); do [ -s "$work/address" ] && break; sleep 0.1; done
    busAddress=$(head -n 1 "$work/address")
    [ -n "$busAddress" ] || fail "the private bus did not start"
    DBUS_SESSION_BUS_ADDRESS=$busAddress "$notificationServer" >"$work/server" &
    helpers+=($!)
    dbus-monitor --address "$busAddress" "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" \
        >"$work/monitor" 2>/dev/null &
    helpers+=($!)
    for _ in $(seq 1 50); do grep -qs "^ready$" "$work/server" && break; sleep 0.1; done
    grep -q '^ready$' "$work/server" || fail "the notification server did not start"
    sleep 0.3 # dbus-monitor has become a monitor
}

# Each Notify call dbus-monitor saw, as "summary|body" (its fourth and fifth arguments).
notifyCalls() {
    awk '/member=Notify$/ { n = 0; inCall = 1; next }
         inCall && /^   (string|uint32) / {
             n++; sub(/^   (string|uint32) /, ""); gsub(/^"|"$/, "")
             if (n == 4) summary = $0
             if (n == 5) { print summary "|" $0; inCall = 0 }
         }' "$work/monitor"
}

frameCount() { grep -cE '^[0-9]+:[0-9]{2}\.[0-9] [0-9]+\.[0-9]$' "$frames" || true; }
typePort() {
    clickControl "$main" $mainWindow 编辑框1
    sleep 0.2
    xdotool key ctrl+a BackSpace
    xdotool type --delay 50 "$1"
    clickControl "$main" $mainWindow 按钮5
}
waitForLine() { # PATTERN: fixed text that must appear on the console's standard error
    for _ in $(seq 1 30); do grep -qF "$1" "$log" && return; sleep 0.1; done
    fail "$bus: standard error never said: $1"
}

# bus | environment words for the console ($busAddress: the private bus's)
cases=(
  "named private bus|DBUS_SESSION_BUS_ADDRESS=\$busAddress"
  "private bus at XDG_RUNTIME_DIR/bus|-u DBUS_SESSION_BUS_ADDRESS"
  "none|-u DBUS_SESSION_BUS_ADDRESS"
  "named but absent|DBUS_SESSION_BUS_ADDRESS=unix:path=$work/runtime/gone"
)
mkdir -p "$work/runtime"
for entry in "${cases[@]}"; do
    IFS='|' read -r bus words <<<"$entry"
    startScoreboard "$scoreboard"
    slave=$boardLine
    # Markup characters in the path: the notification's body must show them as they are.
    absent="$XDG_CONFIG_HOME/board<&>"
    mkdir -p "$XDG_CONFIG_HOME/Brevon"
    printf '[Ports]\nCOM4=%s\n' "$absent" >"$XDG_CONFIG_HOME/Brevon/Qel.conf"
    shownAbsent=$(sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g' <<<"$absent")
    private=no
    case $bus in
      "named private bus") private=yes; startPrivateBus; words=${words/\$busAddress/$busAddress} ;;
      "private bus at"*) private=yes; startPrivateBus --address="unix:path=$XDG_RUNTIME_DIR/bus" ;;
    esac
    # shellcheck disable=SC2086 # the words are env's own
    startConsole "$exe" $words KORVANE_HANDLER_TIMES=1

    typePort 4
    waitForLine "cannot open COM4 ($absent): missing"
    typePort 3
    for _ in $(seq 1 30); do [ "$(frameCount)" -gt 0 ] && break; sleep 0.1; done
    [ "$(frameCount)" -gt 0 ] || fail "$bus: no frames arrived on COM3"
    kill "$board" # the far end goes away while the console sends
    waitForLine "lost COM3 ($slave): the device went away ("
    closeConsole "$closeWindow"

    longest=$(sed -n 's/^handler .* longest \([0-9.]*\) ms .*/\1/p' "$log" | sort -g | tail -n 1)
    [ -n "$longest" ] || fail "$bus: no handler times"
    awk -v ms="$longest" 'BEGIN { exit !(ms < 1000) }' || fail "$bus: a handler took $longest ms: it waited for a bus"
    reports=$(grep -cE '^(cannot open|lost) COM' "$log" || true)
    [ "$reports" = 2 ] || fail "$bus: $reports port reports on standard error, not 2"
    if [ "$private" = yes ]; then
        calls=$(notifyCalls)
        echo "$calls"
        grep -qxF "Serial port COM4 did not open|COM4 ($shownAbsent): missing" <<<"$calls" \
            || fail "$bus: no notification for COM4 not opening"
        grep -qF "Serial port COM3 was lost|COM3 ($slave): the device went away (" <<<"$calls" \
            || fail "$bus: no notification for COM3 lost"
        [ "$(wc -l <<<"$calls")" = 2 ] || fail "$bus: not two notifications"
    else
        grep -iE 'dbus|d-bus|bus' "$log" && fail "$bus: standard error complains about the bus"
    fi
    echo "ok: $bus: both reports on standard error, longest handler $longest ms"
    stopHelpers
    stopScoreboard
    rm -f "$work/monitor" "$work/server" "$work/address"
done
