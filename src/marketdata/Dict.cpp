/*
 * Keeps the product dictionary: server blocks are unpacked into symbol records, their names
 * completed or built from the code text, and lookups, searches and request choices are answered
 * from them. A current block passes through OnRecvDict, which files records with FileEntry, enters
 * them in the category lists, fills the display names, notifies windows and, on the first block,
 * requests quotes. Past blocks go to a separate map and take a shorter path. The dictionary's
 * members are read and written under m_lock, and callers receive copies, so no reference into the
 * maps leaves this code. Clear empties it all and restarts the block count, which makes the next
 * block count as the first.
 */
#include "marketdata/Dict.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <set>
#include <string>

#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/PinyinInitials.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "tradedata/ProductRule.h"
#include "tradedata/TradeData.h"

// Packs the type bytes the way FileEntry splits them: kind 2, type1 3 and type0 1 give 0x020301.
DWORD KindWordOf(const SymbolInfo& info) {
    return (static_cast<DWORD>(info.cMarketKind) << 16) | (static_cast<DWORD>(info.cType1) << 8) | info.cType0;
}

// The type bytes go low byte first, in the order of the type word, and the fourth is zeroed.
void FillWindowHeader(const SymbolInfo& info, CString& strName, CString& strCode, BYTE (&cType)[4]) {
    strName = info.szName;
    strCode = info.szCode;
    cType[0] = info.cType0;
    cType[1] = info.cType1;
    cType[2] = info.cMarketKind;
    cType[3] = 0;
}

// English mode decides by itself. Any other mode follows the loaded interface language, so the
// mode's own Chinese variant counts only while m_nLangType lies outside the language range.
int ProductNameLanguage(int nNameMode) {
    if (nNameMode == LANG_ENGLISH)
        return LANG_ENGLISH;
    const int language = CLangPublic::GetInstance()->m_nLangType;
    if (language >= LANG_SIMPLIFIED_CHINESE && language <= LANG_ENGLISH)
        return language;
    // Before a language is loaded: the Chinese names of the mode.
    return nNameMode == LANG_TRADITIONAL_CHINESE ? LANG_TRADITIONAL_CHINESE : LANG_SIMPLIFIED_CHINESE;
}

int ProductNameLanguage() {
    return ProductNameLanguage(CConfig::GetInstance()->m_nNameMode);
}

// A code counts as tradable when the trade side's status record has a nonzero m_nShow; the
// dictionary itself is not consulted.
bool IsQuoteCodeTradable(int code) {
    CKBItem rule;
    CTradeData::GetInstance()->GetQuoteStatus(code, rule);
    return rule.m_nShow != 0;
}

