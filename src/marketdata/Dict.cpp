#include "marketdata/Dict.h"

#include <algorithm>
#include <iterator>

namespace {

// Copies a name field (which need not hold a terminator when full) into the display-name field.
template <std::size_t N> void CopyName(const char16_t* from, std::size_t cap, char16_t (&to)[N]) {
    const std::size_t len = std::find(from, from + cap, u'\0') - from;
    std::fill(std::begin(to), std::end(to), u'\0');
    std::copy_n(from, std::min(len, N - 1), to);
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
