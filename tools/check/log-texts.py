#!/usr/bin/env python3
"""The texts of each file the log search reads (tools/check/secrets-in-logs.sh).

Reads file paths on standard input, each ended by a NUL byte (a name may hold a newline or a tab), and writes for
each text a file may hold two fields, each ended by a NUL byte: the path to search and the name to show in a hit
(the file's path, its control characters written out, and for a member of an archive the member's name after a
colon). The texts it makes are files of the folder named by its argument, removed by the search once searched: it
makes the next one only when at most a few of them are left. Only regular files are read (a link as what it leads
to): a FIFO, a device or a socket is named and not read. A file is read by pieces: one of more than a quarter of the
budget below is searched by pieces of that size as its bytes stand, or decompressed by pieces, and what is
decompressed of one file (an archive's members together) stops at the budget, 256 MiB (TESSERA_LOG_TEXT_MIB), what
is left named. A file's texts: its bytes as they stand; a gzip- or bzip2-compressed file decompressed, every stream of it;
each member of a zip archive (the form log uploads are stored in, found by its directory wherever it stands, the bytes
before it searched too), read as a file of its own; an xz-compressed file decompressed; a UTF-32 text with its
byte-order mark as UTF-8; a symbolic link as the file it leads to (named when it leads nowhere or to a folder); a
UTF-16 text as
UTF-8, by its byte-order mark or, without one, as each byte order that decodes it (a log of Chinese text has no NUL
bytes in its characters, and the bytes themselves are searched too). A file is left out only when its bytes are
whole in one of the formats that hold no log line: an SQLite database, its write-ahead log, shared-memory index or
rollback journal, a PNG, JPEG or GIF image, an ELF program. A signature alone does not make a file one of them: a
log that begins with a picture's first bytes is searched. The program folder's config/visitor.ini holds the
visitor's password by design: that one entry is left out of its text, the rest is searched.

A file (or an archive's member) that cannot be read whole is searched as far as it reads and named on standard
error, "<name>: not searched whole: <why>": one that cannot be opened, a compressed file cut short, damaged or
followed by other bytes (those bytes are searched as they stand), a zip archive cut short, with a damaged member or
directory or with bytes after its end (its other members are read, from their own headers when its directory is
lost), UTF-16 of an odd number of bytes or holding a lone surrogate. One file's fault leaves every other file read.
Exit status: 0 every file read whole, 3 some were not (each named), anything else the reading itself failed.
"""
import bz2
import gzip
import io
import lzma
import os
import re
import stat
import struct
import sys
import time
import unicodedata
import zipfile
import zlib

MAX_TEXT = max(1, int(os.environ.get("TESSERA_LOG_TEXT_MIB", "256"))) << 20  # what is decompressed of one file
PIECE = MAX_TEXT // 4  # a file longer than this is read by pieces of this size
OVERLAP = 64 << 10  # what each piece repeats of the next, so that a line cut between two is found in one of them
CHUNK = 16 << 10  # what is decompressed at a time: damage further on loses no more than that of what came before
AHEAD = 4  # texts made and not yet searched at most
TEXT_SAMPLE = 1 << 16  # the characters looked at to tell a text from other bytes
SURROGATE = re.compile("[\ud800-\udfff]")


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


def text_share(text):
    """The share of text's first characters that are letters, marks, digits, punctuation, symbols, blanks or line
    ends (no control character, replacement character, private or unassigned code point, lone surrogate)."""
    sample = text[:TEXT_SAMPLE]
    if not sample:
        return 0.0
    good = sum(1 for c in sample if c in "\t\n\r" or (c != "\ufffd" and unicodedata.category(c)[0] in "LMNPSZ"))
    return good / len(sample)


def utf16_readings(data):
    """data read as UTF-16, each reading as UTF-8, and why the file is no whole UTF-16 text (or None): by its
    byte-order mark alone, else when it holds a NUL byte or is no UTF-8 (an ASCII or UTF-8 log is read as it
    stands) in each byte order that decodes it, and in the order it is written in when it reads as text where the
    bytes as UTF-8 do not: of the orders that do, the one that reads more of it as ASCII (the other reads its digits
    and line ends as other characters). Such a file of an odd number of bytes or holding a lone surrogate is UTF-16
    that is not whole, read as far as it decodes (its last byte left out, a lone surrogate as a replacement
    character)."""
    even = len(data) % 2 == 0
    body = data[:len(data) & ~1]

    def read(order):
        text = body.decode(order, "surrogatepass")
        lone = SURROGATE.search(text) is not None
        return SURROGATE.sub("\ufffd", text), lone

    def why(lone):
        if not even:
            return "UTF-16 of an odd number of bytes: its last byte is no character"
        return "UTF-16 holding a lone surrogate, read as a replacement character" if lone else None

    marked = {b"\xff\xfe": "utf-16-le", b"\xfe\xff": "utf-16-be"}.get(data[:2])
    if marked:
        text, lone = read(marked)
        return [text.encode("utf-8")], why(lone)
    if len(data) < 2:
        return [], None
    if b"\0" not in data:
        try:
            data.decode("utf-8")
            return [], None
        except UnicodeDecodeError:
            pass
    as_utf8 = text_share(data[:TEXT_SAMPLE].decode("utf-8", "replace"))
    orders = [read(order) for order in ("utf-16-le", "utf-16-be")]
    textual = [(sum(1 for c in text[:TEXT_SAMPLE] if c < "\x80"), at) for at, (text, _) in enumerate(orders)
               if as_utf8 < 0.9 <= text_share(text)]
    written = max(textual)[1] if textual else None
    readings = [text.encode("utf-8") for at, (text, lone) in enumerate(orders) if at == written or (even and not lone)]
    return readings, why(orders[written][1]) if written is not None else None


