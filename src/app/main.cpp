#include <string>

#include "app/ConsoleOptions.h"
#include "core/LogWriter.h"
#include "platform/Encoding.h"
#include "platform/SystemTime.h"

namespace {
// The command line after the program name, as one ANSI text of at most 127 bytes.
constexpr std::size_t kMaxCommandLineBytes = 127;

std::string AnsiCommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    std::string ansi = CStringToAnsi(Utf8ToCString(line));
    if (ansi.size() > kMaxCommandLineBytes)
        ansi.resize(kMaxCommandLineBytes);
    return ansi;
}

// The day's log: named after the start date, level 1 until the login click.
void OpenDailyLog() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    CString strName;
    strName.Format(u"%d-%d-%d.txt", st.wYear, st.wMonth, st.wDay);
    SetLogFileName(strName);
    g_nLogLevel = 1;
    WriteLog(1, u"It is starting...");
}
} // namespace

int main(int argc, char** argv) {
    const std::string commandLine = AnsiCommandLine(argc, argv);
    const char* entries[2] = {"", commandLine.c_str()};
    if (ParseConsoleOptions(argc, entries) == 1)
        return 0; // a console option was handled: the program ends here
    OpenDailyLog();
    return 0;
}
