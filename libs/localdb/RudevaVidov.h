#pragma once

// The local database: typed blobs and named layout blobs in two parts that never mix, the default part shipped
// in the program folder (DATA/default.db, built from text sources at build time) and the user's part
// (UserData/<user>/localdb.db), plus the cached symbol and trading-time lists of each server set
// (UserData/tradeinfo.db). SQLite underneath; docs/localdb.md gives the files and their tables.
//
// What callers rely on:
// - a missing blob gives the result 0;
// - the two-call read: a null buffer asks for the size (and whether the blob exists), a buffer of that size
//   receives exactly the stored bytes;
// - a save replaces the previous blob atomically (a crash in the middle leaves the old one) and survives restarts;
// - a damaged database file is moved aside, logged and replaced by an empty one.
// All results are non-zero on success. The object is process-wide; calls are serialised by its lock.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/String.h"
#include "platform/Types.h"

namespace localdb_detail {
class CLocalDbFile;
}

// Blob types (the first argument of every blob call). Plain integers are accepted too.
enum E_DB_CONFIG_TYPE : int {
    DB_CONFIG_LAYOUT_PAGE = 1,       // default: the system page; user: layout pages by name
    DB_CONFIG_COLOR_SCHEME = 2,      // layouts by name: one colour scheme, 60 COLORREF (240 bytes)
    DB_CONFIG_FONTS = 3,             // 10 LOGFONTW of 92 bytes (920 bytes)
    DB_CONFIG_INT_SETTINGS = 4,      // 50 integers (200 bytes)
    DB_CONFIG_TEXT_SLOTS = 5,        // 20 text slots of 512 ANSI bytes (10240 bytes)
    DB_CONFIG_FULLSCREEN_HINT = 6,   // layout "fullscreen": the full-screen hint choice as text in 128 bytes
    DB_CONFIG_WATCH_LIST = 100,      // the watch-list blocks
    DB_CONFIG_HOT_KEYS = 101,        // 124-byte hot-key records
    DB_CONFIG_USER_DB_VERSION = 105, // one 32-bit integer
    DB_CONFIG_PERIODS = 106,         // 8 bytes per K-line period
    DB_CONFIG_COLUMNS_FIRST = 108,   // report-column layouts 108 ... 113
    DB_CONFIG_COLUMNS_LAST = 113,
};

// One element of a layout list. The record has three fields; the callers name the second and third by what
// they use them for:
// - colour schemes (type 2): nId is the theme the scheme belongs to (0 dark, 1 light), nExtra a free value;
// - layout pages (type 1): nId is the page's order in the page list, nExtra its default flag (1 = the page shown
//   at start-up).
// The library stores both integers as given and gives them back unchanged.
struct _LayoutInfo {
    CString strName;
    int nId = 0;    // "id" / the page order
    int nExtra = 0; // "extra" / the default flag
};
typedef std::vector<_LayoutInfo> CLayoutInfoList;

// A cached symbol or trading-time list, as the session controller hands it over and gets it back. The original
// record was a 40-byte packed struct holding a pointer; here it is a plain struct whose fields are stored one by
// one (its memory is never copied). pData is the caller's buffer (null when only the other fields are wanted).
struct tagTradeInfoDB {
    std::int32_t nType = 0;        // 0 symbol list, 1 trading-time list
    std::uint32_t nCrc = 0;        // CRC-32 of the uncompressed list bytes
    std::uint16_t nCompressed = 0; // 1 when the bytes are zlib-compressed
    BYTE* pData = nullptr;         // the list bytes (the caller's buffer)
    std::uint32_t nLength = 0;     // byte count of pData
    std::uint16_t nListId = 0;     // list id of the list-version notice
    std::uint64_t nVersion = 0;    // list version of the list-version notice
    std::uint32_t nGroupId = 0;    // the login group
    std::uint32_t nReserved = 0;   // zero
};

