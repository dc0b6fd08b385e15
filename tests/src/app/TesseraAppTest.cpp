/*
 * Runs the program as a child process on a private desktop to check its start-up log, its
 * single-instance rule and its end on SIGTERM. The other tests call start-up helpers and the About
 * box inside the test process. Those that depend on the server file write config/qdsvr.ini first
 * and then read the result. The About box test also borrows process-wide state, namely the
 * language, both theme settings and the drawn-text listener, and hands it back at its end.
 */
#include "app/TesseraApp.h"

#include <gtest/gtest.h>

#include <sys/file.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "AppProcess.h"
#include "app/AboutDlg.h"
#include "core/ColorManager.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "platform/DrawnText.h"
#include "platform/Encoding.h"
#include "support/Contrast.h"
#include "support/ProgramFiles.h"
#include "app/StockDoc.h"
#include "charts/intraday/OfferedIndicators.h"
#include "formula_ui/DocIcons.h"
#include "platform/Resources.h"
#include "platform/wnd/SyntheticInput.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/Snapshot.h"

using namespace apptest;

namespace {

// Lines are compared whole, so the number of dots counts. The last entry is also the line the
// start-up test waits for before it reads the log.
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
    // One cursor walks the expected lines in a single pass. Other lines in between are skipped,
    // but a line that comes too early does not count: if "7..." is logged before "6...", the
    // cursor still waits for "6..." and then needs a further "7...", so the result is false.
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
    // Read only after the wait above, so that every expected line has had its chance to be logged.
    const std::vector<std::string> logged = LogMessagesOf(first);
    EXPECT_TRUE(InOrder(logged));
    bool osLine = false;
    // Only the start of the line is compared, because the rest depends on the machine.
    for (const std::string& l : logged)
        osLine = osLine || l.rfind("os ver:", 0) == 0;
    EXPECT_TRUE(osLine);
    // The sound back end is loaded with the first sound, not at the start.
    std::ifstream maps("/proc/" + std::to_string(first.pid) + "/maps");
    // The maps file lists the libraries loaded at this moment, so it must be read while the
    // process is still running.
    const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    // With an empty text the two searches below would find nothing and pass without having checked
    // anything.
    ASSERT_FALSE(mapped.empty());
    EXPECT_EQ(mapped.find("libQt6Multimedia"), std::string::npos);
    EXPECT_EQ(mapped.find("libpulse"), std::string::npos);

    // A second start while the first runs: it asks the first to come forward and ends without a log line.
    Child second = Start(desktop, {});
    ASSERT_GT(second.pid, 0);
    EXPECT_EQ(Finish(second), 0);
    EXPECT_TRUE(LogMessagesOf(second).empty());
    // Signal 0 delivers nothing; the call only tells whether the process can still be signalled.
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
    // The descriptor stays open until the second start has finished, since closing it gives up the
    // lock. O_CREAT is needed because no instance has run on this desktop to make the file.
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // LOCK_NB makes a lock held elsewhere fail the test at once instead of blocking it.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    Child second = Start(desktop, {});
    EXPECT_EQ(Finish(second), 0);
    EXPECT_TRUE(LogMessagesOf(second).empty());
    ::close(fd);
}

using TesseraAppFilesTest = ProgramFolderFixture;

// The About box's words in each interface language: version line, second line and button.
struct AboutWords {
    int language;
    // Used in failure traces and snapshot file names, not compared with anything on screen.
    const char* name;
    const char16_t *version, *secondLine, *button;
};
// The version 2.1.3 in each row matches the Major, Minor and ThirdVer values the dialog test
// writes, so the two change together.
constexpr AboutWords kAboutWords[] = {
    {LANG_SIMPLIFIED_CHINESE, "simplified", u"版本：2.1.3", u"贵金属交易终端", u"确定"},
    {LANG_TRADITIONAL_CHINESE, "traditional", u"版本：2.1.3", u"貴金屬交易終端", u"確定"},
    {LANG_ENGLISH, "english", u"Version: 2.1.3", u"Precious-metal trading terminal", u"OK"},
};

