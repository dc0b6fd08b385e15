#pragma once

// The quote store of the report benchmarks: a list of three-letter codes ("AAA", "AAB", ...) with their
// dictionary entries, trade products and a filed page of quotes, and a flush's worth of price moves.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "marketdata/Data.h"
#include "core/NumberText.h"
#include "tradedata/InterfaceSymbol.h"
#include "tradedata/TradeData.h"
#include "wire/MarketRecords.h"

namespace benchstore {

inline std::string SourceOf(int i) {
    std::string s = "A";
    s += static_cast<char>('A' + i / 26 % 26);
    s += static_cast<char>('A' + i % 26);
    return s;
}

// The dictionary entries and trade products of `codes` codes in the list, with their quotes filed as the list's page.
inline void FileStore(int listKey, int codes) {
    CData* data = CData::GetInstance();
    std::vector<wire::FeedQuote> quotes;
    for (int i = 0; i < codes; ++i) {
        const std::string source = SourceOf(i);
        const int code = static_cast<int>(PackShortCode(source));
        auto info = std::make_unique<SymbolInfo>();
        info->nCodeId = code;
        info->nDigits = 2;
        info->nClientMask = 1;
        info->cType0 = listKey & 0xFF;
        info->cType1 = (listKey >> 8) & 0xFF;
        info->cMarketKind = (listKey >> 16) & 0xFF;
        for (std::size_t k = 0; k < source.size(); ++k)
            info->szCode[k] = info->szName[k] = static_cast<char16_t>(source[k]);
        data->m_dict.m_mapSymbols[code] = std::move(info);
        data->m_fenlei.SaveOneStock(listKey, CString(source.c_str()), code);
        ZEP4_DATA_SYMBOL s;
        s.id = static_cast<std::uint32_t>(i + 1);
        s.Name = CString(source.c_str()).GetString();
        s.Source = CString(source.c_str()).GetString();
        s.DipName = s.Name;
        s.Digits = 2;
        s.Enable = 1;
        s.uTradeState = 1;
        s.PipsRatio = 10;
        s.entries = {0.1, 0.5, 1.0};
        s.maxVolume = 50;
        CInterfaceSymbol::GetInstance()->Add(s);
        CTradeData::GetInstance()->MapProduct(s);
        wire::FeedQuote q;
        q.nCodeId = code;
        q.dwTypeWord = static_cast<std::uint32_t>(listKey);
        q.fPreClose = 100.0f + static_cast<float>(i);
        q.fPrice = q.fPreClose + 0.5f;
        q.fBuy = q.fPrice + 0.05f;
        q.fSell = q.fPrice - 0.05f;
        q.fHigh = q.fPrice + 1.0f;
        q.fLow = q.fPrice - 1.0f;
        q.fOpen = q.fPreClose;
        q.nTime = 1705280000;
        q.nOrderFlag = 1;
        quotes.push_back(q);
    }
    std::vector<std::uint32_t> words(3 + quotes.size() * sizeof(wire::FeedQuote) / 4);
    wire::QuotePage head;
    head.nKey = listKey;
    head.wSortColumn = 28;
    head.wDirection = 1;
    head.wCount = static_cast<std::uint16_t>(quotes.size());
    std::memcpy(words.data(), &head, sizeof head);
    std::memcpy(words.data() + 3, quotes.data(), quotes.size() * sizeof(wire::FeedQuote));
    data->m_market.SaveMarketList(*reinterpret_cast<const wire::QuotePage*>(words.data()), false);
}

// Moves every price a little, as a flush's worth of pushes does.
inline void MovePrices(int listKey, int codes, int step) {
    CMarketData& market = CData::GetInstance()->m_market;
    for (int i = 0; i < codes; ++i) {
        wire::FeedQuote q;
        q.nCodeId = static_cast<int>(PackShortCode(SourceOf(i)));
        q.dwTypeWord = static_cast<std::uint32_t>(listKey);
        const float delta = static_cast<float>((step + i) % 5) * 0.01f;
        q.fPrice = 100.5f + static_cast<float>(i) + delta;
        q.fBuy = q.fPrice + 0.05f;
        q.fSell = q.fPrice - 0.05f;
        q.nTime = 1705280000 + step;
        market.SaveOneMarket(q.nCodeId, q, SAVE_MARKET_PUSHED);
    }
}

} // namespace benchstore
