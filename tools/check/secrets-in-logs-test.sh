#!/usr/bin/env bash
# The log search against planted files, a table of folders: each found-* folder holds one secret the search must
# report, in the file it names; clean/ holds what it must pass. The committed ones (tools/check/fixtures/
# secrets-in-logs): a password after "pass=", one after "password" and a blank, one that is a lower-case word after
# "password ", a test's password written without a key, a file outside a log/ folder not named *.log, a log holding
# a NUL byte, a token written as a .txt file's name, a log that begins with a PNG's signature; clean: masked values,
# prose about passwords, a stored upload's name, a configuration's page addresses after "...Pwd=". Those made here
# (binary, or named with a newline or a tab): a gzip- and a bzip2-compressed log, a UTF-16 log with a byte-order mark
# and one of Chinese text without, a log inside a zip archive (as uploads are stored), logs whose names hold a newline
# and a tab; clean: a database's write-ahead log and index holding a password hash's salt (32 hex digits), a whole
# PNG whose text chunk holds 32 hex digits, a program folder's config/visitor.ini (the visitor's password by design).
# Then the test run's own temporary folder: with a TMPDIR that does not exist the search and the run refuse to go on
# with status 2 and a sentence (not 1, a secret found), and a run removes its folder when it ends.
set -uo pipefail
cd "$(dirname "$0")/../.."
failed=0
WORK=$(mktemp -d "${TMPDIR:-/tmp}/secrets-in-logs-test-XXXXXX") && [ -d "$WORK" ] || {
    echo "FAIL: cannot make a temporary folder in ${TMPDIR:-/tmp}"
    exit 1
}
trap 'rm -rf -- "$WORK"' EXIT
MADE="$WORK/made"
mkdir -p "$MADE/found-gzip/log" "$MADE/found-bzip2/log" "$MADE/found-utf16/log" "$MADE/found-utf16-chinese/log" \
    "$MADE/found-zip/uploads" "$MADE/found-newline-name/log" "$MADE/found-tab-name/log" "$MADE/clean/data" \
    "$MADE/clean/img" "$MADE/clean/config"
line='2026-03-02 08:00:01.000 [3] Trade: login of 31000009 with password=Zq7-wr0ng!x refused'
gzip -c <<<"$line" >"$MADE/found-gzip/log/20260301.log.gz"
bzip2 -c <<<"$line" >"$MADE/found-bzip2/log/20260301.log.bz2"
iconv -f UTF-8 -t UTF-16 <<<"$line" >"$MADE/found-utf16/log/20260302.log"
printf '%s\n' "$line" >"$MADE/found-newline-name/log/2026"$'\n'"0302.log"
printf '%s\n' "$line" >"$MADE/found-tab-name/log/2026"$'\t'"0302.log"
cp runtime/files/config/visitor.ini "$MADE/clean/config/visitor.ini"
python3 - "$MADE" <<'PY'
import os, shutil, sqlite3, struct, sys, zipfile, zlib
made = sys.argv[1]
clean = os.path.join(made, "clean")
# Chinese text in UTF-16 without a byte-order mark: its characters hold no NUL byte.
chinese = "交易服务器：账户三一〇〇〇〇〇九登录被拒绝，口令：demo0001，请稍后再试。\n"
open(os.path.join(made, "found-utf16-chinese", "log", "20260302.log"), "wb").write(chinese.encode("utf-16-le"))
with zipfile.ZipFile(os.path.join(made, "found-zip", "uploads", "9f3c0a71d2b84e65a0c4f1e2d3b4a596.zip"), "w",
                     zipfile.ZIP_DEFLATED) as archive:
    archive.writestr("log/20260302.log", "2026-03-02 08:00:01.000 [3] Trade: login with password=Zq7-wr0ng!x\n")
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
        # Shown with a newline or a tab of its name written out; a member of an archive after the archive's name.
        planted=$(find "$folder" -type f -print0 | head -z -n 1 | tr -d '\0')
        shown=${planted//$'\n'/\\n}
        shown=${shown//$'\t'/\\t}
        grep -q -F -- "$shown:" <<<"$out" || { echo "FAIL: nothing found in $shown"; failed=1; }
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
missing=$(TMPDIR="$WORK/missing" tools/check/secrets-in-logs.sh --search "$MADE" 2>&1)
status=$?
if [ $status -ne 2 ] || ! grep -q "cannot make a folder for the logs' texts" <<<"$missing"; then
    echo "FAIL: a search with a TMPDIR that does not exist: status $status, expected 2 and a message:"$'\n'"$missing"
    failed=1
fi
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
