/*
 * Drives real main frames by calling their handlers or sending them window messages, then reads
 * the result from the posted messages, the login window and the CState and CConfig singletons.
 * Those singletons and the login window are shared by the whole process, so tests set the values
 * they depend on before acting. The speed-test fixture also swaps the global speed-test interface
 * for the real library and points it at loopback ports, then waits by pumping messages. A frame
 * deletes itself with its window, so code that may outlive it holds the window handle. Test order
 * matters, because an exit ends the login window's holder for good.
 */
#include "frame/MainFrame.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "FrameTestSupport.h"
#include "core/AppDir.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "login/DlgLogin.h"
#include "login/LoginWndManager.h"
#include "marketdata/ServerClock.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "platform/HtmlView.h"
#include "platform/Resources.h"
#include "speedtest/TestServerPerformance.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/Pump.h"
#include "trading/TradeModule.h"

extern ITestServerPerformance* g_pTestServerPerformance;

namespace {

// A frame whose exit question answers as the test says and counts how often it was asked.
class TestFrame : public CMainFrame {
public:
    // Stands in for the real question, so a close runs without a user; the count shows whether a
    // branch asked at all.
    BOOL ConfirmExit(CWnd*) override {
        ++m_nAsked;
        return m_bAnswer;
    }
    // Sets just the flag the frame keeps for its tray icon; no icon is created.
    void SetTrayShown(BOOL bShown) { m_bTrayAdded = bShown; }
    int m_nAsked = 0;
    BOOL m_bAnswer = TRUE;
};

// The login window of the holder (null once a test in this process has destroyed the holder).
CDlgLogin* LoginWindow() {
    // The window is one per process, so callers set its visibility and status text themselves
    // rather than rely on what an earlier test left.
    UseProgramTexts();
    CLoginWndManager* holder = CLoginWndManager::GetInstance();
    return holder ? holder->GetLoginDlg() : nullptr;
}

TestFrame* MakeFrame(bool bVisible = true) {
    auto* frame = new TestFrame; // deletes itself with its window
    const DWORD style = WS_OVERLAPPEDWINDOW | (bVisible ? WS_VISIBLE : 0);
    // EXPECT is used because gtest's ASSERT macros need a function returning void; a failed
    // creation is reported, but the frame is still returned.
    EXPECT_TRUE(frame->Create(nullptr, u"frame", style, CRect(0, 0, 1100, 700)));
    return frame;
}

// Takes the handle, not the frame pointer: after an exit the frame object is gone, and the
// IsWindow check then makes this a no-op.
void DestroyFrame(HWND hWnd) {
    if (IsWindow(hWnd))
        CWnd::FromHandle(hWnd)->DestroyWindow();
}

// Removes the posted messages of one kind for the window; answers how many there were.
int TakePosted(HWND hWnd, UINT message) {
    // Minimum and maximum are the same message, so other queued messages stay. Callers also use
    // this to empty the queue before the step they measure.
    int n = 0;
    MSG msg;
    while (PeekMessage(&msg, hWnd, message, message, PM_REMOVE))
        ++n;
    return n;
}

// Seconds since 1970 of a time of 2026-03-02 (UTC).
std::int64_t At(int hour, int minute, int second) {
    // At(4, 5, 0) is 1772409600 + 14400 + 300 = 1772424300, which still fits the 32-bit DWORD the
    // callers cast it to.
    return 1772409600 + hour * 3600 + minute * 60 + second;
}

using MainFrameFilesTest = ProgramFolderFixture;

} // namespace

TEST(MainFrameTest, ALostQuoteServerBreaksTheSessionOnlyWhereItShould) {
    // A disconnect counts as a break only until the main window has been entered; a failure counts
    // before and after, unless the login window is visible.
    struct Case {
        int state;
        BYTE started;
        bool loginVisible;
        int breaks;
    } cases[] = {
        {NET_STATE_DISCONNECTED, 0, false, 1}, // before the first main window
        {NET_STATE_DISCONNECTED, 1, false, 0}, // after it: the feed reconnects on its own
        {NET_STATE_FAILED, 1, false, 1},       {NET_STATE_FAILED, 0, false, 1},
        {NET_STATE_FAILED, 0, true, 0}, // the login window shows its own state
        {NET_STATE_CONNECTED, 0, false, 0},
    };
    RegisterResourceImages();
    TestFrame* frame = MakeFrame();
    CDlgLogin* login = LoginWindow();
    ASSERT_NE(login, nullptr);
    for (const Case& c : cases) {
        // State, entered flag and login visibility are set directly, so no connection is needed to
        // reach each combination.
        CState::GetInstance()->m_nMarketState = c.state;
        CConfig::GetInstance()->m_bMainWindowEntered = c.started;
        login->ShowWindow(c.loginVisible ? SW_SHOW : SW_HIDE);
        // Clears break messages left from earlier steps, so the count below belongs to this one
        // notification.
        TakePosted(frame->m_hWnd, WM_FRAME_NET_BREAK);
        frame->OnDataNotify(18, 0);
        EXPECT_EQ(TakePosted(frame->m_hWnd, WM_FRAME_NET_BREAK), c.breaks)
            << "state " << c.state << " started " << int(c.started) << " login shown " << c.loginVisible;
    }
    DestroyFrame(frame->m_hWnd);
}

