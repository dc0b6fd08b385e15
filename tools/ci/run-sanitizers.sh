#!/usr/bin/env bash
# Opt-in sanitizer runs of the test suite (not part of run-tests.sh or CI):
#
#   tools/ci/run-sanitizers.sh [asan|tsan|all]        (default all)
#
# asan: the whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/, run with
#       leak detection on.
# tsan: the test programs whose code runs threads (every library: network, web requests and usage events, the
#       local database, the texts' lock; the log, locks, messages posted from workers, the demo platform, the
#       market-data feed, the trading session and its store, the trade tickets and panes against the platform, the
#       end-to-end tests) built with ThreadSanitizer in build-tsan/.
# Builds run under nice with JOBS parallel jobs (default 4): a sanitizer build of everything is heavy. The tests run
# JOBS processes at a time too.
# TESTS="test_src_quotes test_src_ui_grid ..." limits the run to those test programs (and what they need): each is
# built and run, its output kept in build-<asan|tsan>/<program>.<asan|tsan>.log, the failures and findings listed in
# build-<asan|tsan>/failures.<asan|tsan>.txt. The programs whose tests need a process each (end-to-end, login, trade
# tickets and panes) run one process per test, as CTest runs them.
# TEST_TIMEOUT (seconds, default 1200) ends a test process that hangs, as a failure.
# The only suppressions are those of tools/ci/sanitizers/ (the toolkit, fontconfig and the sound system, each
# explained there); a finding in our own code fails the run. Exit status: 0 when every run passed.
set -euo pipefail

MODE="${1:-all}"
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
JOBS="${JOBS:-4}"
SUPP="$ROOT/tools/ci/sanitizers"
export QT_QPA_PLATFORM=offscreen

# Test programs whose code runs threads: every library's, the platform's, the server's, the program folders with
# workers or locks for them (the core, the market data, the trading session, its store, the trade tickets and panes)
# and the end-to-end tests.
TSAN_TESTS=(test_src_core test_platform test_platform_wnd test_platform_desk test_platform_web test_libs_crashreport
    test_libs_feed test_libs_localdb test_libs_session test_libs_speedtest test_libs_textres test_libs_tradectrl
    test_libs_wire test_server test_server_trade test_server_web test_src_marketdata test_src_trading
    test_src_tradedata test_src_trade_panes test_src_trade_tickets test_e2e)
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

# A test's log file name: parameterised tests are named Prefix/Suite.Test/N, and a "/" would name a folder.
log_name() { printf '%s' "${1//\//_}"; }

# A sanitizer's options ($1) with its reports sent to files named $2.<process id>.
with_log_path() { printf '%s' "${1:+$1:}log_path=$2"; }

# One job of a run: a test program of the build folder ($1), whole or only the test $3, into the log $4. A failed,
# crashed or hung test, or a line of the sanitizer's reports ($5, an extended pattern) in the log, adds the program
# (and the test) to the run's list of failures ($FAILURES).
run_job() { # build folder, program, test name or "", log, report pattern
    local dir="$1" program="$2" name="$3" log="$4" pattern="$5" screen=offscreen passed=1
    local args=(--gtest_brief=1)
    : >"$log"
    if [ -n "$name" ]; then
        args+=("--gtest_filter=$name")
        [[ "$name" == Desktop* ]] && screen="offscreen:configfile=$ROOT/tests/support/desktop-screen.json"
    fi
    # Every process of the job writes its reports to files of its own (log_path): the servers the tests start send
    # their standard error to a temporary folder that goes with the test, so their reports were lost. The files are
    # added to the log.
    local reports="$dir/reports/$(basename "$log" .log)"
    mkdir -p "$dir/reports"
    run_bounded "$dir" "$log" QT_QPA_PLATFORM="$screen" ASAN_OPTIONS="$(with_log_path "${ASAN_OPTIONS:-}" "$reports")" \
        TSAN_OPTIONS="$(with_log_path "${TSAN_OPTIONS:-}" "$reports")" \
        UBSAN_OPTIONS="$(with_log_path "${UBSAN_OPTIONS:-}" "$reports")" \
        nice "$dir/tests/$program" "${args[@]}" || passed=0
    local report
    for report in "$reports".*; do
        [ -e "$report" ] || continue
        { echo "== the sanitizer's report of process ${report##*.}"; cat "$report"; } >>"$log"
        rm -f "$report"
    done
    if [ $passed = 0 ] || grep -qE "$pattern" "$log"; then
        echo "$program${name:+ $name}" >>"$FAILURES"
    fi
    return 0
}

