#pragma once

// The records of what the account holds and does: a pending order or an order request (ZEP4_DATA_ORDER), an open
// position as the server sends it (_st_Data2_Pos), the terminal's display row of a position (ZEP4_CHICANG_INDENT),
// a deal (ZEP4_DATA_DEAL) and the two list replies that carry pages of deals and of closed positions.
//
// Same conventions as SymbolRecords.h: fields in the record's order and widths with their byte offsets, a common
// header (id, UUID, UUTime), reserved fields carried and copied, texts never null, times in server seconds.

#include <cstdint>
#include <vector>

#include "platform/String.h"
#include "session/FixedText.h"

// The trade-data store's record of one product; the display row of a position links to it.
struct TradeProduct;

// One pending order, or the request for a new order, an order change or a market order.
struct ZEP4_DATA_ORDER {
    std::uint32_t id = 0;       // 0: order id (0 in a new request)
    std::uint32_t UUID = 0;     // 4
    std::int64_t UUTime = 0;    // 8
    std::uint32_t linkid = 0;   // 16: in a modification the stored order's id
    std::uint8_t cReserved20 = 0; // 20
    CString Comment;              // 21
    std::uint32_t groupid = 0;    // 25
    std::uint32_t accountid = 0;  // 29: the user id of the login reply
    std::uint32_t pos = 0;        // 33: position of a closing order
    std::uint8_t dir = 0;         // 37: 1 buy, 2 sell
    std::uint8_t type = 0;        // 38: 1 market, 2 limit, 4 stop, 8 close
    std::uint8_t status = 0;      // 39
    CString symbol;               // 40: trade symbol code
    double volume = 0;            // 44: lots
    double price = 0;             // 52: order price (requested price of a market order)
    double dReserved60 = 0;       // 60
    std::uint8_t usedip = 0;      // 68: 1 stop-loss and take-profit given as distances in points
    double stoploss = 0;          // 69
    double takeprofit = 0;        // 77
    std::uint16_t nReserved85 = 0; // 85
    std::uint16_t losspoint = 0;   // 87
    std::uint16_t winpoint = 0;    // 89
    std::int64_t ordertime = 0;    // 91: order time
    double dReserved99[2] = {};    // 99
    std::uint32_t nReserved115[2] = {}; // 115
    std::uint32_t accextid = 0;         // 123: id of the account extension record
    std::uint32_t nReserved127[2] = {}; // 127
    std::uint16_t range = 0;            // 135: accepted price range (slippage) of a market order
    std::uint8_t Type = 0;              // 137: validity of a pending order
    std::uint32_t nReserved138[2] = {}; // 138
    CString strReserved146;             // 146
    std::uint32_t nReserved150 = 0;     // 150
    CString strReserved154;             // 154
    CString strReserved158;             // 158
    std::uint32_t seq = 0;              // 162: client sequence number of the request
};

// One open position as the server sends it.
struct _st_Data2_Pos {
    std::uint32_t posid = 0;     // 0: position id
    std::uint32_t UUID = 0;      // 4
    std::int64_t UUTime = 0;     // 8: time of the last change
    std::uint32_t accountid = 0; // 16
    std::uint32_t nReserved20 = 0; // 20
    std::uint8_t dr = 0;           // 24: 1 buy, 2 sell
    std::uint8_t Status = 0;       // 25: 1 changed, 2 closed
    double volume = 0;             // 26: lots
    double dReserved34 = 0;        // 34
    CString symbol;                // 42: trade symbol code
    double price = 0;              // 46: open price
    std::int64_t time = 0;         // 54: open time
    CString strReserved62;         // 62
    double curprice = 0;           // 66: current (or close) price
    std::int64_t close_time = 0;   // 74
    CString strReserved82;         // 82
    double stoploss = 0;           // 86
    double takeprofit = 0;         // 94
    std::uint16_t nReserved102 = 0; // 102
    double dReserved104[2] = {};    // 104
    double swap = 0;                // 120: accumulated swap
    double commission = 0;          // 128
    CString Comment;                // 136
    std::uint32_t orderid = 0;      // 140: the order that opened the position
    std::uint32_t nReserved144[3] = {}; // 144
    double dReserved156[4] = {};        // 156
    CString strReserved188;             // 188
};

