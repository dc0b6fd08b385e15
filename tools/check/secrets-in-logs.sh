#!/usr/bin/env bash
# Runs the tests (all, or those ctest's -R pattern picks) with a temporary folder of their own, then searches every
# log the run left for the demo platform's passwords and for session tokens and web session ids written as values.
# The log folders searched: the built program folder's log/, the test executables' program folder's log/, and every
# log file under the run's temporary folder (terminal homes of the end-to-end tests and platform folders a test kept).
# The platform's own log folder lives in a temporary folder its test removes; the server tests search it themselves
# before it goes (TradeServerTest, OrdersAcrossRestartTest, the web tests).
#
# Usage: tools/check/secrets-in-logs.sh [build folder] [ctest -R pattern]
# Exit status: 0 nothing found, 1 a secret found (each hit printed), 2 the tests could not run or no test ran.
set -uo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${1:-build}
PATTERN=${2:-}
[ -d "$BUILD_DIR/tests" ] || { echo "no built tests in $BUILD_DIR" >&2; exit 2; }

RUN_TMP=$(mktemp -d "${TMPDIR:-/tmp}/tessera-secrets-XXXXXX")
trap 'rm -rf "$RUN_TMP"' EXIT

# The passwords of the shipped fixture and the visitor account.
mapfile -t SECRETS < <(python3 - <<'EOF'
import configparser, json
data = json.load(open("runtime/files/server/accounts.json", encoding="utf-8"))
out = {a["password"] for a in data.get("accounts", [])} | {c["password"] for c in data.get("customers", [])}
ini = configparser.ConfigParser()
ini.read("runtime/files/config/visitor.ini", encoding="utf-8")
if not ini.has_option("Visitor", "Password"):
    raise SystemExit("runtime/files/config/visitor.ini names no visitor password")
out.add(ini.get("Visitor", "Password"))
print("\n".join(sorted(p for p in out if p)))
EOF
)
[ ${#SECRETS[@]} -gt 0 ] || { echo "no passwords found in the fixture" >&2; exit 2; }

(
    cd "$BUILD_DIR" || exit 2
    export QT_QPA_PLATFORM=offscreen TMPDIR="$RUN_TMP"
    if [ -n "$PATTERN" ]; then
        ctest -R "$PATTERN" -j 3 --timeout 600 >"$RUN_TMP/ctest.txt" 2>&1
    else
        ctest -j 3 --timeout 600 >"$RUN_TMP/ctest.txt" 2>&1
    fi
)
tail -n 3 "$RUN_TMP/ctest.txt"
# A run of no test leaves no log to search: that proves nothing and is said so.
ran=$(sed -n 's/.*tests failed out of \([0-9][0-9]*\).*/\1/p' "$RUN_TMP/ctest.txt" | tail -n 1)
if [ -z "$ran" ] || [ "$ran" -eq 0 ]; then
    echo "no test ran${PATTERN:+ (pattern \"$PATTERN\")}: nothing to search" >&2
    exit 2
fi

# Every log file of the program folders (earlier runs' too) and of the run's temporary folder.
mapfile -t LOGS < <(
    for folder in "$BUILD_DIR/app/log" "$BUILD_DIR/tests/log"; do
        [ -d "$folder" ] && find "$folder" -type f
    done
    find "$RUN_TMP" -type f \( -name '*.log' -o -path '*/log/*' \)
)
echo "searched ${#LOGS[@]} log files for ${#SECRETS[@]} passwords and for token and session values"

found=0
for f in "${LOGS[@]}"; do
    for secret in "${SECRETS[@]}"; do
        if grep -F -n -- "$secret" "$f" >/dev/null 2>&1; then
            grep -F -n -- "$secret" "$f" | head -n 3 | sed "s|^|$f: |"
            found=1
        fi
    done
    # A 32-character hex value right after a key that names a token, a session or a ticket.
    if grep -E -i -n '(token|sid|ticket|AccountSessionID)["'"'"' ]*[:=][" ]*[0-9a-f]{32}' "$f" >/dev/null 2>&1; then
        grep -E -i -n '(token|sid|ticket|AccountSessionID)["'"'"' ]*[:=][" ]*[0-9a-f]{32}' "$f" | head -n 3 |
            sed "s|^|$f: |"
        found=1
    fi
done
[ $found -eq 0 ] && echo "no password, token or session value in the logs"
exit $found
