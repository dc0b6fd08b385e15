#!/usr/bin/env bash
# Sets up, builds and runs every test. Used by the README and by CI.
set -euo pipefail
cd "$(dirname "$0")/../.."
./tools/ci/install-deps.sh
./tools/ci/check-no-qt.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja
cmake --build "$BUILD_DIR"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
ctest --output-on-failure -j "$(nproc)" --timeout 600
