/*
 * Merges each arriving buy or sell half into the code's record under the lock, then notifies the
 * windows, which fetch a copy through GetBuySell.
 */
#include "marketdata/BuySellData.h"

#include <algorithm>

bool CBuySellData::OnBuySell(int nCode, std::uint32_t nFlags, const std::uint8_t* pBuyHalf,
                             const std::uint8_t* pSellHalf) {
    {
        CMyLock lock(&m_lock);
        BuySellEntry& record = m_mapRecords[nCode];
        // A half that does not come keeps its earlier bytes, and the flags add up: 0x01 followed
        // by 0x10 leaves 0x11.
        if ((nFlags & BUYSELL_HAS_BUY) && pBuyHalf) {
            std::copy_n(pBuyHalf, BUYSELL_HALF_BYTES, record.buy.begin());
            record.nFlags |= BUYSELL_HAS_BUY;
        }
        if ((nFlags & BUYSELL_HAS_SELL) && pSellHalf) {
            std::copy_n(pSellHalf, BUYSELL_HALF_BYTES, record.sell.begin());
            record.nFlags |= BUYSELL_HAS_SELL;
        }
    }
    // Sent after the lock's block has ended, so the store is free for windows that read it.
    NotifyWnds(BUYSELL_CODE_CHANGED, nCode);
    return true;
}

bool CBuySellData::GetBuySell(int nCode, BuySellEntry& record) {
    CMyLock lock(&m_lock);
    const auto it = m_mapRecords.find(nCode);
    if (it == m_mapRecords.end())
        return false;
    record = it->second;
    return true;
}

void CBuySellData::Clear() {
    CMyLock lock(&m_lock);
    m_mapRecords.clear();
}