TEST(MainFrameTest, TheDailyResetHitsOnlyTheMinuteFourOFive) {
    // The cases sit on both edges of the minute, with its first and last second inside; 16:05
    // makes sure the hour is compared on a 24-hour clock.
    struct Case {
        int h, m, s;
        BOOL hit;
    } cases[] = {{4, 4, 59, FALSE}, {4, 5, 0, TRUE}, {4, 5, 59, TRUE}, {4, 6, 0, FALSE}, {16, 5, 0, FALSE}};
    for (const Case& c : cases)
        EXPECT_EQ(CMainFrame::IsDailyResetTime(static_cast<DWORD>(At(c.h, c.m, c.s))), c.hit)
            << c.h << ":" << c.m << ":" << c.s;
}

TEST(MainFrameTest, TheDailyResetRunsAgainAfterARelogin) {
    TestFrame* frame = MakeFrame(false);
    // Creating the frame already starts the daily reset, even when the frame is hidden and nobody
    // has logged in.
    EXPECT_TRUE(frame->IsDailyResetRunning());
    frame->ResetData(); // a failed login or a re-login
    EXPECT_FALSE(frame->IsDailyResetRunning());
    frame->EnterMainWindow();
    EXPECT_TRUE(frame->IsDailyResetRunning());
    EXPECT_TRUE(frame->m_bMainEntered);
    // This is the flag that ALostQuoteServerBreaksTheSessionOnlyWhereItShould sets by hand to tell
    // the time before the first main window from the time after it.
    EXPECT_EQ(CConfig::GetInstance()->m_bMainWindowEntered, 1);
    DestroyFrame(frame->m_hWnd);
}

TEST(MainFrameTest, ActivationRequestsBeforeLoginAndWithNothingShown) {
    RegisterResourceImages();
    TestFrame* frame = MakeFrame(false);
    CDlgLogin* login = LoginWindow();
    ASSERT_NE(login, nullptr);
    login->ShowWindow(SW_HIDE);
    // A leftover text, so that the empty status line further down proves the request cleared it.
    login->SetStatusText(u"old text");

    // A second instance before the first completed login: nothing comes forward.
    frame->OnActivateRequest(FRAME_ACTIVATE_SECOND_INSTANCE);
    EXPECT_FALSE(login->IsWindowVisible());
    EXPECT_FALSE(frame->IsWindowVisible());

    // Any other request with nothing visible: the login window, with an empty status line.
    frame->OnActivateRequest(0);
    EXPECT_TRUE(login->IsWindowVisible());
    EXPECT_TRUE(login->GetStatusText().IsEmpty());
    EXPECT_FALSE(login->IsBusy());
    // Bringing the login window forward must not mark the frame as shown; until a login completes,
    // its size commands stay blocked.
    EXPECT_FALSE(frame->m_bShownAfterLogin);
    DestroyFrame(frame->m_hWnd);
}

TEST(MainFrameTest, SystemSizeCommandsAreSwallowedWhileAReloginIsPending) {
    TestFrame* frame = MakeFrame();
    // PreTranslateMessage is called directly with a hand-made message. TRUE means the message is
    // consumed and would not be dispatched, FALSE lets it through; the frame itself is never
    // resized here.
    for (WPARAM cmd : {SC_RESTORE, SC_MAXIMIZE, SC_MINIMIZE}) {
        MSG msg{frame->m_hWnd, WM_SYSCOMMAND, cmd, 0, 0, {0, 0}};
        frame->m_bShownAfterLogin = FALSE;
        EXPECT_TRUE(frame->PreTranslateMessage(&msg)) << cmd;
        frame->m_bShownAfterLogin = TRUE;
        EXPECT_FALSE(frame->PreTranslateMessage(&msg)) << cmd;
    }
    DestroyFrame(frame->m_hWnd);
}

