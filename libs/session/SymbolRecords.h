#pragma once

// The records that describe what the account may trade, as the trade server sends them: a trade symbol
// (ZEP4_DATA_SYMBOL), its volume tiers of margin (ZEP4_SYMBOL_MARGIN_LEVEL), its trading sessions per weekday
// (ZEP4_TRADETIME_INFO), holiday windows (ZEP4_HOLIDAY_INFO), the account's trading group (ZEP4_GROUP_INFO) and the
// versions of the group's cached lists (ZEP4_GROUP_LIST_VERSION_ITEM).
//
// Fields keep the record's order and widths; the comment after a field gives its byte offset in the record. Every
// record starts with the same header: its id, then UUID and UUTime, which the terminal copies and never reads.
// Fields named nReservedNN / dReservedNN / strReservedNN are carried and copied but read by nothing. Copying a
// record copies every field (texts by value, the symbol's entry list entry by entry); texts are never null.
// Times are seconds on the trade server's clock (UTC).

#include <cstdint>
#include <vector>

#include "platform/String.h"

// One trade symbol (product) of the account's group.
struct ZEP4_DATA_SYMBOL {
    std::uint32_t id = 0;      // 0: symbol id
    std::uint32_t UUID = 0;    // 4
    std::int64_t UUTime = 0;   // 8
    std::uint32_t Groupid = 0; // 16: trading group of the symbol
    CString Name;              // 20: trade symbol code as the server names it
    CString Source;            // 24: quote code of the feed that prices the symbol
    CString strUpdateName;     // 28: display name received in a later symbol update
    std::uint8_t Enable = 0;   // 32: 1 enabled; 0 or 2 disabled
    std::uint8_t Digits = 0;   // 33: price decimals
    std::uint32_t Contract = 0; // 34: contract size, units per lot
    std::int16_t spread = 0;    // 38: spread in points
    std::int16_t spreadOffset = 0; // 40: the part of the spread taken off the sell side
    std::uint8_t cInterestType = 0; // 42: swap interest-type flag
    CString strReserved43;          // 43
    std::uint32_t nReserved47[2] = {}; // 47
    std::uint32_t CompanyId = 0;       // 55
    std::uint32_t marginInitial = 0;   // 59: initial margin per lot, US dollars
    std::uint32_t marginMaintenance = 0; // 63
    std::uint32_t marginStopout = 0;     // 67
    std::uint16_t marginHedged = 0;      // 71
    std::uint32_t specialMarginInitial = 0;     // 73
    std::uint32_t specialMarginMaintenance = 0; // 77
    std::uint32_t specialMarginStopout = 0;     // 81
    std::uint16_t specialMarginHedged = 0;      // 85
    std::uint32_t holidayMarginInitial = 0;     // 87
    std::uint32_t holidayMarginMaintenance = 0; // 91
    std::uint32_t holidayMarginStopout = 0;     // 95
    std::uint16_t holidayMarginHedged = 0;      // 99
    double minVolume = 0;  // 101: minimum lots
    double volumeStep = 0; // 109: lot step
    double maxVolume = 0;  // 117: maximum lots
    std::vector<double> entries; // 125: the entry list (lot presets, in order)
    CString strReserved133;      // 133
    std::uint32_t nReserved137[2] = {}; // 137
    std::uint8_t cReserved145 = 0;      // 145
    double MlVolume = 0;                // 146
    std::uint32_t StopLevel = 0;        // 154: minimum stop distance in points
    std::uint32_t MaxStopL = 0;         // 158: maximum stop distance in points
    std::uint8_t PipsRatio = 0;         // 162: pips ratio, short form
    double buyRate = 0;                 // 163: swap rate of buy positions, percent
    double saleRate = 0;                // 171: swap rate of sell positions, percent
    std::uint32_t LargePipsRatio = 0;   // 179: pips ratio, wide form (0: the short form counts)
    double dReserved183 = 0;            // 183
    CString strReserved191;             // 191
    double dReserved195[2] = {};        // 195
    std::uint8_t threeDayInterest = 0;  // 211: weekday of the triple swap, 0 = Sunday
    CString strBaseCurrency_;           // 212
    CString strProfitCurrency_;         // 216
    CString marginCurrency;             // 220
    std::uint8_t uTradeState = 0;       // 224: 0 not tradable, 1 tradable, 2 reference only, 3 close only
    std::uint32_t nReserved225[3] = {}; // 225
    double minLots[2] = {};             // 237: the lot block's two minimum-lot values
    double dReserved253[2] = {};        // 253
    std::uint8_t cReserved269 = 0;      // 269
    std::int64_t starttime = 0;         // 270: first trading moment of a dated contract
    std::int64_t endtime = 0;           // 278: last trading moment of a dated contract
    std::uint16_t uRange_ = 0;          // 286: price range (slippage) of account type 0
    std::uint16_t uRangeType4 = 0;      // 288: price range of account type 4
    std::uint16_t uRangeType2 = 0;      // 290: price range of account type 2
    std::uint16_t nReserved292 = 0;     // 292
    std::int64_t limitDistances[3] = {}; // 294: the three limit distances of the order ticket
    std::uint8_t cReserved318 = 0;       // 318
    std::uint8_t type = 0;               // 319: symbol type; 2 = dated contract
    std::uint16_t nReserved320[3] = {};  // 320
    double dReserved326 = 0;             // 326
    std::uint8_t cCommissionKind = 0;    // 334: commission kind of the order ticket
    CString DipName;                     // 335: display name
    CString strReserved339;              // 339