namespace {

// The server's seven lists in the order the first block asks for their pages.
constexpr int kFirstBlockLists[] = {0x080301, 0x080302, 0x080304, 0x080306, 0x080305, 0x080303, 0x080307};
// The sort column and direction of those pages.
constexpr int kFirstBlockSortColumn = 28;
constexpr int kFirstBlockDirection = 1;

// Copies a name field (which need not hold a terminator when full) into the display-name field.
template <std::size_t N> void CopyName(const char16_t* from, std::size_t cap, char16_t (&to)[N]) {
    // The search for the terminator stops at cap, so a full field is read to its width and no
    // further. Zeroing the target first removes the tail of a longer earlier name, and copying at
    // most N - 1 units keeps a terminator.
    const std::size_t len = std::find(from, from + cap, u'\0') - from;
    std::fill(std::begin(to), std::end(to), u'\0');
    std::copy_n(from, std::min(len, N - 1), to);
}

// The passes of SearchSymbols share this limit, so an early pass with many matches leaves less
// room for the later ones.
constexpr std::size_t kSearchMaxResults = 50;
constexpr std::size_t kSearchMorePasses = 49; // a later pass runs only while fewer than this have matched

// The values ascend on purpose: ClassifyTyped combines classes with std::max, so digits mixed with
// letters count as letters whichever comes first.
enum SearchClass { SEARCH_NONE = 0, SEARCH_DIGITS = 1, SEARCH_LETTERS = 2, SEARCH_HANZI = 3 };

// The typed text in code page 936, classified. `letters` is the working copy of the pinyin match: ASCII
// letters lower-cased, the ideographic space as ' ' and the full-width asterisk as '*'.
struct TypedText {
    SearchClass cls = SEARCH_NONE;
    std::string letters;
    bool bHasSpace = false;
};

// Code page 936 bytes of the text; false when some character has no code there.
bool ToCodePage936(const CString& text, std::string& out) {
    out.clear();
    if (text.IsEmpty())
        return true;
    const int len = text.GetLength();
    // The first call only measures. The second converts, and usedDefault reports a character that
    // was replaced because the code page lacks it, which makes the whole conversion fail.
    const int need = WideCharToMultiByte(CP_GBK, 0, text.GetString(), len, nullptr, 0, nullptr, nullptr);
    if (need <= 0)
        return false;
    out.resize(static_cast<std::size_t>(need));
    BOOL usedDefault = FALSE;
    const int done = WideCharToMultiByte(CP_GBK, 0, text.GetString(), len, out.data(), need, nullptr, &usedDefault);
    return done == need && !usedDefault;
}

// Walks the bytes, one for ASCII and two for a lead byte of 0x80 or more. "Au9" becomes letters
// "au9" with class SEARCH_LETTERS. A character that is not accepted returns a fresh TypedText, so
// the class is SEARCH_NONE and no half-built working copy gets out.
TypedText ClassifyTyped(const CString& text) {
    TypedText t;
    std::string bytes;
    if (text.IsEmpty() || !ToCodePage936(text, bytes))
        return t;
    SearchClass cls = SEARCH_NONE;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80) {
            if (i + 1 >= bytes.size())
                return TypedText{};
            // Lead and trail byte form one code, so a trail byte in the ASCII range is never taken
            // for a letter of its own.
            const unsigned code = (static_cast<unsigned>(c) << 8) | static_cast<unsigned char>(bytes[i + 1]);
            if (code == 0xA1A1) {
                t.bHasSpace = true;
                t.letters.push_back(' ');
            } else if (code == 0xA3AA) {
                t.letters.push_back('*');
            } else if (c < 0xB0 || c > 0xF7) {
                // Accepted hanzi have lead bytes 0xB0 to 0xF7. A full-width A is 0xA3C1, its lead
                // byte lies below that range, and the text gets no class.
                return TypedText{};
            }
            cls = SEARCH_HANZI;
            i += 2;
            continue;
        }
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '*' || c == ' ') {
            t.letters.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
            if (c == ' ')
                t.bHasSpace = true;
            cls = std::max(cls, SEARCH_LETTERS);
        } else if (c >= '0' && c <= '9') {
            t.letters.push_back(static_cast<char>(c));
            cls = std::max(cls, SEARCH_DIGITS);
        } else {
            return TypedText{}; // ASCII punctuation other than '*' (and control characters)
        }
        ++i;
    }
    t.cls = cls;
    return t;
}

// The integer value of a code text's leading digits; 0 when it does not begin with a digit.
int CodeTextValue(const char16_t* code) {
    long long value = 0;
    for (; *code >= u'0' && *code <= u'9'; ++code) {
        value = value * 10 + (*code - u'0');
        // Checked after each digit, so value is at most INT_MAX before the next multiplication and
        // the 64-bit product cannot overflow. "00700" gives 700.
        if (value > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(value);
}

// A zero-terminated field as a view.
template <std::size_t N> std::u16string_view FieldView(const char16_t (&field)[N]) {
    // The view points into the symbol record, so it may be used only while the record stays in
    // place, which for stored symbols means under m_lock.
    return std::u16string_view(field, static_cast<std::size_t>(std::find(field, field + N, u'\0') - field));
}

char16_t LowerAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// Whether the text, its ASCII letters lower-cased, contains the (already lower-cased) part.
bool ContainsLowered(std::u16string_view text, std::u16string_view lowerPart) {
    // Needed before the loop's arithmetic only as a quick exit; an empty part is contained in any
    // text, and SearchSymbols turns an empty text away before it gets here.
    if (lowerPart.size() > text.size())
        return false;
    for (std::size_t i = 0; i + lowerPart.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < lowerPart.size() && LowerAscii(text[i + k]) == lowerPart[k])
            ++k;
        if (k == lowerPart.size())
            return true;
    }
    return false;
}

} // namespace

