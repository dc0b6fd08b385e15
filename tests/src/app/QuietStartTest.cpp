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
    Child child = Start(desktop, {}, {{"XDG_RUNTIME_DIR", ""}}, true); // no runtime folder in its environment
    ASSERT_GT(child.pid, 0);
    ASSERT_TRUE(WaitForLog(child, "initinstance 16.1..")) << "start-up did not complete";
    ASSERT_EQ(kill(child.pid, SIGTERM), 0);
    std::string output;
    EXPECT_EQ(Finish(child, &output), 0);

    EXPECT_EQ(output, "");
    std::set<std::string> qtLines;
    for (const std::string& line : LogMessagesOf(child))
        if (line.rfind("qt: ", 0) == 0) {
            EXPECT_TRUE(qtLines.insert(line).second) << "logged twice: " << line;
        }
    // The warning the missing runtime folder causes is there: without it the check above saw nothing.
    EXPECT_TRUE(std::any_of(qtLines.begin(), qtLines.end(),
                            [](const std::string& line) { return line.find("XDG_RUNTIME_DIR") != std::string::npos; }))
        << qtLines.size() << " qt: lines in the log";
}
