#pragma once

// The quote snapshot the session controller pushes to the order ticket, the close-position dialog, the stop-loss
// and take-profit dialog and the trade-list pane; each receiver compares the code with its own product's.

#include <cstdint>
#include <string>

struct TicketQuote {
    std::string strCode; // trade symbol code of the product
    double dReserved1 = 0;
    double dLast = 0;
    double dBuy = 0;  // ask
    double dSell = 0; // bid
    double dReserved2 = 0;
    double dHigh = 0;
    double dLow = 0;
    double dReserved3 = 0;
    std::int64_t nTime = 0;
    float fReserved4 = 0;
    std::uint8_t cReserved5 = 0;
};
