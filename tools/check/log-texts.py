#!/usr/bin/env python3
"""The texts of each file the log search reads (tools/check/secrets-in-logs.sh).

Reads file paths on standard input, each ended by a NUL byte (a name may hold a newline or a tab), and writes for
each text a file may hold two fields, each ended by a NUL byte: the path to search and the name to show in a hit
(the file's path, its control characters written out, and for a member of an archive the member's name after a
colon). A file's texts: its bytes as they stand; a gzip- or bzip2-compressed file decompressed; each member of a
zip archive (the form log uploads are stored in), read as a file of its own; a UTF-16 text as UTF-8, by its
byte-order mark or, without one, as each byte order that decodes it (a log of Chinese text has no NUL bytes in its
characters, and the bytes themselves are searched too). A file is left out only when its bytes are whole in one of
the formats that hold no log line: an SQLite database, its write-ahead log, shared-memory index or rollback
journal, a PNG, JPEG or GIF image, an ELF program. A signature alone does not make a file one of them: a log that
begins with a picture's first bytes is searched. The program folder's config/visitor.ini holds the visitor's
password by design: that one entry is left out of its text, the rest is searched.
"""
import bz2
import gzip
import io
import os
import re
import struct
import sys
import zipfile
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


HOLD_NO_LOG = (sqlite_database, sqlite_wal, sqlite_shm, sqlite_journal, png, jpeg, gif, elf)


def utf16_orders(data):
    """The UTF-16 byte orders to read data in: its mark's alone, else each order that decodes it when it holds a NUL
    byte or is no UTF-8 (an ASCII or UTF-8 log is read as it stands)."""
    if data.startswith(b"\xff\xfe"):
        return ["utf-16-le"]
    if data.startswith(b"\xfe\xff"):
        return ["utf-16-be"]
    if len(data) < 2 or len(data) % 2:
        return []
    if b"\0" not in data:
        try:
            data.decode("utf-8")
            return []
        except UnicodeDecodeError:
            pass
    orders = []
    for order in ("utf-16-le", "utf-16-be"):
        try:
            data.decode(order)
            orders.append(order)
        except UnicodeDecodeError:
            pass
    return orders


def decompressed(data):
    """The text of a gzip- or bzip2-compressed file, or None (not one, or not whole)."""
    try:
        if data.startswith(b"\x1f\x8b"):
            with gzip.GzipFile(fileobj=io.BytesIO(data)) as f:
                return f.read(MAX_TEXT)
        if data.startswith(b"BZh"):
            return bz2.BZ2Decompressor().decompress(data, MAX_TEXT)
    except (OSError, EOFError, ValueError, zlib.error):
        pass
    return None


def members(data):
    """The members of a zip archive as (name, bytes), or None when data is no whole archive."""
    if not zip_archive(data):
        return None
    try:
        with zipfile.ZipFile(io.BytesIO(data)) as archive:
            return [(info.filename, archive.open(info).read(MAX_TEXT))
                    for info in archive.infolist() if not info.is_dir()]
    except (zipfile.BadZipFile, OSError, EOFError, ValueError, NotImplementedError, zlib.error, RuntimeError):
        return None


def without_visitor_password(path, data, password):
    """A program folder's config/visitor.ini without its visitor password's entry."""
    parts = path.replace(os.sep, "/").split("/")
    if not password or parts[-2:] != ["config", "visitor.ini"]:
        return data
    entry = re.compile(rb"^[ \t]*Password[ \t]*=[ \t]*" + re.escape(password.encode()) + rb"[ \t]*\r?$",
                       re.IGNORECASE | re.MULTILINE)
    return entry.sub(b"", data)


def shown_name(path):
    return re.sub(r"[\x00-\x1f]", lambda m: {"\n": "\\n", "\t": "\\t"}.get(m.group(), "\\x%02x" % ord(m.group())), path)


class Texts:
    def __init__(self, folder, out):
        self.folder = folder
        self.out = out
        self.made = 0

    def emit(self, path, shown):
        self.out.write(path.encode("utf-8", "surrogateescape") + b"\0" +
                       shown_name(shown).encode("utf-8", "surrogateescape") + b"\0")

    def copy(self, text, shown):
        self.made += 1
        path = os.path.join(self.folder, str(self.made))
        with open(path, "wb") as f:
            f.write(text)
        self.emit(path, shown)

    def add(self, data, shown, path=None, depth=0):
        """The texts of data (the file at path, when it is one as it stands) shown as shown."""
        text = decompressed(data)
        if text is not None and depth < 4:
            return self.add(text, shown, None, depth + 1)
        inside = members(data) if depth < 4 else None
        if inside is not None:
            for name, member in inside:
                self.add(member, shown + ":" + name, None, depth + 1)
            return
        if any(whole(data) for whole in HOLD_NO_LOG):
            return
        orders = utf16_orders(data)
        if not (orders and data[:2] in (b"\xff\xfe", b"\xfe\xff")):
            if path is not None:
                self.emit(path, shown)
            else:
                self.copy(data, shown)
        for order in orders:
            self.copy(data.decode(order, errors="replace").encode("utf-8"), shown)


def main():
    texts = Texts(sys.argv[1], sys.stdout.buffer)
    visitor = os.environ.get("VISITOR_PASSWORD", "")
    for name in sys.stdin.buffer.read().split(b"\0"):
        if not name:
            continue
        path = name.decode("utf-8", "surrogateescape")
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError:
            continue
        kept = without_visitor_password(path, data, visitor)
        texts.add(kept, path, path if kept is data else None)


if __name__ == "__main__":
    main()
