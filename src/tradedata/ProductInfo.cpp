/*
 * Looks up product facts by quote code or symbol text and shapes codes and prices for display.
 * Digits come from the trade store's product first and the market dictionary second, so a code the
 * trade server lists follows the server's precision. Nothing is kept between calls: results go
 * back as return values or through the reference arguments.
 */
#include "tradedata/ProductInfo.h"

#include <cmath>

#include "marketdata/Data.h"
#include "core/NumberText.h"
#include "core/PriceMath.h"
#include "platform/FixedText.h"
#include "tradedata/InterfaceSymbol.h"
#include "tradedata/TradeData.h"

bool IsTradeProductCode(int codeId) {
    SymbolInfo info;
    return CData::GetInstance()->m_dict.GetCodeInfo(codeId, info) && info.cType0 == 3;
}

// "A/XY12Z3" gives letters "XY" and digits "12"; whatever follows the first run of digits is
// dropped.
void SplitCodePrefixAndNumber(const CString& code, CString& letters, CString& digits) {
    const int slash = code.ReverseFind(u'/');
    const CString text = slash < 0 ? code : code.Mid(slash + 1);
    letters.Empty();
    digits.Empty();
    int i = 0;
    for (; i < text.GetLength() && !(text[i] >= u'0' && text[i] <= u'9'); ++i)
        letters.AppendChar(text[i]);
    for (; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        digits.AppendChar(text[i]);
}

int GetDigitsOfCode(int codeId) {
    ProductQuoteParams params;
    if (CTradeData::GetInstance()->GetProductQuoteParams(UnpackShortCode(static_cast<std::uint32_t>(codeId)), params) &&
        params.bHasSymbol)
        return params.nDigits;
    SymbolInfo info;
    if (CData::GetInstance()->m_dict.GetCodeInfo(codeId, info))
        return info.nDigits;
    return 2;
}

int GetQuoteDisplayDigits(int codeId) {
    SymbolInfo info;
    if (CData::GetInstance()->m_dict.GetCodeInfo(codeId, info)) {
        const CString code(info.szCode);
        if (code == u"XAUUSD" || code == u"CLWTI" || code == u"USDX" || code == u"LLG")
            return 2;
    }
    const int digits = GetDigitsOfCode(codeId) - 1;
    return digits == 0 ? 1 : digits;
}

// With 4 digits and rounding up, 1.2345 becomes 1.235401 and then "1.2350"; without rounding up it
// gives "1.2340". The extra 0.01 keeps a last digit of 1 from falling just short of the next ten
// through binary rounding.
CString FormatPriceRoundedToTen(double price, int digits, bool bRoundUp) {
    const int d = ClampDigits(digits);
    CString text = FixedPointText(price, d);
    if (bRoundUp && !text.IsEmpty() && text[text.GetLength() - 1] != u'0')
        text = FixedPointText(price + 9.01 * PowerOfTen(-d), d);
    if (!text.IsEmpty())
        text.SetAt(text.GetLength() - 1, u'0');
    return text;
}

bool FormatContractName(const CString& code, CString& name) {
    // The position of the letter is the month: F is 01 and Z is 12.
    static const char16_t kMonthLetters[] = u"FGHJKMNQUVXZ";
    auto month = [](char16_t letter) {
        CString text;
        for (int i = 0; i < 12; ++i) {
            if (kMonthLetters[i] == letter)
                text.Format(u"%02d", i + 1);
        }
        return text;
    };
    name = code;
    if (code.GetLength() == 3 && code[0] == u'B') {
        name.Format(u"UKOil1%s%s", CString(code[2]), month(code[1]));
    } else if (code.GetLength() == 4 && code[0] == u'C' && code[1] == u'L') {
        name.Format(u"USOil1%s%s", CString(code[3]), month(code[2]));
    }
    return true;
}

// Enable 2 is what CInterfaceSymbol::MarkDisabled writes, so a disabled symbol classifies like one
// that arrived with 0. Only type 2 can yield 1.
int ClassifySymbol(const ZEP4_DATA_SYMBOL& symbol) {
    if (symbol.type == 2) {
        if (symbol.Name.IsEmpty() && symbol.strUpdateName.IsEmpty())
            return -1;
        if (symbol.Enable == 1)
            return 1;
        if (symbol.Enable == 0 || symbol.Enable == 2)
            return 2;
        return -1;
    }
    if (symbol.type == 0 || symbol.type == 1)
        return (symbol.Enable == 0 || symbol.Enable == 2) ? 2 : -1;
    return -1;
}

bool LookupQuoteCodeInfo(const std::string& symbol, MarketQuote& quote) {
    int codeId = 0;
    if (!TradeSymbolToCodeId(symbol, codeId))
        return false;
    return CData::GetInstance()->m_market.GetOneMarket(codeId, quote, nullptr, false);
}
