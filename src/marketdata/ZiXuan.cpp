/*
 * Keeps named lists of codes in memory and stores them as one blob in the user configuration. Init
 * creates the two fixed blocks, LoadBlocks takes the watch list's codes and the user's own blocks
 * from the blob through AddBlock and AddCodes, and Clear writes the blob back once before emptying
 * the list. Names are brought to one canonical form before a lookup, so callers may pass the
 * localized caption of the watch list. Changes are made under m_lock, and the methods that notify
 * windows do so after its release.
 */
#include "marketdata/ZiXuan.h"

#include <algorithm>

#include "core/LogWriter.h"
#include "localdb/RudevaVidov.h"
#include "marketdata/Data.h"
#include "marketdata/Dict.h"
#include "textres/TextRes.h"

namespace {

// Caption of the watch list in the current language.
constexpr UINT kWatchBlockCaption = 60066;
constexpr std::size_t kBlobNameBytes = ZIXUAN_BLOB_NAME_CHARS * 2;

// A block name as the store keeps it: the localized caption of the watch list stands for "自选板块".
CString CanonicalName(const CString& name) {
    // The comparison uses the caption of the current language only. An empty name is returned as
    // it is, so it cannot match a caption that came back empty.
    if (!name.IsEmpty() && name == CTextRes::GetInstance()->LoadStringW(kWatchBlockCaption, 1))
        return ZIXUAN_WATCH_BLOCK;
    return name;
}

// Lowest byte first whatever the machine's byte order: 258 becomes 02 01 00 00.
void PutInt32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

bool GetInt32(const std::vector<unsigned char>& in, std::size_t& pos, std::int32_t& v) {
    // pos is compared first, so the subtraction cannot wrap. On false neither pos nor v has
    // changed.
    if (pos > in.size() || in.size() - pos < 4)
        return false;
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<std::uint32_t>(in[pos + i]) << (8 * i);
    pos += 4;
    v = static_cast<std::int32_t>(u);
    return true;
}

} // namespace

CZiXuan::~CZiXuan() = default;

bool CZiXuan::IsFixedName(const CString& name) {
    const CString canonical = CanonicalName(name);
    return canonical == ZIXUAN_WATCH_BLOCK || canonical == ZIXUAN_HELD_BLOCK;
}

// The caller must hold m_lock for as long as it uses the pointer, which points into m_lstBlocks
// and dangles once the block is erased.
ZiXuanBlock* CZiXuan::FindBlockLocked(const CString& name) {
    const CString wanted = CanonicalName(name);
    for (ZiXuanBlock& b : m_lstBlocks) {
        if (b.strName == wanted)
            return &b;
    }
    return nullptr;
}

bool CZiXuan::Init() {
    {
        CMyLock lock(&m_lock);
        m_bSaved = false;
    }
    AddBlock(ZIXUAN_WATCH_BLOCK);
    AddBlock(ZIXUAN_HELD_BLOCK);
    return true;
}

void CZiXuan::Clear() {
    CMyLock lock(&m_lock);
    if (m_bSaved)
        return;
    // The blocks have to be saved before they are cleared. BlocksToBlob locks m_lock again while
    // it is held here, which needs a re-entrant lock.
    m_bSaved = true;
    SaveBlocks();
    m_lstBlocks.clear();
}

int CZiXuan::AddBlock(const CString& name) {
    {
        CMyLock lock(&m_lock);
        // The limit is tested before the name, so a full list answers ZIXUAN_TOO_MANY_BLOCKS even
        // for a name it already has.
        if (static_cast<int>(m_lstBlocks.size()) >= ZIXUAN_MAX_BLOCKS)
            return ZIXUAN_TOO_MANY_BLOCKS;
        if (FindBlockLocked(name) != nullptr)
            return ZIXUAN_NAME_EXISTS;
        m_lstBlocks.push_back(ZiXuanBlock{CanonicalName(name), {}});
    }
    NotifyWnds(ZIXUAN_CODE_BLOCKS_CHANGED, 0);
    return ZIXUAN_OK;
}

