/*
 * Wraps zlib for whole buffers in memory: one-pass compression, inflation in chunks under an
 * output limit, and a checksum.
 */
#include "wire/Compression.h"

#include <zlib.h>

namespace wire {

std::vector<std::uint8_t> Compress(const void* data, std::size_t size) {
    // The worst-case size lets one compress call suffice; the call then replaces bound with the
    // size really written.
    uLongf bound = compressBound(static_cast<uLong>(size));
    std::vector<std::uint8_t> out(bound);
    if (compress(out.data(), &bound, static_cast<const Bytef*>(data), static_cast<uLong>(size)) != Z_OK)
        return {};
    out.resize(bound);
    return out;
}

bool Inflate(const void* data, std::size_t size, std::size_t maxOutput, std::vector<std::uint8_t>& out) {
    out.clear();
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    zs.avail_in = static_cast<uInt>(size);
    std::uint8_t chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        const std::size_t produced = sizeof chunk - zs.avail_out;
        // Checked before the chunk is appended, so out never exceeds maxOutput. With a limit of
        // 20000, a first chunk of 16384 fits and a second of 4000 fails, at 20384.
        if (out.size() + produced > maxOutput) {
            rc = Z_BUF_ERROR;
            break;
        }
        out.insert(out.end(), chunk, chunk + produced);
        if (rc == Z_OK && produced == 0 && zs.avail_in == 0) { // input ended before the stream did
            rc = Z_DATA_ERROR;
            break;
        }
    }
    // Each path out of the loop comes through here, which frees zlib's state.
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        out.clear();
        return false;
    }
    return true;
}

std::uint32_t Crc32(const void* data, std::size_t size) {
    return static_cast<std::uint32_t>(crc32_z(0L, static_cast<const Bytef*>(data), size));
}

} // namespace wire
