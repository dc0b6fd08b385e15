/*
 * Turns a position's price move into a profit in the account currency. The points gained, times
 * volume and contract size, give an amount in the symbol's profit currency; a unit conversion then
 * takes it to US dollars, through the product's own price or a cross pair, and on to the account
 * currency. Those pairs are looked up among the trade store's products first and in the quote
 * store after that. No state is kept here between calls, so a result holds only for the prices it
 * was computed from.
 */
#include "marketdata/MoneyConversion.h"

#include <cmath>

#include "core/Rounding.h"
#include "marketdata/MarketData.h"
#include "core/PriceMath.h"
#include "platform/Encoding.h"
#include "tradedata/ProductInfo.h"
#include "tradedata/TradeData.h"

namespace {

// The price rounds to 0 at 4 decimals. Anything of 0.0001 or more cannot, and skips the formatting.
bool IsZeroPrice(double v) {
    if (std::fabs(v) >= 1e-4)
        return false;
    // For example 0.00004 rounds to 0.0000 and counts as zero, while 0.00006 rounds to 0.0001 and
    // does not.
    return std::fabs(static_cast<double>(RoundByFormat(4, static_cast<float>(v))) -
                     static_cast<double>(RoundByFormat(4, 0.0f))) <= 1e-5;
}

// A quote price as a conversion price: 0 for an unfilled one.
double QuotePrice(float v) {
    // The store's unfilled numbers have every bit set, which reads as NaN; as 0 they pass for "no
    // price" in IsZeroPrice.
    return std::isfinite(v) ? static_cast<double>(v) : 0.0;
}

} // namespace

int ClassifyUsdPair(const ZEP4_DATA_SYMBOL* pSymbol) {
    if (!pSymbol)
        return 0;
    // The profit currency is tested first, so a symbol with USD on both sides gives 1 and needs no
    // conversion.
    if (pSymbol->strProfitCurrency_ == u"USD")
        return 1;
    if (pSymbol->strBaseCurrency_ == u"USD")
        return 2;
    return 3;
}

int GetUsdConversionCode(const TradeProduct* pProduct) {
    if (!pProduct)
        return 0;
    const int kind = ClassifyUsdPair(pProduct->pSymbol);
    if (kind == 1 || kind == 2)
        return static_cast<int>(pProduct->nCodeId);
    // Kind 0 means no symbol, so this return also protects the dereference below.
    if (kind != 3)
        return 0;
    const CString profit = pProduct->pSymbol->strProfitCurrency_;
    CTradeData* pData = CTradeData::GetInstance();
    if (const TradeProduct* p = pData->FindProductByNameW(profit + u"USD"))
        return static_cast<int>(p->nCodeId);
    if (const TradeProduct* p = pData->FindProductByNameW(CString(u"USD") + profit))
        return static_cast<int>(p->nCodeId);
    return 0;
}

double GetConversionPrice(int side, int* pDigits, const CString& name) {
    double price = 0;
    const TradeProduct* p = CTradeData::GetInstance()->FindProductByNameW(name);
    if (p) {
        price = side == 2 ? p->dBuyPrice : p->dSellPrice;
        // The digits are only ever raised, even when this product turns out to have no price.
        if (p->pSymbol && pDigits && p->pSymbol->Digits > *pDigits)
            *pDigits = p->pSymbol->Digits;
    }
    // Near-zero prices become exactly 0, so that the test below and the callers can compare with
    // 0.
    if (IsZeroPrice(price))
        price = 0;
    if (price == 0) {
        // No product or no price yet: the quote store's quote of the name's quote code.
        MarketQuote quote;
        if (LookupQuoteCodeInfo(CStringToUtf8(name), quote)) {
            price = QuotePrice(side == 2 ? quote.Buy() : quote.Sell());
            if (IsZeroPrice(price))
                price = 0;
        }
    }
    if (pDigits && *pDigits < 2)
        *pDigits = 2;
    return price;
}

double ConvertUsdToAccountCurrency(double x) {
    const CString currency = CTradeData::GetInstance()->GetAccountCurrency();
    if (currency == u"USD")
        return x;
    const CString name = CString(u"USD") + currency;
    if (const TradeProduct* p = CTradeData::GetInstance()->FindProductByNameW(name))
        return x * p->dLastPrice;
    MarketQuote quote;
    if (LookupQuoteCodeInfo(CStringToUtf8(name), quote) && std::isfinite(quote.NewPrice()))
        return x * static_cast<double>(quote.NewPrice());
    // With neither a product nor a finite quote for the pair, the amount comes back unconverted.
    return x;
}

