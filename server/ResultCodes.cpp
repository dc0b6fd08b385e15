/*
 * Holds the log text for each result code and looks it up by number with a linear scan over one
 * constant table.
 */
#include "ResultCodes.h"

const ResultCodeInfo kResultCodes[] = {
    {TradeResult::Ok, "ok"},
    {TradeResult::WrongLogin, "wrong account or password"},
    {TradeResult::MarketClosed, "market closed"},
    {TradeResult::NotTradable, "symbol not tradable"},
    {TradeResult::CloseOnly, "close only"},
    {TradeResult::BadVolume, "invalid volume"},
    {TradeResult::BadPendingPrice, "invalid pending price"},
    {TradeResult::BadStops, "invalid stop-loss or take-profit"},
    {TradeResult::NoQuote, "no quote"},
    {TradeResult::AccountDisabled, "account disabled"},
    {TradeResult::AlreadyLoggedIn, "already logged in"},
    {TradeResult::OrderNotFound, "order not found"},
    {TradeResult::PositionNotFound, "position not found"},
    {TradeResult::TooManyItems, "too many positions and orders"},
    {TradeResult::NothingToChange, "nothing to change"},
    {TradeResult::AccountLocked, "account locked"},
    {TradeResult::NotEnoughMoney, "not enough money"},
    {TradeResult::ServerBusy, "server busy"},
    {TradeResult::InternalError, "internal error"},
    {TradeResult::NotAllowed, "not allowed for this account"},
    {TradeResult::PriceMoved, "price moved beyond the range"},
};

// Computed here because the header declares the array without a size, so sizeof works only where
// the initialiser is visible. A new row is counted without further change.
const int kResultCodeCount = static_cast<int>(sizeof(kResultCodes) / sizeof(kResultCodes[0]));

// Takes the raw number, so any value may be passed: one without a row gives "unknown", never null.
// The text is a string literal, which the caller must not free.
const char* ResultName(std::uint32_t code) {
    for (const ResultCodeInfo& info : kResultCodes)
        if (Code(info.code) == code)
            return info.name;
    return "unknown";
}