CDict::~CDict() = default;

// Copies the record while the lock is held, so the caller can go on using it after the entry is
// refiled or cleared. For an unknown code info stays as it was.
bool CDict::GetCodeInfo(int code, SymbolInfo& info) {
    CMyLock lock(&m_lock);
    const auto it = m_mapSymbols.find(code);
    if (it == m_mapSymbols.end())
        return false;
    info = *it->second;
    info.nCodeId = code;
    return true;
}

bool CDict::HasCode(int code) {
    CMyLock lock(&m_lock);
    return m_mapSymbols.count(code) != 0;
}

bool CDict::GetCodeDigits(int code, int& digits) {
    CMyLock lock(&m_lock);
    const auto it = m_mapSymbols.find(code);
    if (it == m_mapSymbols.end())
        return false;
    digits = it->second->nDigits;
    return true;
}

bool CDict::FindByCodeText(const CString& text, SymbolInfo& info) {
    // The configured int is widened with its sign before it becomes a mask: -1 sets all 64 bits
    // and matches a symbol with any client bit, while a symbol whose mask is 0 is never found.
    const auto mode = static_cast<std::uint64_t>(
        static_cast<std::int64_t>(CClientConfig::GetInstance()->GetConfigInt(CLIENT_CONFIG_COMPANY_MODE)));
    CMyLock lock(&m_lock);
    for (const auto& [code, symbol] : m_mapSymbols) {
        if ((symbol->nClientMask & mode) == 0)
            continue;
        CString stored(symbol->szCode);
        if (stored != text) {
            // Only the stored text loses its separators. "USDCNY" therefore finds a stored
            // "USD/CNY", but a typed "USD/CNY" does not find a stored "USDCNY".
            stored.Remove(u'/');
            stored.Remove(u'.');
            if (stored != text)
                continue;
        }
        info = *symbol;
        info.nCodeId = code;
        return true;
    }
    return false;
}

// Copies one of the three filed names into szName for the current symbols: 0 the GB name, 1 the
// Big5 name, 2 the English one. FileEntry does not write szName, so this has to run after a block
// is filed. A language out of range leaves the names alone.
void CDict::SelectNameLanguage(int language) {
    if (language < 0 || language > 2)
        return;
    CMyLock lock(&m_lock);
    for (auto& [code, info] : m_mapSymbols) {
        if (language == 0)
            CopyName(info->szNameGB, std::size(info->szNameGB), info->szName);
        else if (language == 1)
            CopyName(info->szNameBig5, std::size(info->szNameBig5), info->szName);
        else
            CopyName(info->szNameEn, std::size(info->szNameEn), info->szName);
    }
}

