#include "app/TesseraApp.h"

#include <gtest/gtest.h>

#include <sys/file.h>

#include <fstream>
#include <iterator>
#include <string>

#include "AppProcess.h"
#include "app/AboutDlg.h"
#include "app/StockDoc.h"
#include "charts/intraday/OfferedIndicators.h"
#include "formula_ui/DocIcons.h"
#include "platform/Resources.h"
#include "platform/wnd/SyntheticInput.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/Snapshot.h"

using namespace apptest;

namespace {

const std::vector<std::string> kStartUpLines = {"It is starting...",
                                                "NOT use dump",
                                                "6...",
                                                "7...",
                                                "7.5...",
                                                "after delay load library...",
                                                "7.7...",
                                                "7.9...",
                                                "7.91...",
                                                "cmainframe oncreate end...",
                                                "8...",
                                                "initinstance 10...",
                                                "initinstance 11...",
                                                "initinstance 16...",
                                                "initinstance 16.1.."};

// The start-up lines of kStartUpLines, in their order, among everything the process logged.
bool InOrder(const std::vector<std::string>& logged) {
    std::size_t next = 0;
    for (const std::string& line : logged)
        if (next < kStartUpLines.size() && line == kStartUpLines[next])
            ++next;
    return next == kStartUpLines.size();
}

} // namespace

TEST(TesseraAppTest, StartUpRunsToTheLoginStepAndSigtermEndsWithStatusZero) {
    PrivateDesktop desktop;
    Child first = Start(desktop, {});
    ASSERT_GT(first.pid, 0);
    ASSERT_TRUE(WaitForLog(first, "initinstance 16.1..")) << "start-up did not complete";
    // It listens for later starts in the private runtime folder.
    EXPECT_TRUE(std::filesystem::exists(desktop.RuntimeDir() / "tessera-TesseraMainFrame.sock"));
    const std::vector<std::string> logged = LogMessagesOf(first);
    EXPECT_TRUE(InOrder(logged));
    bool osLine = false;
    for (const std::string& l : logged)
        osLine = osLine || l.rfind("os ver:", 0) == 0;
    EXPECT_TRUE(osLine);
    // The sound back end is loaded with the first sound, not at the start.
    std::ifstream maps("/proc/" + std::to_string(first.pid) + "/maps");
    const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(mapped.empty());
    EXPECT_EQ(mapped.find("libQt6Multimedia"), std::string::npos);
    EXPECT_EQ(mapped.find("libpulse"), std::string::npos);

    // A second start while the first runs: it asks the first to come forward and ends without a log line.
    Child second = Start(desktop, {});
    ASSERT_GT(second.pid, 0);
    EXPECT_EQ(Finish(second), 0);
    EXPECT_TRUE(LogMessagesOf(second).empty());
    EXPECT_EQ(kill(first.pid, 0), 0) << "the first instance must keep running";

    // The URL-scheme handler and the autostart entry went into the private folders.
    EXPECT_TRUE(std::filesystem::exists(desktop.Env().at("XDG_DATA_HOME") + "/applications"));

    ASSERT_EQ(kill(first.pid, SIGTERM), 0);
    EXPECT_EQ(Finish(first), 0);
}

TEST(TesseraAppTest, TheInstanceLockDecidesEvenWhenTheRunningInstanceHasNoWindowYet) {
    PrivateDesktop desktop;
    // Hold the lock as a first instance that has not made its main window (nor its socket) would.
    // The shipped qdclt.ini names the main window class, which names the lock.
    const std::string lockPath = (desktop.RuntimeDir() / "tessera-TesseraMainFrame.lock").string();
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    Child second = Start(desktop, {});
    EXPECT_EQ(Finish(second), 0);
    EXPECT_TRUE(LogMessagesOf(second).empty());
    ::close(fd);
}

using TesseraAppFilesTest = ProgramFolderFixture;

TEST_F(TesseraAppFilesTest, TheAboutVersionComesFromTheServerFileWithDefaults) {
    EXPECT_EQ(AboutVersionText(), u"version：1.1.1");
    WriteFile("config/qdsvr.ini", "[Version]\nMajor=2\nMinor=1\nThirdVer=3\n");
    EXPECT_EQ(AboutVersionText(), u"version：2.1.3");
}

TEST(TesseraAppTest, TheDocumentFillsTheFourIcons) {
    RegisterResourceImages();
    CStockDoc doc;
    EXPECT_EQ(g_imgDocIcons.GetImageCount(), 4);
}

TEST_F(TesseraAppFilesTest, TheCrashReporterGateFollowsTheServerFile) {
    EXPECT_TRUE(UseCrashReporter(6, 1)); // no [dumpMinOSVer]: up to 6.1
    EXPECT_TRUE(UseCrashReporter(5, 9));
    EXPECT_FALSE(UseCrashReporter(6, 2));
    EXPECT_FALSE(UseCrashReporter(10, 0));
    WriteFile("config/qdsvr.ini", "[dumpMinOSVer]\nmain=10\nminor=0\n");
    EXPECT_TRUE(UseCrashReporter(10, 0));
    EXPECT_FALSE(UseCrashReporter(10, 1));
    WriteFile("config/qdsvr.ini", "[dumpMinOSVer]\nmain=10\nminor=0\nusedmp=0\n");
    EXPECT_FALSE(UseCrashReporter(6, 1));
}

TEST(TesseraAppTest, BothIndicatorListsHoldTheThirteenNamesInOrder) {
    g_lstFenShiIndicators.clear();
    g_lstTickIndicators.clear();
    AppendDefaultIndicators();
    const std::list<CString> expected = {u"VOL",  u"MACD", u"KD",  u"KDJ", u"OBV",   u"RSI", u"W&R",
                                         u"LW&R", u"PSY",  u"ASI", u"ROC", u"B3612", u"BIAS"};
    EXPECT_EQ(g_lstFenShiIndicators, expected);
    EXPECT_EQ(g_lstTickIndicators, expected);
}

TEST_F(TesseraAppFilesTest, TheAboutDialogDrawsItsVersionAndButton) {
    RegisterResourceImages();
    WriteFile("config/qdsvr.ini", "[Version]\nMajor=2\nMinor=1\nThirdVer=3\n");
    CAboutDlg about;
    ASSERT_TRUE(about.Create(CAboutDlg::IDD, nullptr));
    EXPECT_EQ(about.m_strVersion, u"version：2.1.3");
    EXPECT_EQ(about.m_strSecondLine, u"Precious-metal trading terminal");
    ASSERT_NE(about.m_okButton.m_hWnd, nullptr);
    CRect client, button;
    about.GetClientRect(&client);
    about.m_okButton.GetWindowRect(&button);
    about.ScreenToClient(&button);
    EXPECT_EQ(button.right, client.right - 2);
    EXPECT_EQ(button.top, client.top + 2);
    EXPECT_GT(button.Width(), 0);
    about.ShowWindow(SW_SHOW);
    about.UpdateWindow();
    about.m_okButton.UpdateWindow();
    AfxPumpMessages(50);
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(CaptureWindowPixels(about.m_hWnd, pixels, width, height));
    EXPECT_FALSE(SaveSnapshot("about_dialog", width, height, pixels.data(), width * 4).empty());
    about.DestroyWindow();
}