class CRudevaVidov {
public:
    // The process-wide object (created on first use; never null).
    static CRudevaVidov* GetInstance();
    // Closes every file and deletes the object; the next GetInstance makes a new one. Called once at exit.
    static void ReleaseInstance();
    // The folder that holds DATA/ and UserData/ (with or without a trailing '/'): the program folder unless set.
    // Tests and tools point it elsewhere; changing it closes every open file.
    static void SetBaseDir(const CString& strDir);

    // Opens the user's database, named after the login account; closes a previously opened one first. Refuses
    // (result 0, nothing touched) a name that is not a safe folder name.
    int OpenDb(const CString& strName);
    // Closes the user's database (the name is kept for DelUserDb). Returns 1.
    int CloseDb();
    // Deletes the database file of the user last opened (closing it first); the user's other files stay.
    int DelUserDb();

    // Configuration blobs. Load: with pData null sets nSize to the blob's size; with a buffer copies the blob when
    // nSize is at least its size, and sets nSize to the bytes copied. Result 0 when the blob is missing (or the
    // buffer too small: nSize then holds the size needed and nothing is copied).
    int LoadDefaultConfigParamBlobInfo(int nType, void* pData, int& nSize);
    int LoadUserConfigParamBlobInfo(int nType, void* pData, int& nSize);
    int SavUserConfigParamBlobInfo(int nType, const void* pData, int nSize);

    // Layout lists: the list is emptied and filled in the stored order. Result 0 when the part cannot be read.
    int LoadDefaultAllLayoutBlobInfo(int nType, CLayoutInfoList& lst);
    int LoadUserAllLayoutBlobInfo(int nType, CLayoutInfoList& lst);
    // Writes the list's order and both integers of each element back.
    int SaveUserAllLayoutBlobInfo(int nType, const CLayoutInfoList& lst);

    // Layout blobs by name; the two-call read as above.
    int LoadDefaultLayoutBlobInfo(int nType, const CString& strName, void* pData, int& nSize);
    int LoadUserLayoutBlobInfo(int nType, const CString& strName, void* pData, int& nSize);
    int SavUserLayoutBlobInfo(int nType, const CString& strName, int nId, int nExtra, const void* pData, int nSize);
    int DelUserLayoutBlobInfo(int nType, const CString& strName);

    // Cached trade lists. InitTradeInfo selects the lists of one server set (its configuration file path).
    int InitTradeInfo(const CString& strServerIniPath);
    // With pData null: non-zero when a list of the record's type and group is stored; fills every field but pData.
    // With a buffer of nLength bytes (at least the stored length): also copies the bytes.
    int LoadTradeInfoBlobInfo1(tagTradeInfoDB* pInfo);
    // Keeps the record's fields and a copy of its bytes under its type and group, replacing the previous copy.
    int SaveTradeInfoBlobInfo1(const tagTradeInfoDB* pInfo);

    // The user's lot record (name, lots, amount) in the user's database.
    int SaveUserHandInfo(const CString& strName, int nLots, double dAmount);

private:
    CRudevaVidov();
    ~CRudevaVidov();
    CRudevaVidov(const CRudevaVidov&) = delete;
    CRudevaVidov& operator=(const CRudevaVidov&) = delete;

    CString BaseDir() const;
    localdb_detail::CLocalDbFile* DefaultPart();
    localdb_detail::CLocalDbFile* TradePart();
    CString UserDbPath(const CString& strName) const;

    std::mutex m_lock; // guards everything below; every public call takes it
    CString m_strBaseDir;
    std::unique_ptr<localdb_detail::CLocalDbFile> m_pDefault;
    bool m_bDefaultTried = false;
    std::unique_ptr<localdb_detail::CLocalDbFile> m_pUser;
    CString m_strUserName;
    std::unique_ptr<localdb_detail::CLocalDbFile> m_pTrade;
    std::string m_strTradeStore;
};