// Switches the interface language for the test's length (the tables of the program folder).
struct LanguageScope {
    int saved;
    explicit LanguageScope(int language) {
        ShareProgramFolder("lang");
        CLangPublic* lang = CLangPublic::GetInstance();
        // Without a language yet, Init picks one first; otherwise LANG_NONE would be saved and
        // later set again.
        if (lang->m_nLangType == LANG_NONE)
            lang->Init();
        saved = lang->m_nLangType;
        lang->SetLanguage(language);
    }
    // Runs on an early return from a failed ASSERT too, so the language does not leak into later
    // tests.
    ~LanguageScope() { CLangPublic::GetInstance()->SetLanguage(saved); }
    // A copy would set the saved language a second time, at the end of its own life.
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;
};

TEST_F(TesseraAppFilesTest, TheAboutVersionComesFromTheServerFileWithDefaults) {
    LanguageScope english(LANG_ENGLISH);
    // No version has been written yet, so each of the three parts falls back to 1. The second call
    // sees the new file, so the text is not kept from the first.
    EXPECT_EQ(AboutVersionText(), u"Version: 1.1.1");
    WriteFile("config/qdsvr.ini", "[Version]\nMajor=2\nMinor=1\nThirdVer=3\n");
    EXPECT_EQ(AboutVersionText(), u"Version: 2.1.3");
}

TEST(TesseraAppTest, TheDocumentFillsTheFourIcons) {
    RegisterResourceImages();
    // Constructing the document is the step under test; the count is then read from the global
    // image list.
    CStockDoc doc;
    EXPECT_EQ(g_imgDocIcons.GetImageCount(), 4);
}

TEST_F(TesseraAppFilesTest, TheCrashReporterGateFollowsTheServerFile) {
    EXPECT_TRUE(UseCrashReporter(6, 1)); // no [dumpMinOSVer]: up to 6.1
    // The main number decides first: 5.9 passes a limit of 6.1 although 9 is greater than 1.
    EXPECT_TRUE(UseCrashReporter(5, 9));
    EXPECT_FALSE(UseCrashReporter(6, 2));
    EXPECT_FALSE(UseCrashReporter(10, 0));
    WriteFile("config/qdsvr.ini", "[dumpMinOSVer]\nmain=10\nminor=0\n");
    // The limit itself is included: with 10.0 in the file, 10.0 passes and 10.1 does not.
    EXPECT_TRUE(UseCrashReporter(10, 0));
    EXPECT_FALSE(UseCrashReporter(10, 1));
    WriteFile("config/qdsvr.ini", "[dumpMinOSVer]\nmain=10\nminor=0\nusedmp=0\n");
    // usedmp=0 switches the reporter off whatever the limit says, as 6.1 lies below 10.0. The file
    // before had no such key and left it on.
    EXPECT_FALSE(UseCrashReporter(6, 1));
}

TEST(TesseraAppTest, BothIndicatorListsHoldTheThirteenNamesInOrder) {
    // The lists are global and the call appends, so names left by earlier code in this process
    // would come before the expected thirteen.
    g_lstFenShiIndicators.clear();
    g_lstTickIndicators.clear();
    AppendDefaultIndicators();
    const std::list<CString> expected = {u"VOL",  u"MACD", u"KD",  u"KDJ", u"OBV",   u"RSI", u"W&R",
                                         u"LW&R", u"PSY",  u"ASI", u"ROC", u"B3612", u"BIAS"};
    EXPECT_EQ(g_lstFenShiIndicators, expected);
    EXPECT_EQ(g_lstTickIndicators, expected);
}

