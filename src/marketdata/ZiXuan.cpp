#include "marketdata/ZiXuan.h"

#include "textres/TextRes.h"

namespace {
// Caption of the watch list in the current language.
constexpr UINT kWatchBlockCaption = 60066;
} // namespace

CZiXuan::~CZiXuan() = default;

ZiXuanBlock* CZiXuan::FindBlockLocked(const CString& name) {
    CString wanted = name;
    if (wanted == CTextRes::GetInstance()->LoadStringW(kWatchBlockCaption, 1))
        wanted = ZIXUAN_WATCH_BLOCK;
    for (ZiXuanBlock& b : m_lstBlocks) {
        if (b.strName == wanted)
            return &b;
    }
    return nullptr;
}

int CZiXuan::AddBlock(const CString& name) {
    {
        CMyLock lock(&m_lock);
        if (static_cast<int>(m_lstBlocks.size()) >= ZIXUAN_MAX_BLOCKS)
            return ZIXUAN_TOO_MANY_BLOCKS;
        if (FindBlockLocked(name) != nullptr)
            return ZIXUAN_NAME_EXISTS;
        m_lstBlocks.push_back(ZiXuanBlock{name, {}});
    }
    NotifyWnds(ZIXUAN_CODE_BLOCKS_CHANGED, 0);
    return ZIXUAN_OK;
}

int CZiXuan::AddCodes(const CString& name, const std::vector<int>& codes) {
    int result = ZIXUAN_OK;
    {
        CMyLock lock(&m_lock);
        ZiXuanBlock* block = FindBlockLocked(name);
        if (block == nullptr)
            return ZIXUAN_NO_BLOCK;
        block->vecCodes = codes;
        if (block->strName != ZIXUAN_HELD_BLOCK && static_cast<int>(codes.size()) > ZIXUAN_MAX_CODES) {
            block->vecCodes.resize(ZIXUAN_MAX_CODES);
            result = ZIXUAN_FULL;
        }
    }
    NotifyWnds(ZIXUAN_CODE_CODES_CHANGED, 0);
    return result;
}

int CZiXuan::GetBlockSize(const CString& name) {
    CMyLock lock(&m_lock);
    const ZiXuanBlock* block = FindBlockLocked(name);
    return block ? static_cast<int>(block->vecCodes.size()) : 0;
}

int CZiXuan::GetCodeAt(const CString& name, int n) {
    CMyLock lock(&m_lock);
    const ZiXuanBlock* block = FindBlockLocked(name);
    if (block == nullptr || n < 0 || n >= static_cast<int>(block->vecCodes.size()))
        return 0;
    return block->vecCodes[static_cast<std::size_t>(n)];
}
