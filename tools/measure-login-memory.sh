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

# The terminal's visible window of that size, once it is up (empty after the wait).
window_sized() {
    for _ in $(seq 1 ${3:-100}); do
        for w in $(xdotool search --onlyvisible --pid "$TERMINAL_PID" 2>/dev/null || true); do
            eval "$(xdotool getwindowgeometry --shell "$w")"
            if [ "$WIDTH" = "$1" ] && { [ "$HEIGHT" = "$2" ] || [ "$2" = any ]; }; then
                echo "$w"
                return
            fi
        done
        sleep 0.1
    done
}
# A click at a point of a window.
click_in() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + $2)) $((Y + $3)) click 1
    sleep 0.2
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
    login=$(window_sized 400 300)
    [ -n "$login" ] || { echo "run $run: no login window" >&2; exit 1; }
    click_in "$login" 180 130 # the account
    xdotool type --delay 20 31000001
    click_in "$login" 200 163 # the password
    xdotool type --delay 20 demo0001
    click_in "$login" 142 238 # log in
    # A first login: the choice of charts and colours (its OK button), then the risk notice (agreed to).
    choice=$(window_sized 400 240 150)
    [ -n "$choice" ] && click_in "$choice" 340 218
    notice=$(window_sized 680 580 100)
    [ -n "$notice" ] && click_in "$notice" 240 528
    main=$(window_sized 1920 any 300)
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
