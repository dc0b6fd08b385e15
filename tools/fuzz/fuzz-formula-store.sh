#!/bin/sh
# Opt-in fuzzing of the indicator store's readers (import, store file, load) with libFuzzer and AddressSanitizer
#
#   tools/fuzz/fuzz-formula-store.sh [seconds]        (default 60)
#
# Builds build-fuzz/formula-store-fuzz under the checkout with
#   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined
# from the engine's sources and the few platform and core files they use, then runs it for the given time
# over a copy of tools/fuzz/formula-store-corpus (export and store files written by the store).
# Findings (crash-*, leak-*, timeout-*) are written to build-fuzz/. Needs clang and the Qt 6 Core headers.
set -eu

SECONDS_TO_RUN="${1:-60}"
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
OUT="$ROOT/build-fuzz"
mkdir -p "$OUT/store-corpus"
cp -n "$ROOT"/tools/fuzz/formula-store-corpus/* "$OUT/store-corpus/" 2>/dev/null || true

# FormulaStorePaths.cpp reaches the configuration, which the fuzzer does not need.
SOURCES="$ROOT/tools/fuzz/FormulaImportFuzz.cpp $(ls "$ROOT"/src/formula/*.cpp | grep -v FormulaStorePaths.cpp)
    $ROOT/src/core/LogWriter.cpp $ROOT/src/core/AppDir.cpp $ROOT/src/core/MySyncObject.cpp
    $ROOT/platform/String.cpp $ROOT/platform/Encoding.cpp $ROOT/platform/FileSystem.cpp
    $ROOT/platform/SystemTime.cpp"

# shellcheck disable=SC2086
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$ROOT" -I"$ROOT/src" -I"$ROOT/libs" $(pkg-config --cflags Qt6Core) -fPIC \
    $SOURCES -o "$OUT/formula-store-fuzz" $(pkg-config --libs Qt6Core) -lpthread

cd "$OUT"
exec ./formula-store-fuzz -max_total_time="$SECONDS_TO_RUN" -max_len=8192 -timeout=10 \
    store-corpus
