/*
 * Gives the program one object in front of three database files: the read-only defaults, the
 * current user's file and the cached trade lists. The load and save methods take m_lock, pick the
 * file, convert names to UTF-8 and pass the work to CLocalDbFile, answering 1 for success and 0
 * for failure. The defaults and the trade file open on first use; the user's file needs OpenDb,
 * and the trade-list calls need InitTradeInfo first to set the store key.
 */
#include "localdb/RudevaVidov.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/PlatformLog.h"
#include "localdb/LocalDbFile.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"

using localdb_detail::CLocalDbFile;

namespace {

// File names inside the base folder (docs/localdb.md).
constexpr const char16_t* kDefaultDbPath = u"DATA/default.db";
constexpr const char16_t* kUsersDir = u"UserData/";
constexpr const char16_t* kUserDbName = u"localdb.db";
constexpr const char16_t* kTradeDbPath = u"UserData/tradeinfo.db";

CRudevaVidov* g_pInstance = nullptr;
CString g_strBaseDirOverride;

std::string Utf8(const CString& s) {
    return CStringToUtf8(s);
}

// The two-call read: size query with a null buffer, copy with a buffer large enough.
int CopyOut(const std::vector<unsigned char>& blob, void* pData, int& nSize) {
    int stored = static_cast<int>(blob.size());
    if (!pData) {
        nSize = stored;
        return 1;
    }
    // For a 100-byte blob, a null buffer sets nSize to 100 and returns 1. A 60-byte buffer also
    // gets nSize 100 but returns 0 with nothing copied; a 200-byte buffer receives 100 bytes and
    // nSize drops to 100.
    if (nSize < stored) {
        nSize = stored;
        return 0;
    }
    // An empty vector's data() may be null, which memcpy must not be given.
    if (stored > 0)
        std::memcpy(pData, blob.data(), blob.size());
    nSize = stored;
    return 1;
}

} // namespace

CRudevaVidov* CRudevaVidov::GetInstance() {
    if (!g_pInstance)
        g_pInstance = new CRudevaVidov(); // owned by the process; freed by ReleaseInstance
    return g_pInstance;
}

// Deleting the object closes its files. Pointers from GetInstance are dead afterwards, and the
// next GetInstance starts without a user database or store key.
void CRudevaVidov::ReleaseInstance() {
    delete g_pInstance;
    g_pInstance = nullptr;
}

void CRudevaVidov::SetBaseDir(const CString& strDir) {
    g_strBaseDirOverride = strDir;
    // File paths are made by appending to this string, so it has to end in a slash. An empty
    // string stays empty and selects the program folder.
    if (!g_strBaseDirOverride.IsEmpty() && g_strBaseDirOverride.Right(1) != u"/")
        g_strBaseDirOverride += u"/";
    if (g_pInstance) {
        // Open files belong to the old folder. The defaults and the trade file reopen on next use,
        // for which m_bDefaultTried must be cleared too; the user's file stays closed until OpenDb
        // is called again.
        std::lock_guard<std::mutex> guard(g_pInstance->m_lock);
        g_pInstance->m_pDefault.reset();
        g_pInstance->m_bDefaultTried = false;
        g_pInstance->m_pUser.reset();
        g_pInstance->m_pTrade.reset();
    }
}

CRudevaVidov::CRudevaVidov() = default;
CRudevaVidov::~CRudevaVidov() = default;

CString CRudevaVidov::BaseDir() const {
    return g_strBaseDirOverride.IsEmpty() ? GetProgramDir() : g_strBaseDirOverride;
}

// Opens the file at most once, so a missing one is logged once and not on each load. The caller
// must hold m_lock; this method cannot take it, because std::mutex is not recursive.
CLocalDbFile* CRudevaVidov::DefaultPart() {
    if (!m_bDefaultTried) {
        m_bDefaultTried = true;
        auto file = std::make_unique<CLocalDbFile>();
        if (file->Open(ResolvePathNative(BaseDir() + kDefaultDbPath), true))
            m_pDefault = std::move(file);
    }
    return m_pDefault.get();
}

// The caller holds m_lock. Unlike DefaultPart, a failed open is tried again on the next call.
CLocalDbFile* CRudevaVidov::TradePart() {
    if (!m_pTrade) {
        CString dir = BaseDir() + kUsersDir;
        // SQLite creates a missing file but not its folder. If the folder cannot be made, the Open
        // below fails.
        CreateDirectory(dir);
        auto file = std::make_unique<CLocalDbFile>();
        if (!file->Open(ResolvePathNative(BaseDir() + kTradeDbPath), false))
            return nullptr;
        m_pTrade = std::move(file);
    }
    return m_pTrade.get();
}

