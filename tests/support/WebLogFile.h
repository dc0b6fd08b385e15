/*
 * Swaps the global log path and level under the log's lock and puts the saved values back on
 * destruction, so objects that overlap must be destroyed in reverse order of creation.
 */
#pragma once

// Sends the program's log lines to a file of the test's own while it lives (level 1 and up), and reads it back.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/LogWriter.h"
#include "platform/Encoding.h"

class WebLogFile {
public:
    explicit WebLogFile(int nLevel = 5) {
        // The process id keeps test processes running at once apart, the counter the objects
        // within one process.
        m_path = std::filesystem::temp_directory_path() /
                 ("web-test-log-" + std::to_string(::getpid()) + "-" + std::to_string(Counter()++) + ".txt");
        CMyLock lock(&g_csLog);
        m_saved = g_strLogPath;
        g_strLogPath = Utf8ToCString(m_path.string());
        m_savedLevel = g_nLogLevel;
        g_nLogLevel = nLevel;
    }
    ~WebLogFile() {
        {
            CMyLock lock(&g_csLog);
            g_strLogPath = m_saved;
            g_nLogLevel = m_savedLevel;
        }
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove(m_path, ec);
    }
    WebLogFile(const WebLogFile&) = delete;
    WebLogFile& operator=(const WebLogFile&) = delete;

    std::string Text() const {
        CMyLock lock(&g_csLog);
        std::ifstream in(m_path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    static int& Counter() {
        static int counter = 0;
        return counter;
    }
    std::filesystem::path m_path;
    CString m_saved;
    int m_savedLevel = 0;
};
