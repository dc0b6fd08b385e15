// The product lookups and computations of the trade-data store: names, digits, tradability, display rules and the
// margin and profit estimates of new orders.

#include <algorithm>
#include <cmath>

#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LogWriter.h"
#include "marketdata/Data.h"
#include "marketdata/MoneyConversion.h"
#include "core/NumberText.h"
#include "core/PriceMath.h"
#include "marketdata/ServerClock.h"
#include "marketdata/TradingSessionChecks.h"
#include "platform/Encoding.h"
#include "textres/TextRes.h"
#include "tradedata/InterfaceSymbol.h"
#include "tradedata/ProductInfo.h"
#include "tradedata/ProductLock.h"
#include "tradedata/ProductRule.h"
#include "tradedata/TradeData.h"

namespace {

// An entry passes when its mask and the configured mode have a bit in common: mask 6 with mode 2
// passes, mask 4 with mode 2 does not. An entry with mask 0 never passes. The mode is widened
// through a signed type, so a negative setting also sets the upper 32 bits.
bool SharesCompanyMode(const SymbolInfo& entry) {
    const auto mode = static_cast<std::uint64_t>(
        static_cast<std::int64_t>(CClientConfig::GetInstance()->GetConfigInt(CLIENT_CONFIG_COMPANY_MODE)));
    return (entry.nClientMask & mode) != 0;
}

// Margin of v lots over the tiers (sorted by RangeMin ascending).
double TierMargin(const std::vector<ZEP4_SYMBOL_MARGIN_LEVEL>& tiers, double v) {
    // Walks down from the top tier. The tier that holds v charges only the part of v above its
    // RangeMin, then each lower tier is charged in full. With tiers 0-10 at 1000 and 10-20 at
    // 2000, v = 15 gives 5 * 2000 + 10 * 1000 = 20000. A tier excludes its RangeMin and includes
    // its rangeMax, so v = 10 belongs to the first one.
    double margin = 0;
    bool bReceived = false;
    // At most the first 100 tiers count. The last one counted is open-ended: a v above its
    // rangeMax is still charged at its rate.
    const int count = std::min<int>(static_cast<int>(tiers.size()), 100);
    for (int i = count - 1; i >= 0; --i) {
        const ZEP4_SYMBOL_MARGIN_LEVEL& t = tiers[static_cast<std::size_t>(i)];
        if (bReceived) {
            margin += (t.rangeMax - t.RangeMin) * t.MarginInit;
        } else if ((i == count - 1 && v > t.rangeMax) || (t.RangeMin < v && v <= t.rangeMax)) {
            margin += (v - t.RangeMin) * t.MarginInit;
            bReceived = true;
        }
    }
    return margin;
}

} // namespace

// ---- lookups -----------------------------------------------------------------------------------------------------

TradeProduct* CTradeData::FindProductInfo(const std::string& quoteCode) const {
    // Takes no lock itself, because GetProductState calls it with the read guard already held. The
    // result points at the stored entry, not at a copy.
    auto it = m_mapProductsByCode.find(quoteCode);
    return it == m_mapProductsByCode.end() ? nullptr : it->second;
}

TradeProduct* CTradeData::FindProductInfoW(const CString& quoteCode) const {
    return FindProductInfo(CStringToAnsi(quoteCode));
}

TradeProduct* CTradeData::FindProductByName(const std::string& name) const {
    return FindProductByNameW(AnsiToCString(name));
}

TradeProduct* CTradeData::FindProductByNameW(const CString& name) const {
    auto it = m_mapProductsByName.find(name);
    if (it != m_mapProductsByName.end())
        return it->second;
    CString bare = name;
    // Remove returns how many dots it took out; with none, the second lookup would only repeat the
    // first. The fallback works one way: "A.B" can find "AB", but "AB" does not find "A.B".
    if (bare.Remove(u'.') == 0)
        return nullptr;
    it = m_mapProductsByName.find(bare);
    return it == m_mapProductsByName.end() ? nullptr : it->second;
}

