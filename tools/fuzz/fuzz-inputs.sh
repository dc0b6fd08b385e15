#!/bin/sh
# Opt-in fuzzing of the program's outside inputs with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# (not part of the build or the tests).
#
#   tools/fuzz/fuzz-inputs.sh NAME [seconds]        (default 60)
#
# NAME is one of: layout ini xml lang gif cursor kdata url desktop paste blob web-reply server-json kline-layout
# drawline chart-state web-request login-reply trade-answer.
# Configures build-fuzz/program under the checkout with clang and the sanitizers (-DTESSERA_FUZZ=ON adds the
# targets of tools/fuzz/CMakeLists.txt), builds NAME-fuzz, then runs it for the given time over a copy of
# tools/fuzz/NAME-corpus. Findings (crash-*, leak-*, timeout-*) are written to build-fuzz/program/NAME/.
# Needs clang; the first build compiles the whole program and takes a while. JOBS sets the build's parallel jobs
# (default 2); everything runs under nice (NICE sets its niceness, default 10).
set -eu

NAME="${1:?usage: fuzz-inputs.sh NAME [seconds]}"
SECONDS_TO_RUN="${2:-60}"
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$ROOT/build-fuzz/program/build"
OUT="$ROOT/build-fuzz/program/$NAME"
mkdir -p "$OUT/corpus"
cp -n "$ROOT/tools/fuzz/$NAME-corpus"/* "$OUT/corpus/" 2>/dev/null || true

# The build runs generators built with the sanitizers: their leaks at exit are not findings.
export ASAN_OPTIONS=detect_leaks=0
if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DTESSERA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_FLAGS="-fsanitize=address,undefined -fsanitize=fuzzer-no-link" \
        -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fsanitize=fuzzer-no-link -fno-sanitize-recover=undefined" \
        >/dev/null
fi
nice -n "${NICE:-10}" ninja -C "$BUILD" -j "${JOBS:-2}" "$NAME-fuzz"
# The windows read their images, texts, cursors and sounds beside the executable, as an installed program does
# (without the texts, for one, the main view has no menu words and the charts no captions to lay out).
for entry in "$BUILD"/app/*; do
    name="$(basename "$entry")"
    [ -f "$entry" ] && [ -x "$entry" ] && continue # the programs themselves
    [ -e "$BUILD/tools/$name" ] && [ ! -L "$BUILD/tools/$name" ] && continue # made by a target's own run
    ln -sfn "$entry" "$BUILD/tools/$name"
done
unset ASAN_OPTIONS
# The targets' scratch folders and the toolkit's runtime folder go to a folder of this run's own, removed at its end.
RUN_TMP="$(mktemp -d "${TMPDIR:-/tmp}/tessera-fuzz-run-XXXXXX")"
# The shell stays to run the removal (no exec at the end); a stop by signal ends it through the EXIT trap too.
trap 'rm -rf "$RUN_TMP"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
mkdir -m 700 "$RUN_TMP/run"
export TMPDIR="$RUN_TMP" XDG_RUNTIME_DIR="$RUN_TMP/run"

# Per target: the largest input, and whether leaks are findings. The windows, the platform, the configuration
# and the database live as long as the process, so the targets that make them check no leaks.
MAX_LEN=65536
LEAKS=1
TIMEOUT=10
# libFuzzer lets inputs grow a few bytes at a time, as new coverage comes; a target of few runs a second never grows
# past a few hundred bytes in minutes. Those targets lift that control (LEN_CONTROL=0), and their corpora hold long
# seeds as well.
LEN_CONTROL=100
case "$NAME" in
layout) MAX_LEN=4096; LEAKS=0 ;;
cursor | paste | blob | kline-layout | chart-state | trade-answer) LEAKS=0 ;;
ini | xml | lang | desktop | url | drawline | server-json | login-reply) MAX_LEN=16384 ;;
# A connection's requests may check a password each (PBKDF2) on the server's small pool: a run of them takes a while.
web-request) MAX_LEN=16384; TIMEOUT=90; LEN_CONTROL=0 ;;
web-reply) LEN_CONTROL=0 ;;
esac

cd "$OUT"
export QT_QPA_PLATFORM=offscreen
# Leaks of the libraries outside the project are suppressed as in the sanitizer runs of the suite.
export ASAN_OPTIONS="detect_leaks=$LEAKS"
export LSAN_OPTIONS="suppressions=$ROOT/tools/ci/sanitizers/lsan.supp:print_suppressions=0"
status=0
nice -n "${NICE:-10}" "$BUILD/tools/$NAME-fuzz" -max_total_time="$SECONDS_TO_RUN" -max_len="$MAX_LEN" \
    -len_control="$LEN_CONTROL" -timeout="$TIMEOUT" -rss_limit_mb=2048 -detect_leaks="$LEAKS" -print_final_stats=1 \
    corpus || status=$?
exit "$status"
