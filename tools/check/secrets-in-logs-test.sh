#!/usr/bin/env bash
# The log search against planted files (tools/check/fixtures/secrets-in-logs): each found-* folder holds one secret
# the search must report, in the file it names (a password after "pass=", a test's password written without a key,
# a file outside a log/ folder not named *.log); clean/ holds masked values and a stored upload's name, which it must
# pass.
set -uo pipefail
cd "$(dirname "$0")/../.."
FIXTURES=tools/check/fixtures/secrets-in-logs
failed=0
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
[ $failed -eq 0 ] && echo "every planted secret found, the clean folder passed"
exit $failed
