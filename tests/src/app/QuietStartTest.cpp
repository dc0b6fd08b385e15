#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <set>

#include "AppProcess.h"

using namespace apptest;

// A desktop without a runtime folder (root, a bare X server, CI) can make Qt warn; what Qt says belongs in the
// daily log, each text once, and the terminal's own output stays empty.
TEST(QuietStartTest, QtWarningsGoToTheDailyLogNotToStandardError) {
    PrivateDesktop desktop;
    std::map<std::string, std::string> env = desktop.Env();
    env["XDG_RUNTIME_DIR"] = ""; // left out of the child's environment
    Child child = Start({}, env, true);
    ASSERT_GT(child.pid, 0);
    ASSERT_TRUE(WaitForLog(child.pid, "initinstance 16.1..")) << "start-up did not complete";
    ASSERT_EQ(kill(child.pid, SIGTERM), 0);
    std::string output;
    EXPECT_EQ(Finish(child, &output), 0);

    EXPECT_EQ(output, "");
    std::set<std::string> qtLines;
    for (const std::string& line : LogMessagesOf(child.pid))
        if (line.rfind("qt: ", 0) == 0) {
            EXPECT_TRUE(qtLines.insert(line).second) << "logged twice: " << line;
        }
    // The warning the missing runtime folder causes is there: without it the check above saw nothing.
    EXPECT_TRUE(std::any_of(qtLines.begin(), qtLines.end(),
                            [](const std::string& line) { return line.find("XDG_RUNTIME_DIR") != std::string::npos; }))
        << qtLines.size() << " qt: lines in the log";
}
