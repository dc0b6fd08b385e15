#pragma once

// The accumulated protocol list of a paged group list (the group's symbols or its trading times): the blob the
// session library builds page by page and the terminal stores as it is in the local database, then hands back to
// DecodeEx at a later login.
//
// Layout (little-endian):
//   0   4 bytes  "TQPL"
//   4   u32      kind: 1 symbol list, 2 trading-time list
//   8   u32      header size (66)
//   12  38 bytes zero
//   50  u32      length of the whole blob in bytes
//   54  u32      bytes of the records (length - 66)
//   58  u32      records in the blob
//   62  u32      records the whole list holds, as the server announced it
//   66  the records, each as its field list encodes it on the wire (docs/protocol.md), one after the other
//
// The terminal reads the three header values through the getters (the offsets stay as given for a reader of
// the stored bytes).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zep4 {

class ProtocolList {
public:
    static constexpr std::uint32_t kKindSymbols = 1;
    static constexpr std::uint32_t kKindTradeTimes = 2;
    static constexpr std::size_t kHeaderSize = 66;
    static constexpr std::size_t kLengthAt = 50;
    static constexpr std::size_t kRecordBytesAt = 54;
    static constexpr std::size_t kCountAt = 58;
    static constexpr std::size_t kTotalAt = 62;
    // A list larger than this is refused (the terminal inflates stored lists into 1,024,000 bytes).
    static constexpr std::size_t kMaxLength = 1024000;

    explicit ProtocolList(std::uint32_t kind);
    virtual ~ProtocolList() = default;

    // Appends encoded records; false (nothing appended) when the blob would pass kMaxLength.
    bool Append(const std::uint8_t* records, std::size_t bytes, std::uint32_t count);
    void SetTotal(std::uint32_t total);

    const std::uint8_t* Data() const { return m_bytes.data(); }
    std::uint32_t GetLength() const { return Read(kLengthAt); }
    std::uint32_t GetRecordBytes() const { return Read(kRecordBytesAt); }
    std::uint32_t GetCount() const { return Read(kCountAt); }
    std::uint32_t GetTotal() const { return Read(kTotalAt); }
    std::uint32_t GetKind() const { return Read(4); }

    // Checks a stored blob of this kind: header, sizes and count against the bytes. On success records and
    // recordBytes point at the records.
    static bool CheckHeader(const std::uint8_t* data, std::size_t size, std::uint32_t kind,
                            const std::uint8_t*& records, std::size_t& recordBytes, std::uint32_t& count);

private:
    std::uint32_t Read(std::size_t at) const;
    void Write(std::size_t at, std::uint32_t value);

    std::vector<std::uint8_t> m_bytes;
};

// The two lists as the paging statics hold them.
class ProtocolGroupSymbolList : public ProtocolList {
public:
    ProtocolGroupSymbolList() : ProtocolList(kKindSymbols) {}
};

class ProtocolGroupTradeTimeList : public ProtocolList {
public:
    ProtocolGroupTradeTimeList() : ProtocolList(kKindTradeTimes) {}
};

} // namespace zep4