TradeProduct* CTradeData::FindFirstEnabledProduct() const {
    // The map is ordered by quote code, so "first" means the smallest code, not the product
    // received first.
    for (const auto& [code, p] : m_mapProductsByCode) {
        if (p->pSymbol && p->pSymbol->Enable == 1)
            return p;
    }
    return nullptr;
}

bool CTradeData::GetProductQuoteParams(const std::string& quoteCode, ProductQuoteParams& out) const {
    ProductReadGuard guard;
    auto it = m_mapProductsByCode.find(quoteCode);
    if (it == m_mapProductsByCode.end())
        return false;
    // Clears what the caller left in out, so a product without a symbol record reports zeros. When
    // the code is unknown, out is not touched.
    out = ProductQuoteParams();
    if (const ZEP4_DATA_SYMBOL* s = it->second->pSymbol) {
        out.bHasSymbol = true;
        out.nDigits = ClampDigits(s->Digits);
        out.nSpread = s->spread;
        out.nSpreadOffset = s->spreadOffset;
        out.nTradeState = s->uTradeState;
        out.nEnable = s->Enable;
    }
    return true;
}

int CTradeData::GetSymbolEnableState(const std::string& name) const {
    const TradeProduct* p = FindProductByName(MapSymbolCode(name));
    // Gives 1 for enabled and 2 for everything else, including an unknown name and a product
    // without a symbol record.
    return (p && p->pSymbol && p->pSymbol->Enable != 0) ? 1 : 2;
}

void CTradeData::GetSymbolTradeStatus(const std::string& name, int& enable, int& state) const {
    // -1 in both values tells the caller that no symbol record was found.
    enable = -1;
    state = -1;
    const TradeProduct* p = FindProductByName(MapSymbolCode(name));
    if (p && p->pSymbol) {
        enable = p->pSymbol->Enable;
        state = p->pSymbol->uTradeState;
    }
}

bool CTradeData::GetProductExtra(int codeId, double& minimum, double& maximum, std::vector<double>& tiers,
                                 TradeProduct** ppProduct) const {
    TradeProduct* p = FindProductInfo(UnpackShortCode(static_cast<std::uint32_t>(codeId)));
    // Set before the checks below, so the caller gets the product even when it has no symbol
    // record, and null when there is no product.
    if (ppProduct)
        *ppProduct = p;
    // A missing product and a product without a symbol record both get the range 0 to 1.0; only
    // the return value tells them apart. tiers keeps the caller's content in both cases.
    if (!p || !p->pSymbol) {
        minimum = 0;
        maximum = 1.0;
        return p != nullptr;
    }
    minimum = p->pSymbol->minVolume;
    maximum = p->pSymbol->maxVolume;
    tiers = p->pSymbol->entries;
    return true;
}

// ---- numbers -----------------------------------------------------------------------------------------------------

int CTradeData::GetSymbolDigits(const std::string& code) const {
    // The guard covers both lookups below. That is why the fallback calls BuildQuoteFormatRule
    // directly and not GetQuoteFormatRule, which takes the guard itself.
    ProductReadGuard guard;
    const TradeProduct* p = FindProductByName(MapSymbolCode(code));
    if (p && p->pSymbol)
        return ClampDigits(p->pSymbol->Digits);
    CKBItem rule;
    if (BuildQuoteFormatRule(rule, nullptr, code))
        return rule.m_nDigits;
    // Reached only when the rule lookup finds a product without a symbol record.
    return 5;
}

std::uint32_t CTradeData::GetContractSize(const std::string& name) const {
    const TradeProduct* p = FindProductByName(name);
    return (p && p->pSymbol) ? p->pSymbol->Contract : 1;
}

