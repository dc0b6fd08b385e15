#pragma once

// CBuySellData: the buy/sell data the market server sends per code, kept as two 40-byte halves that only the
// windows interpret; windows hear code 12 (lParam the code id) after each arrival. Filing runs on the feed's
// thread under the store lock; windows read copies.

#include <array>
#include <cstdint>
#include <map>

#include "core/MySyncObject.h"
#include "core/DataBase.h"

constexpr int BUYSELL_HALF_BYTES = 40;
// Flag bits of the payload and of the record: the buy half and the sell half were received.
constexpr std::uint32_t BUYSELL_HAS_BUY = 0x01;
constexpr std::uint32_t BUYSELL_HAS_SELL = 0x10;
constexpr WPARAM BUYSELL_CODE_CHANGED = 12;

struct BuySellEntry {
    std::array<std::uint8_t, BUYSELL_HALF_BYTES> buy{};
    std::array<std::uint8_t, BUYSELL_HALF_BYTES> sell{};
    std::uint32_t nFlags = 0; // BUYSELL_HAS_BUY and BUYSELL_HAS_SELL once the half has been received
};

class CBuySellData : public CDataBase {
public:
    // Finds or creates the code's record (a new one zeroed), copies each half whose flag is set and marks it
    // received, then posts 12 with the code id. True.
    bool OnBuySell(int nCode, std::uint32_t nFlags, const std::uint8_t* pBuyHalf, const std::uint8_t* pSellHalf);
    // A copy of the code's record; false when none arrived.
    bool GetBuySell(int nCode, BuySellEntry& record);
    // Deletes every record.
    void Clear() override;

private:
    std::map<int, BuySellEntry> m_mapRecords; // guarded by m_lock
    CMyCriticalSection m_lock;
};
