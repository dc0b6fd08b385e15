/*
 * Holds the trade symbols in a map by id and translates between the market dictionary's code
 * numbers and trade symbol text. Changes to the map run under the product write guard, and an
 * update writes into the existing record, so its address stays the same. The translation depends
 * on two atomics, the group type derived from the account group's name and the loaded flag, which
 * decide between computing the code and looking it up in the dictionary.
 */
#include "tradedata/InterfaceSymbol.h"

#include <atomic>

#include "core/ClientConfig.h"
#include "core/LogWriter.h"
#include "marketdata/Data.h"
#include "core/NumberText.h"
#include "platform/Encoding.h"
#include "tradedata/ProductLock.h"
#include "tradedata/TradeData.h"

namespace {

CInterfaceSymbol* g_pInterfaceSymbol = nullptr;
// Written on the interface thread at login, read by the feed threads' symbol mapping.
std::atomic<int> g_nGroupType{GROUP_TYPE_NONE};
std::atomic<bool> g_bAccountGroupLoaded{false};

// The stored record takes the new one, keeping its header and display name; the new display name becomes its
// update-name text.
void MergeInto(ZEP4_DATA_SYMBOL& stored, const ZEP4_DATA_SYMBOL& symbol) {
    // Copied out first, because the whole-record assignment below overwrites them. The id has to
    // survive: a match by name and group can bring a different id, while the record stays filed in
    // the map under its old one.
    const std::uint32_t id = stored.id;
    const std::uint32_t uuid = stored.UUID;
    const std::int64_t uutime = stored.UUTime;
    const CString dipName = stored.DipName;
    stored = symbol;
    stored.id = id;
    stored.UUID = uuid;
    stored.UUTime = uutime;
    stored.DipName = dipName;
    stored.strUpdateName = symbol.DipName;
}

bool SharesCompanyMode(std::uint64_t mask) {
    // The two need only one bit in common: mask 6 matches mode 2 or 4 but not 1, and a mode of 0
    // matches nothing.
    const auto mode = static_cast<std::uint64_t>(
        static_cast<std::int64_t>(CClientConfig::GetInstance()->GetConfigInt(CLIENT_CONFIG_COMPANY_MODE)));
    return (mask & mode) != 0;
}

} // namespace

CInterfaceSymbol* CInterfaceSymbol::GetInstance() {
    if (!g_pInterfaceSymbol)
        g_pInterfaceSymbol = new CInterfaceSymbol();
    return g_pInterfaceSymbol;
}

void CInterfaceSymbol::DeleteInstance() {
    delete g_pInterfaceSymbol;
    g_pInterfaceSymbol = nullptr;
}

CInterfaceSymbol::~CInterfaceSymbol() = default;

int CInterfaceSymbol::Add(const ZEP4_DATA_SYMBOL& symbol) {
    ProductWriteGuard guard;
    // A known id keeps its stored record untouched and still returns 1; new values for it go in
    // through Update.
    if (m_mapSymbols.count(symbol.id) == 0)
        m_mapSymbols.emplace(symbol.id, std::make_unique<ZEP4_DATA_SYMBOL>(symbol));
    return 1;
}

int CInterfaceSymbol::Update(const ZEP4_DATA_SYMBOL& symbol) {
    ProductWriteGuard guard;
    // By id first: a symbol the server renamed is still the same record.
    auto it = m_mapSymbols.find(symbol.id);
    if (it != m_mapSymbols.end()) {
        MergeInto(*it->second, symbol);
        return 1;
    }
    // Without the id, name and group together identify the record, found by a linear scan. When
    // this fails too, nothing is inserted and 0 tells the caller so.
    for (auto& [id, stored] : m_mapSymbols) {
        if (stored->Name == symbol.Name && stored->Groupid == symbol.Groupid) {
            MergeInto(*stored, symbol);
            return 1;
        }
    }
    return 0;
}

ZEP4_DATA_SYMBOL* CInterfaceSymbol::Find(std::uint32_t id) const {
    auto it = m_mapSymbols.find(id);
    return it == m_mapSymbols.end() ? nullptr : it->second.get();
}

int CInterfaceSymbol::MarkDisabled(std::uint32_t id) {
    ProductWriteGuard guard;
    ZEP4_DATA_SYMBOL* p = Find(id);
    if (!p)
        return 0;
    // The record stays in the map, so Find still returns it, and callers have to look at Enable.
    p->Enable = 2;
    return 1;
}

