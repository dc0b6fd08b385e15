#!/bin/sh
# Opt-in fuzzing of the formula compiler with libFuzzer and AddressSanitizer (not part of the build or the tests).
#
#   tools/fuzz/fuzz-formula.sh [seconds]        (default 60)
#
# Builds build-fuzz/formula-fuzz under the checkout with
#   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined
# from the engine's sources and the few platform and core files they use, then runs it for the given time
# over a copy of tools/fuzz/formula-corpus with the keyword dictionary tools/fuzz/formula.dict.
# Findings (crash-*, leak-*, timeout-*) are written to build-fuzz/. Needs clang and the Qt 6 Core headers.
set -eu

SECONDS_TO_RUN="${1:-60}"
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
OUT="$ROOT/build-fuzz"
mkdir -p "$OUT/corpus"
cp -n "$ROOT"/tools/fuzz/formula-corpus/* "$OUT/corpus/" 2>/dev/null || true

# FormulaStorePaths.cpp reaches the configuration, which the fuzzer does not need.
SOURCES="$ROOT/tools/fuzz/FormulaCompileFuzz.cpp $(ls "$ROOT"/src/formula/*.cpp | grep -v FormulaStorePaths.cpp)
    $ROOT/src/core/LogWriter.cpp $ROOT/src/core/AppDir.cpp $ROOT/src/core/MySyncObject.cpp
    $ROOT/platform/String.cpp $ROOT/platform/Encoding.cpp $ROOT/platform/FileSystem.cpp
    $ROOT/platform/SystemTime.cpp"

# shellcheck disable=SC2086
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$ROOT" -I"$ROOT/src" -I"$ROOT/libs" $(pkg-config --cflags Qt6Core) -fPIC \
    $SOURCES -o "$OUT/formula-fuzz" $(pkg-config --libs Qt6Core) -lpthread

cd "$OUT"
exec ./formula-fuzz -max_total_time="$SECONDS_TO_RUN" -max_len=2048 -timeout=10 \
    -dict="$ROOT/tools/fuzz/formula.dict" corpus
