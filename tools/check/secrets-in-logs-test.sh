#!/usr/bin/env bash
# The log search against planted files (tools/check/fixtures/secrets-in-logs): each found-* folder holds one secret
# the search must report, in the file it names (a password after "pass=", a test's password written without a key,
# a file outside a log/ folder not named *.log); clean/ holds masked values and a stored upload's name, which it must
# pass.
set -uo pipefail
cd "$(dirname "$0")/../.."
FIXTURES=tools/check/fixtures/secrets-in-logs
failed=0
for folder in "$FIXTURES"/*/; do
    folder=${folder%/}
    out=$(tools/check/secrets-in-logs.sh --search "$folder" 2>&1)
    status=$?
    case "$(basename "$folder")" in
    found-*)
        planted=$(find "$folder" -type f | head -n 1)
        if [ $status -ne 1 ] || ! grep -q -F -- "$planted: " <<<"$out"; then
            echo "FAIL $folder: expected status 1 naming $planted, got $status:"$'\n'"$out"
            failed=1
        fi
        ;;
    *)
        if [ $status -ne 0 ]; then
            echo "FAIL $folder: expected status 0, got $status:"$'\n'"$out"
            failed=1
        fi
        ;;
    esac
done
[ $failed -eq 0 ] && echo "every planted secret found, the clean folder passed"
exit $failed
