#!/usr/bin/env bash
# The log search against planted files, a table of folders: each found-* folder holds one secret the search must
# report, in the file it names; clean/ holds what it must pass. The committed ones (tools/check/fixtures/
# secrets-in-logs): a password after "pass=", one after "password" and a blank, one that is a lower-case word after
# "password ", a test's password written without a key, a file outside a log/ folder not named *.log, a log holding
# a NUL byte, a token written as a .txt file's name, a log that begins with a PNG's signature; clean: masked values,
# prose about passwords, a stored upload's name, a configuration's page addresses after "...Pwd=". Those made here
# (binary): a gzip-compressed log, a UTF-16 log; clean: a database's write-ahead log and index holding a password
# hash's salt (32 hex digits), a whole PNG whose text chunk holds 32 hex digits. Then the test run's own temporary
# folder: with a TMPDIR that does not exist the search refuses to run, and a run removes its folder when it ends.
set -uo pipefail
cd "$(dirname "$0")/../.."
failed=0
WORK=$(mktemp -d "${TMPDIR:-/tmp}/secrets-in-logs-test-XXXXXX") && [ -d "$WORK" ] || {
    echo "FAIL: cannot make a temporary folder in ${TMPDIR:-/tmp}"
    exit 1
}
trap 'rm -rf -- "$WORK"' EXIT
MADE="$WORK/made"
mkdir -p "$MADE/found-gzip/log" "$MADE/found-utf16/log" "$MADE/clean/data" "$MADE/clean/img"
line='2026-03-02 08:00:01.000 [3] Trade: login of 31000009 with password=Zq7-wr0ng!x refused'
gzip -c <<<"$line" >"$MADE/found-gzip/log/20260301.log.gz"
iconv -f UTF-8 -t UTF-16 <<<"$line" >"$MADE/found-utf16/log/20260302.log"
python3 - "$MADE/clean" <<'PY'
import os, shutil, sqlite3, struct, sys, zlib
clean = sys.argv[1]
db = os.path.join(clean, "platform.db")
c = sqlite3.connect(db)
c.execute("PRAGMA journal_mode=WAL")
c.execute("CREATE TABLE hashes (salt TEXT, hash TEXT)")
c.execute("INSERT INTO hashes VALUES ('9f3c0a71d2b84e65a0c4f1e2d3b4a596', 'pbkdf2')")
c.commit()
for suffix in ("-wal", "-shm"):  # copied while the connection holds them
    shutil.copy(db + suffix, os.path.join(clean, "data", "platform.db" + suffix))
c.close()
os.remove(db)
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0)) + \
    chunk(b"tEXt", b"Comment\0" + b"0123456789abcdef" * 2) + chunk(b"IDAT", zlib.compress(b"\0\0\0\0")) + \
    chunk(b"IEND", b"")
open(os.path.join(clean, "img", "shot.png"), "wb").write(png)
PY
for FIXTURES in tools/check/fixtures/secrets-in-logs "$MADE"; do
    out=$(tools/check/secrets-in-logs.sh --search "$FIXTURES" 2>&1)
    status=$?
    if [ $status -ne 1 ]; then
        echo "FAIL: expected status 1 over the planted files of $FIXTURES, got $status:"$'\n'"$out"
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
done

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
