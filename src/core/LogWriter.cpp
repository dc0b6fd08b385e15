#include "core/LogWriter.h"

#include <cstdio>

#include "core/AppDir.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/SystemTime.h"

std::atomic<int> g_nLogLevel{0};
CString g_strLogPath;
CMyCriticalSection g_csLog;

namespace {
// Capacity of one line in UTF-16 units: prefix, message, line feed and terminator.
constexpr int kLineCapacity = 3072;
// Capacity of the log file's path, terminator included.
constexpr int kPathCapacity = 1024;

bool IsHighSurrogate(char16_t ch) {
    return ch >= 0xD800 && ch <= 0xDBFF;
}
} // namespace

bool SetLogFileName(const char16_t* pszName) {
    if (!pszName)
        return false;
    const CString strName(pszName);
    if (strName.Find(u'.') < 0)
        return false;
    const CString strPath = GetAppDir() + u"log/" + strName;
    if (strPath.GetLength() >= kPathCapacity)
        return false;
    CMyLock lock(&g_csLog);
    g_strLogPath = strPath;
    return true;
}

namespace log_writer_detail {

void AppendLine(int nLevel, const CString& strMessage) {
    CMyLock lock(&g_csLog);
    FILE* pFile = std::fopen(ResolvePathNative(g_strLogPath).c_str(), "a");
    if (!pFile)
        return;

    SYSTEMTIME st;
    GetLocalTime(&st);
    CString strLine;
    strLine.Format(u"[%d] [0x%x:0x%x] [%d-%02d-%02d %02d:%02d:%02d %03d] ", nLevel, GetCurrentProcessId(),
                   GetCurrentThreadId(), st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond,
                   st.wMilliseconds);

    // Room for the message: the line feed and the terminator take the last two units.
    int nRoom = kLineCapacity - 2 - strLine.GetLength();
    if (nRoom < 0)
        nRoom = 0;
    if (strMessage.GetLength() <= nRoom) {
        strLine += strMessage;
    } else {
        int nKeep = nRoom;
        if (nKeep > 0 && IsHighSurrogate(strMessage.GetAt(nKeep - 1)))
            --nKeep; // don't leave half a character at the cut
        strLine += strMessage.Left(nKeep);
    }
    strLine += u'\n';

    // The brand: the first "QD" of the whole line becomes "RL", further ones stay.
    const int nBrand = strLine.Find(u"QD");
    if (nBrand >= 0) {
        strLine.SetAt(nBrand, u'R');
        strLine.SetAt(nBrand + 1, u'L');
    }

    const std::string utf8 = CStringToUtf8(strLine);
    std::fwrite(utf8.data(), 1, utf8.size(), pFile);
    std::fclose(pFile);
}

} // namespace log_writer_detail