// Up to three passes collect code ids: by code text, by pinyin of the GB name, then by display
// name. Matches are added to results without clearing it, as copies the map owns, keyed by the
// number that begins the code text; the return value speaks for this search alone.
bool CDict::SearchSymbols(const CString& strText, std::multimap<int, std::unique_ptr<SymbolInfo>>& results) {
    if (strText.IsEmpty())
        return false;
    // A text of no class (punctuation, a full-width letter, no code page 936 form) skips the code and pinyin
    // passes but is still looked for in the display names: "USD/" finds a product named "USD/JPY".
    const TypedText typed = ClassifyTyped(strText);
    std::u16string lowered(strText.str());
    for (char16_t& c : lowered)
        c = LowerAscii(c);

    // Held to the end: the passes use views into the records, and the final at() relies on each
    // found code still being there.
    CMyLock lock(&m_lock);
    std::set<int> found; // code ids; an entry found by several rules counts once
    if (typed.cls == SEARCH_DIGITS || typed.cls == SEARCH_LETTERS) {
        for (const auto& [code, info] : m_mapSymbols) {
            if (found.size() >= kSearchMaxResults)
                break;
            if (ContainsLowered(FieldView(info->szCode), lowered))
                found.insert(code);
        }
    }
    // Pinyin in every interface language: the names a product is shown under may be Chinese in the English one too.
    if (typed.cls == SEARCH_LETTERS && found.size() < kSearchMorePasses) {
        for (const auto& [code, info] : m_mapSymbols) {
            if (found.size() >= kSearchMaxResults)
                break;
            if (found.count(code))
                continue;
            const std::u16string_view wide = FieldView(info->szNameGB);
            // Keeps the converted name per code, together with the wide name it came from.
            // Comparing the two means the conversion runs again only when the name has changed,
            // for instance after a refile.
            NameGbk& name = m_mapNameGbk[code];
            if (name.wide != wide) {
                name.wide = wide;
                name.bConverted = ToCodePage936(CString(name.wide), name.bytes);
            } else if (name.wide.empty()) {
                name.bConverted = true; // a new entry of an empty name
                name.bytes.clear();
            }
            // A name without a code page 936 form is left out of the pinyin match. Whether a space
            // was typed goes in as the last argument.
            if (name.bConverted && PinyinMatchName(name.bytes, typed.letters, !typed.bHasSpace))
                found.insert(code);
        }
    }
    // Hanzi and texts without a class skip both earlier passes, so for them this pass starts with
    // nothing found.
    if (found.size() < kSearchMorePasses) {
        for (const auto& [code, info] : m_mapSymbols) {
            if (found.size() >= kSearchMaxResults)
                break;
            // The shown name or the English one, its letters in either case ("spot" finds "Spot Gold").
            if (!found.count(code) &&
                (ContainsLowered(FieldView(info->szName), lowered) || ContainsLowered(FieldView(info->szNameEn), lowered)))
                found.insert(code);
        }
    }
    // The set yields ascending code ids and the multimap keeps insertion order among equal keys,
    // so entries with the same leading number come out by code id. Codes that begin with a letter
    // share key 0.
    for (const int code : found) {
        const SymbolInfo& info = *m_mapSymbols.at(code);
        auto copy = std::make_unique<SymbolInfo>(info);
        copy->nCodeId = code;
        results.emplace(CodeTextValue(info.szCode), std::move(copy));
    }
    return !found.empty();
}

// ---- filing ----------------------------------------------------------------------------------------------------