double ConvertProfitToAccountCurrency(int dir, const TradeProduct* pProduct, double amount, double buyPrice,
                                      double sellPrice) {
    if (!pProduct || !pProduct->pSymbol)
        return 0;
    const ZEP4_DATA_SYMBOL& symbol = *pProduct->pSymbol;
    int d = symbol.Digits > 2 ? symbol.Digits : 2;
    double usd = amount;
    if (dir == 1 || dir == 2) {
        switch (ClassifyUsdPair(&symbol)) {
        case 2: {
            // A sell position (dir 2) converts at the buy price, a buy position at the sell price;
            // the cross lookups below choose by the same side.
            const double price = dir == 2 ? buyPrice : sellPrice;
            // The profit currency is quoted per dollar here, so the amount is divided: 15000 at a
            // price of 150 is 100 dollars. Without a price it stays as it was.
            if (!IsZeroPrice(price))
                usd = DivideRounded(d, amount, price);
            break;
        }
        case 3: {
            const CString& profit = symbol.strProfitCurrency_;
            // A pair quoted in dollars multiplies; only when it has no price is the reverse pair
            // tried, which divides. Both calls may raise d.
            const double p = GetConversionPrice(dir, &d, profit + u"USD");
            if (p != 0) {
                usd = MultiplyRounded(d, amount, p);
            } else {
                const double q = GetConversionPrice(dir, &d, CString(u"USD") + profit);
                if (q != 0)
                    usd = DivideRounded(d, amount, q);
            }
            break;
        }
        default:
            break;
        }
    }
    return ConvertUsdToAccountCurrency(usd);
}

namespace {

// The position's profit in units of its profit currency, the factor the conversion multiplies; false when it has
// none (no product, no prices, no points).
bool ProfitBeforeConversion(int dir, const TradeProduct* pProduct, double openPrice, double volume, double* pProfit) {
    if (!pProduct || !pProduct->pSymbol || IsZeroPrice(pProduct->dBuyPrice) || IsZeroPrice(pProduct->dSellPrice))
        return false;
    const ZEP4_DATA_SYMBOL& symbol = *pProduct->pSymbol;
    const int d = ClampDigits(symbol.Digits);
    // The arguments swap with the side so that on a gain the first is the larger: open over buy
    // for a sell, sell over open for a buy.
    const int points = dir == 2 ? PriceDiffInPoints(d, openPrice, pProduct->dBuyPrice)
                                : PriceDiffInPoints(d, pProduct->dSellPrice, openPrice);
    if (points == 0)
        return false;
    // Volume is counted in whole thousandths of a lot, the rest cut off: 0.25 lots is 250.
    const std::int64_t milliLots = TruncToInt64(volume * 1000);
    // Undoes both scalings, thousandths of a lot and points. With contract 100000 and 5 digits the
    // factor is 0.001, so 50 points on 0.25 lots give 50 * 250 * 0.001 = 12.5.
    const double factor = static_cast<double>(symbol.Contract) / 1000.0 / std::pow(10.0, d);
    std::int64_t product = 0;
    // The product stays in exact integers unless it overflows 64 bits; then it is recomputed in
    // floating point and the wrapped value is ignored.
    const double scaled = __builtin_mul_overflow(static_cast<std::int64_t>(points), milliLots, &product)
                              ? static_cast<double>(points) * static_cast<double>(milliLots)
                              : static_cast<double>(product);
    *pProfit = factor * scaled;
    return true;
}

} // namespace

double PositionUnitConversion(int dir, const TradeProduct* pProduct) {
    if (!pProduct)
        return 0;
    return ConvertProfitToAccountCurrency(dir, pProduct, 1.0, pProduct->dBuyPrice, pProduct->dSellPrice);
}

double CalcPositionProfit(int dir, const TradeProduct* pProduct, double openPrice, double volume) {
    double profit = 0;
    // Leaving here for a missing product or price, or no points, also spares the currency lookups.
    if (!ProfitBeforeConversion(dir, pProduct, openPrice, volume, &profit))
        return 0;
    return profit * PositionUnitConversion(dir, pProduct);
}

double CalcPositionProfit(int dir, const TradeProduct* pProduct, double openPrice, double volume,
                          double unitConversion) {
    double profit = 0;
    if (!ProfitBeforeConversion(dir, pProduct, openPrice, volume, &profit))
        return 0;
    return profit * unitConversion;
}
