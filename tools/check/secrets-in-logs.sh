#!/usr/bin/env bash
# Runs the tests (all, or those ctest's -R pattern picks) with a temporary folder of their own, then searches every
# log the run left for the demo platform's passwords and for session tokens and web session ids written as values.
# The files searched: those of the built program folder's log/ and of the test executables' program folder's log/,
# and every file the run left in its tests' temporary folder, whatever its name or folder: the
# logs the run's tests wrote in their own folders (terminal homes and program folders of the end-to-end tests, the
# platform's folders), which the test support copies aside before it removes them, and whatever a test left there.
#
# It finds the passwords it knows written anywhere, with or without a key: the fixture's, the visitor's, and those of
# eight characters or more that the tests' sources set (constants named k...Password, "password" fields). It finds
# any 32-hex-digit value (the form of every session id, token and ticket the platform hands out, bare or after a
# key), and any value written after a key that names a password (password, passwd, pwd, pass), unless masked or an
# address ("ForgetPwd=http://…" names a page), or after "password", "passwd" or "pwd" and blanks, unless it is a word
# the logs' prose puts there ("password checks"; "password hunterxyz" is a password). Every file is searched as text
# (tools/check/log-texts.py): a log holding a NUL byte too, a gzip-, bzip2- or xz-compressed log decompressed, each
# member of a zip archive (the form log uploads are stored in; found by its directory wherever it stands, a damaged
# member's followers read too), a log that is a symbolic link as what it leads to, a UTF-32 log with its byte-order
# mark and a UTF-16 log as UTF-8 (with a byte-order mark or
# without, Chinese text too), whatever the file's name (a newline or a tab in it too); a file it cannot read whole
# as far as it reads, each such file named ("<name>: not searched whole: <why>"); only the files whose bytes are
# whole in a format that holds no log line (an SQLite database or its write-ahead log, index or journal, an image, a
# program) are not searched, whatever their first bytes. Only regular files are read: a log that is a FIFO, a device
# or a socket (or a link to one) is named and not read. A long file is read by pieces, and what is decompressed of one
# file (the members of an archive together) stops at 256 MiB, each member left unread named. A program folder's config/visitor.ini holds the visitor's
# password by design: that entry alone is not reported.
#
# Usage: tools/check/secrets-in-logs.sh [build folder] [ctest -R pattern]
#        tools/check/secrets-in-logs.sh --search folder...   (no test run: searches every file under the folders)
# A relative --search folder is one under the folder the script is called from; the build folder is one of the
# checkout's.
# Exit status: 0 nothing found, 1 a secret found (each hit printed), 2 the tests could not run, no test ran, the
# run left no log to search, the search could not run, or nothing was found but a file (or a folder) could not be
# read whole: one that cannot be opened, a compressed file or an archive cut short, damaged or followed by other
# bytes, an archive's damaged member, UTF-16 of an odd number of bytes or holding a lone surrogate; what can be read
# of it is searched, the files after it too (a sentence says why, each such file named). A secret found is status 1
# whatever could not be read; those files are named then too.
set -uo pipefail
SEARCH_ONLY=()
if [ "${1:-}" = "--search" ]; then
    shift
    [ $# -gt 0 ] || { echo "--search needs a folder" >&2; exit 2; }
    for folder in "$@"; do
        [[ $folder == /* ]] || folder=$PWD/$folder
        SEARCH_ONLY+=("$folder")
    done
fi
cd "$(dirname "$0")/../.."
if [ ${#SEARCH_ONLY[@]} -eq 0 ]; then
    BUILD_DIR=${1:-build}
    PATTERN=${2:-}
    [ -d "$BUILD_DIR/tests" ] || { echo "no built tests in $BUILD_DIR" >&2; exit 2; }
fi

# The passwords of the shipped fixture and the visitor account, and the long ones the tests' sources set.
# The visitor's password: the one entry of a program folder's config/visitor.ini that is not reported.
VISITOR_PASSWORD=$(python3 - <<'EOF'
import configparser
ini = configparser.ConfigParser()
ini.read("runtime/files/config/visitor.ini", encoding="utf-8")
print(ini.get("Visitor", "Password", fallback=""))
EOF
)
export VISITOR_PASSWORD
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
# Shorter ones ("pw") would be found inside every other word.
mapfile -t -O ${#SECRETS[@]} SECRETS < <(
    grep -rhoE --include='*.cpp' --include='*.h' \
        '\bk[A-Za-z]*Password *= *"[^"\\]{8,}"|\["password"\] *= *"[^"\\]{8,}"' tests |
        sed -E 's/^[^"]*("password"[^"]*)?"//; s/"$//' | sort -u
)
mapfile -t SECRETS < <(printf '%s\n' "${SECRETS[@]}" | sort -u)

HEX32='(^|[^0-9a-f])[0-9a-f]{32}([^0-9a-f]|$)'
HEX32_FILE='[0-9a-f]{32}\.zip'
# "pass" only as a word of its own ("bypass=1" names none).
PASSWORD_KEY='(password|passwd|pwd|(^|[^a-z])pass)'
PASSWORD_VALUE=$PASSWORD_KEY'["'"'"' ]*[:=][" ]*[^" ,;&]+'
PASSWORD_MASKED=$PASSWORD_KEY'["'"'"' ]*[:=][" ]*(\*+|<[a-z ]+>|\(hidden\)|hidden|empty|none|https?://[^" ,;&]*)([" ,;&]|$)'
# A value holding a letter or a digit after the key, a word of its own ("frontmodifypwd -> 200" names none), and
# blanks ("password Zq7-wr0ng!x"); "pass" is left out, which prose uses ("pass 3 of 4").
PASSWORD_BLANK_VALUE='(^|[^a-z])(password|passwd|pwd)["'"'"']? +["'"'"']?[^ "'"'"',;&:=]*[a-z0-9][^ "'"'"',;&:=]*'
# What follows the key and blanks in prose or masked: a word the logs' and the tests' prose puts after it (ending a
# sentence, maybe), or a mask. Any other word is taken for a password.
PROSE_WORDS='a|after|against|and|are|as|at|attempts?|authentication|became|become|been|box|by|can|cannot|change|changed'
PROSE_WORDS+='|check|checked|checks|confirmation|dialogs?|dlg|does|edit|empty|entered|expired|field|fits|for|from|get|go'
PROSE_WORDS+='|hash|hashes|holding|in|is|it|kept|left|matched|matches|may|missing|must|never|not|of|on|once|or|pool'
PROSE_WORDS+='|related|reset|says|selected|set|stays|stored|takes|texts|that|the|to|too|typed|unreadable|was|were|when|with'
PASSWORD_BLANK_PROSE=' +["'"'"']?(('"$PROSE_WORDS"')[.!?)]?|\*+|<[a-z ]+>|\(hidden\))$'

# Searches the files named on standard input (each name ended by a NUL byte), printing each hit; status 1 when any
# was found, else 2 (with a sentence) when the search could not run or a file could not be read whole (each named).
search_files() {
    local found=0 f shown hits hit texts reader reading made
    texts=$(mktemp -d "${TMPDIR:-/tmp}/tessera-log-texts-XXXXXX") && [ -d "$texts" ] || {
        echo "cannot make a folder for the logs' texts in ${TMPDIR:-/tmp}: set TMPDIR to a folder that exists" \
            "and is writable" >&2
        return 2
    }
    # The texts of each file (log-texts.py): pairs of the file to search and the name it is shown by. Its status,
    # once every pair is read: whether it read every file whole.
    exec {reading}< <(python3 tools/check/log-texts.py "$texts")
    reader=$!
    while IFS= read -r -d '' f <&$reading && IFS= read -r -d '' shown <&$reading; do
        # A text made for the search is removed once searched: the reader makes more only when few are left.
        made=
        [[ $f == "$texts"/* ]] && made=$f
        [ -s "$f" ] || { [ -z "$made" ] || rm -f -- "$made"; continue; }
        # Every line as text (-a): a NUL byte in a log hides none of its lines. A hit's line is shown cut short
        # and without its control characters.
        hits=$(
            LC_ALL=C grep -a -F -n -f <(printf '%s\n' "${SECRETS[@]}") -- "$f" | head -n 3
            # Session ids, tokens and tickets are 32 hex digits: any such value, bare or after a key, is one. The
            # name of a stored log upload (32 hex digits and ".zip", which the platform logs) is none.
            LC_ALL=C sed -E "s/$HEX32_FILE//g" -- "$f" | LC_ALL=C grep -a -E -i -n "$HEX32" | head -n 3
            # A password written as a value, whatever it is (typed in a test, not in the fixture): a key that names
            # a password followed by anything but a mask.
            LC_ALL=C grep -a -E -i -n "$PASSWORD_VALUE" -- "$f" | LC_ALL=C grep -a -E -v -i "$PASSWORD_MASKED" |
                head -n 3
            LC_ALL=C grep -a -E -i -n -o "$PASSWORD_BLANK_VALUE" -- "$f" |
                LC_ALL=C grep -a -E -v "$PASSWORD_BLANK_PROSE" | head -n 3
        )
        if [ -n "$hits" ]; then
            while IFS= read -r hit; do
                printf '%s: %s\n' "$shown" "$hit"
            done < <(LC_ALL=C tr -d '\000-\011\013-\037' <<<"$hits" | cut -c 1-300)
            found=1
        fi
        [ -z "$made" ] || rm -f -- "$made"
    done
    exec {reading}<&-
    wait $reader
    reader=$?
    rm -rf -- "$texts"
    case $reader in
        0) ;;
        3) echo "some files could not be read whole (each named above): what could be read of them was searched" >&2 ;;
        *) echo "the files' reader stopped (status $reader): files after the last one named were not searched" >&2 ;;
    esac
    [ $found -eq 1 ] && return 1
    [ $reader -eq 0 ] || return 2
    return 0
}

# Every file under the folders, whatever its name, and every symbolic link (read as what it leads to, or named when
# it leads to no file), each ended by a NUL byte, and whatever else stands there but a folder (a FIFO, a device: named,
# not read); a status other than 0 when a folder could not be listed whole (find names it).
list_files() {
    find "$@" ! -type d -print0 | sort -z
}

# Searches the files of the array named $1 (what they are in $2, for the closing line; $3 the listing's status)
# and ends the script with the search's status.
search_and_exit() {
    local -n files=$1
    local status=0
    printf '%s\0' "${files[@]}" | search_files || status=$?
    if [ "$3" -ne 0 ]; then
        echo "some folders could not be listed whole (named above): the files in them were not searched" >&2
        [ $status -eq 1 ] || status=2
    fi
    [ $status -eq 0 ] && echo "no password, token or session value in the $2"
    exit $status
}

if [ ${#SEARCH_ONLY[@]} -gt 0 ]; then
    mapfile -t -d '' FILES < <(list_files "${SEARCH_ONLY[@]}")
    wait $!
    listed=$?
    echo "searched ${#FILES[@]} files for ${#SECRETS[@]} passwords and for token and session values"
    [ ${#FILES[@]} -gt 0 ] || { echo "no file to search" >&2; exit 2; }
    search_and_exit FILES "files" $listed
fi

# Without a folder of its own the run would work in (and leave) whatever an empty name points at.
RUN_TMP=$(mktemp -d "${TMPDIR:-/tmp}/tessera-secrets-XXXXXX") && [ -d "$RUN_TMP" ] || {
    echo "cannot make a temporary folder in ${TMPDIR:-/tmp}: set TMPDIR to a folder that exists and is writable" >&2
    exit 2
}
trap 'rm -rf -- "$RUN_TMP"' EXIT
TESTS_TMP="$RUN_TMP/tests" # the tests' temporary folder; ctest's output stays beside it
mkdir -- "$TESTS_TMP" || exit 2

(
    cd "$BUILD_DIR" || exit 2
    # The tests remove their folders (terminal homes, program folders, the platform's) when they end; this keeps a
    # copy of every log in them (tests/support/TempRoot.h).
    export QT_QPA_PLATFORM=offscreen TMPDIR="$TESTS_TMP" TESSERA_TEST_LOG_DIR="$TESTS_TMP/kept-logs"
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

# Every file of the program folders' logs (earlier runs' too) and of the run's temporary folder.
mapfile -t -d '' LOGS < <(
    listed=0
    for folder in "$BUILD_DIR/app/log" "$BUILD_DIR/tests/log"; do
        if [ -d "$folder" ]; then list_files "$folder" || listed=1; fi
    done
    list_files "$TESTS_TMP" || listed=1
    exit $listed
)
wait $!
listed=$?
echo "searched ${#LOGS[@]} log files for ${#SECRETS[@]} passwords and for token and session values"
# Tests ran but left no log: the search would pass having looked at nothing.
if [ ${#LOGS[@]} -eq 0 ]; then
    echo "the run left no log file to search" >&2
    exit 2
fi
search_and_exit LOGS "logs" $listed
