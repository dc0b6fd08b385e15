#!/usr/bin/env bash
# Opt-in sanitizer runs of the test suite (not part of run-tests.sh or CI):
#
#   tools/ci/run-sanitizers.sh [asan|tsan|all]        (default all)
#
# asan: the whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/, run with
#       leak detection on.
# tsan: the test programs whose code runs threads (network libraries, web requests and usage events, the log,
#       locks, messages posted from workers, the demo platform, the market-data feed, the trading session, the trade
#       panes against the platform, the end-to-end tests) built with ThreadSanitizer in build-tsan/.
# Builds run under nice with JOBS parallel jobs (default 4): a sanitizer build of everything is heavy.
# TESTS="test_src_quotes test_src_ui_grid ..." limits the run to those test programs (and what they need): each is
# built and run, its output kept in build-<asan|tsan>/<program>.<asan|tsan>.log. The programs whose tests need a
# process each (end-to-end, login, trade tickets and panes) run one process per test, as CTest runs them.
# TEST_TIMEOUT (seconds, default 1200) ends a test process that hangs, as a failure.
# The only suppressions are those of tools/ci/sanitizers/ (the toolkit, fontconfig and the sound system, each
# explained there); a finding in our own code fails the run. Exit status: 0 when every run passed.
set -euo pipefail

MODE="${1:-all}"
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
JOBS="${JOBS:-4}"
SUPP="$ROOT/tools/ci/sanitizers"
export QT_QPA_PLATFORM=offscreen

# Test programs that start threads of their own.
TSAN_TESTS=(test_src_core test_platform test_platform_wnd test_platform_desk test_platform_web test_libs_feed
    test_libs_session test_libs_wire test_libs_speedtest test_libs_localdb test_libs_crashreport test_server
    test_server_trade test_server_web test_src_marketdata test_src_trading test_src_trade_panes test_src_trade_tickets test_e2e)
# Test programs whose tests each need a process of their own (tests/CMakeLists.txt).
ONE_PROCESS_PER_TEST="^test_(e2e|src_login|src_trade_tickets|src_trade_panes)$"

# -O1 with line tables only (-g1): the sanitizers' own advice for speed, and file:line in every report's stack,
# at about three quarters of the compile time of -O2 -g.
configure() { # build folder, sanitizer flags
    cmake -S "$ROOT" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
        -DCMAKE_C_FLAGS="$2 -fno-omit-frame-pointer" -DCMAKE_CXX_FLAGS="$2 -fno-omit-frame-pointer" \
        -DCMAKE_EXE_LINKER_FLAGS="$2" -DCMAKE_SHARED_LINKER_FLAGS="$2" >/dev/null
}

# Every test program of the build folder (the benchmarks and tools are not built).
test_targets() { ninja -C "$1" -t targets all 2>/dev/null | sed -n 's/^\(tests\/test_[A-Za-z0-9_]*\): .*/\1/p' | sort -u; }

# Runs a test process in the build folder ($1) with its output appended to the log ($2); one that runs past
# TEST_TIMEOUT seconds (default 1200) has the stacks of all its threads written to the log (when gdb is installed)
# and is killed: a hang is a failure with its place named.
run_bounded() { # build folder, log, environment assignments and command...
    local dir="$1" log="$2" waited=0
    shift 2
    env -C "$dir" "$@" >>"$log" 2>&1 &
    local pid=$!
    while kill -0 "$pid" 2>/dev/null; do
        if [ "$waited" -ge "${TEST_TIMEOUT:-1200}" ]; then
            echo "== still running after ${TEST_TIMEOUT:-1200} s: the stacks of its threads" >>"$log"
            command -v gdb >/dev/null && gdb -p "$pid" -batch -ex "thread apply all bt" >>"$log" 2>&1
            kill -9 "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
            return 1
        fi
        sleep 1
        waited=$((waited + 1))
    done
    wait "$pid"
}