TEST(MainFrameTest, ClosingDuringARunningLoginGoesBackToTheLoginWindow) {
    RegisterResourceImages();
    TestFrame* frame = MakeFrame();
    CDlgLogin* login = LoginWindow();
    ASSERT_NE(login, nullptr);
    login->EnableLoginControls(1);
    login->SetStatusText(u"connecting");
    CWnd controller;
    // A visible plain window plays the trade module's controller, so the test can see that closing
    // the frame hides it too.
    ASSERT_TRUE(controller.CreateEx(0, nullptr, u"controller", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    TradeModule::GetInstance()->SetController(&controller);

    // SendMessage returns after the close has been handled, so the outcome can be checked without
    // pumping.
    frame->SendMessage(WM_CLOSE);
    // The controller is a local object, so it is unregistered before the ASSERT below, which could
    // leave the test early and leave the module with a dangling pointer.
    TradeModule::GetInstance()->SetController(nullptr);
    ASSERT_TRUE(IsWindow(frame->m_hWnd));
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_FALSE(controller.IsWindowVisible());
    EXPECT_TRUE(login->IsWindowVisible());
    EXPECT_TRUE(login->GetStatusText().IsEmpty());
    EXPECT_FALSE(login->IsBusy());
    EXPECT_EQ(frame->m_nAsked, 0);
    controller.DestroyWindow();
    DestroyFrame(frame->m_hWnd);
}

namespace {

// A loopback listener that accepts connections, or a port nothing listens on.
struct Listener {
    int fd = -1;
    int port = 0;
    explicit Listener(bool bAccept) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, so bind picks a free one and getsockname reads
        // back which.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        socklen_t len = sizeof(a);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        // No accept call is needed: the system completes connections into the backlog of 16, which
        // is enough for a connect test to succeed.
        if (bAccept) {
            ::listen(fd, 16);
        } else {
            ::close(fd); // the port is free again: connects are refused
            // Marks the descriptor as given up, so the destructor does not close a number that may
            // by then belong to another file.
            fd = -1;
        }
    }
    // The port stays reachable only as long as the object lives, so a Listener has to outlast the
    // speed test that uses it.
    ~Listener() {
        if (fd >= 0)
            ::close(fd);
    }
};

// The speed-test results the frame takes from the real library for the listed sources.
struct SpeedTestRun {
    std::vector<DataSourceEntry> sources;
    // Counts only the log lines added during this run, not those of earlier runs in the same test.
    int errorLines = 0;
};

} // namespace

class MainFrameSpeedTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        // The global pointer is kept here and put back in TearDown, so other suites find the
        // interface they had.
        m_pSaved = g_pTestServerPerformance;
        g_pTestServerPerformance = GetTestServerPerformanceInterface();
        g_pTestServerPerformance->Init();
        // The process id keeps test processes that share the program folder from writing into, and
        // counting, each other's log.
        m_logName = "frame-speed-" + std::to_string(::getpid()) + ".txt";
        SetLogFileName(Utf8ToCString(m_logName).GetString());
        std::filesystem::create_directories(Path("log"));
        g_nLogLevel = 3;
    }
    void TearDown() override {
        // The library is shut down and released while the global still points to it; the saved
        // pointer is restored after that.
        g_pTestServerPerformance->Uninit();
        ReleaseTestServerPerformanceInterface(g_pTestServerPerformance);
        g_pTestServerPerformance = m_pSaved;
        std::error_code ec;
        std::filesystem::remove(Path("log/" + m_logName), ec);
        ProgramFolderFixture::TearDown();
    }
    // Counts lines, not occurrences. A log that does not exist yet gives 0, so it can be called
    // before the first line is written.
    int CountLogLines(const std::string& text) const {
        std::ifstream in(Path("log/" + m_logName));
        std::string line;
        int n = 0;
        while (std::getline(in, line))
            n += line.find(text) != std::string::npos;
        return n;
    }
    // Writes the demo environment's quote-source list and runs the frame's quote test on it.
    SpeedTestRun Run(CMainFrame* frame, const std::vector<int>& ports) {
        // Entries are numbered from 1: ports 5001 and 5002 give count=2, IP1 and port1=5001, then
        // IP2 and port2=5002, all on the loopback address.
        std::string ini = "[stocksvr]\ncount=" + std::to_string(ports.size()) + "\n";
        for (std::size_t i = 0; i < ports.size(); ++i)
            ini += "IP" + std::to_string(i + 1) + "=127.0.0.1\nport" + std::to_string(i + 1) + "=" +
                   std::to_string(ports[i]) + "\n";
        WriteFile("config/demo/barfeed.ini", ini);
        CConfig::GetInstance()->m_bDemo = 1;
        // The log grows over the test, so the difference is taken: the second run in
        // QuoteSourcesKeepTheReachableOnesElseAll has to report 3, not 4.
        const int before = CountLogLines("ERR: DataSource");
        frame->m_bRetryFlag = 0;
        frame->StartQuoteSpeedTest(1);
        // The results arrive through the message loop, so it has to be pumped. Running into the 15
        // seconds is not reported here; it shows in the caller's checks on the sources.
        PumpUntil([&] { return frame->m_nSpeedTestResults > 0; }, 15000);
        SpeedTestRun run;
        run.sources = frame->m_dataSources;
        run.errorLines = CountLogLines("ERR: DataSource") - before;
        return run;
    }
    ITestServerPerformance* m_pSaved = nullptr;
    std::string m_logName;
};

