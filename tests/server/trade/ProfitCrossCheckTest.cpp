// The server's profit of a position against the terminal's own computation of it, over the kinds of conversion:
// a US-dollar profit, a US-dollar base, a cross through "<ccy>USD", one through "USD<ccy>" and a cross the group
// cannot convert. Both must give the same figure to the last bit, or the balance a deal books differs from what the
// holding showed.

#include <cmath>

#include <gtest/gtest.h>

#include "TradeRules.h"
#include "marketdata/MoneyConversion.h"
#include "src/trading/TradeTestSupport.h"

namespace {

struct Row {
    const char16_t* name;
    const char* text;
    int digits;
    std::uint32_t contract;
    const char* base;
    const char* profit;
    double bid, ask;
};

// One group's symbols and their current prices.
const Row kRows[] = {
    {u"XAUUSD", "XAUUSD", 2, 100, "XAU", "USD", 2650.37, 2650.77},
    {u"USDJPY", "USDJPY", 3, 100000, "USD", "JPY", 149.873, 149.889},
    {u"GBPUSD", "GBPUSD", 5, 100000, "GBP", "USD", 1.27113, 1.27131},
    {u"EURGBP", "EURGBP", 5, 100000, "EUR", "GBP", 0.85417, 0.85437},
    {u"EURJPY", "EURJPY", 3, 100000, "EUR", "JPY", 162.511, 162.536},
    {u"USDCHF", "USDCHF", 5, 100000, "USD", "CHF", 0.88021, 0.88039},
    {u"HK50", "HK50", 1, 10, "HKD", "HKD", 19512.3, 19520.3},
};

std::u16string Wide(const char* text) {
    return std::u16string(text, text + std::strlen(text));
}

class ProfitCrossCheckTest : public TradeSideTest {};

} // namespace

TEST_F(ProfitCrossCheckTest, TheServerComputesEveryProfitAsTheTerminalDoes) {
    {
        ZEP4_GROUP_INFO g;
        g.Currency = u"USD";
        Store().SetAccountGroup(g);
    }
    std::vector<TradeProduct*> products;
    std::vector<TradeSymbol> symbols;
    std::uint32_t id = 1;
    for (const Row& r : kRows) {
        ZEP4_DATA_SYMBOL s = MakeSymbol(id, r.name, Wide(std::to_string(100 + id).c_str()).c_str(), r.digits);
        s.strBaseCurrency_ = Wide(r.base).c_str();
        s.strProfitCurrency_ = Wide(r.profit).c_str();
        s.Contract = r.contract;
        TradeProduct* p = AddProduct(s);
        ASSERT_NE(p, nullptr) << r.text;
        p->dBuyPrice = r.ask;
        p->dSellPrice = r.bid;
        p->dLastPrice = r.bid;
        products.push_back(p);
        TradeSymbol t;
        t.id = static_cast<int>(id);
        t.name = r.text;
        t.digits = r.digits;
        t.contract = static_cast<int>(r.contract);
        t.baseCurrency = r.base;
        t.profitCurrency = r.profit;
        symbols.push_back(t);
        ++id;
    }
    const trade_rules::SymbolLookup lookup = [&](const std::string& name, int& digits, trade_rules::Prices& prices) {
        for (size_t i = 0; i < symbols.size(); ++i)
            if (symbols[i].name == name) {
                digits = symbols[i].digits;
                prices = {kRows[i].bid, kRows[i].ask};
                return true;
            }
        return false;
    };
    int compared = 0, moved = 0;
    for (size_t i = 0; i < symbols.size(); ++i) {
        const trade_rules::Prices now{kRows[i].bid, kRows[i].ask};
        const double point = 1.0 / trade_rules::Pow10(kRows[i].digits);
        for (const int dir : {1, 2})
            for (const double lots : {0.01, 0.37, 1.0, 2.5, 49.99})
                for (const int offset : {-1370, -59, 0, 59, 24011}) {
                    const double open = trade_rules::RoundPrice(kRows[i].bid + offset * point, kRows[i].digits);
                    const double terminal = CalcPositionProfit(dir, products[i], open, lots);
                    const double server = trade_rules::PositionProfit(
                        symbols[i], dir, open, lots, now, trade_rules::ConversionFor(symbols[i], dir, now, lookup));
                    EXPECT_EQ(server, terminal)
                        << kRows[i].text << " dir " << dir << " lots " << lots << " open " << open;
                    ++compared;
                    moved += terminal != 0;
                }
    }
    EXPECT_EQ(compared, 7 * 2 * 5 * 5);
    EXPECT_GT(moved, 250); // most cases carry a profit or a loss, not the zero of an unconverted figure
}