# Runs the test programs ($3...) of the build folder ($1), JOBS processes at a time: a program whole, or one process
# per test for those that need it (each test's output in <program>.<sanitizer>.d/, then gathered in list order). Each
# program's output ends in <build folder>/<program>.<sanitizer>.log. Fails when a test failed, crashed or hung, or the
# sanitizer reported (pattern $2).
run_programs() { # build folder, report pattern, programs...
    local dir="$1" pattern="$2" kind="${1##*-}" running=0 t line suite name
    shift 2
    FAILURES="$dir/failures.$kind.txt"
    : >"$FAILURES"
    declare -A names=()
    for t in "$@"; do
        if [[ ! "$t" =~ $ONE_PROCESS_PER_TEST ]]; then
            run_job "$dir" "$t" "" "$dir/$t.$kind.log" "$pattern" &
            running=$((running + 1))
        else
            rm -rf "$dir/$t.$kind.d"
            mkdir -p "$dir/$t.$kind.d"
            names[$t]=""
            suite=""
            while IFS= read -r line; do
                if [[ "$line" != " "* ]]; then
                    suite="${line%% *}"
                    continue
                fi
                name="$suite${line#  }"
                name="${name%% *}"
                names[$t]+="$name "
                run_job "$dir" "$t" "$name" "$dir/$t.$kind.d/$(log_name "$name").log" "$pattern" &
                running=$((running + 1))
                if [ $running -ge "$JOBS" ]; then
                    wait -n || true
                    running=$((running - 1))
                fi
            done < <(cd "$dir" && "$dir/tests/$t" --gtest_list_tests)
        fi
        if [ $running -ge "$JOBS" ]; then
            wait -n || true
            running=$((running - 1))
        fi
    done
    wait
    for t in "${!names[@]}"; do
        : >"$dir/$t.$kind.log"
        for name in ${names[$t]}; do
            { echo "== $name"; cat "$dir/$t.$kind.d/$(log_name "$name").log"; } >>"$dir/$t.$kind.log"
        done
    done
    local ran failed
    for t in "$@"; do
        if [ -n "${names[$t]+set}" ]; then
            ran="$(wc -w <<<"${names[$t]}") tests, one process each"
        else
            ran=$(grep -E '^\[==========\] [0-9]+ tests? from' "$dir/$t.$kind.log" | tail -1 | cut -c14-)
        fi
        failed=$(grep -c "^$t\( \|$\)" "$FAILURES" || true)
        echo "== $t: ${ran:-no test ran}; failed or reported: $failed"
    done
    if [ -s "$FAILURES" ]; then
        echo "Failures or findings (logs in $dir/<program>.$kind.log):"
        sed 's/^/   /' "$FAILURES"
        return 1
    fi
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
    if [ ${#chosen[@]} -gt 0 ]; then
        echo "== AddressSanitizer + UndefinedBehaviorSanitizer: ${chosen[*]}"
        run_programs "$BUILD" "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "${chosen[@]}" || status=1
    fi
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
    echo "== ThreadSanitizer: ${targets[*]}"
    run_programs "$BUILD" "WARNING: ThreadSanitizer" "${targets[@]}" || status=1
    unset TSAN_OPTIONS
fi

exit $status
