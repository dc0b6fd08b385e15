#pragma once

// The trade-data store's own records: a product (TradeProduct), the per-product holdings summary (HoldingEntry and
// the delta that changes it), the login user (TradeAccountExt), a request waiting for its answer (PendingRequest)
// and the trade defaults of the user (TradeSettings).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/String.h"
#include "session/SymbolRecords.h"
#include "session/TradeRecords.h"

// One product: a trade symbol and the quote code that prices it.
struct TradeProduct {
    std::string strTradeCode;  // trade symbol name (the symbol's Name)
    std::string strQuoteCode;  // quote code (the symbol's Source), key of the main product table
    CString strDisplayName;    // the symbol's DipName, key of the second product table
    ZEP4_DATA_SYMBOL* pSymbol = nullptr; // the symbol table's record; null while the symbol is unknown
    std::uint32_t nCodeId = 0; // the quote code packed into a market-data code id
    std::vector<ZEP4_CHICANG_INDENT*> positions; // display rows of the product's open positions
    double dBaseMarginRate = 1.0;
    // Prices of the latest quote the session controller pushed: buy (the price a buy opens at), sell and last.
    double dBuyPrice = 0;
    double dSellPrice = 0;
    double dLastPrice = 0;
    bool bQuoted = false;
    bool bQuoteRequested = false; // the quote store was asked for the product's quote (the market page had none)
    double dLastMarketLots = 0;   // lots of the last market order of the product, set by the order ticket
};

// Open positions of one product, per side: lots, opening amount (open price x lots) and the total profit.
struct HoldingEntry {
    std::string strCode;
    double dBuyLots = 0;
    double dBuyAmount = 0;
    double dBuyProfit = 0;
    double dSellLots = 0;
    double dSellAmount = 0;
    double dSellProfit = 0;
};

struct HoldingDelta {
    std::string strCode;
    int nSide = 1; // 2 sell, any other value buy
    double dLots = 0;
    double dAmount = 0;
    double dProfit = 0;
};

// The login user, converted from the login reply's CItemUser.
struct TradeAccountExt {
    std::uint32_t nID = 0;
    std::uint32_t nUUID = 0;
    std::int64_t nUUTime = 0;
    CString strTexts[13]; // 1 login name, 2 user name, 3 phone, 4 e-mail, the rest empty
    std::uint32_t nUserID = 0;
    CString strShortText; // shown in brackets after the masked account
    std::uint32_t nFigures[2] = {};
    std::uint8_t cFlags[3] = {};

    const CString& GetLoginNameText() const { return strTexts[0]; }
    const CString& GetUserNameText() const { return strTexts[1]; }
    const CString& GetPhoneText() const { return strTexts[2]; }
};

// Kinds of the requests registered before they are sent.
enum PendingRequestKind : std::int32_t {
    REQUEST_MARKET_ORDER = 1,
    REQUEST_FLASH_ORDER = 2,
    REQUEST_PENDING_ORDER = 3,
    REQUEST_ORDER_CHANGE = 4,
    REQUEST_CLOSE_POSITION = 5,
    REQUEST_STOP_CHANGE = 7,
    REQUEST_CANCEL_ORDER = 8,
};

struct PendingRequest {
    std::uint32_t nSequence = 0;
    std::int32_t nKind = 0;
};

// The trade defaults of the trade-setting dialog.
struct TradeSettings {
    std::int32_t TradeMode = 0;
    std::int32_t CloseMode = 0; // 0, 1 or 2
    std::int32_t IsConstVol = 0;
    double ConstVol = 0;
    double LastVol = 0;
};
