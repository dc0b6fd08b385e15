#!/bin/sh
# Opt-in fuzzing of the wire decoder (frames and every message's field list) with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer (not part of the build or the tests).
#
#   tools/fuzz/fuzz-wire.sh [seconds]        (default 60)
#
# Builds build-fuzz/wire-fuzz under the checkout with
#   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined
# from libs/wire's codec sources, then runs it for the given time over a copy of tools/fuzz/wire-corpus (frames
# the encoder wrote). Findings (crash-*, leak-*, timeout-*) are written to build-fuzz/. Needs clang.
set -eu

SECONDS_TO_RUN="${1:-60}"
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
OUT="$ROOT/build-fuzz"
mkdir -p "$OUT/wire-corpus"
cp -n "$ROOT"/tools/fuzz/wire-corpus/* "$OUT/wire-corpus/" 2>/dev/null || true

clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$ROOT/libs" \
    "$ROOT/tools/fuzz/WireDecodeFuzz.cpp" "$ROOT/libs/wire/Codec.cpp" "$ROOT/libs/wire/Utf.cpp" \
    -o "$OUT/wire-fuzz"

cd "$OUT"
exec ./wire-fuzz -max_total_time="$SECONDS_TO_RUN" -max_len=65536 -timeout=10 -rss_limit_mb=2048 wire-corpus
