#!/usr/bin/env bash
# The terminal's resident memory after the demo login: starts its own tessera-server (on the shipped ports, which
# must be free) and the terminal under Xvfb, each with folders of its own, answers the first-run choice and the
# risk notice, logs in with the demo account as a user would (xdotool), waits until the main window has been up
# SETTLE seconds (default 10) and prints VmRSS. RUNS (default 3) logins; prints each figure and the median, in MB.
# Needs a built terminal and program folder (BUILD_DIR, default build) and xdotool; not run by the test command.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
RUNS=${RUNS:-3}
SETTLE=${SETTLE:-10}
APP="$(cd "$BUILD_DIR/app" && pwd)"
WORK=$(mktemp -d)
XVFB_PID=""
SERVER_PID=""
TERMINAL_PID=""
cleanup() {
    [ -n "$TERMINAL_PID" ] && kill -KILL "$TERMINAL_PID" 2>/dev/null || true
    [ -n "$SERVER_PID" ] && kill -TERM "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

export DISPLAY=":${DISPLAY_NO:-96}"
Xvfb "$DISPLAY" -screen 0 1920x1080x24 >/dev/null 2>&1 &
XVFB_PID=$!
mkdir "$WORK/data"
"$APP/tessera-server" --data "$WORK/data" --ports-file "$WORK/data/ports.json" >/dev/null 2>&1 &
SERVER_PID=$!
for _ in $(seq 1 100); do
    [ -f "$WORK/data/ports.json" ] && break
    sleep 0.1
done
[ -f "$WORK/data/ports.json" ] || { echo "tessera-server did not start (are its ports taken?)" >&2; exit 1; }

# The window of the terminal whose title matches (xdotool: any case), once it is up (empty after the wait).
window_named() {
    for _ in $(seq 1 ${2:-100}); do
        local w
        w=$(xdotool search --onlyvisible --pid "$TERMINAL_PID" --name "$1" 2>/dev/null | head -n 1 || true)
        [ -n "$w" ] && { echo "$w"; return; }
        sleep 0.1
    done
}
# A click at a point of a window.
click_in() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + $2)) $((Y + $3)) click 1
}

figures=()
for run in $(seq 1 "$RUNS"); do
    rm -rf "$WORK/app" "$WORK/home" "$WORK/runtime"
    cp -a "$APP" "$WORK/app"
    rm -f "$WORK/app/log/"*.txt
    mkdir -m 700 "$WORK/runtime"
    (cd "$WORK/app" && HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/data" XDG_CONFIG_HOME="$WORK/home/config" \
        XDG_RUNTIME_DIR="$WORK/runtime" exec ./tessera >/dev/null 2>&1) &
    TERMINAL_PID=$!
    # The first-run choice of charts and colours: its OK button.
    choice=$(window_named '^tessera$')
    [ -n "$choice" ] && click_in "$choice" 340 218
    login=$(window_named 'Tessera .')
    [ -n "$login" ] || { echo "run $run: no login window" >&2; exit 1; }
    xdotool windowfocus --sync "$login" 2>/dev/null || true
    sleep 0.5
    xdotool type --delay 20 31000001
    xdotool key Tab
    xdotool type --delay 20 demo0001
    xdotool key Return
    # The risk notice of a first login: agreed to.
    notice=$(window_named '免責|免责|Disclaimer' 150)
    [ -n "$notice" ] && click_in "$notice" 240 528
    main=""
    for _ in $(seq 1 300); do
        for w in $(xdotool search --onlyvisible --pid "$TERMINAL_PID" --name 'Tessera .' 2>/dev/null || true); do
            eval "$(xdotool getwindowgeometry --shell "$w")"
            [ "$WIDTH" -ge 1000 ] && main=$w
        done
        [ -n "$main" ] && break
        sleep 0.1
    done
    [ -n "$main" ] || { echo "run $run: the main window did not come up" >&2; exit 1; }
    sleep "$SETTLE"
    kb=$(awk '/^VmRSS/ {print $2}' "/proc/$TERMINAL_PID/status")
    kill -KILL "$TERMINAL_PID" 2>/dev/null || true
    wait "$TERMINAL_PID" 2>/dev/null || true
    TERMINAL_PID=""
    figures+=($((kb / 1024)))
    echo "run $run: $((kb / 1024)) MB"
done
sorted=($(printf '%s\n' "${figures[@]}" | sort -n))
echo "median: ${sorted[$((${#sorted[@]} / 2))]} MB resident after the demo login, over ${#sorted[@]} logins"
