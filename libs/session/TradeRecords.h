#pragma once

// The records of what the account holds and does: a pending order or an order request (ZEP4_DATA_ORDER), an open
// position as the server sends it (_st_Data2_Pos), the terminal's display row of a position (ZEP4_CHICANG_INDENT),
// a deal (ZEP4_DATA_DEAL) and the two list replies that carry pages of deals and of closed positions.
//
// Same conventions as SymbolRecords.h: the records that travel are defined in wire/SessionRecords.h (fields in the
// record's order and widths with their byte offsets, a common header (id, UUID, UUTime), reserved fields carried
// and copied, texts never null, times in server seconds); the display row is the terminal's own.

#include <cstdint>

#include "platform/String.h"
#include "session/FixedText.h"
#include "session/SessionText.h"
#include "wire/SessionRecords.h"

// The trade-data store's record of one product; the display row of a position links to it.
struct TradeProduct;

struct ZEP4_DATA_ORDER : wire::BasicDataOrder<SessionText> {};
struct _st_Data2_Pos : wire::BasicDataPos<SessionText> {};
struct ZEP4_DATA_DEAL : wire::BasicDataDeal<SessionText> {};
struct ZEP4_DATA_DEALTODAYLIST : wire::BasicDealTodayList<SessionText> {};
struct ZEP4_DATA_POSHISTORYLIST : wire::BasicPosHistoryList<SessionText> {};

SESSION_RECORD_FIELDS(ZEP4_DATA_ORDER, wire::BasicDataOrder<SessionText>);
SESSION_RECORD_FIELDS(_st_Data2_Pos, wire::BasicDataPos<SessionText>);
SESSION_RECORD_FIELDS(ZEP4_DATA_DEAL, wire::BasicDataDeal<SessionText>);
SESSION_RECORD_FIELDS(ZEP4_DATA_DEALTODAYLIST, wire::BasicDealTodayList<SessionText>);
SESSION_RECORD_FIELDS(ZEP4_DATA_POSHISTORYLIST, wire::BasicPosHistoryList<SessionText>);

// The terminal's display row of one open position, filled from a received position (CCommTools::CopyStruct).
struct ZEP4_CHICANG_INDENT {
    CString strPosId = u"0";          // 0: position id as decimal text, key of the row table
    FixedText<24> symbol;             // 4: trade symbol code
    double volume = 0;                // 28: lots
    double margin = 0;                // 36
    double commission = 0;            // 44
    std::int64_t opentime = 0;        // 52
    double openprice = 0;             // 60: open price; times the lots it gives the opening amount
    double swap = 0;                  // 68
    std::uint8_t dir = 0;             // 76: 1 buy, 2 sell
    double floatprofit = 0;           // 77
    double totalprofit = 0;           // 85: floating profit plus commission and swap
    double dVolume93 = 0;             // 93
    std::uint32_t nFigure101 = 0;     // 101
    double dFigure105[2] = {};        // 105
    std::uint8_t cFlag121 = 0;        // 121
    double stoploss = 0;              // 122
    double takeprofit = 0;            // 130
    std::uint32_t convcodeid = 0;     // 138: quote id of the product that converts the profit to US dollars
    double dFigure142[3] = {};        // 142
    double ratefactor = 0;            // 166: per-lot factor of the margin estimate
    TradeProduct* pProduct = nullptr; // 174: the product entry of the symbol, null until linked

    // Copies the figures of a later row (lots to take-profit); the id, symbol, conversion id, the figures after
    // it and the product link stay.
    void UpdateFigures(const ZEP4_CHICANG_INDENT& from);
};
