#!/usr/bin/env python3
"""The text of each file the log search reads (tools/check/secrets-in-logs.sh).

Reads file paths, one a line, on standard input, and writes for each file that may hold a log line one line
"<path to search><TAB><file's path>": the file itself, or a copy of its text made readable in the folder given as the
first argument (a gzip-compressed log decompressed, a UTF-16 log as UTF-8). A file is left out only when its bytes
are whole in one of the formats that hold no log line: an SQLite database, its write-ahead log, shared-memory index
or rollback journal, a PNG, JPEG or GIF image, a zip archive, an ELF program. A signature alone does not make a
file one of them: a log that begins with a picture's first bytes is searched.
"""
import gzip
import os
import struct
import sys
import zlib

MAX_TEXT = 256 << 20  # what is decompressed of one file at most


def png(data):
    if not data.startswith(b"\x89PNG\r\n\x1a\n"):
        return False
    at = 8
    while at + 12 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if not kind.isalpha():
            return False
        end = at + 12 + length
        if end > len(data) or zlib.crc32(data[at + 4:at + 8 + length]) != struct.unpack(">I", data[end - 4:end])[0]:
            return False
        if kind == b"IEND":
            return end == len(data)
        at = end
    return False


def jpeg(data):
    return data.startswith(b"\xff\xd8\xff") and data.rstrip(b"\0").endswith(b"\xff\xd9")


def gif(data):
    return data[:6] in (b"GIF87a", b"GIF89a") and data.endswith(b"\x3b")


def zip_archive(data):
    # The end of the central directory, within its largest comment of the end, pointing inside the file.
    if not data.startswith(b"PK\x03\x04"):
        return False
    end = data.rfind(b"PK\x05\x06", max(0, len(data) - 65557))
    if end < 0 or end + 22 > len(data):
        return False
    size, offset, comment = struct.unpack("<IIH", data[end + 12:end + 22])
    return offset + size <= end and end + 22 + comment == len(data)


def elf(data):
    if not data.startswith(b"\x7fELF") or len(data) < 64:
        return False
    order = "<" if data[5] == 1 else ">"
    if data[4] == 2:
        shoff, = struct.unpack(order + "Q", data[0x28:0x30])
        entry, count = struct.unpack(order + "HH", data[0x3A:0x3E])
    else:
        shoff, = struct.unpack(order + "I", data[0x20:0x24])
        entry, count = struct.unpack(order + "HH", data[0x2E:0x32])
    return 0 < shoff and shoff + entry * count <= len(data)


def sqlite_page_size(raw):
    size = 65536 if raw == 1 else raw
    return size if 512 <= size <= 65536 and size & (size - 1) == 0 else 0


def sqlite_database(data):
    if not data.startswith(b"SQLite format 3\0") or len(data) < 100:
        return False
    size = sqlite_page_size(struct.unpack(">H", data[16:18])[0])
    return size > 0 and len(data) % size == 0


def sqlite_wal(data):
    if len(data) < 32 or struct.unpack(">I", data[:4])[0] not in (0x377F0682, 0x377F0683):
        return False
    size = sqlite_page_size(struct.unpack(">I", data[8:12])[0])
    return size > 0 and (len(data) - 32) % (24 + size) == 0


def sqlite_shm(data):
    # The index's header begins with its version, 3007000, in the machine's order, twice; the file grows by 32 KiB.
    return len(data) >= 32768 and len(data) % 32768 == 0 and data[:4] == data[48:52] and \
        struct.unpack("<I", data[:4])[0] == 3007000


def sqlite_journal(data):
    return data.startswith(b"\xd9\xd5\x05\xf9\x20\xa1\x63\xd7") and len(data) % 512 == 0


HOLD_NO_LOG = (sqlite_database, sqlite_wal, sqlite_shm, sqlite_journal, png, jpeg, gif, zip_archive, elf)


def utf16(data):
    """The byte order of a UTF-16 text (by its mark, or by its NUL bytes of ASCII letters), or None."""
    if data.startswith(b"\xff\xfe"):
        return "utf-16-le"
    if data.startswith(b"\xfe\xff"):
        return "utf-16-be"
    head = data[:512]
    if len(head) >= 4 and len(head) % 2 == 0:
        odd, even = head[1::2], head[0::2]
        if odd.count(0) >= len(odd) * 0.9 and even.count(0) == 0:
            return "utf-16-le"
        if even.count(0) >= len(even) * 0.9 and odd.count(0) == 0:
            return "utf-16-be"
    return None


def main():
    folder = sys.argv[1]
    made = 0
    for line in sys.stdin:
        path = line.rstrip("\n")
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError:
            continue
        text = data
        if data.startswith(b"\x1f\x8b"):
            try:
                with gzip.open(path, "rb") as f:
                    text = f.read(MAX_TEXT)
            except (OSError, EOFError, zlib.error):
                text = data  # not whole: its bytes as they stand
        elif any(whole(data) for whole in HOLD_NO_LOG):
            continue
        order = utf16(text)
        if order:
            text = text.decode(order, errors="replace").encode("utf-8")
        if text is data:
            print(path + "\t" + path)
            continue
        made += 1
        copy = os.path.join(folder, str(made))
        with open(copy, "wb") as f:
            f.write(text)
        print(copy + "\t" + path)


if __name__ == "__main__":
    main()
