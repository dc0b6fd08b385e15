#pragma once

// CZiXuan: the watch lists ("blocks") of the market-data hub: the user's watch list "自选板块", the held-products
// block "持有品种" and up to four more user blocks, each an ordered list of code ids. Every operation takes the
// store lock; changes post WM_USER+1 to the registered windows (13 codes changed, 14 a code moved, 15 blocks
// changed), after the lock is released.
//
// The blocks are kept as the user configuration blob 100 of the local database: written once by Clear (logout,
// account switch, close) and read back by LoadBlocks after login, so the user's own blocks survive a re-login.
// Blob layout (little-endian): int block count; per block 50 bytes of name (UTF-16, up to 25 characters,
// zero-padded, no terminator at 25), int code count, the code ids. The held-products block is not saved.

#include <list>
#include <vector>

#include "core/MySyncObject.h"
#include "core/DataBase.h"
#include "platform/String.h"

constexpr const char16_t* ZIXUAN_WATCH_BLOCK = u"自选板块";
constexpr const char16_t* ZIXUAN_HELD_BLOCK = u"持有品种";
constexpr int ZIXUAN_MAX_BLOCKS = 6;
constexpr int ZIXUAN_MAX_CODES = 50;
// Characters of a block name in the blob.
constexpr int ZIXUAN_BLOB_NAME_CHARS = 25;
// The user configuration blob that keeps the blocks.
constexpr int ZIXUAN_BLOB_TYPE = 100;

// Result codes of the block operations.
constexpr int ZIXUAN_OK = 0;
constexpr int ZIXUAN_FULL = -1;
constexpr int ZIXUAN_NO_BLOCK = -2;
constexpr int ZIXUAN_NAME_EXISTS = -3;
constexpr int ZIXUAN_TOO_MANY_BLOCKS = -4;
constexpr int ZIXUAN_FIXED_BLOCK = -5;
constexpr int ZIXUAN_HELD_BY_HAND = -6;

// Data-change codes.
constexpr WPARAM ZIXUAN_CODE_CODES_CHANGED = 13;
constexpr WPARAM ZIXUAN_CODE_CODE_MOVED = 14;
constexpr WPARAM ZIXUAN_CODE_BLOCKS_CHANGED = 15;

struct ZiXuanBlock {
    CString strName;
    std::vector<int> vecCodes; // display order
};

class CZiXuan : public CDataBase {
public:
    CZiXuan() = default;
    virtual ~CZiXuan();

    // Adds the two fixed blocks (an existing one stays as it is) and clears the saved flag. True.
    bool Init() override;
    // Once after each Init: saves the blocks (SaveBlocks) and deletes them all; a second Clear does nothing.
    void Clear() override;

    // -4 with six blocks, -3 when the name exists, else 0 (posts 15).
    int AddBlock(const CString& name);
    // -5 for a fixed block, -2 when missing, else 0 (posts 15).
    int RemoveBlock(const CString& name);
    // -5 when the old name is a fixed block, -2 when missing, -3 when the new name exists, else 0 (posts 15).
    int RenameBlock(const CString& oldName, const CString& newName);
    // Replaces the block's codes by the list; a block other than the held products stops at 50 codes (-1).
    // -2 when missing. Posts 13.
    int AddCodes(const CString& name, const std::vector<int>& codes);
    // Code 0: 0 at once. -2 when missing, -1 when a limited block is full, else appends the code unless the
    // block holds it (posting 13 when added) and answers 0.
    int AddCode(const CString& name, int code);
    // -6 for the held-products block, -2 when missing, else removes the code (posts 13) and answers 0.
    int RemoveCode(const CString& name, int code);
    // Moves a code of the block before the entry at `position` (counted from 0 in the block as it was, without
    // the code), or to the end when the position is past the last. A code the block does not hold changes
    // nothing. Posts 14 after a move; 0, or -2 when the block is missing.
    int MoveCode(const CString& name, int code, int position);

    bool HasBlock(const CString& name);
    bool ContainsCode(const CString& name, int code);
    // 0 when missing.
    int GetBlockSize(const CString& name);
    // The code at position n of the block, or 0 past the end.
    int GetCodeAt(const CString& name, int n);
    // Appends the block's codes.
    void GetBlockCodes(const CString& name, std::vector<int>& codes);
    // Codes of the block that the trade side shows as tradable (0 when missing).
    int CountTradableCodes(const CString& name);
    // Appends the block names in creation order.
    void GetBlockNames(std::vector<CString>& names);
    // The code after (before) `code`, wrapping round; the first code when `code` is not in a non-empty block;
    // otherwise `code`.
    int GetNextCode(const CString& name, int code);
    int GetPrevCode(const CString& name, int code);
    // Removes from every block the codes that the dictionary does not hold.
    void PurgeUnknownCodes();
    // After a dictionary load: the entries keep code ids only and the views take each entry's symbol information
    // from the dictionary as they draw it, so the refresh tells them (13) to read it again when any block holds a
    // code. Nothing is dropped: a code the dictionary does not hold now stays for the next one.
    void RefreshFromDictionary();

    // Writes the blocks (but the held products) as blob 100; nothing is written when there is none to save.
    void SaveBlocks();
    // Reads blob 100 back: each saved block is created when missing (within the six-block limit) and its codes
    // replace the block's. A damaged blob is read up to the damage with a log line. The number of blocks read.
    int LoadBlocks();

    // The blob of the blocks to save (empty when there is none), and its reading; the database calls wrap these.
    std::vector<unsigned char> BlocksToBlob();
    int BlocksFromBlob(const std::vector<unsigned char>& blob);

private:
    ZiXuanBlock* FindBlockLocked(const CString& name);
    static bool IsFixedName(const CString& name);

    std::list<ZiXuanBlock> m_lstBlocks; // creation order; guarded by m_lock
    bool m_bSaved = false;              // set by Clear once it saved, cleared by Init; guarded by m_lock
    CMyCriticalSection m_lock;
};
