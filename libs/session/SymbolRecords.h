#pragma once

// The records that describe what the account may trade, as the trade server sends them: a trade symbol
// (ZEP4_DATA_SYMBOL), its volume tiers of margin (ZEP4_SYMBOL_MARGIN_LEVEL), its trading sessions per weekday
// (ZEP4_TRADETIME_INFO), holiday windows (ZEP4_HOLIDAY_INFO), the account's trading group (ZEP4_GROUP_INFO) and the
// versions of the group's cached lists (ZEP4_GROUP_LIST_VERSION_ITEM).
//
// The fields, their order, widths and byte offsets are defined once in wire/SessionRecords.h; these are the
// terminal's records (texts as CString), each derived from its template without a field of its own. Every record starts
// with the same header: its id, then UUID and UUTime, which the terminal copies and never reads. Fields named
// nReservedNN / dReservedNN / strReservedNN are carried and copied but read by nothing. Copying a record copies every
// field (texts by value, the symbol's entry list entry by entry). Times are seconds on the trade server's clock (UTC).

#include "session/SessionText.h"
#include "wire/SessionRecords.h"

struct ZEP4_DATA_SYMBOL : wire::BasicDataSymbol<SessionText> {};
struct ZEP4_SYMBOL_MARGIN_LEVEL : wire::BasicSymbolMarginLevel<SessionText> {};
struct ZEP4_TRADETIME_INFO : wire::BasicTradeTimeInfo<SessionText> {};
struct ZEP4_HOLIDAY_INFO : wire::BasicHolidayInfo<SessionText> {};
struct ZEP4_GROUP_INFO : wire::BasicGroupInfo<SessionText> {};
struct ZEP4_GROUP_LIST_VERSION_ITEM : wire::GroupListVersionItem {};

SESSION_RECORD_FIELDS(ZEP4_DATA_SYMBOL, wire::BasicDataSymbol<SessionText>);
SESSION_RECORD_FIELDS(ZEP4_SYMBOL_MARGIN_LEVEL, wire::BasicSymbolMarginLevel<SessionText>);
SESSION_RECORD_FIELDS(ZEP4_TRADETIME_INFO, wire::BasicTradeTimeInfo<SessionText>);
SESSION_RECORD_FIELDS(ZEP4_HOLIDAY_INFO, wire::BasicHolidayInfo<SessionText>);
SESSION_RECORD_FIELDS(ZEP4_GROUP_INFO, wire::BasicGroupInfo<SessionText>);
SESSION_RECORD_FIELDS(ZEP4_GROUP_LIST_VERSION_ITEM, wire::GroupListVersionItem);