TEST_F(MainFrameSpeedTest, QuoteSourcesKeepTheReachableOnesElseAll) {
    RegisterResourceImages();
    TestFrame* frame = MakeFrame(false);
    Listener a(true), b(false), c(true);

    SpeedTestRun run = Run(frame, {a.port, b.port, c.port});
    ASSERT_EQ(run.sources.size(), 2u);
    std::vector<int> ports = {run.sources[0].nPort, run.sources[1].nPort};
    // Both lists are sorted because the order among the reachable sources is left open; only which
    // ones remain is checked.
    std::sort(ports.begin(), ports.end());
    std::vector<int> expected = {a.port, c.port};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ports, expected);
    EXPECT_EQ(run.errorLines, 1);

    Listener d(false), e(false), f(false);
    // With nothing reachable the list is kept whole instead of becoming empty, while each source
    // still leaves its error line.
    run = Run(frame, {d.port, e.port, f.port});
    ASSERT_EQ(run.sources.size(), 3u);
    EXPECT_EQ(run.sources[0].nPort, d.port); // unreachable ones keep their list order
    EXPECT_EQ(run.sources[1].nPort, e.port);
    EXPECT_EQ(run.sources[2].nPort, f.port);
    EXPECT_EQ(run.errorLines, 3);
    DestroyFrame(frame->m_hWnd);
}

TEST_F(MainFrameSpeedTest, AReconnectionWhileTheSourceIsUpOnlyStopsTheRetry) {
    TestFrame* frame = MakeFrame(false);
    Listener a(true);
    WriteFile("config/demo/barfeed.ini", "[stocksvr]\ncount=1\nIP1=127.0.0.1\nport1=" + std::to_string(a.port) + "\n");
    CConfig::GetInstance()->m_bDemo = 1;
    // The source counts as connected while the market state says disconnected. That mismatch is
    // deliberate: the state serves as a marker that would change if the result started a new
    // connection.
    CState::GetInstance()->m_bDataSourceConnected = true;
    CState::GetInstance()->m_nMarketState = NET_STATE_DISCONNECTED;
    frame->m_strQuoteHost = u"127.0.0.1";
    frame->StartQuoteSpeedTest(0);
    // Set after the start, so the result arrives while a retry is pending.
    frame->m_bRetryFlag = 1;
    PumpUntil([&] { return frame->m_nSpeedTestResults > 0; }, 15000);
    ASSERT_EQ(frame->m_nSpeedTestResults, 1);
    EXPECT_EQ(frame->m_dataSources.size(), 1u);
    EXPECT_EQ(CState::GetInstance()->m_nMarketState, NET_STATE_DISCONNECTED); // no new connection state
    // CState outlives the test, so the connected flag is cleared again for the tests that follow.
    CState::GetInstance()->m_bDataSourceConnected = false;
    DestroyFrame(frame->m_hWnd);
}