void CInterfaceSymbol::Clear() {
    ProductWriteGuard guard;
    m_mapSymbols.clear();
}

std::vector<CString> CInterfaceSymbol::NameCandidates(const CString& name) {
    static const struct {
        const char16_t* from;
        const char16_t* to;
    } kAliases[] = {
        {u"HSBC Holdings", u"00005.HK"}, {u"HKEX", u"00388.HK"}, {u"Apple Inc", u"AAPL"}, {u"Alibaba Group", u"BABA"}};
    // An alias must match the whole name, case included. "XAU/USD.a" gives "XAU/USD.a", "XAUUSD.a"
    // and "XAUUSDa"; a name without slash or dot gives the same text three times.
    CString given = name;
    for (const auto& a : kAliases) {
        if (given == a.from) {
            given = a.to;
            break;
        }
    }
    CString noSlash = given;
    noSlash.Remove(u'/');
    CString noDot = noSlash;
    noDot.Remove(u'.');
    return {given, noSlash, noDot};
}

void CInterfaceSymbol::LogUnknownName(const CString& name) {
    WriteLog(1, u"NormalizeName: no product named %s", name);
}

bool MakeGroupType() {
    int type = GROUP_TYPE_NONE;
    const CString name = CTradeData::GetInstance()->GetAccountGroup().Name;
    // This test comes first, so such a name wins even if it also contains "pm" or "fx". Mixed case
    // like "Fx" is not recognised, and a name with both "pm" and "fx" stays at none, which returns
    // false.
    if (name.Find(u"trmq") >= 0 || name.Find(u"TRMQ") >= 0) {
        type = GROUP_TYPE_TRMQ;
    } else {
        const bool pm = name.Find(u"pm") >= 0 || name.Find(u"PM") >= 0;
        const bool fx = name.Find(u"fx") >= 0 || name.Find(u"FX") >= 0;
        if (pm && !fx)
            type = GROUP_TYPE_PM;
        else if (fx && !pm)
            type = GROUP_TYPE_FX;
    }
    g_nGroupType = type;
    return type != GROUP_TYPE_NONE;
}

int GetGroupType() {
    return g_nGroupType;
}

void SetGroupType(int mode) {
    g_nGroupType = mode;
}

bool IsAccountGroupLoaded() {
    return g_bAccountGroupLoaded;
}

void SetAccountGroupLoaded(bool bLoaded) {
    g_bAccountGroupLoaded = bLoaded;
}

bool CodeIdToTradeSymbol(int codeId, std::string& text) {
    // Both values are read once, so a change on another thread cannot switch the branch halfway
    // through the call.
    const int mode = g_nGroupType;
    const bool bLoaded = g_bAccountGroupLoaded;
    if (bLoaded && mode == GROUP_TYPE_PM) {
        text = UnpackShortCode(static_cast<std::uint32_t>(codeId));
        return true;
    }
    if (!bLoaded || mode == GROUP_TYPE_NONE || mode == GROUP_TYPE_FX || mode == GROUP_TYPE_TRMQ) {
        SymbolInfo info;
        if (!CData::GetInstance()->m_dict.GetCodeInfo(codeId, info))
            return false;
        // The text is filled before the company mode check, so it can be set even when the result
        // is false.
        text = CStringToAnsi(CString(info.szCode));
        return SharesCompanyMode(info.nClientMask);
    }
    return true;
}

bool TradeSymbolToCodeId(const std::string& text, int& codeId) {
    // Stricter than the opposite direction, which falls back to the dictionary until the account
    // group is loaded.
    if (!g_bAccountGroupLoaded)
        return false;
    const int mode = g_nGroupType;
    if (mode == GROUP_TYPE_PM) {
        // The number is computed from the text alone, so success here does not mean the dictionary
        // knows the code.
        codeId = static_cast<int>(PackShortCode(text));
        return true;
    }
    if (mode == GROUP_TYPE_NONE || mode == GROUP_TYPE_FX || mode == GROUP_TYPE_TRMQ) {
        SymbolInfo info;
        if (!CData::GetInstance()->m_dict.FindByCodeText(AnsiToCString(text), info))
            return false;
        codeId = info.nCodeId;
        return true;
    }
    return true;
}
