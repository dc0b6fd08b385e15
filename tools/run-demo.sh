#!/usr/bin/env bash
# Sets up, builds and starts the demo platform and the terminal against it.
# Builds only what it runs: the terminal, its web engine library, tessera-server and the program folder they load (the
# seed indicator store included).
# With no display set, both run under Xvfb on display :99 (XVFB_DISPLAY=:57 picks another one).
# The platform runs on its market clock: the real clock while the metals trade, moved ahead to their next open when
# they do not (a weekend, a holiday, the daily break), so orders can be placed whatever the day; it says so as it
# starts. --real-clock (the first argument) runs it on the real clock; every other argument goes to the terminal.
set -euo pipefail
CLOCK=market
if [ "${1:-}" = "--real-clock" ]; then
    CLOCK=real
    shift
fi
cd "$(dirname "$0")/.."
./tools/ci/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja
cmake --build "$BUILD_DIR" --target tessera tessera_webengine tessera-server tessera_runtime tessera_formula_seed_file
APP="$BUILD_DIR/app"
DATA="$APP/server-data"
PORTS="$DATA/ports.json"

SERVER_PID=""
XVFB_PID=""
cleanup() {
    if [ -n "$SERVER_PID" ] && kill -0 "$SERVER_PID" 2>/dev/null; then
        kill -TERM "$SERVER_PID" 2>/dev/null || true
        wait "$SERVER_PID" 2>/dev/null || true
    fi
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
    fi
}
trap cleanup EXIT

# The demo platform first, on the ports of docs/demo-platform.md; the terminal starts once every port is bound.
rm -f "$PORTS"
[ "$CLOCK" = market ] && echo "Starting the demo platform on its market clock (./tools/run-demo.sh --real-clock: the real clock)."
"$APP/tessera-server" --data "$DATA" --ports-file "$PORTS" --clock "$CLOCK" >/dev/null &
SERVER_PID=$!
for _ in $(seq 1 100); do
    [ -f "$PORTS" ] && break
    if ! kill -0 "$SERVER_PID" 2>/dev/null; then
        break
    fi
    sleep 0.1
done
if [ ! -f "$PORTS" ]; then
    echo "tessera-server did not get ready within 10 s. The end of its log:" >&2
    tail -n 20 "$(ls -1t "$DATA"/log/*.log 2>/dev/null | head -n 1)" >&2 2>/dev/null || true
    exit 1
fi

if [ -z "${DISPLAY:-}" ]; then
    XVFB_DISPLAY=${XVFB_DISPLAY:-:99}
    echo "No display set: starting Xvfb on $XVFB_DISPLAY and running the terminal there."
    Xvfb "$XVFB_DISPLAY" -screen 0 1920x1080x24 >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=$XVFB_DISPLAY
    sleep 1
fi
# The browser engine refuses to run as root with its sandbox on; the terminal then shows its web pages as text.
if [ "$(id -u)" = 0 ] && [ -z "${QTWEBENGINE_DISABLE_SANDBOX:-}" ]; then
    echo "Running as root: the web pages' engine runs without its sandbox (QTWEBENGINE_DISABLE_SANDBOX=1)."
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
(cd "$APP" && ./tessera "$@")
