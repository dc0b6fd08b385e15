/*
 * Keeps code ids grouped under masked category keys and answers lookups by position, membership
 * and tradability. Filing and reading share one map behind one lock. The tradability methods first
 * copy a category's members through GetCategoryCodes and ask IsQuoteCodeTradable only after the
 * lock is released, so their answer reflects the members at the moment of the copy.
 */
#include "marketdata/FenLei.h"

#include <algorithm>

#include "core/LogWriter.h"
#include "marketdata/Dict.h"

CFenLei::~CFenLei() = default;

void CFenLei::SaveOneStock(int key, const CString& codeText, int code) {
    WriteLog(1, u"SaveOneStock %d %s %d", key, codeText, code);
    CMyLock lock(&m_lock);
    auto& members = m_mapCategories[MaskKey(key)];
    const auto range = members.equal_range(codeText.str());
    // Several codes can share one text, so the whole range of equal texts is searched for this
    // code.
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == code)
            return;
    members.emplace(codeText.str(), code);
}

bool CFenLei::GetCategoryCodes(int key, std::vector<int>& codes) {
    CMyLock lock(&m_lock);
    const auto it = m_mapCategories.find(MaskKey(key));
    if (it == m_mapCategories.end())
        return false;
    for (const auto& [text, code] : it->second)
        codes.push_back(code);
    return true;
}

int CFenLei::GetCodeAt(int key, int n) {
    CMyLock lock(&m_lock);
    const auto it = m_mapCategories.find(MaskKey(key));
    if (it == m_mapCategories.end() || n < 0 || n >= static_cast<int>(it->second.size()))
        return 0;
    auto member = it->second.begin();
    // A multimap has no index, so this walks n nodes from the front; the range check above keeps
    // it short of the end.
    std::advance(member, n);
    return member->second;
}

int CFenLei::GetCategorySize(int key) {
    CMyLock lock(&m_lock);
    const auto it = m_mapCategories.find(MaskKey(key));
    return it == m_mapCategories.end() ? 0 : static_cast<int>(it->second.size());
}

bool CFenLei::ContainsCode(int key, int code) {
    CMyLock lock(&m_lock);
    const auto it = m_mapCategories.find(MaskKey(key));
    if (it == m_mapCategories.end())
        return false;
    for (const auto& [text, member] : it->second)
        if (member == code)
            return true;
    return false;
}

int CFenLei::CountTradableCodes(int key) {
    std::vector<int> codes;
    GetCategoryCodes(key, codes); // the trade side is asked outside the store lock
    return static_cast<int>(std::count_if(codes.begin(), codes.end(), IsQuoteCodeTradable));
}

int CFenLei::GetNextTradableCode(int current, int key) {
    return StepToTradable(current, key, 1);
}

int CFenLei::GetPrevTradableCode(int current, int key) {
    return StepToTradable(current, key, -1);
}

int CFenLei::StepToTradable(int current, int key, int step) {
    std::vector<int> codes;
    GetCategoryCodes(key, codes);
    const int n = static_cast<int>(codes.size());
    if (n == 0)
        return current;
    const auto at = std::find(codes.begin(), codes.end(), current);
    // A code outside the category starts just off one end: with 3 members, -1 steps forward to 0
    // and 3 steps back to 2.
    int i = at == codes.end() ? (step > 0 ? -1 : n) : static_cast<int>(at - codes.begin());
    for (int looked = 0; looked < 2 * n; ++looked) {
        // Adding n before the second remainder lifts a negative index: stepping back from 0 of 3
        // gives -1, then 2.
        i = ((i + step) % n + n) % n;
        if (codes[i] != current && IsQuoteCodeTradable(codes[i]))
            return codes[i];
    }
    return current;
}

void CFenLei::Clear() {
    CMyLock lock(&m_lock);
    m_mapCategories.clear();
}