    // LargePipsRatio when it is not 0, else PipsRatio (0 when both are 0).
    std::uint32_t GetPipsRatio() const;
};

// One volume tier of a symbol's margin table (at most 100 per symbol).
struct ZEP4_SYMBOL_MARGIN_LEVEL {
    std::uint32_t uID = 0;       // 0: tier id
    std::uint32_t UUID = 0;      // 4
    std::int64_t UUTime = 0;     // 8
    std::uint32_t symbolid = 0;  // 16
    double RangeMin = 0;         // 20: lower bound of the tier, lots
    double rangeMax = 0;         // 28: upper bound of the tier, lots
    double MarginInit = 0;       // 36: initial margin per lot
    double MarginMaint = 0;      // 44: maintenance margin per lot
    double dReserved52 = 0;      // 52
    std::uint16_t HedgedPercent = 0; // 60: hedged margin, percent
    double dReserved62[3] = {};      // 62
    std::uint16_t nReserved86 = 0;   // 86
    double dReserved88[3] = {};      // 88
    std::uint16_t nReserved112 = 0;  // 112
    std::uint32_t nReserved114[3] = {}; // 114
    std::int64_t ModiTime = 0;          // 126: time of the last change
    std::uint32_t nReserved134 = 0;     // 134
    std::uint8_t status = 0;            // 138
    CString strReserved139;             // 139
};

// One trading session of a symbol on one weekday; minutes of the UTC day, both ends inclusive.
struct ZEP4_TRADETIME_INFO {
    std::uint32_t ID = 0;         // 0: trading-time id
    std::uint32_t UUID = 0;       // 4
    std::int64_t UUTime = 0;      // 8
    std::uint32_t SymbolID = 0;   // 16
    std::uint8_t DayOfWeek = 0;   // 20: 0 or 7 Sunday, 1 to 6 Monday to Saturday
    std::uint16_t StartTime = 0;  // 21: minutes after midnight
    std::uint16_t EndTime = 0;    // 23: minutes after midnight
    std::uint8_t cReserved25 = 0; // 25
    std::uint8_t Holiday = 0;     // 26: 1 holiday session
    std::uint8_t Enable = 0;      // 27: 1 in force
    std::uint8_t cSheetExcluded28 = 0; // 28: set: left out of the contract sheet
    CString strReserved29;             // 29
    std::uint32_t nReserved33[6] = {}; // 33
    std::uint8_t cSheetExcluded57 = 0; // 57: set: left out of the contract sheet
    CString strReserved58;             // 58
};

// One holiday window; it applies to the symbols whose trade code its symbol-list text contains.
struct ZEP4_HOLIDAY_INFO {
    std::uint32_t ID = 0;       // 0: holiday id
    std::uint32_t UUID = 0;     // 4
    std::int64_t UUTime = 0;    // 8
    std::uint8_t Deleted = 0;   // 16: 1 the holiday was deleted
    std::int64_t FromTime = 0;  // 17: start of the window
    std::int64_t ToTime = 0;    // 25: end of the window
    CString SymbolList;         // 33: trade codes the holiday applies to
    std::uint8_t Enable = 0;    // 37: 1 in force
    std::uint8_t cReserved38[3] = {};  // 38
    std::uint32_t nReserved41[2] = {}; // 41
    CString name;                      // 49
    std::uint16_t nReserved53 = 0;     // 53
    std::uint8_t cReserved55 = 0;      // 55
    std::uint32_t nReserved56[6] = {}; // 56
    std::uint8_t cReserved80 = 0;      // 80
    CString strReserved81;             // 81
};

// The account's trading group; its Name chooses how quote codes map to trade symbols.
struct ZEP4_GROUP_INFO {
    std::uint32_t id = 0;      // 0: group id
    std::uint32_t UUID = 0;    // 4
    std::int64_t UUTime = 0;   // 8
    std::uint32_t nReserved16 = 0; // 16
    CString Name;                  // 20
    CString Currency;              // 24: account currency of the group
    CString strReserved28[2];      // 28
    std::uint8_t cReserved36 = 0;  // 36
    std::uint8_t LevelMargin = 0;  // 37: 1 margins follow the symbol's volume tiers
    std::uint32_t nReserved38 = 0; // 38
    CString Company;               // 42
    CString strReserved46[5];      // 46
    std::uint16_t nReserved66[3] = {}; // 66
    std::uint8_t cReserved72 = 0;      // 72
    std::uint16_t nReserved73 = 0;     // 73
    std::uint8_t cReserved75 = 0;      // 75
    std::uint32_t nReserved76[2] = {}; // 76
    std::uint32_t CreateUserID = 0;    // 84
    std::uint32_t nReserved88[3] = {}; // 88
    std::uint8_t cReserved100 = 0;     // 100
    std::uint8_t cReserved101[8] = {}; // 101
    CString strReserved109;            // 109
};

// Versions of the group's symbol and trading-time lists: equal versions let the cached lists be reused.
struct ZEP4_GROUP_LIST_VERSION_ITEM {
    std::uint32_t ID = 0;    // 0
    std::uint32_t UUID = 0;  // 4
    std::int64_t UUTime = 0; // 8
    std::uint16_t SymbolListId = 0;      // 16
    std::uint64_t SymbolListVersion = 0; // 18
    std::uint16_t TradeTimeListId = 0;   // 26
    std::uint64_t TradeTimeListVersion = 0; // 28
};