// The terminal's display row of one open position, filled from a received position (CCommTools::CopyStruct).
struct ZEP4_CHICANG_INDENT {
    CString strPosId = u"0";     // 0: position id as decimal text, key of the row table
    FixedText<24> symbol;        // 4: trade symbol code
    double volume = 0;           // 28: lots
    double margin = 0;           // 36
    double commission = 0;       // 44
    std::int64_t opentime = 0;   // 52
    double openprice = 0;        // 60: open price; times the lots it gives the opening amount
    double swap = 0;             // 68
    std::uint8_t dir = 0;        // 76: 1 buy, 2 sell
    double floatprofit = 0;      // 77
    double totalprofit = 0;      // 85: floating profit plus commission and swap
    double dVolume93 = 0;        // 93
    std::uint32_t nFigure101 = 0; // 101
    double dFigure105[2] = {};    // 105
    std::uint8_t cFlag121 = 0;    // 121
    double stoploss = 0;          // 122
    double takeprofit = 0;        // 130
    std::uint32_t convcodeid = 0; // 138: quote id of the product that converts the profit to US dollars
    double dFigure142[3] = {};    // 142
    double ratefactor = 0;        // 166: per-lot factor of the margin estimate
    TradeProduct* pProduct = nullptr; // 174: the product entry of the symbol, null until linked

    // Copies the figures of a later row (lots to take-profit); the id, symbol, conversion id, the figures after
    // it and the product link stay.
    void UpdateFigures(const ZEP4_CHICANG_INDENT& from);
};

// One deal (execution).
struct ZEP4_DATA_DEAL {
    std::uint32_t id = 0;        // 0: deal id
    std::uint32_t UUID = 0;      // 4
    std::int64_t UUTime = 0;     // 8
    std::uint32_t nReserved16[2] = {}; // 16
    std::uint32_t posid = 0;           // 24
    std::uint32_t orderid = 0;         // 28
    std::uint8_t dr = 0;               // 32: 1 buy, 2 sell
    std::uint8_t Status = 0;           // 33
    std::uint8_t Reason = 0;           // 34
    CString Symbol;                    // 35
    double volume = 0;                 // 39: lots
    double price = 0;                  // 47
    std::int64_t dealtime = 0;         // 55
    CString strReserved63;             // 63
    double openprice = 0;              // 67
    double dReserved75 = 0;            // 75
    std::int64_t opentime = 0;         // 83
    CString strReserved91;             // 91
    double dReserved95 = 0;            // 95
    double Profit = 0;                 // 103
    double Swap = 0;                   // 111
    double Commission = 0;             // 119
    double ASrc = 0;                   // 127: balance before the deal
    double ADst = 0;                   // 135: balance after the deal
    CString strReserved143;            // 143
    std::uint32_t nReserved147 = 0;    // 147
    CString Comment;                   // 151
    std::uint32_t nReserved155 = 0;    // 155
    double dReserved159[4] = {};       // 159
    CString strReserved191;            // 191
};

// A page of today's deals: the deals of the page, the page's size and the total of today's deals.
struct ZEP4_DATA_DEALTODAYLIST {
    std::uint32_t ID = 0;
    std::uint32_t nReserved4 = 0;
    std::uint32_t nReserved8 = 0;
    std::uint8_t cReserved12 = 0;
    std::uint32_t PageCount = 0;  // 13
    std::uint32_t TotalCount = 0; // 17
    std::vector<ZEP4_DATA_DEAL> deals;
};

// A page of the position history.
struct ZEP4_DATA_POSHISTORYLIST {
    std::uint32_t ID = 0;
    std::uint32_t UUID = 0;
    std::int64_t UUTime = 0;
    std::vector<_st_Data2_Pos> positions;
};
