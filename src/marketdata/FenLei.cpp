#include "marketdata/FenLei.h"

#include "core/LogWriter.h"

CFenLei::~CFenLei() = default;

void CFenLei::SaveOneStock(int key, const CString& codeText, int code) {
    WriteLog(1, u"SaveOneStock %d %s %d", key, codeText, code);
    CMyLock lock(&m_lock);
    auto& members = m_mapCategories[MaskKey(key)];
    const auto range = members.equal_range(codeText.str());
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

void CFenLei::Clear() {
    CMyLock lock(&m_lock);
    m_mapCategories.clear();
}
