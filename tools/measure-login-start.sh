#!/usr/bin/env bash
# Times the terminal's start until the login window has been painted: RUNS starts (default 10) under Xvfb, each
# ended once the window's first paint is in the day's log. Prints every time, the median and the worst, in ms, and
# the CPU time the process had used by then (user and system, all threads), which a loaded machine does not stretch.
# Needs a built terminal and program folder (BUILD_DIR, default build); not run by the test command.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
RUNS=${RUNS:-10}
APP="$(cd "$BUILD_DIR/app" && pwd)"
WORK=$(mktemp -d)
XVFB_PID=""
cleanup() {
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

DISPLAY_NO=${DISPLAY_NO:-97}
Xvfb ":$DISPLAY_NO" -screen 0 1920x1080x24 >/dev/null 2>&1 &
XVFB_PID=$!
sleep 1

# A program folder and a runtime folder of its own, so that the measured starts neither meet a running terminal (its
# instance lock lives in the runtime folder) nor leave logs behind.
cp -a "$APP" "$WORK/app"
mkdir -m 700 "$WORK/runtime"
rm -f "$WORK/app/log/"*.txt
times=()
cpus=()
tick_ms=$((1000 / $(getconf CLK_TCK)))
for run in $(seq 1 "$RUNS"); do
    rm -f "$WORK/app/log/"*.txt
    start=$(date +%s%N)
    (cd "$WORK/app" && DISPLAY=":$DISPLAY_NO" HOME="$WORK/home" XDG_DATA_HOME="$WORK/data" \
        XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/runtime" exec ./tessera >/dev/null 2>&1) &
    pid=$!
    painted=""
    for _ in $(seq 1 3000); do
        if grep -qs "login window: first paint" "$WORK/app/log/"*.txt; then
            painted=$(date +%s%N)
            cpu=$(awk '{print ($14 + $15)}' "/proc/$pid/stat" 2>/dev/null || echo 0)
            break
        fi
        sleep 0.002
    done
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if [ -z "$painted" ]; then
        echo "run $run: the login window was not painted within the wait" >&2
        exit 1
    fi
    ms=$(( (painted - start) / 1000000 ))
    times+=("$ms")
    cpus+=($((cpu * tick_ms)))
    echo "run $run: $ms ms, CPU $((cpu * tick_ms)) ms"
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
n=${#sorted[@]}
if (( n % 2 )); then
    median=${sorted[$((n / 2))]}
else
    median=$(( (sorted[n / 2 - 1] + sorted[n / 2]) / 2 ))
fi
echo "median: $median ms, worst: ${sorted[$((n - 1))]} ms over $n starts"
cpu_sorted=($(printf '%s\n' "${cpus[@]}" | sort -n))
echo "CPU time by the first paint: median ${cpu_sorted[$((n / 2))]} ms"