TEST_F(MainFrameSpeedTest, AnEmptyTradeListFromTheAccountServerEndsInState13) {
    RegisterResourceImages();
    TestFrame* frame = MakeFrame(false);
    CDlgLogin* login = LoginWindow();
    ASSERT_NE(login, nullptr);
    login->EnableLoginControls(1);
    // A known text, so the check for text 33661 shows that the result replaced it.
    login->SetStatusText(u"before");
    WriteFile("config/qdsvrdemo.ini", "[QDGAMESVR]\ncount=0\n");
    CConfig::GetInstance()->m_bDemo = 1;
    // Marks the trade list as coming from the account server; the frame is expected to clear this
    // flag once the list turns out to be empty.
    CConfig::GetInstance()->m_bAccountServerList = 1;
    frame->StartTradeSpeedTest(1);
    PumpUntil([&] { return frame->m_nSpeedTestResults > 0; }, 15000);
    // Even a list with no servers must produce exactly one result, since the wait above ends early
    // only on a result.
    ASSERT_EQ(frame->m_nSpeedTestResults, 1);
    EXPECT_EQ(CConfig::GetInstance()->m_bAccountServerList, 0);
    EXPECT_FALSE(login->IsBusy());
    EXPECT_EQ(login->GetStatusText(), LoadResText(33661));
    DestroyFrame(frame->m_hWnd);
}

// Before the web engine is loaded (it may take the process down), the frame writes what the user set: here with an
// engine that cannot start, whose view then shows its page as text and the process goes on.
TEST_F(MainFrameFilesTest, TheUserStateIsSavedBeforeTheWebEngineStarts) {
    TestFrame* frame = MakeFrame();
    frame->EnterMainWindow();
    // The file must be absent even after the main window is entered; otherwise its presence later
    // would not prove that the web view caused the save.
    ASSERT_FALSE(Exists("UserData/CommandBars.ini"));
    // Points the engine at a process file that does not exist, so starting it fails in a
    // controlled way.
    setenv("QTWEBENGINE_PROCESS_PATH", "/nonexistent/QtWebEngineProcess", 1);
    WriteFile("pages/page.html", "<html><body>page</body></html>");
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, u"PageHost", nullptr, WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
    CHtmlView view;
    ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &host, 1));
    // Navigating while the host is hidden only sets the page; the save is expected at the first
    // show.
    view.Navigate2(Utf8ToCString(Path("pages/page.html")));
    EXPECT_FALSE(Exists("UserData/CommandBars.ini")); // nothing before a view is shown
    host.ShowWindow(SW_SHOW);
    // The document must still complete without an engine, through the view's text fallback.
    EXPECT_TRUE(PumpUntil([&] { return view.IsDocumentComplete(); }, 5000));
    EXPECT_TRUE(Exists("UserData/CommandBars.ini"));
    EXPECT_FALSE(IsBrowserEngineStarted());
    // The environment belongs to the whole process, so the path is removed before other tests
    // might start the engine.
    unsetenv("QTWEBENGINE_PROCESS_PATH");
    view.DestroyWindow();
    host.DestroyWindow();
    DestroyFrame(frame->m_hWnd);
}

