/*
 * Checks the crash reporter from outside the crashing process. For each signal, a forked child
 * installs the reporter, sets its options and dies, while the parent waits, then reads and deletes
 * the report file. The test then compares the wait status and the report text with what the child
 * was given.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "crashreport/CrashReport.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "support/Sanitizers.h"

namespace fs = std::filesystem;

namespace {

// Starts a child that installs the reporter as start-up does and then dies by sig; returns the child's status and
// the report it left in the program folder's log/.
void CrashChild(int sig, int& status, std::string& report) {
    fs::path logDir = fs::path(ResolvePathNative(GetProgramDir())) / "log";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        Install(0, "support@example.invalid", "error report");
        SetReportOptions(CRASH_OPTION_TITLE, Utf16ToAnsi(u"错误报告").c_str());
        SetReportOptions(CRASH_OPTION_BACKTRACE, 1);
        SetReportOptions(CRASH_OPTION_PRODUCT, "ZEP4");
        if (sig == SIGSEGV) {
            // A real invalid write (the pointer's value is unknown to the compiler).
            volatile int* volatile nowhere = nullptr;
            *nowhere = 1;
        } else if (sig == SIGABRT) {
            abort();
        } else {
            raise(sig);
        }
        // Ends a child that outlived its signal, which would otherwise return into the test body
        // and run the parent's loop. Exit code 0 then fails the WIFSIGNALED check.
        _exit(0); // not reached
    }
    // Waiting first means the child has finished writing before the folder is scanned.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The closing dash keeps pid 12 from matching a file that starts with "crash-123-".
    std::string prefix = "crash-" + std::to_string(pid) + "-";
    for (const auto& entry : fs::directory_iterator(logDir)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            report = text.str();
            fs::remove(entry.path());
        }
    }
}

TEST(CrashReport, AFatalSignalLeavesAReportWithABacktraceAndEndsTheProcessBySameSignal) {
    if (kAddressSanitizer || kThreadSanitizer)
        GTEST_SKIP() << "the sanitizers install their own handlers for these signals and report the deliberate fault "
                        "themselves, before the crash reporter can";
    for (int sig : {SIGSEGV, SIGFPE, SIGABRT}) {
        // A failed ASSERT inside CrashChild only returns from that function; a status still at 0
        // reads as a normal exit, so the WIFSIGNALED check stops the test.
        int status = 0;
        std::string report;
        CrashChild(sig, status, report);
        ASSERT_TRUE(WIFSIGNALED(status)) << sig;
        EXPECT_EQ(WTERMSIG(status), sig);
        ASSERT_FALSE(report.empty()) << "no report for signal " << sig;
        EXPECT_EQ(report.rfind("错误报告\n", 0), 0u) << report;
        EXPECT_NE(report.find("product: ZEP4"), std::string::npos);
        EXPECT_NE(report.find("subject: error report"), std::string::npos);
        EXPECT_NE(report.find("signal: " + std::to_string(sig)), std::string::npos);
        std::size_t trace = report.find("backtrace:\n");
        ASSERT_NE(trace, std::string::npos);
        // At least a few frames, each naming its module and address.
        int frames = 0;
        // 11 is the length of "backtrace:\n", so counting starts at the first line after the
        // heading.
        std::istringstream lines(report.substr(trace + 11));
        for (std::string line; std::getline(lines, line);)
            frames += line.find("[0x") != std::string::npos ? 1 : 0;
        EXPECT_GE(frames, 3) << report;
    }
}

} // namespace
