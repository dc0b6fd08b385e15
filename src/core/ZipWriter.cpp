/*
 * Builds a zip archive in memory: AddEntry compresses and checksums the bytes and stores a
 * finished record in m_entries, and Save lays those records out as local headers with their data,
 * then the central directory, then the end record. Multi-byte fields go through Put16 and Put32,
 * so the layout does not depend on the host's byte order. Save changes no member, so more entries
 * can be added after a save and the archive saved again.
 */
#include "core/ZipWriter.h"

#include <zlib.h>

#include <ctime>

#include "core/DownloadJob.h"
#include "core/TextConvert.h"
#include "platform/Encoding.h"

namespace {

// Put32 writes the low byte first, so this value lands in the file as 50 4B 03 04: the letters PK,
// then 3 and 4.
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndOfCentral = 0x06054b50;
constexpr std::uint16_t kVersion = 20;      // deflate
constexpr std::uint16_t kFlagUtf8 = 0x0800; // names in UTF-8
constexpr std::uint16_t kMethodDeflate = 8;
constexpr std::uint64_t kLimit = 0xFFFFFFFFu;

void Put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
void Put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool Deflate(const std::string& in, std::string& out) {
    z_stream z{};
    // Negative window bits make zlib emit a raw deflate stream; zip readers expect no zlib header
    // or checksum around the data.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // The bound depends on the initialised stream, so it comes after deflateInit2. With this much
    // room a single Z_FINISH call can complete the stream.
    out.resize(deflateBound(&z, static_cast<uLong>(in.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END;
}

} // namespace

bool CZipWriter::AddEntry(const std::string& name, const std::string& bytes, std::int64_t modifiedTime) {
    // Name length and entry count are 16-bit fields and sizes are 32-bit ones, so the narrowing
    // casts below and in Save lose nothing.
    if (name.empty() || name.size() > 0xFFFF || bytes.size() >= kLimit || m_entries.size() >= 0xFFFF)
        return false;
    Entry e;
    e.name = name;
    if (!Deflate(bytes, e.compressed))
        return false;
    e.crc = static_cast<std::uint32_t>(Crc32(bytes.data(), bytes.size()));
    e.size = static_cast<std::uint32_t>(bytes.size());
    const std::time_t t = static_cast<std::time_t>(modifiedTime);
    std::tm tm{};
    if (localtime_r(&t, &tm) && tm.tm_year >= 80) {
        // Seconds are kept in steps of two: 13:45:30 packs as 13<<11 | 45<<5 | 15 = 28079.
        e.dosTime = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
        // The year counts from 1980 and tm_mon from 0: 2 March 2026 packs as 46<<9 | 3<<5 | 2 =
        // 23650.
        e.dosDate = static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    } else {
        e.dosDate = (1 << 5) | 1; // 1980-01-01
    }
    m_entries.push_back(std::move(e));
    return true;
}

bool CZipWriter::Save(const std::string& path) const {
    std::string out, central;
    for (const Entry& e : m_entries) {
        // 30 is the length of the fixed fields of a local header. Checking before appending keeps
        // every offset within 32 bits.
        if (out.size() + e.compressed.size() + 30 + e.name.size() >= kLimit)
            return false;
        // Must be taken before the header is appended, because the central record points at the
        // header's first byte.
        const auto offset = static_cast<std::uint32_t>(out.size());
        Put32(out, kLocalHeader);
        Put16(out, kVersion);
        Put16(out, kFlagUtf8);
        Put16(out, kMethodDeflate);
        Put16(out, e.dosTime);
        Put16(out, e.dosDate);
        Put32(out, e.crc);
        Put32(out, static_cast<std::uint32_t>(e.compressed.size()));
        Put32(out, e.size);
        Put16(out, static_cast<std::uint16_t>(e.name.size()));
        Put16(out, 0);
        out += e.name;
        out += e.compressed;

        Put32(central, kCentralHeader);
        Put16(central, kVersion); // made by
        Put16(central, kVersion); // needed
        Put16(central, kFlagUtf8);
        Put16(central, kMethodDeflate);
        Put16(central, e.dosTime);
        Put16(central, e.dosDate);
        Put32(central, e.crc);
        Put32(central, static_cast<std::uint32_t>(e.compressed.size()));
        Put32(central, e.size);
        Put16(central, static_cast<std::uint16_t>(e.name.size()));
        Put16(central, 0); // extra
        Put16(central, 0); // comment
        Put16(central, 0); // disk
        Put16(central, 0); // internal attributes
        Put32(central, 0); // external attributes
        Put32(central, offset);
        central += e.name;
    }
    // 22 is the length of the end record without a comment.
    if (out.size() + central.size() + 22 >= kLimit)
        return false;
    const auto centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    Put32(out, kEndOfCentral);
    Put16(out, 0);
    Put16(out, 0);
    // The count appears twice: entries on this disk, then entries in the whole archive.
    Put16(out, static_cast<std::uint16_t>(m_entries.size()));
    Put16(out, static_cast<std::uint16_t>(m_entries.size()));
    Put32(out, static_cast<std::uint32_t>(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    // The target is first touched here, so the early returns above leave it as it was.
    return ReplaceFileContents(Utf8ToCString(path), out);
}