# Runs one test program of the build folder ($1) into the log ($3): whole, or one process per test. Fails when a
# test failed, crashed or hung.
run_program() { # build folder, program, log
    local program="$1/tests/$2" log="$3" failed=0
    : >"$log"
    if [[ ! "$2" =~ $ONE_PROCESS_PER_TEST ]]; then
        run_bounded "$1" "$log" nice "$program" --gtest_brief=1 || failed=1
    else
        local suite="" line name screen
        while IFS= read -r line; do
            if [[ "$line" != " "* ]]; then
                suite="${line%% *}"
                continue
            fi
            name="$suite${line#  }"
            name="${name%% *}"
            screen=offscreen
            [[ "$name" == Desktop* ]] && screen="offscreen:configfile=$ROOT/tests/support/desktop-screen.json"
            echo "== $name" >>"$log"
            run_bounded "$1" "$log" QT_QPA_PLATFORM="$screen" nice "$program" --gtest_filter="$name" \
                --gtest_brief=1 || { failed=1; echo "   failed: $name"; }
        done < <(cd "$1" && "$program" --gtest_list_tests)
    fi
    tail -3 "$log"
    return $failed
}

status=0

if [ "$MODE" = asan ] || [ "$MODE" = all ]; then
    BUILD="$ROOT/build-asan"
    # The generators that run during the build are sanitized too; their leaks at exit are not findings.
    ASAN_OPTIONS=detect_leaks=0 configure "$BUILD" "-fsanitize=address,undefined -fno-sanitize-recover=undefined"
    read -r -a chosen <<<"${TESTS:-}"
    if [ ${#chosen[@]} -eq 0 ]; then
        mapfile -t build_targets < <(test_targets "$BUILD")
        # Tests read the seed indicator store the program ships, which no test program depends on.
        build_targets+=(tessera_formula_seed_file)
    else
        build_targets=("${chosen[@]}")
    fi
    ASAN_OPTIONS=detect_leaks=0 nice ninja -C "$BUILD" -j "$JOBS" "${build_targets[@]}"
    # new_delete_type_mismatch=0: the browser engine inside Qt (WebEngine) frees some of its own objects with a size
    # other than the one they were made with, when a page goes; AddressSanitizer cannot suppress that report by
    # library. In our code the usual cause (delete through a base without a virtual destructor) is a compiler
    # warning of the build (-Wall: -Wdelete-non-virtual-dtor).
    export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1"
    ASAN_OPTIONS+=":new_delete_type_mismatch=0"
    export LSAN_OPTIONS="suppressions=$SUPP/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    if [ ${#chosen[@]} -eq 0 ]; then
        (cd "$BUILD" && nice ctest -j "$JOBS" --timeout "${TEST_TIMEOUT:-1200}" --output-on-failure) || status=1
    fi
    for t in "${chosen[@]}"; do
        echo "== AddressSanitizer + UndefinedBehaviorSanitizer: $t"
        log="$BUILD/$t.asan.log"
        passed=1
        run_program "$BUILD" "$t" "$log" || passed=0
        if [ $passed = 0 ] || grep -qE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$log"; then
            echo "   findings or failures: $log"
            status=1
        fi
    done
    unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
fi

if [ "$MODE" = tsan ] || [ "$MODE" = all ]; then
    BUILD="$ROOT/build-tsan"
    # The generators that run during the build are sanitized too: Qt's thread pool in the resource generator needs
    # the same suppressions as the tests.
    export TSAN_OPTIONS="suppressions=$SUPP/tsan.supp"
    configure "$BUILD" "-fsanitize=thread"
    # The listing is read whole first: a pipe into grep -q would end ninja early and, under pipefail, fail every
    # check, so no test program would be chosen.
    mapfile -t all_tests < <(test_targets "$BUILD")
    read -r -a wanted <<<"${TESTS:-${TSAN_TESTS[*]}}"
    targets=()
    for t in "${wanted[@]}"; do
        [[ " ${all_tests[*]} " == *" tests/$t "* ]] && targets+=("$t")
    done
    if [ ${#targets[@]} -eq 0 ]; then
        echo "ThreadSanitizer: none of the test programs was found in $BUILD" >&2
        exit 1
    fi
    nice ninja -C "$BUILD" -j "$JOBS" tessera tessera-server tessera_formula_seed_file "${targets[@]/#/tests/}"
    export TSAN_OPTIONS="suppressions=$SUPP/tsan.supp:halt_on_error=0:second_deadlock_stack=1:history_size=4"
    for t in "${targets[@]}"; do
        echo "== ThreadSanitizer: $t"
        log="$BUILD/$t.tsan.log"
        passed=1
        run_program "$BUILD" "$t" "$log" || passed=0
        if [ $passed = 0 ] || grep -q "WARNING: ThreadSanitizer" "$log"; then
            echo "   findings or failures: $log"
            status=1
        fi
    done
    unset TSAN_OPTIONS
fi

exit $status