namespace {

// A letter's position gives the month: F is 1 and Z is 12. Options use the two tables below, A to
// L for calls and M to X for puts.
constexpr const char16_t* kFutureMonths = u"FGHJKMNQUVXZ";
constexpr const char16_t* kCallMonths = u"ABCDEFGHIJKL";
constexpr const char16_t* kPutMonths = u"MNOPQRSTUVWX";
constexpr std::uint32_t kFuturesTypeWord = 0x020301;
// The spread notice: three groups this many bytes apart, entries of 12 bytes from offset 16 of a group.
constexpr std::size_t kSpreadGroupBytes = 612;
constexpr std::size_t kSpreadEntryBytes = 12;
constexpr std::size_t kSpreadGroups = 3;
constexpr std::size_t kSpreadMaxLooked = 255;

// A field of fixed width as text: up to its terminator or its width.
template <std::size_t N> std::u16string FieldText(const char16_t (&field)[N]) {
    return std::u16string(field, static_cast<std::size_t>(std::find(field, field + N, u'\0') - field));
}

// Takes off trailing blanks, the ideographic space included. A name made only of blanks thus
// becomes empty, which is what lets FileEntry fall back to another text.
std::u16string TrimRight(std::u16string s) {
    while (!s.empty() &&
           (s.back() == u' ' || s.back() == u'\t' || s.back() == u'\r' || s.back() == u'\n' || s.back() == u'\u3000'))
        s.pop_back();
    return s;
}

// Writes text into a field, cut at its width (the last unit stays the terminator).
template <std::size_t N> void SetField(char16_t (&field)[N], const std::u16string& text) {
    std::fill(std::begin(field), std::end(field), u'\0');
    std::copy_n(text.begin(), std::min(text.size(), N - 1), field);
}

// Anything but a digit counts as 0, so a code that does not end in a digit gets the year 2010.
int DigitValue(char16_t c) {
    return c >= u'0' && c <= u'9' ? c - u'0' : 0;
}

// The value of the leading digits of a text (at most `width` characters).
int LeadingValue(const std::u16string& text, std::size_t from, std::size_t width) {
    int value = 0;
    for (std::size_t i = from; i < text.size() && i < from + width && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = value * 10 + (text[i] - u'0');
    return value;
}

// -1 for a letter not in the table, so the callers' 1 + position becomes 0, meaning no month.
int PositionIn(const char16_t* letters, char16_t c) {
    const std::u16string_view view(letters);
    const auto at = view.find(c);
    return at == std::u16string_view::npos ? -1 : static_cast<int>(at);
}

} // namespace

// Fills a record from a wire entry. It writes m_mapOptions, so the caller must hold m_lock, as
// both callers do. With bPast the code text is not interpreted: no date is added to the names and
// no option is registered.
void CDict::FileEntry(const wire::DictEntry& entry, SymbolInfo& info, bool bPast) {
    info.nCodeId = entry.nCodeId;
    info.cType0 = static_cast<std::uint8_t>(entry.dwTypeWord & 0xFF);
    info.cType1 = static_cast<std::uint8_t>((entry.dwTypeWord >> 8) & 0xFF);
    info.cMarketKind = static_cast<std::uint8_t>((entry.dwTypeWord >> 16) & 0xFF);
    info.cZero = 0;
    info.nDigits = entry.nDigits;
    info.sShort = entry.sKept;
    // Only past records have this reset; a current record that is filed again keeps its value.
    if (bPast)
        info.cReserved = 0;
    info.cClientGroups = entry.cClientGroups;
    info.cByte17 = entry.cKept;
    info.nClientMask = entry.nClientMask;
    const std::u16string code = FieldText(entry.szCode);
    SetField(info.szCode, code);
    std::u16string gb = TrimRight(FieldText(entry.szNameGB));
    std::u16string big5 = TrimRight(FieldText(entry.szNameBig5));
    const std::u16string en = TrimRight(FieldText(entry.szNameEn));

    // Kind 2 reads the fourth character as the month letter and the last as the year digit:
    // "ABCZ6" gives month 12 and year 2016, so "2016/12" is appended.
    if (!bPast && info.cMarketKind == 2) {
        const int year = 2010 + (code.empty() ? 0 : DigitValue(code.back()));
        const int month = code.size() >= 4 ? 1 + PositionIn(kFutureMonths, code[3]) : 0;
        CString first;
        CString second;
        // This one type word puts the word for futures before the date, in the script of each
        // name; other kind 2 types get the bare date.
        if ((entry.dwTypeWord & 0xFFFFFF) == kFuturesTypeWord) {
            first.Format(u"%s%d/%02d", u"期货", year, month);
            second.Format(u"%s%d/%02d", u"期貨", year, month);
        } else {
            first.Format(u"%d/%02d", year, month);
            second = first;
        }
        // The fallback to the code comes before the date is appended; afterwards the name could no
        // longer be empty.
        if (gb.empty())
            gb = code;
        if (big5.empty())
            big5 = code;
        gb += first.str();
        big5 += second.str();
    } else if (!bPast && info.cMarketKind == 3) {
        // Kind 3 reads a root of three characters, a strike of up to five digits, then the month
        // letter just before the final year digit. "ABC20000C6" is root ABC, strike 20000 and a
        // call for 2016/03; O in place of C would be the put of the same month.
        const std::u16string root = code.substr(0, std::min<std::size_t>(3, code.size()));
        const int strike = LeadingValue(code, 3, 5);
        const int year = 2010 + (code.empty() ? 0 : DigitValue(code.back()));
        const char16_t letter = code.size() >= 2 ? code[code.size() - 2] : u'\0';
        const int callAt = PositionIn(kCallMonths, letter);
        const bool call = callAt >= 0;
        const int putAt = PositionIn(kPutMonths, letter);
        const int month = call ? 1 + callAt : (putAt >= 0 ? 1 + putAt : 0);
        // The map levels create themselves on first use. Call and put of one root, month and
        // strike land in the same pair, whichever arrives first, and filing one leaves the other's
        // code alone.
        OptionPair& pair = m_mapOptions[root][year * 65536 + month][strike];
        (call ? pair.nCall : pair.nPut) = entry.nCodeId;
        CString first;
        CString second;
        first.Format(u"%d%s%d/%02d", strike, call ? u"认购期权" : u"认沽期权", year, month);
        second.Format(u"%d%s%d/%02d", strike, call ? u"認購期權" : u"認沽期權", year, month);
        gb += first.str();
        big5 += second.str();
    } else {
        // Other kinds, and every past entry, show the English name where a Chinese one is empty.
        if (gb.empty())
            gb = en;
        if (big5.empty())
            big5 = en;
    }
    SetField(info.szNameGB, gb);
    SetField(info.szNameBig5, big5);
    SetField(info.szNameEn, en);
}

// Files a block of current products and then runs the follow-up steps in order: categories,
// display names, counter, notices, requests, subscription. A block without entries still goes
// through those steps; only a null pointer stops here.
void CDict::OnRecvDict(const wire::DictBlock* pBlock) {
    if (pBlock == nullptr)
        return;
    CData* data = CData::GetInstance();
    std::vector<std::pair<std::u16string, std::pair<int, int>>> filings; // code text, (category key, code)
    int counter = 0;
    {
        CMyLock lock(&m_lock);
        for (std::int32_t i = 0; i < pBlock->nCount && pBlock->pEntries; ++i) {
            const wire::DictEntry& entry = pBlock->pEntries[i];
            // A code that arrives again is rewritten in its existing record, so the block acts as
            // an update and codes it does not name stay.
            std::unique_ptr<SymbolInfo>& slot = m_mapSymbols[entry.nCodeId];
            if (!slot)
                slot = std::make_unique<SymbolInfo>();
            FileEntry(entry, *slot, false);
            const std::u16string code = FieldText(slot->szCode);
            const int key = static_cast<int>(entry.dwTypeWord & 0xFFFFFF);
            // Each code goes into two categories, the full type word and the kind alone: 0x020301
            // is also filed under 0x020000.
            filings.push_back({code, {key, entry.nCodeId}});
            filings.push_back({code, {static_cast<int>(slot->cMarketKind) * 65536, entry.nCodeId}});
        }
    }
    // Runs after the lock is released, from the collected list, so the category store is not
    // called while the dictionary is locked.
    for (const auto& [code, keyCode] : filings)
        data->m_fenlei.SaveOneStock(keyCode.first, CString(code), keyCode.second);
    SelectNameLanguage(ProductNameLanguage());
    {
        CMyLock lock(&m_lock);
        ++m_nBlockCounter;
        // In the reconnected state the count is set back to 1, so a block filed then requests the
        // first-block data again.
        if (CState::GetInstance()->m_nMarketState == NET_STATE_RECONNECTED)
            m_nBlockCounter = 1;
        counter = m_nBlockCounter;
    }
    NotifyWnds(DICT_CODE_BLOCK_FILED, 0);
    // Comes after the category filing because the page requests take their row counts from the
    // category sizes.
    if (counter == 1)
        RequestFirstBlockData();
    NotifyWnds(DICT_CODE_BLOCK_DONE, 0);
    NotifyWnds(DICT_CODE_HUB_READY, 0);
    CTradeData::GetInstance()->SetMarketDictionaryReady(true);
    if (CTradeData::GetInstance()->GetAccountCurrency() == u"CNY") {
        SymbolInfo usdcny;
        // The text lookup also finds "USD/CNY" and honours the client mask; when it finds nothing,
        // the default code is subscribed.
        const int code = FindByCodeText(u"USDCNY", usdcny) ? usdcny.nCodeId : DICT_DEFAULT_USDCNY_CODE;
        CDataInterface::GetInstance()->AddSubscription(code);
    }
    // The charts' reload owed to a new session waits for its dictionary: they look their products up in it.
    CState::GetInstance()->OnDictionaryFiled();
}

// Asks for quotes of two starting products and for the first page of each server list. What the
// calls return is dropped; every request gets a slot with an id of its own.
void CDict::RequestFirstBlockData() {
    CData* data = CData::GetInstance();
    const int firstCodes[] = {GetFirstQueryCode(), GetFallbackCode()};
    for (const int code : firstCodes) {
        RequestSlot slot;
        slot.nNextId = NextFeedRequestId();
        MarketQuote quote;
        data->m_market.GetOneMarket(code, quote, &slot, true);
    }
    auto page = std::make_unique<MarketQuotePage>(); // scratch: only the requests matter
    for (const int key : kFirstBlockLists) {
        RequestSlot slot;
        slot.nNextId = NextFeedRequestId();
        // A list shorter than a page is asked for at its own length, a longer one for one page.
        const int count = std::min(data->m_fenlei.GetCategorySize(key), kQuotePageRows);
        data->m_market.LoadCategoryQuotes(key, kFirstBlockSortColumn, kFirstBlockDirection, count, *page, &slot, true);
    }
}

// A snapshot: callers can ask the trade side about each code without holding the dictionary lock,
// and codes filed meanwhile do not disturb their loop.
std::vector<int> CDict::GetCodeIds() {
    CMyLock lock(&m_lock);
    std::vector<int> codes;
    codes.reserve(m_mapSymbols.size());
    for (const auto& entry : m_mapSymbols)
        codes.push_back(entry.first);
    return codes;
}

// The configured code is used only if the dictionary has it and it is tradable; otherwise the
// first tradable code is taken, or 0 if there is none.
int CDict::GetFirstQueryCode() {
    const int configured =
        CClientConfig::GetInstance()->GetIniInt(u"CONFIGVALUE", u"firstqueryid", DICT_DEFAULT_FIRST_QUERY_CODE);
    if (HasCode(configured) && IsQuoteCodeTradable(configured))
        return configured;
    for (const int code : GetCodeIds())
        if (IsQuoteCodeTradable(code))
            return code;
    return 0;
}

// A tradable code other than the first query code, so the two starting requests do not ask for the
// same product; 0 when there is no second one.
int CDict::GetFallbackCode() {
    const int first = GetFirstQueryCode();
    for (const int code : GetCodeIds())
        if (code != first && IsQuoteCodeTradable(code))
            return code;
    return 0;
}

// Searches from index, a negative one read as 0, for a tradable code other than current. When none
// follows, current itself is returned, so the caller has to compare the result with what it passed
// in.
int CDict::GetNextTradableCode(int& index, int current) {
    const std::vector<int> codes = GetCodeIds();
    int found = current;
    for (std::size_t i = static_cast<std::size_t>(std::max(index, 0)); i < codes.size(); ++i) {
        if (codes[i] != current && IsQuoteCodeTradable(codes[i])) {
            found = codes[i];
            break;
        }
    }
    ++index;
    return found;
}

// Past products go into their own map, so GetCodeInfo, the searches and the code list do not see
// them. No category, option, block count or notice is touched.
void CDict::OnRecvPastDict(const wire::DictBlock* pBlock) {
    if (pBlock == nullptr)
        return;
    {
        CMyLock lock(&m_lock);
        for (std::int32_t i = 0; i < pBlock->nCount && pBlock->pEntries; ++i) {
            const wire::DictEntry& entry = pBlock->pEntries[i];
            std::unique_ptr<SymbolInfo>& slot = m_mapPastSymbols[entry.nCodeId];
            if (!slot)
                slot = std::make_unique<SymbolInfo>();
            FileEntry(entry, *slot, true);
        }
    }
    SelectNameLanguage(ProductNameLanguage());
}

// pInfo must cover three whole groups, 1836 bytes. Each group brings an id and a count of entries,
// and the entries are added as raw bytes to the list that belongs to the id.
void CDict::OnSpreadInfo(const void* pInfo) {
    if (pInfo == nullptr)
        return;
    const auto* bytes = static_cast<const std::uint8_t*>(pInfo);
    CMyLock lock(&m_lock);
    for (std::size_t g = 0; g < kSpreadGroups; ++g) {
        const std::uint8_t* group = bytes + g * kSpreadGroupBytes;
        std::uint16_t id = 0;
        std::uint16_t count = 0;
        // memcpy reads the two fields without asking for any alignment of the buffer.
        std::memcpy(&id, group, sizeof id);
        std::memcpy(&count, group + 8, sizeof count);
        // A count past its group is cut to what the group holds.
        const std::size_t fits = (kSpreadGroupBytes - 16) / kSpreadEntryBytes;
        const std::size_t n = std::min<std::size_t>(count, fits);
        std::size_t position = 0;
        // An id's position is the order in which it was first seen, and that position picks the
        // list. With 255 ids remembered, a group with a new id is passed over.
        const std::size_t looked = std::min(m_vecSpreadGroups.size(), kSpreadMaxLooked);
        while (position < looked && m_vecSpreadGroups[position] != id)
            ++position;
        if (position == looked) {
            if (m_vecSpreadGroups.size() >= kSpreadMaxLooked)
                continue;
            m_vecSpreadGroups.push_back(id);
            position = m_vecSpreadGroups.size() - 1;
        }
        // Only the first three ids have a list; later ones are remembered, but their entries are
        // not kept.
        if (position >= kSpreadGroups)
            continue;
        if (m_vecSpreadLists.size() < kSpreadGroups)
            m_vecSpreadLists.resize(kSpreadGroups);
        // Entries are appended, so a further notice for the same id extends the list, and Clear is
        // what empties it.
        m_vecSpreadLists[position].insert(m_vecSpreadLists[position].end(), group + 16,
                                          group + 16 + n * kSpreadEntryBytes);
    }
}

void CDict::Clear() {
    // The trade side is told first, before the lock is taken, so the ready mark is already down
    // when the maps are emptied.
    CTradeData::GetInstance()->SetMarketDictionaryReady(false);
    CMyLock lock(&m_lock);
    m_mapSymbols.clear();
    m_mapPastSymbols.clear();
    m_mapNameGbk.clear();
    m_mapOptions.clear();
    m_vecSpreadLists.clear();
    m_vecSpreadGroups.clear();
    m_nBlockCounter = 0;
}

// nYearMonth has the form FileEntry files under, year * 65536 + month: March 2016 is 132120579.
// Each level is looked up with find, so a miss adds no empty entry and leaves pair unchanged. A
// pair may hold only its call or only its put.
bool CDict::GetOptionPair(const CString& strRoot, int nYearMonth, int nStrike, OptionPair& pair) {
    CMyLock lock(&m_lock);
    const auto root = m_mapOptions.find(strRoot.str());
    if (root == m_mapOptions.end())
        return false;
    const auto month = root->second.find(nYearMonth);
    if (month == root->second.end())
        return false;
    const auto strike = month->second.find(nStrike);
    if (strike == month->second.end())
        return false;
    pair = strike->second;
    return true;
}

int CDict::GetBlockCounter() {
    CMyLock lock(&m_lock);
    return m_nBlockCounter;
}

// n is a list position in order of first appearance, not a group id. The lists hold raw bytes,
// hence the division; a position without a list counts 0.
int CDict::GetSpreadEntryCount(int n) {
    CMyLock lock(&m_lock);
    if (n < 0 || n >= static_cast<int>(m_vecSpreadLists.size()))
        return 0;
    return static_cast<int>(m_vecSpreadLists[static_cast<std::size_t>(n)].size() / kSpreadEntryBytes);
}