int CZiXuan::RemoveBlock(const CString& name) {
    if (IsFixedName(name))
        return ZIXUAN_FIXED_BLOCK;
    {
        CMyLock lock(&m_lock);
        // The raw name is enough here: the watch list's caption, the only name CanonicalName
        // changes, was turned away above.
        const auto it = std::find_if(m_lstBlocks.begin(), m_lstBlocks.end(),
                                     [&](const ZiXuanBlock& b) { return b.strName == name; });
        if (it == m_lstBlocks.end())
            return ZIXUAN_NO_BLOCK;
        m_lstBlocks.erase(it);
    }
    NotifyWnds(ZIXUAN_CODE_BLOCKS_CHANGED, 0);
    return ZIXUAN_OK;
}

int CZiXuan::RenameBlock(const CString& oldName, const CString& newName) {
    if (IsFixedName(oldName))
        return ZIXUAN_FIXED_BLOCK;
    {
        CMyLock lock(&m_lock);
        ZiXuanBlock* block = FindBlockLocked(oldName);
        if (block == nullptr)
            return ZIXUAN_NO_BLOCK;
        if (FindBlockLocked(newName) != nullptr)
            return ZIXUAN_NAME_EXISTS;
        block->strName = CanonicalName(newName);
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
        // Replaces the block's codes instead of adding to them, without looking for zeros or
        // duplicates. A list that is too long is cut to the first ZIXUAN_MAX_CODES, and windows
        // are notified although the result is ZIXUAN_FULL. The held block has no limit.
        block->vecCodes = codes;
        if (block->strName != ZIXUAN_HELD_BLOCK && static_cast<int>(codes.size()) > ZIXUAN_MAX_CODES) {
            block->vecCodes.resize(ZIXUAN_MAX_CODES);
            result = ZIXUAN_FULL;
        }
    }
    NotifyWnds(ZIXUAN_CODE_CODES_CHANGED, 0);
    return result;
}

int CZiXuan::AddCode(const CString& name, int code) {
    if (code == 0)
        return ZIXUAN_OK;
    {
        CMyLock lock(&m_lock);
        ZiXuanBlock* block = FindBlockLocked(name);
        if (block == nullptr)
            return ZIXUAN_NO_BLOCK;
        // Tested before the duplicate check, so a full block answers ZIXUAN_FULL even for a code
        // it contains.
        if (block->strName != ZIXUAN_HELD_BLOCK && static_cast<int>(block->vecCodes.size()) >= ZIXUAN_MAX_CODES)
            return ZIXUAN_FULL;
        if (std::find(block->vecCodes.begin(), block->vecCodes.end(), code) != block->vecCodes.end())
            return ZIXUAN_OK;
        block->vecCodes.push_back(code);
    }
    NotifyWnds(ZIXUAN_CODE_CODES_CHANGED, 0);
    return ZIXUAN_OK;
}

int CZiXuan::RemoveCode(const CString& name, int code) {
    if (CanonicalName(name) == ZIXUAN_HELD_BLOCK)
        return ZIXUAN_HELD_BY_HAND;
    {
        CMyLock lock(&m_lock);
        ZiXuanBlock* block = FindBlockLocked(name);
        if (block == nullptr)
            return ZIXUAN_NO_BLOCK;
        block->vecCodes.erase(std::remove(block->vecCodes.begin(), block->vecCodes.end(), code), block->vecCodes.end());
    }
    NotifyWnds(ZIXUAN_CODE_CODES_CHANGED, 0);
    return ZIXUAN_OK;
}

int CZiXuan::MoveCode(const CString& name, int code, int position) {
    {
        CMyLock lock(&m_lock);
        ZiXuanBlock* block = FindBlockLocked(name);
        if (block == nullptr)
            return ZIXUAN_NO_BLOCK;
        std::vector<int>& codes = block->vecCodes;
        const auto it = std::find(codes.begin(), codes.end(), code);
        if (it == codes.end())
            return ZIXUAN_OK;
        // The position counts in the list without the code. Moving 10 to position 2 in 10, 20, 30,
        // 40 first leaves 20, 30, 40 and then gives 20, 30, 10, 40. Negative positions mean the
        // front and too large ones the end.
        codes.erase(it);
        const std::size_t at = position < 0 ? 0 : std::min(static_cast<std::size_t>(position), codes.size());
        codes.insert(codes.begin() + static_cast<std::ptrdiff_t>(at), code);
    }
    NotifyWnds(ZIXUAN_CODE_CODE_MOVED, 0);
    return ZIXUAN_OK;
}

