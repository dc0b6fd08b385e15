/*
 * Checks what the program does with its command line, mostly by running the built program and
 * comparing exit code, standard output and log lines, and once by calling ParseConsoleOptions
 * directly. Options that end the program go through RunTessera or straight from Start to Finish. A
 * normal start keeps running, so those tests wait for a log line, send SIGTERM and only then call
 * Finish, which would otherwise block on the open output. Every start has a desktop of its own, so
 * no log or instance lock carries over between cases.
 */
#include "app/ConsoleOptions.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "AppProcess.h"

namespace {

using namespace apptest;

struct RunResult {
    // Finish also reports -1 for a child that did not exit normally, so the default cannot pass
    // for a successful run.
    int nExitCode = -1;
    std::string out;
    std::vector<std::string> logLines; // of the program's own process
};

// Runs the built program (on a desktop of its own) with the given arguments to its end.
RunResult RunTessera(const std::vector<std::string>& args) {
    // Has to outlive the log reading below, because the program folder with the log belongs to it.
    PrivateDesktop desktop;
    Child child = Start(desktop, args);
    RunResult result;
    result.nExitCode = Finish(child, &result.out);
    // Read after Finish, when the process has ended and can add no more lines.
    result.logLines = LogLinesOf(child);
    return result;
}

// Compared with the whole output, so the leading spaces and the closing blank line count as well.
const char kUsage[] = "  Usage: processname[.exe] [--d | --v | --help]\n"
                      "           --d: run this program in normal mode (default is daemon mode);\n"
                      "           --v: view the information of version;\n"
                      "           --help: view the usage;\n"
                      "\n";
const char kWrong[] = "Wrong Parameter Format, use --help to see the usage.\n";

} // namespace

TEST(ConsoleOptionsTest, HelpPrintsTheFourUsageLinesAndEnds) {
    const RunResult run = RunTessera({"--help"});
    EXPECT_EQ(run.nExitCode, 0);
    EXPECT_EQ(run.out, kUsage);
    // A normal start logs "It is starting..." first; no line at all under this process id shows
    // that the option was answered without going that far.
    EXPECT_TRUE(run.logLines.empty());
}

TEST(ConsoleOptionsTest, VersionPrintsTheVersionBlockAndEnds) {
    const RunResult run = RunTessera({"--v"});
    EXPECT_EQ(run.nExitCode, 0);
    // The day is two characters wide and padded with a space, so "Mar  5 2026" fits and "Mar 05
    // 2026" does not.
    const std::regex block("\\*{18} version information \\*{19} \n"
                           "  Build date: (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123]\\d \\d{4}, "
                           "\\d{2}:\\d{2}:\\d{2}\n"
                           "  Version: 2\\.0\\.13 \n"
                           "\n");
    EXPECT_TRUE(std::regex_match(run.out, block)) << run.out;
    EXPECT_TRUE(run.logLines.empty());

    // The date is the program's own build: at or shortly before the moment its file was written, not that
    // of an object the compiler cache kept from an earlier build.
    std::smatch when;
    ASSERT_TRUE(std::regex_search(run.out, when, std::regex("Build date: (\\w{3}) +(\\d+) (\\d{4}), (\\d\\d):(\\d\\d):(\\d\\d)")));
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm built{};
    for (int m = 0; m < 12; ++m)
        if (when[1] == kMonths[m])
            built.tm_mon = m;
    built.tm_mday = std::stoi(when[2]);
    built.tm_year = std::stoi(when[3]) - 1900;
    built.tm_hour = std::stoi(when[4]);
    built.tm_min = std::stoi(when[5]);
    built.tm_sec = std::stoi(when[6]);
    // Lets mktime work out whether daylight saving applied. With 0, a summer build time would come
    // out an hour late and the difference below would be about -3600 seconds.
    built.tm_isdst = -1;
    struct stat file {};
    ASSERT_EQ(stat((kAppDir + "/tessera").c_str(), &file), 0);
    // Positive when the file is newer than the printed time: printed 12:00:00 and written 12:04:10
    // gives 250. The lower bound leaves one second for rounding.
    const double secondsBeforeFile = std::difftime(file.st_mtime, std::mktime(&built));
    EXPECT_GE(secondsBeforeFile, -1.0) << run.out;
    EXPECT_LE(secondsBeforeFile, 30 * 60.0) << run.out; // generated, compiled and linked in one build
}

