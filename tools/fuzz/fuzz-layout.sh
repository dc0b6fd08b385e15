#!/bin/sh
# Opt-in fuzzing of the main view's layout-page reader with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (not part of the build or the tests).
#
#   tools/fuzz/fuzz-layout.sh [seconds]        (default 60)
#
# Configures build-fuzz/layout under the checkout with clang and the sanitizers (-DTESSERA_FUZZ=ON adds the
# target tools/fuzz/LayoutLoadFuzz.cpp), builds layout-fuzz, then runs it for the given time over a copy of
# tools/fuzz/layout-corpus. Findings (crash-*, leak-*, timeout-*) are written to build-fuzz/layout/.
# Needs clang; the first build compiles the whole program and takes a while.
set -eu

SECONDS_TO_RUN="${1:-60}"
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
OUT="$ROOT/build-fuzz/layout"
mkdir -p "$OUT/corpus"
cp -n "$ROOT"/tools/fuzz/layout-corpus/* "$OUT/corpus/" 2>/dev/null || true

# The build runs generators built with the sanitizers: their leaks at exit are not findings.
export ASAN_OPTIONS=detect_leaks=0
cmake -S "$ROOT" -B "$OUT/build" -G Ninja -DTESSERA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="-fsanitize=address,undefined -fsanitize=fuzzer-no-link" \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fsanitize=fuzzer-no-link -fno-sanitize-recover=undefined" \
    >/dev/null
ninja -C "$OUT/build" -j4 layout-fuzz

# The panes read their button images beside the executable, as an installed program does.
ln -sfn "$OUT/build/app/img" "$OUT/build/tools/img"

cd "$OUT"
export QT_QPA_PLATFORM=offscreen
# The view and the platform live as long as the process: leak checks stay off.
exec "$OUT/build/tools/layout-fuzz" -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -timeout=10 \
    -detect_leaks=0 corpus