def utf32_reading(data):
    """data read as UTF-32 by its byte-order mark, as UTF-8, and why it is no whole UTF-32 text (or None); None when
    it has no such mark."""
    order = {b"\xff\xfe\x00\x00": "utf-32-le", b"\x00\x00\xfe\xff": "utf-32-be"}.get(data[:4])
    if not order:
        return None
    body = data[:len(data) & ~3]
    if len(body) < len(data):
        return body.decode(order, "replace").encode("utf-8"), \
            "UTF-32 of a number of bytes that is no multiple of four: its last bytes are no character"
    try:
        return body.decode(order).encode("utf-8"), None
    except UnicodeDecodeError:
        return body.decode(order, "replace").encode("utf-8"), \
            "UTF-32 holding values that are no characters, read as replacement characters"


def spent():
    return "more than %d MiB decompressed, the rest unread" % (MAX_TEXT >> 20)


def unpacked(data, starts, decompressor, kind, budget):
    """Compressed data decompressed, every stream of it (streams back to back are one file), budget bytes at most:
    (the text, why it is not whole or None, the bytes after the compressed data)."""
    text = bytearray()
    at = 0
    while True:
        stream = decompressor()
        try:
            while not stream.eof and at < len(data) and len(text) <= budget:
                chunk = data[at:at + CHUNK]
                at += len(chunk)
                text += stream.decompress(chunk)
        except (OSError, EOFError, ValueError, zlib.error, lzma.LZMAError) as error:
            return text, "the %s data is damaged (%s)" % (kind, error), b""
        if len(text) > budget:
            return text[:budget], spent(), b""
        if not stream.eof:
            return text, "the %s data is cut short" % kind, b""
        at -= len(stream.unused_data)
        if at == len(data):
            return text, None, b""
        if not starts(data[at:]):
            return text, "other bytes follow the %s data" % kind, data[at:]


def unpacked_file(f, starts, decompressor, kind):
    """unpacked() of an open file too long to be read whole, read by pieces; bytes after the compressed data are
    not read (the why says so)."""
    text = bytearray()
    stream = decompressor()
    chunk = f.read(CHUNK)
    while True:
        if not chunk:
            return text, None if stream.eof else "the %s data is cut short" % kind
        try:
            text += stream.decompress(chunk)
        except (OSError, EOFError, ValueError, zlib.error, lzma.LZMAError) as error:
            return text, "the %s data is damaged (%s)" % (kind, error)
        if len(text) > MAX_TEXT:
            return text[:MAX_TEXT], spent()
        chunk = f.read(CHUNK)
        if stream.eof:
            chunk = stream.unused_data + chunk
            if not chunk:
                return text, None
            if not starts(chunk):
                return text, "other bytes follow the %s data, not read" % kind
            stream = decompressor()


BZIP2 = re.compile(rb"BZh[1-9](\x31\x41\x59\x26\x53\x59|\x17\x72\x45\x38\x50\x90)")
COMPRESSED = (
    (lambda data: data.startswith(b"\x1f\x8b"), lambda: zlib.decompressobj(16 + zlib.MAX_WBITS), "gzip"),
    (lambda data: BZIP2.match(data) is not None, bz2.BZ2Decompressor, "bzip2"),
    (lambda data: data.startswith(b"\xfd7zXZ\x00"), lzma.LZMADecompressor, "xz"),
)


def zip_end(data):
    """Where a zip archive's end of central directory record (and its comment) ends, or None when there is none."""
    end = data.rfind(b"PK\x05\x06", max(0, len(data) - 65557))
    if end < 0 or end + 22 > len(data):
        return None
    return end + 22 + struct.unpack("<H", data[end + 20:end + 22])[0]


def archive_start(data):
    """How many bytes come before the zip archive whose end of central directory record data holds: where its
    directory stands less where the record says it stands."""
    end = data.rfind(b"PK\x05\x06", max(0, len(data) - 65557))
    size, offset = struct.unpack("<II", data[end + 12:end + 20])
    return max(0, end - size - offset)


