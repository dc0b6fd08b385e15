#!/usr/bin/env bash
# Sets up, builds and runs every test. Used by the README and by CI.
set -euo pipefail
cd "$(dirname "$0")/../.."
./tools/ci/install-deps.sh
./tools/ci/check-no-qt.sh
./tools/ci/check-layers.sh
BUILD_DIR=${BUILD_DIR:-build}
# CI builds the same optimised code without debug information: a third less compile time and far smaller links.
CONFIG_ARGS=()
if [ -n "${CI:-}" ]; then
    CONFIG_ARGS=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG")
fi
cmake -S . -B "$BUILD_DIR" -G Ninja "${CONFIG_ARGS[@]}"
cmake --build "$BUILD_DIR"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
# A test mostly waits on its servers and timers (about a third of a core each), so a machine of two or three cores
# runs four at a time; a larger one, one per core.
cores=$(nproc)
jobs=$((cores < 4 ? 4 : cores))
ctest --output-on-failure -j "$jobs" --timeout 600
