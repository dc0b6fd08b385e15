#!/usr/bin/env bash
# The log search against one file it cannot read whole (the case named by $1), beside a log named after it:
# searched once with no secret anywhere, it must end with status 2 and name the file (never "no password…" and 0),
# and once with a secret in what can be read of the file and another in the log after it, it must show both hits
# (status 1) and still name the file. A bzip2 file of two streams is whole: its second stream's secret is found and
# the clean search passes; so are a zip archive behind other bytes, an xz log, a UTF-32 log and a log that is a link
# to a file outside the folder. A link that leads nowhere or to a folder is named. relative-search: a relative --search folder is the caller's, not the checkout's.
# unreadable-file and unreadable-folder need another user (as root, nobody): skipped (77) when there is none.
# fifo, fifo-link and device-link: a FIFO, a link to one or to /dev/zero is named, not read (never a hang, never memory without
# end). long-log: a sparse file longer than the memory the search may take, its secret at its end, is searched by
# pieces. zip-eight-members: what is decompressed of one archive stops at the budget (lowered by the test), the
# members left named.
set -uo pipefail
CASE=${1:?a case}
CHECKOUT=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/secrets-in-logs-unread-XXXXXX") && [ -d "$WORK" ] || {
    echo "FAIL: cannot make a temporary folder in ${TMPDIR:-/tmp}"
    exit 1
}
trap 'rm -rf -- "$WORK"' EXIT
failed=0
runner=()
SEARCH_TMP=${TMPDIR:-/tmp}
limits=()
case $CASE in
    long-log) limits=(TESSERA_LOG_TEXT_MIB=4) MEMORY_KIB=$((48 << 10)) ;;
    zip-eight-members) limits=(TESSERA_LOG_TEXT_MIB=4) ;;
esac

# The user the search runs as in the cases of a file or folder it may not read: root reads everything.
if [[ $CASE == unreadable-* ]]; then
    if [ "$(id -u)" -eq 0 ]; then
        if ! command -v runuser >/dev/null || ! id nobody >/dev/null 2>&1 ||
            ! runuser -u nobody -- test -r "$CHECKOUT/tools/check/log-texts.py"; then
            echo "SKIP: no other user who can run the search from $CHECKOUT"
            exit 77
        fi
        runner=(runuser -u nobody --)
        chmod 0711 "$WORK"
    fi
    SEARCH_TMP=$WORK/tmp
    mkdir -m 1777 "$SEARCH_TMP"
fi

