#include "marketdata/Dict.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <set>
#include <string>

#include "core/ClientConfig.h"
#include "core/LangPublic.h"
#include "core/PinyinInitials.h"
#include "platform/Encoding.h"

namespace {

// Copies a name field (which need not hold a terminator when full) into the display-name field.
template <std::size_t N> void CopyName(const char16_t* from, std::size_t cap, char16_t (&to)[N]) {
    const std::size_t len = std::find(from, from + cap, u'\0') - from;
    std::fill(std::begin(to), std::end(to), u'\0');
    std::copy_n(from, std::min(len, N - 1), to);
}

constexpr std::size_t kSearchMaxResults = 50;
constexpr std::size_t kSearchMorePasses = 49; // a later pass runs only while fewer than this have matched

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
    const int need = WideCharToMultiByte(CP_GBK, 0, text.GetString(), len, nullptr, 0, nullptr, nullptr);
    if (need <= 0)
        return false;
    out.resize(static_cast<std::size_t>(need));
    BOOL usedDefault = FALSE;
    const int done = WideCharToMultiByte(CP_GBK, 0, text.GetString(), len, out.data(), need, nullptr, &usedDefault);
    return done == need && !usedDefault;
}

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
            const unsigned code = (static_cast<unsigned>(c) << 8) | static_cast<unsigned char>(bytes[i + 1]);
            if (code == 0xA1A1) {
                t.bHasSpace = true;
                t.letters.push_back(' ');
            } else if (code == 0xA3AA) {
                t.letters.push_back('*');
            } else if (c < 0xB0 || c > 0xF7) {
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
        if (value > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(value);
}

// A zero-terminated field as a view.
template <std::size_t N> std::u16string_view FieldView(const char16_t (&field)[N]) {
    return std::u16string_view(field, static_cast<std::size_t>(std::find(field, field + N, u'\0') - field));
}

char16_t LowerAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// Whether the text, its ASCII letters lower-cased, contains the (already lower-cased) part.
bool ContainsLowered(std::u16string_view text, std::u16string_view lowerPart) {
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

bool CDict::FindByCodeText(const CString& text, SymbolInfo& info) {
    const auto mode = static_cast<std::uint64_t>(
        static_cast<std::int64_t>(CClientConfig::GetInstance()->GetConfigInt(CLIENT_CONFIG_COMPANY_MODE)));
    CMyLock lock(&m_lock);
    for (const auto& [code, symbol] : m_mapSymbols) {
        if ((symbol->nClientMask & mode) == 0)
            continue;
        CString stored(symbol->szCode);
        if (stored != text) {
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

bool CDict::SearchSymbols(const CString& strText, std::multimap<int, std::unique_ptr<SymbolInfo>>& results) {
    if (strText.IsEmpty())
        return false;
    // A text of no class (punctuation, a full-width letter, no code page 936 form) skips the code and pinyin
    // passes but is still looked for in the display names: "USD/" finds a product named "USD/JPY".
    const TypedText typed = ClassifyTyped(strText);
    std::u16string lowered(strText.str());
    for (char16_t& c : lowered)
        c = LowerAscii(c);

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
    const bool chinese = g_nLangType == LANG_SIMPLIFIED_CHINESE || g_nLangType == LANG_TRADITIONAL_CHINESE;
    if (typed.cls == SEARCH_LETTERS && chinese && found.size() < kSearchMorePasses) {
        for (const auto& [code, info] : m_mapSymbols) {
            if (found.size() >= kSearchMaxResults)
                break;
            if (found.count(code))
                continue;
            const std::u16string_view wide = FieldView(info->szNameGB);
            NameGbk& name = m_mapNameGbk[code];
            if (name.wide != wide) {
                name.wide = wide;
                name.bConverted = ToCodePage936(CString(name.wide), name.bytes);
            } else if (name.wide.empty()) {
                name.bConverted = true; // a new entry of an empty name
                name.bytes.clear();
            }
            if (name.bConverted && PinyinMatchName(name.bytes, typed.letters, !typed.bHasSpace))
                found.insert(code);
        }
    }
    if (found.size() < kSearchMorePasses) {
        for (const auto& [code, info] : m_mapSymbols) {
            if (found.size() >= kSearchMaxResults)
                break;
            if (!found.count(code) && FieldView(info->szName).find(strText.str()) != std::u16string_view::npos)
                found.insert(code);
        }
    }
    for (const int code : found) {
        const SymbolInfo& info = *m_mapSymbols.at(code);
        auto copy = std::make_unique<SymbolInfo>(info);
        copy->nCodeId = code;
        results.emplace(CodeTextValue(info.szCode), std::move(copy));
    }
    return !found.empty();
}