CString CRudevaVidov::UserDbPath(const CString& strName) const {
    return BaseDir() + kUsersDir + strName + u"/" + kUserDbName;
}

int CRudevaVidov::OpenDb(const CString& strName) {
    std::lock_guard<std::mutex> guard(m_lock);
    // The previous user's file is closed before anything is checked, so a failed call never leaves
    // saves going to the wrong user.
    m_pUser.reset();
    if (!IsSafeFolderName(strName)) {
        PlatformLogAt(1, "localdb: refused the database name \"%s\"", Utf8(strName).c_str());
        m_strUserName.Empty();
        return 0;
    }
    // Kept even if the open below fails, and after CloseDb, so DelUserDb can still find the file.
    m_strUserName = strName;
    CString folder = BaseDir() + kUsersDir + strName;
    if (!CreateDirectory(folder)) {
        PlatformLogAt(1, "localdb: cannot create the folder %s", Utf8(folder).c_str());
        return 0;
    }
    auto file = std::make_unique<CLocalDbFile>();
    if (!file->Open(ResolvePathNative(UserDbPath(strName)), false))
        return 0;
    m_pUser = std::move(file);
    return 1;
}

int CRudevaVidov::CloseDb() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_pUser.reset();
    return 1;
}

int CRudevaVidov::DelUserDb() {
    std::lock_guard<std::mutex> guard(m_lock);
    // The connection is closed before its file is removed.
    m_pUser.reset();
    // The name was checked when it was opened; check again so that nothing outside the users' folder is touched.
    if (!IsSafeFolderName(m_strUserName))
        return 0;
    std::string path = ResolvePathNative(UserDbPath(m_strUserName));
    std::error_code ec;
    bool removed = std::filesystem::remove(path, ec);
    // A journal left behind could be applied to a new database of the same name. The user's folder
    // itself stays.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        std::filesystem::remove(path + suffix, ec);
    if (removed)
        PlatformLogAt(1, "localdb: deleted the database of %s", Utf8(m_strUserName).c_str());
    return removed ? 1 : 0;
}

// 0 means either no blob or too small a buffer; only the second case changes nSize, to the size
// needed.
int CRudevaVidov::LoadDefaultConfigParamBlobInfo(int nType, void* pData, int& nSize) {
    std::lock_guard<std::mutex> guard(m_lock);
    CLocalDbFile* part = DefaultPart();
    std::vector<unsigned char> blob;
    if (!part || !part->GetConfigBlob(nType, blob))
        return 0;
    return CopyOut(blob, pData, nSize);
}

int CRudevaVidov::LoadUserConfigParamBlobInfo(int nType, void* pData, int& nSize) {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<unsigned char> blob;
    // m_pUser is null until OpenDb succeeds, and the user calls then return 0.
    if (!m_pUser || !m_pUser->GetConfigBlob(nType, blob))
        return 0;
    return CopyOut(blob, pData, nSize);
}

int CRudevaVidov::SavUserConfigParamBlobInfo(int nType, const void* pData, int nSize) {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_pUser && m_pUser->PutConfigBlob(nType, pData, nSize) ? 1 : 0;
}

namespace {

// The list is emptied first, so a failure leaves no old entries in it. A type with no layouts is a
// success: 1 with an empty list.
int FillList(CLocalDbFile* part, int nType, CLayoutInfoList& lst) {
    lst.clear();
    std::vector<localdb_detail::LayoutRow> rows;
    if (!part || !part->ListLayouts(nType, rows))
        return 0;
    for (const auto& row : rows)
        lst.push_back(_LayoutInfo{Utf8ToCString(row.name), row.id, row.extra});
    return 1;
}

} // namespace

int CRudevaVidov::LoadDefaultAllLayoutBlobInfo(int nType, CLayoutInfoList& lst) {
    std::lock_guard<std::mutex> guard(m_lock);
    return FillList(DefaultPart(), nType, lst);
}

int CRudevaVidov::LoadUserAllLayoutBlobInfo(int nType, CLayoutInfoList& lst) {
    std::lock_guard<std::mutex> guard(m_lock);
    return FillList(m_pUser.get(), nType, lst);
}

int CRudevaVidov::SaveUserAllLayoutBlobInfo(int nType, const CLayoutInfoList& lst) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_pUser)
        return 0;
    std::vector<localdb_detail::LayoutRow> rows;
    // The order of lst becomes the stored order. Only names and the two integers go in; blobs are
    // saved one by one through SavUserLayoutBlobInfo.
    for (const auto& info : lst)
        rows.push_back(localdb_detail::LayoutRow{Utf8(info.strName), info.nId, info.nExtra});
    return m_pUser->SaveLayoutList(nType, rows) ? 1 : 0;
}

