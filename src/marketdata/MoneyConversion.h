#pragma once

// Profit and currency conversion over the trade-data store's products: a profit in a symbol's profit currency is
// converted to US dollars through the product's own price or a cross product, then to the account currency.
// Interface thread (the product prices are set there). dir: 1 buy, 2 sell.

#include "platform/String.h"

struct TradeProduct;
struct ZEP4_DATA_SYMBOL;

// 0 for no symbol; 1 profit currency USD; 2 only the base currency USD; 3 otherwise.
int ClassifyUsdPair(const ZEP4_DATA_SYMBOL* pSymbol);
// The quote code id whose quotes convert the product's profit to US dollars (0 when none is known).
int GetUsdConversionCode(const TradeProduct* pProduct);
// The buy price (side 2) or sell price of the product named name; raises *pDigits to its digits and to at least 2.
double GetConversionPrice(int side, int* pDigits, const CString& name);
// x in the account currency: unchanged for USD, else times the last price of "USD" + the account currency.
double ConvertUsdToAccountCurrency(double x);
double ConvertProfitToAccountCurrency(int dir, const TradeProduct* pProduct, double amount, double buyPrice,
                                      double sellPrice);
// The account-currency value of one unit of the product's profit currency for a position of side dir at the
// product's current prices (0 for no product). It holds for every position of that product and side until a price
// of the product, of its cross product or of the account currency's pair changes.
double PositionUnitConversion(int dir, const TradeProduct* pProduct);
// The floating profit of a position in the account currency.
double CalcPositionProfit(int dir, const TradeProduct* pProduct, double openPrice, double volume);
// The same with the unit conversion taken beforehand (PositionUnitConversion of the same side and product at the
// same prices gives the same result to the bit).
double CalcPositionProfit(int dir, const TradeProduct* pProduct, double openPrice, double volume,
                          double unitConversion);
