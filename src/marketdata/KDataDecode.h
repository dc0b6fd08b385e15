#pragma once

// KDataDecode: the start-up clean of the history-bar cache. The market-data libraries keep history bars in cache
// files "K_*" under <program folder>/KData/Real and KData/Demo; every file that still holds a bar 180 days old or
// older is deleted so that the libraries fetch fresh history for it. The cleaner only reads and deletes, never
// writes, and touches nothing outside those two folders: links are not followed and other entries are skipped.
//
// Cache file (little-endian, packed): a 52-byte header whose uint16 at +40 is the section count; then the
// sections, each a 20-byte header whose uint32 at +16 is its bar count, followed by its 36-byte bars whose first
// field is the bar time (uint32, seconds since 1970).

#include <list>

#include "platform/String.h"
#include "platform/SystemTime.h"

// The age from which a cached bar is stale: 180 days.
constexpr long long KDATA_MAX_AGE = 15552000;

class KDataDecode {
public:
    // The cache folder (the program folder's KData).
    void SetDirectory(const CString& strDir) { m_strDir = strDir; }
    // Cleans the real folder, then the demo folder.
    void ClearOldFiles();
    // Appends the names (without folder) of the cache files of the real or demo folder; a missing folder gives
    // none.
    void ListFiles(bool bReal, std::list<CString>* pList) const;
    // True when the file holds a bar KDATA_MAX_AGE seconds old or older. An unreadable file or a damaged header
    // is logged and counts as not stale; a cut file is read up to its last whole bar.
    bool DecodeFile(bool bReal, const CString& strName) const;

private:
    CString FolderPath(bool bReal) const;
    CString m_strDir;
};

// Seconds since 1970 of a local calendar time.
long long SystemTimeToTime(const SYSTEMTIME& st);