# Makes the folder $WORK/$1 ("clean" or "secret"): the bad file, and the log after it. Prints the name the bad file
# is reported by and the name its secret is shown by (none when nothing of it can be read).
make() {
    python3 - "$CASE" "$WORK/$1" "$1" <<'PY'
import bz2, gzip, io, lzma, os, sys, zipfile
case, folder, variant = sys.argv[1:]
os.makedirs(folder)
clean = b"2026-03-02 08:00:01.000 [3] Trade: login of 31000009 refused\n"
secret = b"2026-03-02 08:00:01.000 [3] Trade: login of 31000009 with password=Zq7-wr0ng!x refused\n" \
    if variant == "secret" else clean
# Lines that fill a compressed stream past its first blocks, so that a cut leaves a readable start.
filler = b"".join(b"2026-03-02 08:%02d:%02d.%03d [3] Quotes: XAUUSD %d.%02d\n" % (i // 3600 % 60, i // 60 % 60, i % 1000,
                                                                               1900 + i % 97, i % 100)
                  for i in range(40000))


def archive(*members, method=zipfile.ZIP_DEFLATED):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for name, text, how in members:
            z.writestr(name, text, compress_type=how or method)
    return out.getvalue()


def damaged(data, name):
    # The member's data overwritten in its middle.
    at = data.index(name.encode()) + len(name) + 40
    return data[:at] + b"\xff\x00\xa5" * 8 + data[at + 24:]


upload = [("log/a.log", secret, None), ("log/b.log", clean + filler, None)]
cases = {
    "gzip-cut": ("bad.log.gz", lambda: gzip.compress(secret + filler)[:-20000], "bad.log.gz"),
    "gzip-trailing-bytes": ("bad.log.gz", lambda: gzip.compress(secret) + b"tail\n", "bad.log.gz"),
    "bzip2-second-stream": (None, lambda: bz2.compress(clean) + bz2.compress(secret), "bad.log.bz2"),
    "bzip2-cut": ("bad.log.bz2", lambda: bz2.compress(secret + filler * 2, 1)[:-20000], "bad.log.bz2"),
    "bzip2-trailing-bytes": ("bad.log.bz2", lambda: bz2.compress(secret) + b"\x00tail", "bad.log.bz2"),
    "zip-trailing-byte": ("bad.zip", lambda: archive(*upload) + b"\x00", "bad.zip:log/a.log"),
    "zip-damaged-member": ("bad.zip:log/b.log", lambda: damaged(archive(*upload), "log/b.log"), "bad.zip:log/a.log"),
    "zip-damaged-lzma-member": ("bad.zip:log/a.log",
                                lambda: damaged(archive(("log/a.log", clean + filler, zipfile.ZIP_LZMA),
                                                        ("log/b.log", secret, None)), "log/a.log"),
                                "bad.zip:log/b.log"),
    "zip-cut-end": ("bad.zip", lambda: archive(*upload, method=zipfile.ZIP_STORED)[:-40000], "bad.zip:log/a.log"),
    "utf16-odd-length": ("bad.log", lambda: (clean + secret).decode().encode("utf-16-le") + b"\x20", "bad.log"),
    "utf16-lone-surrogate": ("bad.log",
                             lambda: clean.decode().encode("utf-16-le") + b"\x00\xd8" +
                             secret.decode().encode("utf-16-le"), "bad.log"),
    "zip-bytes-before": (None, lambda: b"#!/bin/sh\nexit 0\n" + archive(*upload), "bad.zip:log/a.log"),
    "zip-damaged-first-header": ("bad.zip:log/a.log",
                                 lambda: b"XXXX" + archive(("log/a.log", clean + filler, None),
                                                           ("log/b.log", secret, None))[4:],
                                 "bad.zip:log/b.log"),
    "xz-log": (None, lambda: lzma.compress(secret + filler), "bad.log.xz"),
    "xz-cut": ("bad.log.xz", lambda: lzma.compress(secret + filler * 2)[:-20000], "bad.log.xz"),
    "utf32-log": (None, lambda: (clean + secret).decode().encode("utf-32"), "bad.log"),
    "utf32-cut": ("bad.log", lambda: (clean + secret).decode().encode("utf-32") + b"\x20", "bad.log"),
    "symlink-log": (None, lambda: secret, "bad.log"),
    "symlink-dangling": ("bad.log", lambda: secret, None),
    "symlink-folder": ("bad", lambda: secret, None),
    "unreadable-file": ("bad.log", lambda: secret, None),
    "unreadable-folder": ("bad", lambda: secret, None),
    "relative-search": (None, lambda: secret, "bad.log"),
    "fifo": ("bad.log", None, None),
    "fifo-link": ("bad.log", None, None),
    "device-link": ("bad.log", None, None),
    "long-log": (None, None, "bad.log"),
    "zip-eight-members": ("bad.zip:log/3.log",
                          lambda: archive(*[("log/%d.log" % i, (secret if i == 1 else clean) * ((3 << 20) // len(clean)),
                                             None) for i in range(1, 9)]),
                          "bad.zip:log/1.log"),
}
named, make, hit = cases[case]
name = named.split(":")[0] if named else hit.split(":")[0]
if case == "unreadable-folder":
    os.mkdir(os.path.join(folder, name), 0o700)
    name = os.path.join(name, "20260302.log")
if case == "fifo":
    os.mkfifo(os.path.join(folder, name))
elif case in ("fifo-link", "device-link"):
    target = folder + "-target"
    os.makedirs(target)
    if case == "fifo-link":
        os.mkfifo(os.path.join(target, "fifo"))
    os.symlink(os.path.join(target, "fifo") if case == "fifo-link" else "/dev/zero", os.path.join(folder, name))
elif case == "long-log":
    # 64 MiB that take no disk (more than the search may hold), the secret in their last line.
    with open(os.path.join(folder, name), "wb") as f:
        f.truncate((64 << 20) - len(secret))
        f.seek(0, os.SEEK_END)
        f.write(secret)
elif case.startswith("symlink-"):
    # The log itself stands outside the folder searched; the folder holds a link to it (or to nothing, or a folder).
    target = folder + "-target"
    os.makedirs(target)
    with open(os.path.join(target, "20260302.log"), "wb") as f:
        f.write(make())
    leads = {"symlink-log": os.path.join(target, "20260302.log"), "symlink-dangling": os.path.join(target, "gone.log"),
             "symlink-folder": target}[case]
    os.symlink(leads, os.path.join(folder, name))
else:
    with open(os.path.join(folder, name), "wb") as f:
        f.write(make())
with open(os.path.join(folder, "zz-after.log"), "wb") as f:
    f.write(secret.replace(b"Zq7-wr0ng!x", b"Af7-t3r!x"))
print(named or "")
print(hit if variant == "secret" and hit else "")
PY
}

# Searches $WORK/$1 (as a folder relative to $WORK in the case of a relative folder) as the runner; the output in
# $out.
search() {
    local folder=$WORK/$1
    [ "$CASE" = relative-search ] && folder=$1
    out=$(cd "$WORK" && { [ -z "${MEMORY_KIB:-}" ] || ulimit -v "$MEMORY_KIB"; } &&
        "${runner[@]}" env TMPDIR="$SEARCH_TMP" "${limits[@]}" timeout 120 "$CHECKOUT/tools/check/secrets-in-logs.sh" \
        --search "$folder" 2>&1)
}

for variant in clean secret; do
    { read -r named && read -r hit; } < <(make $variant) || { echo "FAIL: cannot make the $variant files"; exit 1; }
    if [[ $CASE == unreadable-* ]]; then
        if [ ${#runner[@]} -gt 0 ]; then
            chmod 0755 "$WORK/$variant"
            chmod go= "$WORK/$variant/$named"
        else
            chmod 000 "$WORK/$variant/$named"
        fi
    fi
    # A relative folder taken from the checkout would be one that does not exist.
    [ "$CASE" = relative-search ] && [ -e "$CHECKOUT/$variant" ] && { echo "FAIL: $CHECKOUT/$variant is in the way"; exit 1; }
    search $variant
    status=$?
    at="$WORK/$variant/"
    expected=0
    [ -n "$named" ] && expected=2
    [ $variant = secret ] && expected=1
    [ $status -eq $expected ] || {
        echo "FAIL: $variant: status $status, expected $expected:"$'\n'"$out"
        failed=1
    }
    if [ -n "$named" ]; then
        said="$at$named: not searched whole"
        # A folder that cannot be listed is named by find, in a sentence of the user's language.
        [ "$CASE" = unreadable-folder ] && grep -q "could not be listed whole" <<<"$out" && said=$at$named
        grep -q -F -- "$said" <<<"$out" || {
            echo "FAIL: $variant: $named is not named as not searched whole:"$'\n'"$out"
            failed=1
        }
        if grep -q "no password" <<<"$out"; then
            echo "FAIL: $variant: \"no password\" said of files not searched whole:"$'\n'"$out"
            failed=1
        fi
    fi
    if [ $variant = secret ]; then
        for shown in ${hit:+"$hit"} zz-after.log; do
            grep -q -F -- "$at$shown: " <<<"$out" || {
                echo "FAIL: the secret in $shown was not found:"$'\n'"$out"
                failed=1
            }
        done
    fi
    chmod -R u+rwX "$WORK/$variant"
    rm -rf -- "$WORK/$variant-target"
done
[ $failed -eq 0 ] && echo "$CASE: ${named:+named as not searched whole, }what could be read searched, the files after it too"
exit $failed