// In each language and skin the About box shows its three words whole (no ellipsis, inside their boxes) and legible.
TEST_F(TesseraAppFilesTest, TheAboutDialogDrawsItsWordsInTheInterfaceLanguage) {
    RegisterResourceImages();
    WriteFile("config/qdsvr.ini", "[Version]\nMajor=2\nMinor=1\nThirdVer=3\n");
    std::vector<DrawnTextRun> runs;
    // The listener holds a reference to runs, which is why it is taken off again before the test
    // ends.
    SetDrawnTextListener([&](const DrawnTextRun& run) { runs.push_back(run); });
    const int themeBefore = CUserUsageHabit::GetInstance()->m_nTheme;
    const int colourThemeBefore = CColorManager::GetInstance()->m_nTheme;
    for (const AboutWords& words : kAboutWords)
        for (const int theme : {0, 1}) {
            SCOPED_TRACE(std::string(words.name) + (theme ? " light" : " dark"));
            LanguageScope language(words.language);
            // The theme is kept in two places, and both are set, like the language, before the
            // dialog is created.
            CUserUsageHabit::GetInstance()->m_nTheme = theme;
            CColorManager::GetInstance()->m_nTheme = theme;
            CAboutDlg about;
            ASSERT_TRUE(about.Create(CAboutDlg::IDD, nullptr));
            EXPECT_EQ(about.m_strVersion, words.version);
            EXPECT_EQ(about.m_strSecondLine, words.secondLine);
            CString button;
            about.m_okButton.GetWindowText(button);
            EXPECT_EQ(button, words.button);
            CRect client, box;
            about.GetClientRect(&client);
            about.m_okButton.GetWindowRect(&box);
            about.ScreenToClient(&box);
            // The button sits in the top right corner, 2 pixels in from the right edge and 2 down
            // from the top.
            EXPECT_EQ(box.right, client.right - 2);
            EXPECT_EQ(box.top, client.top + 2);
            EXPECT_GT(box.Width(), 0);
            // Drops whatever was drawn during creation or in the round before, so a match below
            // comes from this showing.
            runs.clear();
            about.ShowWindow(SW_SHOW);
            about.Invalidate();
            about.UpdateWindow();
            about.m_okButton.Invalidate();
            about.m_okButton.UpdateWindow();
            AfxPumpMessages(50);
            std::vector<std::uint32_t> pixels;
            int width = 0, height = 0;
            ASSERT_TRUE(CaptureWindowPixels(about.m_hWnd, pixels, width, height));
            // Each pixel is one 32-bit value, so a row takes width * 4 bytes.
            EXPECT_FALSE(SaveSnapshot(std::string("about-") + words.name + (theme ? "-light" : "-dark"), width, height,
                                      pixels.data(), width * 4)
                             .empty());
            for (const char16_t* word : {words.version, words.secondLine, words.button}) {
                SCOPED_TRACE(CStringToUtf8(word));
                // The whole text must match, so a word shortened with an ellipsis is not found.
                // The painter may be the dialog or a child, because the button draws its own word.
                const auto run = std::find_if(runs.begin(), runs.end(), [&](const DrawnTextRun& r) {
                    return r.text == word && (r.painter == about.m_hWnd || ::IsChild(about.m_hWnd, r.painter));
                });
                ASSERT_NE(run, runs.end()) << "not drawn whole";
                // A visible part smaller than the text's box means that some of the word was cut
                // off.
                EXPECT_TRUE(CRect(run->shown) == CRect(run->box)) << "clipped";
                // Comparing pointers is enough here, since the loop's list holds the very pointers
                // of words. The version line is held to the figure threshold, the other two to the
                // text one.
                EXPECT_GE(Contrast::Ratio(run->ink, run->paper), word == words.version ? Contrast::kFigure
                                                                                         : Contrast::kText);
            }
            about.DestroyWindow();
        }
    SetDrawnTextListener({});
    CUserUsageHabit::GetInstance()->m_nTheme = themeBefore;
    CColorManager::GetInstance()->m_nTheme = colourThemeBefore;
}
