#!/usr/bin/env bash
# The log search against planted files (tools/check/fixtures/secrets-in-logs): each found-* folder holds one secret
# the search must report, in the file it names (a password after "pass=", one after "password" and a blank, a
# test's password written without a key, a file outside a log/ folder not named *.log, a log holding a NUL byte, a
# token written as a .txt file's name); clean/ holds masked values, prose about passwords, a stored upload's name and
# an image, which it must pass. Then the test run's own temporary folder: with a TMPDIR that does not exist the
# search refuses to run, and a run removes its folder when it ends.
set -uo pipefail
cd "$(dirname "$0")/../.."
FIXTURES=tools/check/fixtures/secrets-in-logs
failed=0
WORK=$(mktemp -d "${TMPDIR:-/tmp}/secrets-in-logs-test-XXXXXX") && [ -d "$WORK" ] || {
    echo "FAIL: cannot make a temporary folder in ${TMPDIR:-/tmp}"
    exit 1
}
trap 'rm -rf -- "$WORK"' EXIT
out=$(tools/check/secrets-in-logs.sh --search "$FIXTURES" 2>&1)
status=$?
if [ $status -ne 1 ]; then
    echo "FAIL: expected status 1 over the planted files, got $status:"$'\n'"$out"
    failed=1
fi
for folder in "$FIXTURES"/found-*/; do
    planted=$(find "$folder" -type f | head -n 1)
    grep -q -F -- "$planted: " <<<"$out" || { echo "FAIL: nothing found in $planted"; failed=1; }
done
if grep -q -F -- "$FIXTURES/clean/" <<<"$out"; then
    echo "FAIL: a hit in the clean folder:"$'\n'"$(grep -F -- "$FIXTURES/clean/" <<<"$out")"
    failed=1
fi
clean=$(tools/check/secrets-in-logs.sh --search "$FIXTURES/clean" 2>&1) || {
    echo "FAIL: the clean folder alone did not pass:"$'\n'"$clean"
    failed=1
}

# A build folder with no test in it: the run stops before it searches anything.
mkdir -p "$WORK/build/tests" "$WORK/tmp"
# What a run without its folder would leave at the filesystem's root: removed again if this run made it.
root_left=()
for planted in /tests /ctest.txt; do
    [ -e "$planted" ] || root_left+=("$planted")
done
missing=$(TMPDIR="$WORK/missing" tools/check/secrets-in-logs.sh "$WORK/build" 2>&1)
status=$?
if [ $status -ne 2 ] || ! grep -q "cannot make a temporary folder" <<<"$missing"; then
    echo "FAIL: with a TMPDIR that does not exist: status $status, expected 2 and a message:"$'\n'"$missing"
    failed=1
fi
for planted in "${root_left[@]}"; do
    if [ -e "$planted" ]; then
        echo "FAIL: with a TMPDIR that does not exist the run made $planted"
        rm -rf -- "$planted"
        failed=1
    fi
done
[ -e "$WORK/missing" ] && { echo "FAIL: the missing TMPDIR was made"; failed=1; }
TMPDIR="$WORK/tmp" tools/check/secrets-in-logs.sh "$WORK/build" >/dev/null 2>&1
status=$?
[ $status -eq 2 ] || { echo "FAIL: a run of no test ended with status $status, expected 2"; failed=1; }
left=$(find "$WORK/tmp" -mindepth 1)
[ -z "$left" ] || { echo "FAIL: the run left its temporary folder:"$'\n'"$left"; failed=1; }

[ $failed -eq 0 ] && echo "every planted secret found, the clean folder passed, the temporary folder checked and removed"
exit $failed
