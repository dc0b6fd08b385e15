#pragma once

// The result codes the trade and message servers answer with: the one table of the platform (docs/protocol.md
// repeats it). The terminal shows a code's text by number from its language tables: 1 -> 10012, 13 -> 10003,
// 14 -> 10015, 102 -> 26186, 108 -> 26318, and 2..12, 15..100 -> 26000 + 3 x code (its traditional form
// 26001 + 3 x code). Codes 4, 19, 20 and 88 are never sent: their text numbers belong to other messages (the forced
// logout, the account centre, the login failure, the network failure).

#include <cstdint>

enum class TradeResult : std::uint32_t {
    Ok = 0,
    WrongLogin = 1,      // wrong account or password
    MarketClosed = 5,    // outside the symbol's sessions, in a holiday, a dated contract outside its life
    NotTradable = 6,     // unknown symbol, disabled or quotes only
    CloseOnly = 7,       // the symbol or the account takes closes only
    BadVolume = 8,       // lots outside the symbol's bounds or steps, or not a finite number
    BadPendingPrice = 9, // a pending price on the wrong side or outside the stop band
    BadStops = 10,       // stop-loss or take-profit outside the stop band
    NoQuote = 12,        // no price for the symbol yet
    AccountDisabled = 13,
    AlreadyLoggedIn = 14,
    OrderNotFound = 15,    // also another account's order
    PositionNotFound = 16, // also another account's position
    TooManyItems = 17,     // 100 positions and pending orders per account
    NothingToChange = 18,  // an order that is no longer pending, or a change that changes nothing
    AccountLocked = 36,    // the terminal does not reconnect on it
    NotEnoughMoney = 39,
    ServerBusy = 40, // the session sent more requests than it may have waiting
    InternalError = 101,
    NotAllowed = 102, // the visitor, read-only accounts, a request naming another account
    PriceMoved = 108, // the price moved beyond the requested range
};

inline std::uint32_t Code(TradeResult r) {
    return static_cast<std::uint32_t>(r);
}

struct ResultCodeInfo {
    TradeResult code;
    const char* name; // what the log says
};

// Every code above, in number order.
extern const ResultCodeInfo kResultCodes[];
extern const int kResultCodeCount;
const char* ResultName(std::uint32_t code);
