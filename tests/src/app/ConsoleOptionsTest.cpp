#include "app/ConsoleOptions.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "AppProcess.h"
#include "platform/SystemTime.h"

extern char** environ;

namespace {

const std::string kAppDir = TESSERA_APP_DIR;

struct RunResult {
    int nExitCode = -1;
    std::string out;
    pid_t pid = 0;
};

// Runs the built program with the given arguments and collects its standard output.
RunResult RunTessera(const std::vector<std::string>& args) {
    RunResult result;
    int fds[2];
    if (pipe(fds) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);

    const std::string program = kAppDir + "/tessera";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int rc = posix_spawn(&result.pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc == 0) {
        char buffer[4096];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof(buffer))) > 0;)
            result.out.append(buffer, static_cast<std::size_t>(n));
        int status = 0;
        if (waitpid(result.pid, &status, 0) == result.pid && WIFEXITED(status))
            result.nExitCode = WEXITSTATUS(status);
    }
    close(fds[0]);
    return result;
}

std::string TodaysLogFile() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return kAppDir + "/log/" + std::to_string(st.wYear) + "-" + std::to_string(st.wMonth) + "-" +
           std::to_string(st.wDay) + ".txt";
}

// The lines of today's log (and of yesterday's, should the test straddle midnight) written by process pid.
std::vector<std::string> LogLinesOf(pid_t pid, const std::string& file) {
    std::ostringstream hex;
    hex << std::hex << pid;
    const std::string marker = "] [0x" + hex.str() + ":";
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.find(marker) != std::string::npos)
            lines.push_back(line);
    return lines;
}

const char kUsage[] = "  Usage: processname[.exe] [--d | --v | --help]\n"
                      "           --d: run this program in normal mode (default is daemon mode);\n"
                      "           --v: view the information of version;\n"
                      "           --help: view the usage;\n"
                      "\n";
const char kWrong[] = "Wrong Parameter Format, use --help to see the usage.\n";

} // namespace

TEST(ConsoleOptionsTest, HelpPrintsTheFourUsageLinesAndEnds) {
    const std::string logFile = TodaysLogFile();
    const RunResult run = RunTessera({"--help"});
    EXPECT_EQ(run.nExitCode, 0);
    EXPECT_EQ(run.out, kUsage);
    EXPECT_TRUE(LogLinesOf(run.pid, logFile).empty());
}

TEST(ConsoleOptionsTest, VersionPrintsTheVersionBlockAndEnds) {
    const std::string logFile = TodaysLogFile();
    const RunResult run = RunTessera({"--v"});
    EXPECT_EQ(run.nExitCode, 0);
    const std::regex block("\\*{18} version information \\*{19} \n"
                           "  Build date: (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123]\\d \\d{4}, "
                           "\\d{2}:\\d{2}:\\d{2}\n"
                           "  Version: 2\\.0\\.13 \n"
                           "\n");
    EXPECT_TRUE(std::regex_match(run.out, block)) << run.out;
    EXPECT_TRUE(LogLinesOf(run.pid, logFile).empty());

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
    built.tm_isdst = -1;
    struct stat file {};
    ASSERT_EQ(stat((kAppDir + "/tessera").c_str(), &file), 0);
    const double secondsBeforeFile = std::difftime(file.st_mtime, std::mktime(&built));
    EXPECT_GE(secondsBeforeFile, -1.0) << run.out;
    EXPECT_LE(secondsBeforeFile, 30 * 60.0) << run.out; // generated, compiled and linked in one build
}

TEST(ConsoleOptionsTest, OptionsAnswerWithoutADisplay) {
    apptest::Child child =
        apptest::Start({"--help"}, {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    std::string out;
    EXPECT_EQ(apptest::Finish(child, &out), 0);
    EXPECT_EQ(out, kUsage);
}

TEST(ConsoleOptionsTest, AnyOtherOptionTextIsAWrongParameter) {
    const std::vector<std::vector<std::string>> cases = {
        {"--x"}, {"--V"}, {"-v"}, {"--help "}, {"--d", "--v"}, {"--v", "--help"}, {"help"},
    };
    for (const auto& args : cases) {
        const std::string logFile = TodaysLogFile();
        const RunResult run = RunTessera(args);
        EXPECT_EQ(run.nExitCode, 0) << args[0];
        EXPECT_EQ(run.out, kWrong) << args[0];
        EXPECT_TRUE(LogLinesOf(run.pid, logFile).empty()) << args[0];
    }
}

TEST(ConsoleOptionsTest, NormalStartsOpenTheDailyLogAtLevelOne) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--d"},
        {"qdzep4://rgs?p=abc%2B"},
        {"QDZEP4:rgs"},
    };
    for (const auto& args : cases) {
        const std::string label = args.empty() ? "(none)" : args[0];
        apptest::PrivateDesktop desktop;
        apptest::Child child = apptest::Start(args, desktop.Env());
        ASSERT_GT(child.pid, 0) << label;
        EXPECT_TRUE(apptest::WaitForLog(child.pid, "initinstance 16.1..")) << label;
        kill(child.pid, SIGTERM);
        std::string out;
        EXPECT_EQ(apptest::Finish(child, &out), 0) << label;
        EXPECT_EQ(out, "") << label;
        std::vector<std::string> lines = LogLinesOf(child.pid, TodaysLogFile());
        ASSERT_FALSE(lines.empty()) << label;
        EXPECT_TRUE(std::regex_match(lines[0], std::regex("\\[1\\] \\[0x[0-9a-f]+:0x[0-9a-f]+\\] "
                                                          "\\[\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} \\d{3}\\] "
                                                          "It is starting\\.\\.\\.")))
            << lines[0];
    }
}

TEST(ConsoleOptionsTest, StartUpGoesOnWithoutAnOptionOrWithNormalModeOrAUrl) {
    const char* none[2] = {"", ""};
    EXPECT_EQ(ParseConsoleOptions(1, none), 0);
    const char* normal[2] = {"", "--d"};
    EXPECT_EQ(ParseConsoleOptions(2, normal), 0);
    const char* url[2] = {"", "qdzep4://rgs?lang=1&p=x"};
    EXPECT_EQ(ParseConsoleOptions(2, url), 0);
}
