#pragma once

// CBullionTraderDlg: the session controller. Declared here as far as the application of the received symbol list
// needs it: turning each trade symbol into the program's product (symbol table, product tables, code maps) and
// the order ticket's parameters of the product.

#include <cstdint>
#include <map>
#include <string>

#include "platform/String.h"
#include "session/SymbolRecords.h"
#include "trade/tickets/TradeSymbolParams.h"

class CBullionTraderDlg {
public:
    // Applies one received symbol: removed, updated or added; bNotify tells the depth-report windows (code 36).
    void ApplySymbolList(const ZEP4_DATA_SYMBOL& symbol, bool bNotify);
    // Refreshes the order-ticket parameters of a known product.
    void UpdateSymbolParameters(const ZEP4_DATA_SYMBOL& symbol);
    // Drops the product of a symbol the symbol table knows, disables the symbol, removes its trading times and tells
    // the depth-report and bar windows.
    void RemoveSymbol(std::uint32_t symbolId);

    // The value of one point of a symbol by its name and digits.
    static double PointSizeOf(const CString& name, int digits);

    // Order-ticket parameters by trade symbol name.
    std::map<std::string, TradeSymbolParams> m_mapSymbolParams;

private:
    void FillParameters(TradeSymbolParams& params, const ZEP4_DATA_SYMBOL& symbol, const CString& displayName) const;
};