double CTradeData::GetPointSize(const std::string& name) const {
    const TradeProduct* p = FindProductByName(name);
    // 5 digits give 0.00001. Without a symbol record the size is 1.0, which leaves a price
    // unchanged when multiplied or divided by it.
    return (p && p->pSymbol) ? std::pow(10.0, -ClampDigits(p->pSymbol->Digits)) : 1.0;
}

double CTradeData::PipsToValue(const std::string& name) const {
    const TradeProduct* p = FindProductByName(name);
    if (!p || !p->pSymbol)
        return 1.0;
    const int digits = ClampDigits(p->pSymbol->Digits);
    const std::uint32_t pips = p->pSymbol->GetPipsRatio();
    // The price distance of one pip: ratio 10 at 5 digits gives 10 * 0.00001 = 0.0001.
    const double value = static_cast<double>(pips) * std::pow(10.0, -digits);
    WriteLog(1, u"nScale=%d, GetPipsRatio=%d, fValue=%f", digits, pips, value);
    return value;
}

double CTradeData::GetScaleFactor(const std::string& code) const {
    CKBItem rule;
    // A ratio of 0 would divide by zero below, so it falls back to 1.0 as well.
    if (!GetQuoteFormatRule(rule, nullptr, code) || rule.m_nPipsRatio == 0)
        return 1.0;
    // Pips per unit of price, the reciprocal of PipsToValue: 5 digits and ratio 10 give 100000 /
    // 10 = 10000.
    return std::pow(10.0, ClampDigits(rule.m_nDigits)) / rule.m_nPipsRatio;
}

// ---- names -------------------------------------------------------------------------------------------------------

// The one rule for a product's name in every window: the names of the interface's language, English ones under the
// product-name mode 2 (ProductNameLanguage).
CString CTradeData::GetSymbolShowName(const std::string& name) const {
    return GetSymbolShowNameForLang(ProductNameLanguage(), name);
}

CString CTradeData::GetSymbolShowNameW(const CString& name) const {
    return GetSymbolShowName(CStringToAnsi(name));
}

CString CTradeData::GetSymbolShowNameForLang(int language, const std::string& name) const {
    // The name is chosen in steps: the dictionary name for the language, then the symbol record's
    // Name, then the text passed in. A language other than 0, 1 or 2 leaves the dictionary name
    // empty and so goes to the second step.
    const TradeProduct* p = FindProductByName(MapSymbolCode(name));
    if (p && p->pSymbol) {
        SymbolInfo entry;
        if (CData::GetInstance()->m_dict.GetCodeInfo(static_cast<int>(p->nCodeId), entry)) {
            CString shown;
            if (language == 0) {
                shown = entry.szNameGB;
            } else if (language == 1) {
                shown = entry.szNameBig5;
            } else if (language == 2) {
                shown = entry.szNameEn;
                // For type 2 the English name is reformatted as a contract name; if that fails,
                // only the part after the last '/' is kept.
                if (p->pSymbol->type == 2) {
                    CString contract;
                    if (FormatContractName(shown, contract))
                        shown = contract;
                    else if (shown.ReverseFind(u'/') >= 0)
                        shown = shown.Mid(shown.ReverseFind(u'/') + 1);
                }
            }
            if (!shown.IsEmpty())
                return shown;
        }
        if (!p->pSymbol->Name.IsEmpty())
            return p->pSymbol->Name;
    }
    return AnsiToCString(name);
}

void CTradeData::GetSymbolNames(const std::string& code, CString& name1, CString& name2, CString& name3) const {
    const TradeProduct* p = FindProductByName(MapSymbolCode(code));
    SymbolInfo entry;
    // Without a product or a dictionary entry the three names keep what the caller put in them.
    if (!p || !CData::GetInstance()->m_dict.GetCodeInfo(static_cast<int>(p->nCodeId), entry))
        return;
    const CString text(entry.szCode);
    // Each empty dictionary name is replaced by the dictionary code on its own, so one missing
    // language does not affect the other two.
    name1 = entry.szNameGB[0] ? CString(entry.szNameGB) : text;
    name2 = entry.szNameBig5[0] ? CString(entry.szNameBig5) : text;
    name3 = entry.szNameEn[0] ? CString(entry.szNameEn) : text;
}

