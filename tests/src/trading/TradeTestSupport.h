#pragma once

// A clean trade side for each test: a fresh trade-data store, empty symbol table and dictionary, no mapping mode,
// the trade clock unset; and builders of symbols, products and dictionary entries.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "marketdata/Data.h"
#include "core/NumberText.h"
#include "marketdata/ServerClock.h"
#include "platform/SystemTime.h"
#include "support/TradeSymbols.h"
#include "tradedata/DeferredRelease.h"
#include "tradedata/InterfaceSymbol.h"
#include "tradedata/TradeData.h"

inline void ResetTradeSide() {
    CTradeData::DeleteInstance();
    CInterfaceSymbol::GetInstance()->Clear();
    SetAccountGroupLoaded(false);
    SetGroupType(GROUP_TYPE_NONE);
    SetTradeClock(0, 0);
    CData::GetInstance()->m_dict.m_mapSymbols.clear();
}

class TradeSideTest : public ::testing::Test {
protected:
    void SetUp() override { ResetTradeSide(); }
    void TearDown() override { ResetTradeSide(); }
    CTradeData& Store() { return *CTradeData::GetInstance(); }
};

// Position 5 of the pane tests: a sell of 0.1 lot of gold opened at 1900.5.
inline ZEP4_CHICANG_INDENT GoldSellPosition5(TradeProduct* gold, std::int64_t openTime) {
    ZEP4_CHICANG_INDENT h;
    h.strPosId = u"5";
    h.symbol = "XAUUSD";
    h.volume = 0.1;
    h.dir = 2;
    h.openprice = 1900.5;
    h.opentime = openTime;
    h.pProduct = gold;
    return h;
}

// Deal 11 of the pane tests: the stop-out of 0.2 lot of position 5 (order 34) at 1910.2, a profit of 195.
inline ZEP4_DATA_DEAL GoldStopOutDeal11(std::int64_t dealTime, std::int64_t openTime) {
    ZEP4_DATA_DEAL deal;
    deal.id = 11;
    deal.orderid = 34;
    deal.posid = 5;
    deal.Symbol = u"XAUUSD";
    deal.dr = 1;
    deal.Reason = 64;
    deal.volume = 0.2;
    deal.price = 1910.2;
    deal.openprice = 1900.4;
    deal.Profit = 195;
    deal.dealtime = dealTime;
    deal.opentime = openTime;
    return deal;
}

// Files the symbol as the symbol applier does for a new symbol: symbol table, then product.
inline TradeProduct* AddProduct(const ZEP4_DATA_SYMBOL& s) {
    CInterfaceSymbol::GetInstance()->Add(s);
    CTradeData::GetInstance()->MapProduct(s);
    return CTradeData::GetInstance()->FindProductInfoW(s.Source);
}

template <std::size_t N> void SetWide(char16_t (&field)[N], const char16_t* text) {
    std::fill(std::begin(field), std::end(field), u'\0');
    for (std::size_t i = 0; i + 1 < N && text[i]; ++i)
        field[i] = text[i];
}

// A dictionary entry (client mask 1 shares the shipped company mode 1).
inline void AddDictSymbol(int codeId, const char16_t* code, int digits, std::uint64_t mask = 1,
                          const char16_t* name = u"", std::uint8_t type0 = 0) {
    auto info = std::make_unique<SymbolInfo>();
    info->nCodeId = codeId;
    info->nDigits = digits;
    info->nClientMask = mask;
    info->cType0 = type0;
    SetWide(info->szCode, code);
    SetWide(info->szName, name);
    SetWide(info->szNameGB, name);
    SetWide(info->szNameEn, code);
    CData::GetInstance()->m_dict.m_mapSymbols[codeId] = std::move(info);
}

// The code id whose unpacked text is the quote code.
inline int CodeIdOf(const std::string& quoteCode) {
    return static_cast<int>(PackShortCode(quoteCode));
}

inline void SetTradeTime(std::int64_t t) {
    SetTradeClock(t, GetTickCount());
}

// The symbol traded round the clock on every day of the week (trading-time ids symbolId * 10 + day), so the trade
// windows find it open whatever the trade clock says.
inline void AddAllWeekTradingTimes(std::uint32_t symbolId) {
    for (std::uint32_t day = 0; day < 7; ++day) {
        ZEP4_TRADETIME_INFO t;
        t.ID = symbolId * 10 + day;
        t.SymbolID = symbolId;
        t.DayOfWeek = static_cast<std::uint8_t>(day);
        t.StartTime = 0;
        t.EndTime = 1439;
        t.Enable = 1;
        CTradeData::GetInstance()->AddOrUpdateTradeTime(t);
    }
}
