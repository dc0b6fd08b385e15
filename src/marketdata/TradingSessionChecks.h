#pragma once

// Whether a product trades now, against the trade-data store's holidays and trading times and the trade clock
// (GetServerTime). Interface thread for the holidays; the session check may run on any thread.

#include <cstdint>
#include <string>

// False when the trade clock is 0; true when an enabled holiday, not deleted, covers now and names the symbol.
bool IsProductOnHoliday(const std::string& symbol);
// False when the trade clock is 0; true when one of the symbol's enabled sessions of today's UTC weekday holds the
// current minute (both ends included).
bool IsInTradingSessionNow(std::uint32_t symbolId);
// The same check at a given time (seconds, UTC).
bool IsInTradingSessionAt(std::uint32_t symbolId, std::int64_t now);
// The status word of a quote code (the quote status rule's state), 3 when the trade side has none.
int GetCodeQuoteStatus(int codeId);
