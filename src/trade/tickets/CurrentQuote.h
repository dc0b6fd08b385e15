#pragma once

// A product's current quote as the trade windows use it: the snapshot the session controller pushed (when the
// window keeps one), else the product record's prices once it was quoted, else the market-data store's quote of
// its code, else none. Interface thread.

#include <map>
#include <string>

#include "trade/tickets/TicketQuote.h"

// False when no price is known; out then holds the code and zero prices.
bool GetProductCurrentQuote(const std::string& tradeCode, const std::map<std::string, TicketQuote>* pPushed,
                            TicketQuote& out);
// A pushed snapshot is usable when its prices are finite and not negative (a bad one is logged by the caller).
bool IsUsableQuote(const TicketQuote& quote);
