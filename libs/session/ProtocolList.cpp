/*
 * Builds the list blob in one byte vector and keeps its header in step with each append, so the
 * bytes can be stored as they stand at any moment. The constructor lays down a valid empty blob,
 * Append adds pages behind it, and CheckHeader tests the same fields when stored bytes come back.
 */
#include "session/ProtocolList.h"

#include <cstring>

namespace zep4 {

namespace {

constexpr std::uint8_t kMagic[4] = {'T', 'Q', 'P', 'L'};

// Copies through memcpy because a stored blob may start at any address, where a direct 32-bit load
// could be misaligned.
std::uint32_t ReadAt(const std::uint8_t* data, std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, data + at, 4);
    return value;
}

} // namespace

ProtocolList::ProtocolList(std::uint32_t kind) : m_bytes(kHeaderSize, 0) {
    std::memcpy(m_bytes.data(), kMagic, 4);
    Write(4, kind);
    Write(8, static_cast<std::uint32_t>(kHeaderSize));
    Write(kLengthAt, static_cast<std::uint32_t>(kHeaderSize));
}

bool ProtocolList::Append(const std::uint8_t* records, std::size_t bytes, std::uint32_t count) {
    // The limit includes the header, so the records may take at most 1,024,000 - 66 = 1,023,934
    // bytes.
    if (m_bytes.size() + bytes > kMaxLength)
        return false;
    m_bytes.insert(m_bytes.end(), records, records + bytes);
    // An empty blob given 100 bytes holding 3 records now reads length 166, record bytes 100,
    // count 3.
    Write(kLengthAt, static_cast<std::uint32_t>(m_bytes.size()));
    Write(kRecordBytesAt, static_cast<std::uint32_t>(m_bytes.size() - kHeaderSize));
    Write(kCountAt, GetCount() + count);
    return true;
}

void ProtocolList::SetTotal(std::uint32_t total) {
    Write(kTotalAt, total);
}

bool ProtocolList::CheckHeader(const std::uint8_t* data, std::size_t size, std::uint32_t kind,
                               const std::uint8_t*& records, std::size_t& recordBytes, std::uint32_t& count) {
    if (!data || size < kHeaderSize || size > kMaxLength || std::memcmp(data, kMagic, 4) != 0)
        return false;
    if (ReadAt(data, 4) != kind || ReadAt(data, 8) != kHeaderSize || ReadAt(data, kLengthAt) != size ||
        ReadAt(data, kRecordBytesAt) != size - kHeaderSize)
        return false;
    records = data + kHeaderSize;
    recordBytes = size - kHeaderSize;
    count = ReadAt(data, kCountAt);
    return true;
}

std::uint32_t ProtocolList::Read(std::size_t at) const {
    return ReadAt(m_bytes.data(), at);
}

void ProtocolList::Write(std::size_t at, std::uint32_t value) {
    std::memcpy(m_bytes.data() + at, &value, 4);
}

} // namespace zep4
