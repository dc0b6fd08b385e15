#pragma once

// CDict: the symbol dictionary of the market-data hub. For every market-data code id it keeps the code text,
// the type bytes, the price digits, the names in three languages and the name shown in the current language.
// Every operation takes the store lock; the feed thread files blocks while the interface thread reads.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/String.h"

#include "core/MySyncObject.h"
#include "marketdata/DataBase.h"

// One symbol, handed out by copy. Texts are zero-terminated UTF-16 in fields of the dictionary entry's widths.
struct SymbolInfo {
    int nCodeId = 0;
    std::uint8_t cType0 = 0;
    std::uint8_t cType1 = 0;
    std::uint8_t cMarketKind = 0;
    std::uint8_t cZero = 0;
    int nDigits = 0;
    std::int16_t sShort = 0;
    std::uint8_t cReserved = 0;
    std::uint8_t cClientGroups = 0;
    std::uint8_t cByte17 = 0;
    char16_t szCode[25] = {};
    char16_t szName[64] = {}; // the name of the current interface language
    char16_t szNameGB[41] = {};
    char16_t szNameBig5[61] = {};
    char16_t szNameEn[64] = {};
    std::uint64_t nClientMask = 0;
};

class CDict : public CDataBase {
public:
    CDict() = default;
    virtual ~CDict();

    // Copies the symbol of the code; false when the dictionary does not hold it.
    bool GetCodeInfo(int code, SymbolInfo& info);
    bool HasCode(int code);
    // Copies the first symbol in code order whose code text equals the text, as it is or with every '/' and '.'
    // removed, and whose client mask shares a bit with the company mode; false when none.
    bool FindByCodeText(const CString& text, SymbolInfo& info);
    // Display name = simplified (0), traditional (1) or English (2) name for every symbol; other values change
    // nothing.
    void SelectNameLanguage(int language);

    // The type-to-find search by code, name or pinyin initials. Fills results with copies of the matching
    // symbols (at most 50), keyed by the integer value of the code text (0 for a text not beginning with
    // digits; symbols with equal keys in code-id order, none lost). The typed text is taken as code page 936
    // and classified: digits, letters ('*' and spaces count as letters) or Chinese characters. Digits and
    // letters match code texts (case-insensitive); letters also match simplified names by pinyin initials while
    // the interface language is Chinese. Every text, including one of no class (other punctuation, a double-byte
    // character that is not a Chinese character, the ideographic space or the full-width asterisk, or a text
    // that does not convert), matches display names as typed. True when anything matched.
    bool SearchSymbols(const CString& strText, std::multimap<int, std::unique_ptr<SymbolInfo>>& results);

    std::map<int, std::unique_ptr<SymbolInfo>> m_mapSymbols;     // guarded by m_lock
    std::map<int, std::unique_ptr<SymbolInfo>> m_mapPastSymbols; // guarded by m_lock
    CMyCriticalSection m_lock;

private:
    // The code page 936 form of each simplified name, made when a search first needs it and again when the
    // name changes (the pinyin match reads it on every keystroke). Guarded by m_lock.
    struct NameGbk {
        std::u16string wide;
        std::string bytes;
        bool bConverted = false;
    };
    std::map<int, NameGbk> m_mapNameGbk;
};