// ---- display rules -----------------------------------------------------------------------------------------------

bool CTradeData::GetQuoteFormatRule(CKBItem& rule, const SymbolInfo* pEntry, const std::string& code) const {
    ProductReadGuard guard;
    return BuildQuoteFormatRule(rule, pEntry, code);
}

// Must run with the product read guard held, since it reads the product table without locking;
// GetQuoteFormatRule, GetSymbolDigits and GetQuoteStatus take it first. Sources are tried in
// order: the product's symbol record, the dictionary entry, then digits fixed by code or
// configuration.
bool CTradeData::BuildQuoteFormatRule(CKBItem& rule, const SymbolInfo* pEntry, const std::string& fullCode) const {
    const std::size_t slash = fullCode.find('/');
    const std::string code = slash == std::string::npos ? fullCode : fullCode.substr(slash + 1);
    rule.m_nShow = 1;
    rule.m_nDigits = 2;
    rule.m_nState = TRADE_REASON_UNKNOWN;

    SymbolInfo found;
    if (!pEntry && CData::GetInstance()->m_dict.FindByCodeText(AnsiToCString(code), found))
        pEntry = &found;
    if (pEntry && !SharesCompanyMode(*pEntry))
        rule.m_nShow = 0;

    if (pEntry) {
        // The product is looked up by the entry's packed code id, not by the text, so a code the
        // dictionary does not know never reaches the product table.
        auto it = m_mapProductsByCode.find(UnpackShortCode(static_cast<std::uint32_t>(pEntry->nCodeId)));
        if (it != m_mapProductsByCode.end()) {
            const ZEP4_DATA_SYMBOL* s = it->second->pSymbol;
            if (!s)
                return false;
            rule.m_strName = s->Name;
            rule.m_strDispName = s->DipName;
            rule.m_strCode = AnsiToCString(code);
            rule.m_nDigits = ClampDigits(s->Digits);
            rule.m_nPipsRatio = static_cast<int>(s->GetPipsRatio());
            rule.m_nState = s->uTradeState;
            return true;
        }
    }

    // Without a product the code is not shown, whatever the company mode says, and its state stays
    // TRADE_REASON_UNKNOWN.
    rule.m_nShow = 0;
    int cachedDigit = 0;
    int cachedPips = -1;
    const bool bCached = LoadSymbolDigits(code, cachedDigit, cachedPips);
    if (pEntry) {
        rule.m_nDigits = ClampDigits(pEntry->nDigits);
        // The digits come from the dictionary even when saved values exist; only the pips ratio is
        // replaced by the saved one.
        rule.m_nPipsRatio = pEntry->sShort;
        if (bCached)
            rule.m_nPipsRatio = cachedPips;
        return true;
    }
    CClientConfig* pConfig = CClientConfig::GetInstance();
    const CString text = AnsiToCString(code);
    // The order matters: the fixed codes are tested before the configured ones, and the general
    // setting comes last. "USDJPY" gets 3 digits because it contains JPY. The IsEmpty checks keep
    // an empty code from matching an empty setting.
    if (text == u"XAGUSD" || text.Find(u"JPY") >= 0)
        rule.m_nDigits = 3;
    else if (text == u"XAUUSD" || text == u"CLWTI" || text == u"USDX")
        rule.m_nDigits = 2;
    else if (text == u"LLG" || (!text.IsEmpty() && text == pConfig->GetConfigString(2)))
        rule.m_nDigits = 2;
    else if (text == u"LLS" || (!text.IsEmpty() && text == pConfig->GetConfigString(3)))
        rule.m_nDigits = 3;
    else
        rule.m_nDigits = ClampDigits(pConfig->GetConfigInt(4));
    // With no dictionary entry, the saved values replace both the digits and the pips ratio chosen
    // above.
    if (bCached) {
        rule.m_nDigits = ClampDigits(cachedDigit);
        rule.m_nPipsRatio = cachedPips;
    }
    return true;
}

