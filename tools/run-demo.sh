#!/usr/bin/env bash
# Sets up, builds and starts the demo platform and the terminal against it.
# With no display set, both run under Xvfb on display :99.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/ci/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja
cmake --build "$BUILD_DIR"
APP="$BUILD_DIR/app"
if [ -z "${DISPLAY:-}" ]; then
    echo "No display set: starting Xvfb on :99 and running the terminal there."
    Xvfb :99 -screen 0 1920x1080x24 >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=:99
    trap 'kill $XVFB_PID 2>/dev/null || true' EXIT
    sleep 1
fi
"$APP/tessera-server" &
SERVER_PID=$!
trap 'kill $SERVER_PID 2>/dev/null || true; [ -n "${XVFB_PID:-}" ] && kill $XVFB_PID 2>/dev/null || true' EXIT
(cd "$APP" && ./tessera "$@")
