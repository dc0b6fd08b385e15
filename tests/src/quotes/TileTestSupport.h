#pragma once

// What the tile tests share: metals of one category traded round the clock on Mondays, their quote list filed
// in the market-data store, and the category's page.

#include <cstring>
#include <string>
#include <vector>

#include "marketdata/Data.h"
#include "src/trading/TradeTestSupport.h"
#include "ui/skin/PageWnd.h"

namespace tiletest {

constexpr std::int64_t kMonday = 1705276800; // 2024-01-15 00:00 UTC
constexpr int kMetals = 525057;

// A metal of the metals category at the list position; `shown` false gives it a dictionary entry of another
// company, which the lists do not show. Returns its code id.
inline int Metal(const char* source, std::uint32_t id, int position, bool shown = true) {
    const int code = CodeIdOf(source);
    const CString wide(source);
    AddDictSymbol(code, wide.GetString(), 2, shown ? 1 : 2, wide.GetString());
    SymbolInfo& info = *CData::GetInstance()->m_dict.m_mapSymbols[code];
    info.cType0 = kMetals & 0xFF;
    info.cType1 = (kMetals >> 8) & 0xFF;
    info.cMarketKind = (kMetals >> 16) & 0xFF;
    ZEP4_TRADETIME_INFO t;
    t.ID = id;
    t.SymbolID = id;
    t.DayOfWeek = 1;
    t.StartTime = 0;
    t.EndTime = 1439;
    t.Enable = 1;
    CTradeData::GetInstance()->AddOrUpdateTradeTime(t);
    ZEP4_DATA_SYMBOL s = MakeSymbol(id, wide.GetString(), wide.GetString(), 2);
    s.PipsRatio = 10;
    AddProduct(s);
    CData::GetInstance()->m_fenlei.SaveOneStock(kMetals, CString(std::to_string(position).c_str()), code);
    return code;
}

inline wire::FeedQuote Quote(int code, float buy) {
    wire::FeedQuote q;
    q.nCodeId = code;
    q.dwTypeWord = static_cast<std::uint32_t>(kMetals);
    q.fPreClose = buy - 0.5f;
    q.fPrice = buy;
    q.fBuy = buy;
    q.fSell = buy - 0.4f;
    q.nTime = static_cast<std::int32_t>(kMonday + 600);
    q.nOrderFlag = 1;
    return q;
}

// Files the codes' quotes as the metals list in this order.
inline void FileList(const std::vector<int>& codes) {
    std::vector<std::uint32_t> words(3 + codes.size() * sizeof(wire::FeedQuote) / 4);
    wire::QuotePage head;
    head.nKey = kMetals;
    head.wSortColumn = 28;
    head.wDirection = 1;
    head.wCount = static_cast<std::uint16_t>(codes.size());
    std::memcpy(words.data(), &head, sizeof head);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const wire::FeedQuote q = Quote(codes[i], 100.0f + static_cast<float>(i));
        std::memcpy(words.data() + 3 + i * sizeof(wire::FeedQuote) / 4, &q, sizeof q);
    }
    CData::GetInstance()->m_market.SaveMarketList(*reinterpret_cast<const wire::QuotePage*>(words.data()), false);
}

inline PageInfo MetalsPage() {
    return PageInfo{u"Metals", kMetals};
}

} // namespace tiletest
