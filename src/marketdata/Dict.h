#pragma once

// CDict: the symbol dictionary of the market-data hub. For every market-data code id it keeps the code text,
// the type bytes, the price digits, the names in three languages and the name shown in the current language.
// Every operation takes the store lock; the feed thread files blocks while the interface thread reads.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/String.h"
#include "platform/Types.h"

#include "core/MySyncObject.h"
#include "core/DataBase.h"
#include "wire/MarketRecords.h"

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

// The 24-bit type word of a symbol (market kind << 16 | type 1 << 8 | type 0), as requests carry it.
DWORD KindWordOf(const SymbolInfo& info);
// A chart window's header from its symbol: display name, code text, the three type bytes and a zero byte.
void FillWindowHeader(const SymbolInfo& info, CString& strName, CString& strCode, BYTE (&cType)[4]);
// The language of the product names every window shows (0 simplified, 1 traditional, 2 English): English names
// under product-name mode 2 (the lists' header click), the interface language's names under any other mode.
int ProductNameLanguage(int nNameMode);
// The same for the configuration's product-name mode.
int ProductNameLanguage();
// Whether the trade side shows the quote code as tradable (the quote status rule's flag; every code is while
// the trade side knows no products).
bool IsQuoteCodeTradable(int code);

// The code asked for first when "firstqueryid" of the client configuration names nothing tradable.
constexpr int DICT_DEFAULT_FIRST_QUERY_CODE = 3223601;
// The dollar-yuan quote a CNY account subscribes to when the dictionary has no "USDCNY".
constexpr int DICT_DEFAULT_USDCNY_CODE = 3224113;

// Data-change codes of the dictionary.
constexpr WPARAM DICT_CODE_BLOCK_DONE = 25;
constexpr WPARAM DICT_CODE_BLOCK_FILED = 26;
constexpr WPARAM DICT_CODE_HUB_READY = 27;

// The calls and puts of one option month at one strike.
struct OptionPair {
    int nCall = 0;
    int nPut = 0;
};

class CDict : public CDataBase {
public:
    CDict() = default;
    virtual ~CDict();

    // Files a dictionary block (feed thread): each entry into the symbols, contracts named from their codes, each
    // code into its two categories; then the display names, the block counter and codes 26, 25 and 27.
    void OnRecvDict(const wire::DictBlock* pBlock);
    // Files expired symbols into the past symbols; no notification.
    void OnRecvPastDict(const wire::DictBlock* pBlock);
    // Files the spread groups of the spread notice (three groups of 612 bytes; the entries are kept unread).
    void OnSpreadInfo(const void* pInfo);
    // Frees every symbol, past symbol, option chain and spread list and sets the block counter to 0.
    void Clear() override;
    // The call and put of an option chain month (year x 65536 + month) at a strike; false when none is filed.
    bool GetOptionPair(const CString& strRoot, int nYearMonth, int nStrike, OptionPair& pair);
    int GetBlockCounter();
    // Entries kept in spread list n (0 to 2).
    int GetSpreadEntryCount(int n);

    // The code ids in code order (a copy: the tradability checks call back into the dictionary).
    std::vector<int> GetCodeIds();
    // Copies the symbol of the code; false when the dictionary does not hold it.
    bool GetCodeInfo(int code, SymbolInfo& info);
    bool HasCode(int code);
    // The symbol's digits without copying the rest of it; false when the dictionary does not hold it.
    bool GetCodeDigits(int code, int& digits);
    // Copies the first symbol in code order whose code text equals the text, as it is or with every '/' and '.'
    // removed, and whose client mask shares a bit with the company mode; false when none.
    bool FindByCodeText(const CString& text, SymbolInfo& info);
    // Display name = simplified (0), traditional (1) or English (2) name for every symbol; other values change
    // nothing.
    void SelectNameLanguage(int language);

    // The code of "firstqueryid" ([CONFIGVALUE]) when the dictionary holds it and it is tradable; else the first
    // tradable code in code order; else 0.
    int GetFirstQueryCode();
    // The first tradable code in code order other than GetFirstQueryCode; 0 when none.
    int GetFallbackCode();
    // From the index-th symbol in code order, the first tradable code other than `current`; `current` when none.
    // The index grows by 1.
    int GetNextTradableCode(int& index, int current);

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
    // Copies an entry into a symbol record and names a futures or options contract from its code.
    void FileEntry(const wire::DictEntry& entry, SymbolInfo& info, bool bPast);
    // The first block of a session: the quotes of the first and the fallback code, then a page of each of the
    // server's seven lists. Feed thread, outside the store lock.
    void RequestFirstBlockData();

    // product root -> year x 65536 + month -> strike -> call and put; guarded by m_lock
    std::map<std::u16string, std::map<int, std::map<int, OptionPair>>> m_mapOptions;
    // Up to three lists of 12-byte spread entries and the group ids seen; guarded by m_lock
    std::vector<std::vector<std::uint8_t>> m_vecSpreadLists;
    std::vector<std::uint16_t> m_vecSpreadGroups;
    int m_nBlockCounter = 0; // guarded by m_lock

    // The code page 936 form of each simplified name, made when a search first needs it and again when the
    // name changes (the pinyin match reads it on every keystroke). Guarded by m_lock.
    struct NameGbk {
        std::u16string wide;
        std::string bytes;
        bool bConverted = false;
    };
    std::map<int, NameGbk> m_mapNameGbk;
};
