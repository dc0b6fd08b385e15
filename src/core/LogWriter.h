#pragma once

// The daily log: one line per call, "[level] [0xpid:0xtid] [yyyy-mm-dd hh:mm:ss mmm] message", appended
// to log/<start date>.txt in the program folder. A line is written only when its level is not above
// g_nLogLevel (levels 1 to 5, 1 the most important). Every thread may call WriteLog; the lines of
// different threads never mix, and g_csLog is always the innermost lock taken.
//
// The file is UTF-8. A line holds at most 3,072 UTF-16 units with its line feed and terminator; a longer
// message is cut at the end so that the prefix, the message and the line feed fit (a character is never
// split in half).

#include <atomic>

#include "core/MySyncObject.h"
#include "platform/String.h"

// Highest level still written; 0 at load (nothing is written). Set at start-up and at the login click.
extern std::atomic<int> g_nLogLevel;
// Full path of the log file; empty at load (no file can be opened). Guarded by g_csLog.
extern CString g_strLogPath;
// Serialises every write of a log line.
extern CMyCriticalSection g_csLog;

// Sets g_strLogPath to the program folder + "log/" + pszName. false, and no change, when the name is null,
// holds no dot, or the path would not fit in 1,024 characters.
bool SetLogFileName(const char16_t* pszName);

namespace log_writer_detail {
// Appends the prefixed line for an already formatted message (the message is never used as a format).
void AppendLine(int nLevel, const CString& strMessage);
} // namespace log_writer_detail

// Formats the message with the wide printf dialect (CString::Format) and appends one line. Returns at once,
// without locking, when nLevel is above g_nLogLevel. The writer never creates the log folder: when the file
// cannot be opened the line is dropped.
template <class... Args> void WriteLog(int nLevel, const char16_t* pszFormat, const Args&... args) {
    if (nLevel > g_nLogLevel.load(std::memory_order_relaxed) || !pszFormat)
        return;
    CString strMessage;
    strMessage.Format(pszFormat, args...);
    log_writer_detail::AppendLine(nLevel, strMessage);
}
