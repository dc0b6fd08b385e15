#pragma once

// Product and symbol information that needs no store of its own: the tradability of a quote code's kind, digits
// of a code, the futures contract names, the ticket's price text and the disposition of a received symbol.

#include <string>

#include "platform/String.h"
#include "session/SymbolRecords.h"

struct MarketQuote;

// True when the market dictionary knows the code and its first type byte is 3.
bool IsTradeProductCode(int codeId);
// The part after the last '/': leading non-digits to letters, the digits after them to digits.
void SplitCodePrefixAndNumber(const CString& code, CString& letters, CString& digits);
// The symbol's Digits of the product of the quote code; else the dictionary's digits; else 2.
int GetDigitsOfCode(int codeId);
// GetDigitsOfCode minus 1 (1 when that is 0); 2 for XAUUSD, CLWTI, USDX and LLG known to the dictionary.
int GetQuoteDisplayDigits(int codeId);
// The price with digits decimals and its last digit made "0"; bRoundUp first adds 9.01 x 10^-digits to a price
// whose last digit is not "0".
CString FormatPriceRoundedToTen(double price, int digits, bool bRoundUp);
// BZ4 -> UKOil1412, CLF5 -> USOil1501; any other code unchanged. Always true.
bool FormatContractName(const CString& code, CString& name);
// The quote of a trade symbol text (through its quote code id) from the quote store; false when the text names no
// code or the store has no quote of it.
bool LookupQuoteCodeInfo(const std::string& symbol, MarketQuote& quote);
// 2: the symbol is to be removed; 1: a dated contract in force; -1 otherwise.
int ClassifySymbol(const ZEP4_DATA_SYMBOL& symbol);
