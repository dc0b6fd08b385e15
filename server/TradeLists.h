#pragma once

// The group lists of the trading session read from the store as the wire carries them: symbols, trading times,
// margin tiers and holidays. Each reader takes the SQL condition that picks the rows (with ?1 bound to id) and
// returns them in id order; the caller holds the store's lock.

#include <cstdint>
#include <vector>

#include <sqlite3.h>

#include "wire/SessionMessages.h"

// Rows of symbols (columns unprefixed: "group_id = ?1 AND enable = 1", "id = ?1").
std::vector<wire::DataSymbol> StoredSymbols(sqlite3* db, const char* where, std::int64_t id);
// Rows of trade_times t joined with their symbols s ("s.group_id = ?1", "t.id = ?1"); a time of a season other than
// the one in force at now goes switched off (Enable 0), as it is not traded.
std::vector<wire::TradeTimeInfo> StoredTradeTimes(sqlite3* db, const char* where, std::int64_t id, std::int64_t now);
// Rows of margin_levels m joined with their symbols s ("s.group_id = ?1", "m.symbol_id = ?1", "m.id = ?1").
std::vector<wire::SymbolMarginLevel> StoredTiers(sqlite3* db, const char* where, std::int64_t id);
// Rows of holidays ("id >= ?1" for all of them, at most wire::kMaxHolidays).
std::vector<wire::HolidayInfo> StoredHolidays(sqlite3* db, const char* where, std::int64_t id);

// The byte size of a list of records as the wire encodes them (the total a group-list page announces).
template <class R> std::uint32_t EncodedBytes(const std::vector<R>& records) {
    std::vector<std::uint8_t> out;
    wire::Writer w(out);
    for (const R& r : records)
        wire::detail::EncodeRecord(w, r);
    return static_cast<std::uint32_t>(out.size());
}
