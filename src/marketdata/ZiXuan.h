#pragma once

// CZiXuan: the watch lists ("blocks") of the market-data hub: the user's watch list "自选板块", the held-products
// block "持有品种" and up to four more user blocks, each an ordered list of code ids. Every operation takes the
// store lock; changes post WM_USER+1 to the registered windows (13 codes changed, 15 blocks changed).

#include <list>
#include <vector>

#include "core/MySyncObject.h"
#include "marketdata/DataBase.h"
#include "platform/String.h"

constexpr const char16_t* ZIXUAN_WATCH_BLOCK = u"自选板块";
constexpr const char16_t* ZIXUAN_HELD_BLOCK = u"持有品种";
constexpr int ZIXUAN_MAX_BLOCKS = 6;
constexpr int ZIXUAN_MAX_CODES = 50;

// Result codes of the block operations.
constexpr int ZIXUAN_OK = 0;
constexpr int ZIXUAN_FULL = -1;
constexpr int ZIXUAN_NO_BLOCK = -2;
constexpr int ZIXUAN_NAME_EXISTS = -3;
constexpr int ZIXUAN_TOO_MANY_BLOCKS = -4;

// Data-change codes.
constexpr WPARAM ZIXUAN_CODE_CODES_CHANGED = 13;
constexpr WPARAM ZIXUAN_CODE_BLOCKS_CHANGED = 15;

struct ZiXuanBlock {
    CString strName;
    std::vector<int> vecCodes; // display order
};

class CZiXuan : public CDataBase {
public:
    CZiXuan() = default;
    virtual ~CZiXuan();

    int AddBlock(const CString& name);
    // Replaces the block's codes by the list; a block other than the held products stops at 50 codes (-1).
    int AddCodes(const CString& name, const std::vector<int>& codes);
    int GetBlockSize(const CString& name);
    // The code at position n of the block, or 0 past the end.
    int GetCodeAt(const CString& name, int n);

private:
    ZiXuanBlock* FindBlockLocked(const CString& name);

    std::list<ZiXuanBlock> m_lstBlocks; // creation order; guarded by m_lock
    CMyCriticalSection m_lock;
};