bool CTradeData::GetQuoteStatus(int codeId, CKBItem& rule) const {
    ProductReadGuard guard;
    rule.m_nDigits = 3;
    rule.m_nShow = 1;
    rule.m_nState = TRADE_REASON_UNKNOWN;
    std::string symbolText;
    CodeIdToTradeSymbol(codeId, symbolText);
    SymbolInfo entry;
    const bool bKnown = CData::GetInstance()->m_dict.GetCodeInfo(codeId, entry);
    bool bBuilt = false;
    bool bResult = false;
    // The result is kept and not returned at once, so that the two checks below can still hide the
    // code.
    if (!symbolText.empty()) {
        bResult = BuildQuoteFormatRule(rule, bKnown ? &entry : nullptr, symbolText);
        bBuilt = true;
    }
    // Needed when no rule was built; BuildQuoteFormatRule has already made this check for a known
    // entry.
    if (bKnown && !SharesCompanyMode(entry))
        rule.m_nShow = 0;
    if (symbolText == "121" && CConfig::GetInstance()->m_bDemo)
        rule.m_nShow = 0;
    if (bBuilt)
        return bResult;
    if (!bKnown) {
        rule.m_nDigits = 2;
        rule.m_nPipsRatio = 10;
        return false;
    }
    rule.m_nDigits = ClampDigits(entry.nDigits);
    rule.m_nPipsRatio = entry.sShort;
    return true;
}

// ---- tradability -------------------------------------------------------------------------------------------------

bool CTradeData::TradeStateOf(const TradeProduct* pProduct, int* pReason, bool bLenient) const {
    int reason = TRADE_REASON_UNKNOWN;
    bool bTradable = false;
    if (pProduct && pProduct->pSymbol) {
        const ZEP4_DATA_SYMBOL& s = *pProduct->pSymbol;
        const std::int64_t now = GetServerTime();
        // State 3 counts as tradable only for the lenient caller, IsSymbolTradable; GetTradeState
        // and GetProductState accept state 1 alone.
        const bool bStateOk = s.uTradeState == 1 || (bLenient && s.uTradeState == 3);
        // The session check comes first, so an expired contract outside its sessions is reported
        // as closed, not expired.
        if (!IsInTradingSessionAt(s.id, now)) {
            reason = TRADE_REASON_CLOSED;
        } else if (s.type == 2) {
            // Both ends of the contract's period still count as inside it.
            if (now < s.starttime || now > s.endtime) {
                reason = TRADE_REASON_EXPIRED;
            } else {
                bTradable = s.Enable == 1 && bStateOk;
                reason = s.uTradeState;
            }
        } else {
            bTradable = s.Enable != 0 && bStateOk;
            // From here the reason is the raw trade state, even when Enable is what blocks
            // trading: Enable 0 with state 1 returns false with reason 1.
            reason = s.uTradeState;
        }
    }
    if (pReason)
        *pReason = reason;
    return bTradable;
}

bool CTradeData::GetTradeState(const std::string& name, int* pReason) const {
    return TradeStateOf(FindProductByName(MapSymbolCode(name)), pReason, false);
}

bool CTradeData::GetProductState(const std::string& quoteCode, int* pReason) const {
    ProductReadGuard guard;
    return TradeStateOf(FindProductInfo(quoteCode), pReason, false);
}

bool CTradeData::IsSymbolTradable(const std::string& name) const {
    return TradeStateOf(FindProductByName(MapSymbolCode(name)), nullptr, true);
}

