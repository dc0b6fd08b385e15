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

// The message as one line: line ends at its end are dropped (the writer ends the line), every other control
// character is written as an escape (\n, \r, \t, \xNN), so that text from a server or a user (a name holding a
// line feed) can never make a line of its own.
CString OneLine(const CString& strMessage) {
    int nEnd = strMessage.GetLength();
    while (nEnd > 0 && (strMessage.GetAt(nEnd - 1) == u'\n' || strMessage.GetAt(nEnd - 1) == u'\r'))
        --nEnd;
    bool bPlain = true;
    for (int i = 0; i < nEnd && bPlain; ++i)
        bPlain = strMessage.GetAt(i) >= 0x20 && strMessage.GetAt(i) != 0x7F;
    if (bPlain)
        return nEnd == strMessage.GetLength() ? strMessage : strMessage.Left(nEnd);
    CString out;
    for (int i = 0; i < nEnd; ++i) {
        const char16_t ch = strMessage.GetAt(i);
        if (ch >= 0x20 && ch != 0x7F) {
            out += ch;
        } else if (ch == u'\n') {
            out += u"\\n";
        } else if (ch == u'\r') {
            out += u"\\r";
        } else if (ch == u'\t') {
            out += u"\\t";
        } else {
            CString hex;
            hex.Format(u"\\x%02X", static_cast<unsigned>(ch));
            out += hex;
        }
    }
    return out;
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

void AppendLine(int nLevel, const CString& strRawMessage) {
    const CString strMessage = OneLine(strRawMessage);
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