LOCAL_HEADER = struct.Struct("<4sHHHHHIIIHH")


def with_directory(data):
    """A zip archive whose central directory is lost (cut short, damaged) with one made from its members' own
    headers, the last one's data as far as it goes; None when it begins with no whole member's header."""
    entries = []
    at = 0
    while at + LOCAL_HEADER.size <= len(data) and data.startswith(b"PK\x03\x04", at):
        _, version, flags, method, time, date, crc, size, full, name_length, extra_length = \
            LOCAL_HEADER.unpack_from(data, at)
        start = at + LOCAL_HEADER.size + name_length + extra_length
        if start > len(data) or 0xFFFFFFFF in (size, full):
            break
        after = start + size
        if flags & 8:
            # The sizes follow the data, in a descriptor whose compressed size is the data's own.
            for descriptor in re.finditer(rb"PK\x07\x08", data[start:]):
                fields = data[start + descriptor.start() + 4:start + descriptor.start() + 16]
                if len(fields) == 12 and struct.unpack("<III", fields)[1] == descriptor.start():
                    crc, size, full = struct.unpack("<III", fields)
                    after = start + size + 16
                    break
            else:
                size = len(data) - start
                after = len(data)
        entries.append((at, version, flags, method, time, date, crc, min(size, len(data) - start), full,
                        data[at + LOCAL_HEADER.size:at + LOCAL_HEADER.size + name_length]))
        at = min(after, len(data))
    if not entries:
        return None
    directory = b"".join(
        struct.pack("<4sHHHHHHIIIHHHHHII", b"PK\x01\x02", version, version, flags, method, time, date, crc, size, full,
                    len(name), 0, 0, 0, 0, 0, offset) + name
        for offset, version, flags, method, time, date, crc, size, full, name in entries)
    return data[:at] + directory + struct.pack("<4sHHHHIIH", b"PK\x05\x06", 0, 0, len(entries), len(entries),
                                               len(directory), at, 0)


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
        self.incomplete = False
        self.budget = MAX_TEXT  # what is left to decompress of the file being read
        self.unsearched = []  # the texts made, oldest first, until the search has removed them

    def emit(self, path, shown):
        self.out.write(path.encode("utf-8", "surrogateescape") + b"\0" +
                       shown_name(shown).encode("utf-8", "surrogateescape") + b"\0")
        self.out.flush()

    def copy(self, text, shown):
        # The search removes each text once searched, in their order: the folder holds AHEAD of them at most.
        while len(self.unsearched) >= AHEAD:
            if os.path.exists(self.unsearched[0]):
                time.sleep(0.005)
            else:
                self.unsearched.pop(0)
        self.made += 1
        path = os.path.join(self.folder, str(self.made))
        self.unsearched.append(path)
        with open(path, "wb") as f:
            f.write(text)
        self.emit(path, shown)

    def not_whole(self, shown, why):
        self.incomplete = True
        sys.stderr.buffer.write(shown_name(shown).encode("utf-8", "surrogateescape") +
                                b": not searched whole: " + why.encode("utf-8", "backslashreplace") + b"\n")
        sys.stderr.flush()

    def add(self, data, shown, path=None, depth=0):
        """The texts of data (the file at path, when it is one as it stands) shown as shown."""
        if depth < 4:
            for starts, decompressor, kind in COMPRESSED:
                if starts(data):
                    text = unpacked(data, starts, decompressor, kind, self.budget)
                    self.budget -= len(text[0])
                    return self.add_decompressed(data, shown, path, depth, text)
            if (data.startswith(b"PK\x03\x04") or zip_end(data) is not None) and self.add_members(data, shown, depth):
                return
        if any(whole(data) for whole in HOLD_NO_LOG):
            return
        utf32 = utf32_reading(data)
        if utf32 is not None:
            text, why = utf32
            if why:
                self.not_whole(shown, why)
            self.copy(text, shown)
            return
        readings, why = utf16_readings(data)
        if why:
            self.not_whole(shown, why)
        if not (readings and data[:2] in (b"\xff\xfe", b"\xfe\xff")):
            if path is not None:
                self.emit(path, shown)
            else:
                self.copy(data, shown)
        for reading in readings:
            self.copy(reading, shown)

    def add_decompressed(self, data, shown, path, depth, unpacked):
        text, why, after = unpacked
        if why:
            self.not_whole(shown, why)
        if text or not why:
            self.add(bytes(text), shown, None, depth + 1)
        else:
            # Nothing decompressed: maybe no compressed file at all, searched as it stands.
            self.add(data, shown, path, 4)
        if after:
            self.add(after, shown, None, depth + 1)

    def add_members(self, data, shown, depth):
        """The texts of each member of the zip archive data; False when data is none."""
        end = zip_end(data)
        try:
            archive = zipfile.ZipFile(io.BytesIO(data))
        except Exception:  # no directory (cut short) or a damaged one, whatever the fault
            rebuilt = with_directory(data)
            if rebuilt is None:
                return False
            self.not_whole(shown, "the zip archive is cut short or its directory is damaged: its members are read "
                                  "from their own headers")
            archive = zipfile.ZipFile(io.BytesIO(rebuilt))
            end = None
        if end is not None and end < len(data):
            self.not_whole(shown, "other bytes follow the zip archive")
            self.add(data[end:], shown, None, depth + 1)
        # An archive found by its directory behind other bytes (a self-extracting program, a log's head): those
        # bytes are searched too.
        before = archive_start(data) if end is not None else 0
        if before > 0:
            self.add(data[:before], shown, None, depth + 1)
        for info in archive.infolist():
            if info.is_dir():
                continue
            name = shown + ":" + info.filename
            if self.budget <= 0:
                self.not_whole(name, "not read: %d MiB of the archive were decompressed before it" % (MAX_TEXT >> 20))
                continue
            text = bytearray()
            try:
                with archive.open(info) as member:
                    while len(text) <= self.budget:
                        chunk = member.read(CHUNK)
                        if not chunk:
                            break
                        text += chunk
                if len(text) > self.budget:
                    del text[self.budget:]
                    self.not_whole(name, spent())
            except Exception as error:  # one member's fault, whatever it is, leaves the others read
                self.not_whole(name, "the member is damaged (%s: %s)" % (type(error).__name__, error))
            self.budget -= len(text)
            self.add(bytes(text), name, None, depth + 1)
        return True


    def add_long(self, f, size, path):
        """The texts of the open file f at path, too long to be read whole: decompressed by pieces, or searched by
        pieces as its bytes stand."""
        head = f.read(CHUNK)
        f.seek(0)
        for starts, decompressor, kind in COMPRESSED:
            if starts(head):
                text, why = unpacked_file(f, starts, decompressor, kind)
                if why:
                    self.not_whole(path, why)
                self.budget -= len(text)
                return self.add(bytes(text), path, None, 1)
        f.seek(max(0, size - 65557))
        if head.startswith(b"PK\x03\x04") or head[:2] in (b"\xff\xfe", b"\xfe\xff") or \
                utf32_reading(head[:4]) is not None or zip_end(f.read()) is not None:
            self.not_whole(path, "longer than %d MiB: searched by pieces as its bytes stand, not as a zip archive or "
                                 "a UTF-16 or UTF-32 text" % (PIECE >> 20))
        for start in range(0, size, PIECE):
            f.seek(start)
            self.copy(f.read(PIECE + OVERLAP), path if start == 0 else "%s: from byte %d" % (path, start))


