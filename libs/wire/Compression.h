#pragma once

// zlib helpers for where data is stored compressed (the group lists kept in the local database). Frames on the
// wire are never compressed.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wire {

// Compresses size bytes (zlib format, default level). Empty on failure.
std::vector<std::uint8_t> Compress(const void* data, std::size_t size);

// Inflates zlib data into out, at most maxOutput bytes. False, with out emptied, when the data is damaged,
// incomplete or would inflate to more than maxOutput bytes.
bool Inflate(const void* data, std::size_t size, std::size_t maxOutput, std::vector<std::uint8_t>& out);

// The CRC-32 (zlib's polynomial) of size bytes.
std::uint32_t Crc32(const void* data, std::size_t size);

} // namespace wire