int CTradeData::CountTradableProducts() const {
    int count = 0;
    for (const auto& [code, p] : m_mapProductsByCode) {
        SymbolInfo entry;
        // A product missing from the dictionary is skipped, because its company mode cannot be
        // checked.
        if (!p->pSymbol || !CData::GetInstance()->m_dict.GetCodeInfo(static_cast<int>(p->nCodeId), entry))
            continue;
        if (SharesCompanyMode(entry) && p->pSymbol->uTradeState == 1 && IsInTradingSessionNow(p->pSymbol->id))
            ++count;
    }
    return count;
}

// ---- money -------------------------------------------------------------------------------------------------------

double CTradeData::EstimateMargin(int codeId, bool bBuy, double lots) const {
    // Written as a negation so that NaN is rejected too, along with lots below 0.001.
    if (!(lots >= 0.001))
        return 0;
    const TradeProduct* p = FindProductInfo(UnpackShortCode(static_cast<std::uint32_t>(codeId)));
    // Without tiered margin the estimate is a flat amount per lot: 1000 per lot and 0.5 lots give
    // 500, times the conversion rate. Held positions play no part.
    if (m_group.LevelMargin != 1) {
        const double perLot = (p && p->pSymbol) ? static_cast<double>(p->pSymbol->marginInitial) : 0.0;
        return perLot * lots * ConvertUsdToAccountCurrency(1.0);
    }
    if (!p || !p->pSymbol)
        return 0;
    std::vector<ZEP4_SYMBOL_MARGIN_LEVEL> tiers;
    // The cast is needed because GetSymbolMarginLevels is not const.
    const_cast<CTradeData*>(this)->GetSymbolMarginLevels(p->pSymbol->id, tiers);
    // TierMargin relies on this order to find the top tier and to add up those below it.
    std::sort(tiers.begin(), tiers.end(),
              [](const ZEP4_SYMBOL_MARGIN_LEVEL& a, const ZEP4_SYMBOL_MARGIN_LEVEL& b) { return a.RangeMin < b.RangeMin; });
    const int side = bBuy ? 1 : 2;
    double held = 0;
    double weighted = 0;
    // Only rows on the order's own side count; positions on the opposite side do not reduce the
    // estimate.
    for (const ZEP4_CHICANG_INDENT* row : p->positions) {
        if (row->dir == side) {
            held += row->volume;
            weighted += row->ratefactor * row->volume;
        }
    }
    const double total = held + lots;
    // The order is charged the difference between the margin with it and without it, so it pays
    // the rates of the tiers it reaches. With tiers 0-10 at 1000 and 10-20 at 2000, 8 lots held
    // and 4 new give 14000 - 8000 = 6000 in USD.
    const double marginTotal = TierMargin(tiers, total);
    const double marginHeld = held > 0.001 ? TierMargin(tiers, held) : 0.0;
    double rateHeld = 1.0;
    double rateTotal = 1.0;
    // For another currency, held lots keep their volume-weighted ratefactor and only the new lots
    // use the current rate. 2 lots held at 0.90 and 1 new at 0.96 give a total rate of (0.96 +
    // 1.80) / 3 = 0.92. The thresholds avoid dividing by a volume near zero.
    if (m_group.Currency != u"USD") {
        if (held > 0.001)
            rateHeld = weighted / held;
        if (total > 0.001)
            rateTotal = (ConvertUsdToAccountCurrency(1.0) * lots + weighted) / total;
    }
    return rateTotal * marginTotal - rateHeld * marginHeld;
}

void CTradeData::EstimateProfit(double& value, bool bBuy, double price1, double price2, const std::string& name) const {
    const TradeProduct* p = FindProductByName(name);
    if (!p) {
        value = 0;
        return;
    }
    // value is both input and output: the caller must set it first, since it goes into the
    // conversion before the rounded result replaces it.
    value = RoundToDigits(2, ConvertProfitToAccountCurrency(bBuy ? 1 : 2, p, value, price1, price2));
}