TEST(ConsoleOptionsTest, OptionsAnswerWithoutADisplay) {
    PrivateDesktop desktop;
    // Empty values remove the variables, the offscreen platform included, so a usage text here
    // shows that the option needs no working display.
    Child child = Start(desktop, {"--help"}, {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    std::string out;
    EXPECT_EQ(Finish(child, &out), 0);
    EXPECT_EQ(out, kUsage);
}

TEST(ConsoleOptionsTest, AnyOtherOptionTextIsAWrongParameter) {
    // Near misses of the valid options: wrong case, a single dash, a trailing space, no dashes,
    // and pairs whose members are each valid alone.
    const std::vector<std::vector<std::string>> cases = {
        {"--x"}, {"--V"}, {"-v"}, {"--help "}, {"--d", "--v"}, {"--v", "--help"}, {"help"},
    };
    for (const auto& args : cases) {
        const RunResult run = RunTessera(args);
        // A wrong parameter also ends with code 0, so only the printed text tells it from a
        // successful option.
        EXPECT_EQ(run.nExitCode, 0) << args[0];
        EXPECT_EQ(run.out, kWrong) << args[0];
        EXPECT_TRUE(run.logLines.empty()) << args[0];
    }
}

TEST(ConsoleOptionsTest, NormalStartsOpenTheDailyLogAtLevelOne) {
    // The last two are links: the scheme is accepted in capitals too, and without the two slashes.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--d"},
        {"qdzep4://rgs?p=abc%2B"},
        {"QDZEP4:rgs"},
    };
    for (const auto& args : cases) {
        const std::string label = args.empty() ? "(none)" : args[0];
        PrivateDesktop desktop;
        Child child = Start(desktop, args);
        // Must stop the test here: Start leaves the pid at 0 on failure, and kill with pid 0 would
        // signal the test's own process group.
        ASSERT_GT(child.pid, 0) << label;
        EXPECT_TRUE(WaitForLog(child, "initinstance 16.1..")) << label;
        kill(child.pid, SIGTERM);
        std::string out;
        // Code 0 means the program handled SIGTERM and exited by itself; being ended by the signal
        // would give -100 - 15 = -115.
        EXPECT_EQ(Finish(child, &out), 0) << label;
        EXPECT_EQ(out, "") << label;
        std::vector<std::string> lines = LogLinesOf(child);
        // Fatal because the first line is read next.
        ASSERT_FALSE(lines.empty()) << label;
        EXPECT_TRUE(std::regex_match(lines[0], std::regex("\\[1\\] \\[0x[0-9a-f]+:0x[0-9a-f]+\\] "
                                                          "\\[\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} \\d{3}\\] "
                                                          "It is starting\\.\\.\\.")))
            << lines[0];
    }
}

TEST(ConsoleOptionsTest, StartUpGoesOnWithoutAnOptionOrWithNormalModeOrAUrl) {
    // Only the count and the second entry differ between these calls; the program name is left
    // empty. A result of 0 means that start-up goes on.
    const char* none[2] = {"", ""};
    EXPECT_EQ(ParseConsoleOptions(1, none), 0);
    const char* normal[2] = {"", "--d"};
    EXPECT_EQ(ParseConsoleOptions(2, normal), 0);
    const char* url[2] = {"", "qdzep4://rgs?lang=1&p=x"};
    EXPECT_EQ(ParseConsoleOptions(2, url), 0);
}

// A terminal started from a link keeps its password out of its command line, which every local user's process list
// shows: once the link is read, /proc/<pid>/cmdline holds the link with the password, the token and an encrypted
// link's ciphertext overwritten, the rest as it came (before, the password stayed there for the whole session).
TEST(ConsoleOptionsTest, ALinksPasswordLeavesTheProcessCommandLine) {
    const struct {
        // Each overwritten value keeps its length, nine stars for the nine characters of the
        // password, while the login name and the language stay readable.
        std::string link, shown;
    } kCases[] = {
        {"qdzep4://rgs?login_name=31000001&pwd=Secret-77&token=0123abcd&lang=en",
         "qdzep4://rgs?login_name=31000001&pwd=*********&token=********&lang=en"},
        {"qdzep4://rgs?0A1B2C3D4E5F60718293A4B5C6D7E8F9", "qdzep4://rgs?********************************"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.link);
        PrivateDesktop desktop;
        Child child = Start(desktop, {c.link});
        ASSERT_GT(child.pid, 0);
        // This line appears once the link has been parsed; reading the command line earlier could
        // still find the password in it.
        EXPECT_TRUE(WaitForLog(child, "ParseParam... bRgsLogin"));
        // Has to happen before the kill, since the entry under /proc goes away with the process.
        // The arguments are separated by NUL bytes, so the file is read as raw bytes to its end.
        std::ifstream in("/proc/" + std::to_string(child.pid) + "/cmdline", std::ios::binary);
        const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        kill(child.pid, SIGTERM);
        EXPECT_EQ(Finish(child), 0);
        // The first NUL ends the program's path; what follows must be exactly the masked link and
        // its own NUL, which also rules out leftover bytes behind it.
        const std::size_t link = line.find('\0');
        ASSERT_NE(link, std::string::npos) << "no command line read";
        EXPECT_EQ(line.substr(link + 1), c.shown + '\0');
    }
}