int CRudevaVidov::LoadDefaultLayoutBlobInfo(int nType, const CString& strName, void* pData, int& nSize) {
    std::lock_guard<std::mutex> guard(m_lock);
    CLocalDbFile* part = DefaultPart();
    std::vector<unsigned char> blob;
    if (!part || !part->GetLayoutBlob(nType, Utf8(strName), blob))
        return 0;
    return CopyOut(blob, pData, nSize);
}

int CRudevaVidov::LoadUserLayoutBlobInfo(int nType, const CString& strName, void* pData, int& nSize) {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<unsigned char> blob;
    if (!m_pUser || !m_pUser->GetLayoutBlob(nType, Utf8(strName), blob))
        return 0;
    return CopyOut(blob, pData, nSize);
}

int CRudevaVidov::SavUserLayoutBlobInfo(int nType, const CString& strName, int nId, int nExtra, const void* pData,
                                        int nSize) {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_pUser && m_pUser->PutLayoutBlob(nType, Utf8(strName), nId, nExtra, pData, nSize) ? 1 : 0;
}

// Also 0 when no layout has that name.
int CRudevaVidov::DelUserLayoutBlobInfo(int nType, const CString& strName) {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_pUser && m_pUser->DeleteLayoutBlob(nType, Utf8(strName)) ? 1 : 0;
}

int CRudevaVidov::InitTradeInfo(const CString& strServerIniPath) {
    std::lock_guard<std::mutex> guard(m_lock);
    // The path only names the store (it is a key, never opened): one spelling per file whatever its separators
    // and letter case.
    CString key = strServerIniPath;
    key.Replace(u'\\', u'/');
    key.MakeLower();
    // For example, C:\Feed\Server.ini and c:/feed/server.ini both give c:/feed/server.ini. The key
    // is set before the file is opened, so if that fails, later loads and saves can still try
    // again.
    m_strTradeStore = Utf8(key);
    return TradePart() ? 1 : 0;
}

// nType and nGroupId choose the list. With pData null the call fills in the tag fields and the
// length, which tells the caller how large a buffer to bring.
int CRudevaVidov::LoadTradeInfoBlobInfo1(tagTradeInfoDB* pInfo) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!pInfo || m_strTradeStore.empty())
        return 0;
    CLocalDbFile* part = TradePart();
    localdb_detail::TradeListRow row;
    if (!part || !part->GetTradeList(m_strTradeStore, pInfo->nType, pInfo->nGroupId, row))
        return 0;
    std::uint32_t stored = static_cast<std::uint32_t>(row.data.size());
    if (pInfo->pData) {
        // nLength is the buffer's capacity on entry. With 500 bytes stored and a capacity of 300
        // the call returns 0 and leaves the record as it was; the needed size is not reported
        // here, unlike in CopyOut.
        if (pInfo->nLength < stored)
            return 0;
        if (stored > 0)
            std::memcpy(pInfo->pData, row.data.data(), stored);
    }
    pInfo->nCrc = row.crc;
    pInfo->nCompressed = row.compressed;
    pInfo->nLength = stored;
    pInfo->nListId = row.listId;
    pInfo->nVersion = row.version;
    pInfo->nReserved = 0;
    return 1;
}

int CRudevaVidov::SaveTradeInfoBlobInfo1(const tagTradeInfoDB* pInfo) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Null data is accepted with length 0 and stores an empty list.
    if (!pInfo || m_strTradeStore.empty() || (pInfo->nLength > 0 && !pInfo->pData))
        return 0;
    CLocalDbFile* part = TradePart();
    if (!part)
        return 0;
    localdb_detail::TradeListRow row;
    row.crc = pInfo->nCrc;
    row.compressed = pInfo->nCompressed;
    row.listId = pInfo->nListId;
    row.version = pInfo->nVersion;
    row.data.assign(pInfo->pData, pInfo->pData + pInfo->nLength);
    return part->PutTradeList(m_strTradeStore, pInfo->nType, pInfo->nGroupId, row) ? 1 : 0;
}

// The record goes into the open user's file, under strName as its key.
int CRudevaVidov::SaveUserHandInfo(const CString& strName, int nLots, double dAmount) {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_pUser && m_pUser->PutHandInfo(Utf8(strName), nLots, dAmount) ? 1 : 0;
}
