#pragma once

// CFenLei: the categories of the market-data hub. The dictionary files every symbol under the 24-bit category
// key of its type word and under the key of its market kind alone (market kind x 65536); a category orders its
// members by code text. The quote lists page through a category by position. Every operation takes the store
// lock: the feed thread files while the interface thread reads.

#include <map>
#include <string>
#include <vector>

#include "core/MySyncObject.h"
#include "platform/String.h"

class CFenLei {
public:
    CFenLei() = default;
    CFenLei(const CFenLei&) = delete;
    CFenLei& operator=(const CFenLei&) = delete;
    virtual ~CFenLei();

    // Adds (code text, code) to the category of the key (masked to 24 bits), creating it; a pair already there
    // is not added twice. Logs the filing at level 1.
    void SaveOneStock(int key, const CString& codeText, int code);
    // Appends the members in code-text order; false when the category does not exist.
    bool GetCategoryCodes(int key, std::vector<int>& codes);
    // The n-th member in code-text order, or 0.
    int GetCodeAt(int key, int n);
    // Members of the category; 0 when it does not exist.
    int GetCategorySize(int key);
    bool ContainsCode(int key, int code);
    // Members that the trade side shows as tradable.
    int CountTradableCodes(int key);
    // From the member after (before) `current`, wrapping round, the first tradable member other than `current`;
    // `current` when none (at most twice the category's size members are looked at). A `current` outside the
    // category starts from its first (last) member.
    int GetNextTradableCode(int current, int key);
    int GetPrevTradableCode(int current, int key);
    // Deletes every category.
    void Clear();

private:
    int StepToTradable(int current, int key, int step);
    static int MaskKey(int key) { return key & 0xFFFFFF; }

    // key -> code text -> code id, in code-text order; guarded by m_lock
    std::map<int, std::multimap<std::u16string, int>> m_mapCategories;
    CMyCriticalSection m_lock;
};