// An exit ends the login phase's holder for the rest of the process, as it does in the program: this test comes
// last in the file, after every test that needs the login window (suites run in the order they are defined).
TEST_F(MainFrameFilesTest, EveryWayOutTakesItsBranch) {
    enum Way { ExitCommand, Sigterm, CaptionClose };
    enum Outcome { Exits, HidesToTray, Stays };
    // asked is the expected number of exit questions, and answer is what the frame gets if it
    // asks. The tray option hides the frame only together with a shown tray icon; without the
    // icon, a caption close asks like any other.
    struct Case {
        const char* name;
        Way way;
        bool visible;
        bool trayOption;
        bool trayShown;
        BOOL answer;
        int asked;
        Outcome outcome;
    } cases[] = {
        {"exit command", ExitCommand, true, true, true, FALSE, 0, Exits},
        {"SIGTERM", Sigterm, true, true, true, FALSE, 0, Exits},
        {"close with the tray", CaptionClose, true, true, true, TRUE, 0, HidesToTray},
        {"close, tray option but no tray", CaptionClose, true, true, false, TRUE, 1, Exits},
        {"close, confirmed", CaptionClose, true, false, false, TRUE, 1, Exits},
        {"close, cancelled", CaptionClose, true, false, false, FALSE, 1, Stays},
        {"close of a hidden frame (disclaimer refused)", CaptionClose, false, false, false, FALSE, 0, Exits},
    };
    for (const Case& c : cases) {
        // The tray option is read from this file, so it is rewritten for each case.
        WriteFile("config/qdsvr.ini", c.trayOption ? "[system]\ntray=1\n" : "[system]\ntray=0\n");
        // An exit in the case before leaves the running state off, and the checks below depend on
        // it being on at the start.
        CState::GetInstance()->SetRunning(true);
        TestFrame* frame = MakeFrame(c.visible);
        // Copied now, because in the exit cases the frame object is already deleted when the
        // checks run.
        const HWND hWnd = frame->m_hWnd;
        frame->SetTrayShown(c.trayShown);
        frame->m_bAnswer = c.answer;
        // Both shown flags start at 1, so the zeros expected after hiding to the tray come from
        // the close itself.
        CState::GetInstance()->m_nMainWndShown = 1;
        CState::GetInstance()->m_nMiniWndShown = 1;
        switch (c.way) {
        case ExitCommand:
            frame->SendMessage(WM_COMMAND, 57665, 0);
            break;
        case Sigterm:
            // Calls the frame's exit request directly; no signal is raised in the test process.
            frame->RequestExitClose();
            break;
        case CaptionClose:
            frame->SendMessage(WM_CLOSE);
            break;
        }
        // The counter lives in the frame, so it is read only while the window exists. The -1
        // stands for a frame that is gone, and the count is compared in the two outcomes that keep
        // the window.
        const int asked = IsWindow(hWnd) ? frame->m_nAsked : -1;
        switch (c.outcome) {
        case Exits:
            EXPECT_FALSE(IsWindow(hWnd)) << c.name;
            EXPECT_FALSE(CState::GetInstance()->IsRunning()) << c.name;
            break;
        case HidesToTray:
            ASSERT_TRUE(IsWindow(hWnd)) << c.name;
            EXPECT_FALSE(frame->IsWindowVisible()) << c.name;
            EXPECT_EQ(asked, c.asked) << c.name;
            EXPECT_EQ(CState::GetInstance()->m_nMainWndShown.load(), 0) << c.name;
            EXPECT_EQ(CState::GetInstance()->m_nMiniWndShown.load(), 0) << c.name;
            break;
        case Stays:
            ASSERT_TRUE(IsWindow(hWnd)) << c.name;
            EXPECT_TRUE(frame->IsWindowVisible()) << c.name;
            EXPECT_EQ(asked, c.asked) << c.name;
            // A cancelled close must have no side effects: the running state may be switched off
            // only after the question is confirmed.
            EXPECT_TRUE(CState::GetInstance()->IsRunning()) << c.name << ": the feeds were stopped";
            break;
        }
        DestroyFrame(hWnd);
    }
}

// Showing and hiding the frame is recorded in CState; hiding it hides the open drawing-tool palette of its charts and
// releases their titles' drawing-tool buttons.
TEST(MainFrameTest, HidingTheFrameIsRecordedAndHidesTheDrawingPalettes) {
    // Belongs to the MainFrameTest suite, so in gtest's default order it runs with the other tests
    // of that suite, before the exit test above.
    UseProgramTexts();
    // Naming CMainView in the context makes the frame create its view; frames from MakeFrame are
    // created without a context.
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CMainView);
    auto* frame = new CMainFrame; // deletes itself with its window
    ASSERT_TRUE(frame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1100, 700), nullptr, &context));
    const HWND hFrame = frame->m_hWnd;
    CMainView* view = frame->GetMainView();
    ASSERT_NE(view, nullptr);
    view->InitDefaultPage();
    CKLineView* chart = view->GetTree().m_pMainKLineView;
    ASSERT_NE(chart, nullptr);
    // The palette window has to exist before it is ever shown, since the hide and show steps below
    // act on its window.
    ASSERT_NE(chart->m_palette.GetSafeHwnd(), nullptr);
    // The frame was created without WS_VISIBLE, so this call is the hidden-to-shown change that
    // CState has to record.
    frame->ShowWindow(SW_SHOW);
    EXPECT_EQ(CState::GetInstance()->m_nMainWndShown, 1);
    chart->ShowPalette();
    ASSERT_TRUE(chart->m_palette.IsWindowVisible());
    ASSERT_TRUE(chart->m_title.m_bDrawToolBarShown);
    frame->ShowWindow(SW_HIDE);
    EXPECT_EQ(CState::GetInstance()->m_nMainWndShown, 0);
    EXPECT_FALSE(chart->m_palette.IsWindowVisible());
    // Shown again: the title's drawing-tool button is not left pressed over no palette.
    frame->ShowWindow(SW_SHOW);
    EXPECT_FALSE(chart->m_palette.IsWindowVisible());
    EXPECT_FALSE(chart->m_title.m_bDrawToolBarShown);
    DestroyFrame(hFrame);
}