# What a file that is not a regular one is, named when it is left out.
NOT_REGULAR = ((stat.S_ISFIFO, "a FIFO"), (stat.S_ISCHR, "a character device"), (stat.S_ISBLK, "a block device"),
               (stat.S_ISSOCK, "a socket"))


def main():
    texts = Texts(sys.argv[1], sys.stdout.buffer)
    visitor = os.environ.get("VISITOR_PASSWORD", "")
    for name in sys.stdin.buffer.read().split(b"\0"):
        if not name:
            continue
        path = name.decode("utf-8", "surrogateescape")
        if os.path.islink(path) and os.path.isdir(path):
            texts.not_whole(path, "a link to a folder, not followed")
            continue
        texts.budget = MAX_TEXT
        try:
            # Without waiting for a writer (a FIFO put in the file's place meanwhile), and only what it holds now.
            with open(os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_NOCTTY), "rb") as f:
                mode = os.fstat(f.fileno()).st_mode
                if not stat.S_ISREG(mode):
                    kind = next((what for test, what in NOT_REGULAR if test(mode)), "not a regular file")
                    texts.not_whole(path, "%s, not read" % kind)
                    continue
                size = os.fstat(f.fileno()).st_size
                if size > PIECE:
                    texts.add_long(f, size, path)
                    continue
                data = f.read(PIECE + 1)
        except OSError as error:
            texts.not_whole(path, "cannot be read (%s)" % error.strerror)
            continue
        except Exception as error:  # a fault in reading one file leaves the files after it read
            texts.not_whole(path, "its reading stopped (%s: %s)" % (type(error).__name__, error))
            continue
        try:
            kept = without_visitor_password(path, data, visitor)
            texts.add(kept, path, path if kept is data else None)
        except Exception as error:  # a fault in reading one file leaves the files after it read
            texts.not_whole(path, "its reading stopped (%s: %s)" % (type(error).__name__, error))
    return 3 if texts.incomplete else 0


if __name__ == "__main__":
    sys.exit(main())