bool CZiXuan::HasBlock(const CString& name) {
    CMyLock lock(&m_lock);
    return FindBlockLocked(name) != nullptr;
}

bool CZiXuan::ContainsCode(const CString& name, int code) {
    CMyLock lock(&m_lock);
    const ZiXuanBlock* block = FindBlockLocked(name);
    return block && std::find(block->vecCodes.begin(), block->vecCodes.end(), code) != block->vecCodes.end();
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

void CZiXuan::GetBlockCodes(const CString& name, std::vector<int>& codes) {
    CMyLock lock(&m_lock);
    // Appends, so a caller that reuses its vector clears it first; an unknown block adds nothing.
    if (const ZiXuanBlock* block = FindBlockLocked(name))
        codes.insert(codes.end(), block->vecCodes.begin(), block->vecCodes.end());
}

int CZiXuan::CountTradableCodes(const CString& name) {
    std::vector<int> codes;
    GetBlockCodes(name, codes); // the trade side is asked outside the store lock
    return static_cast<int>(std::count_if(codes.begin(), codes.end(), IsQuoteCodeTradable));
}

void CZiXuan::GetBlockNames(std::vector<CString>& names) {
    CMyLock lock(&m_lock);
    for (const ZiXuanBlock& b : m_lstBlocks)
        names.push_back(b.strName);
}

int CZiXuan::GetNextCode(const CString& name, int code) {
    CMyLock lock(&m_lock);
    const ZiXuanBlock* block = FindBlockLocked(name);
    // With nothing to step through, the caller keeps its code. Otherwise the step wraps round:
    // after 9 in 5, 7, 9 comes 5.
    if (block == nullptr || block->vecCodes.empty())
        return code;
    const std::vector<int>& codes = block->vecCodes;
    const auto it = std::find(codes.begin(), codes.end(), code);
    if (it == codes.end())
        return codes.front();
    return std::next(it) == codes.end() ? codes.front() : *std::next(it);
}

int CZiXuan::GetPrevCode(const CString& name, int code) {
    CMyLock lock(&m_lock);
    const ZiXuanBlock* block = FindBlockLocked(name);
    if (block == nullptr || block->vecCodes.empty())
        return code;
    const std::vector<int>& codes = block->vecCodes;
    const auto it = std::find(codes.begin(), codes.end(), code);
    if (it == codes.end())
        return codes.front();
    return it == codes.begin() ? codes.back() : *std::prev(it);
}

void CZiXuan::PurgeUnknownCodes() {
    CDict& dict = CData::GetInstance()->m_dict;
    CMyLock lock(&m_lock);
    // Runs over the held block too and does not notify; RefreshFromDictionary can tell the
    // windows.
    for (ZiXuanBlock& b : m_lstBlocks)
        b.vecCodes.erase(
            std::remove_if(b.vecCodes.begin(), b.vecCodes.end(), [&](int code) { return !dict.HasCode(code); }),
            b.vecCodes.end());
}

void CZiXuan::RefreshFromDictionary() {
    bool anyCode = false;
    {
        CMyLock lock(&m_lock);
        for (const ZiXuanBlock& b : m_lstBlocks)
            anyCode = anyCode || !b.vecCodes.empty();
    }
    if (anyCode)
        NotifyWnds(ZIXUAN_CODE_CODES_CHANGED, 0);
}

std::vector<unsigned char> CZiXuan::BlocksToBlob() {
    CMyLock lock(&m_lock);
    std::vector<unsigned char> out;
    std::uint32_t count = 0;
    // Holds the place of the block count, which is known only after the loop has skipped the held
    // block, and is filled in at the end.
    PutInt32(out, 0);
    for (const ZiXuanBlock& b : m_lstBlocks) {
        if (b.strName == ZIXUAN_HELD_BLOCK)
            continue;
        ++count;
        const std::u16string& name = b.strName.str();
        // Each name takes exactly ZIXUAN_BLOB_NAME_CHARS units, padded with zeros or cut, so the
        // reader can step over it by a fixed size. A block with 3 codes takes kBlobNameBytes + 4 +
        // 12 bytes.
        for (std::size_t i = 0; i < static_cast<std::size_t>(ZIXUAN_BLOB_NAME_CHARS); ++i) {
            const char16_t c = i < name.size() ? name[i] : u'\0';
            out.push_back(static_cast<unsigned char>(c & 0xFF));
            out.push_back(static_cast<unsigned char>(c >> 8));
        }
        PutInt32(out, static_cast<std::uint32_t>(b.vecCodes.size()));
        for (int code : b.vecCodes)
            PutInt32(out, static_cast<std::uint32_t>(code));
    }
    if (count == 0)
        return {};
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<unsigned char>(count >> (8 * i));
    return out;
}

void CZiXuan::SaveBlocks() {
    const std::vector<unsigned char> blob = BlocksToBlob();
    // Empty only if no block besides the held one exists; the stored blob is then left as it is. A
    // watch list without codes still yields a blob, so emptying it is saved.
    if (blob.empty())
        return;
    CRudevaVidov::GetInstance()->SavUserConfigParamBlobInfo(ZIXUAN_BLOB_TYPE, blob.data(),
                                                            static_cast<int>(blob.size()));
}

int CZiXuan::BlocksFromBlob(const std::vector<unsigned char>& blob) {
    std::size_t pos = 0;
    std::int32_t count = 0;
    if (blob.empty())
        return 0;
    if (!GetInt32(blob, pos, count) || count < 0) {
        WriteLog(2, u"CZiXuan: watch-list blob damaged (size %d), nothing read", static_cast<int>(blob.size()));
        return 0;
    }
    int read = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        // pos never passes the size, so the subtraction cannot wrap. The 4 extra bytes cover the
        // code count, so GetInt32 below has its data.
        if (blob.size() - pos < kBlobNameBytes + 4) {
            WriteLog(2, u"CZiXuan: watch-list blob ends inside block %d of %d; %d read", i, count, read);
            break;
        }
        std::u16string name;
        for (std::size_t k = 0; k < static_cast<std::size_t>(ZIXUAN_BLOB_NAME_CHARS); ++k) {
            const char16_t c = static_cast<char16_t>(blob[pos + 2 * k] | (blob[pos + 2 * k + 1] << 8));
            if (c == u'\0')
                break;
            name.push_back(c);
        }
        pos += kBlobNameBytes;
        std::int32_t n = 0;
        GetInt32(blob, pos, n);
        // Checked before the vector is allocated. With 20 bytes left at most 5 codes fit, so a
        // count of 6 is refused.
        if (n < 0 || n > ZIXUAN_MAX_CODES || (blob.size() - pos) / 4 < static_cast<std::size_t>(n)) {
            WriteLog(2, u"CZiXuan: watch-list blob block %d holds a bad code count %d; %d read", i, n, read);
            break;
        }
        // Read even for a block that is skipped below, so pos stands at the start of the next one.
        std::vector<int> codes(static_cast<std::size_t>(n));
        for (int& code : codes) {
            std::int32_t v = 0;
            GetInt32(blob, pos, v);
            code = v;
        }
        const CString blockName(name);
        if (name.empty() || blockName == ZIXUAN_HELD_BLOCK)
            continue;
        // HasBlock comes first because AddBlock refuses a name that exists, as the watch list does
        // once Init has run.
        if (!HasBlock(blockName) && AddBlock(blockName) != ZIXUAN_OK)
            continue; // six blocks exist already
        AddCodes(blockName, codes);
        ++read;
    }
    return read;
}

int CZiXuan::LoadBlocks() {
    CRudevaVidov* db = CRudevaVidov::GetInstance();
    int size = 0;
    // The first call passes no buffer and is used for the size alone; 0 is returned both for
    // nothing stored and for a failed read.
    if (!db->LoadUserConfigParamBlobInfo(ZIXUAN_BLOB_TYPE, nullptr, size) || size <= 0)
        return 0;
    std::vector<unsigned char> blob(static_cast<std::size_t>(size));
    if (!db->LoadUserConfigParamBlobInfo(ZIXUAN_BLOB_TYPE, blob.data(), size) || size <= 0)
        return 0;
    // The second call may report another size: a smaller one cuts the buffer, a larger one must
    // not add zero bytes that were not read.
    blob.resize(std::min(blob.size(), static_cast<std::size_t>(size)));
    return BlocksFromBlob(blob);
}
