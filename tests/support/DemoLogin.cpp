/*
 * Drives the whole terminal inside the test process: free functions find windows, deliver mouse
 * and key input and pump the message loop, and the fixture runs them against its own home folder,
 * program folder and server. SetUp has to finish before StartTerminal, because the application
 * starts on the folders, environment and ports prepared there. The login steps build on one
 * another, from LogInAsUser through LogInAndWaitForDictionary to LogInInTheme. Waits go through
 * PumpUntil with a time limit, so a state that does not come ends in a failure instead of a hang.
 * MenuChooser and FirstRunAnswer act from window timers, which still fire while a menu or modal
 * dialog runs its own loop.
 */
#include "support/DemoLogin.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>
#include <unistd.h>

#include <json/json.h>

#include "app/TesseraApp.h"
#include "charts/host/KLineView.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "frame/QDToolBar.h"
#include "frame/TitlBar.h"
#include "layout/BusinessWndTree.h"
#include "login/DlgLogin.h"
#include "login/DlgLoginSM.h"
#include "login/LoginWndManager.h"
#include "login/SpeedTestInterface.h"
#include "marketdata/DataInterface.h"
#include "platform/Encoding.h"
#include "platform/PrintPreview.h"
#include "platform/Profile.h"
#include "platform/SystemTime.h"
#include "platform/dlg/MenuInternal.h"
#include "platform/wnd/Keyboard.h"
#include "platform/wnd/SyntheticInput.h"
#include "prefs/DlgDefaultSetting.h"
#include "quotes/GridManager.h"
#include "quotes/ReportView.h"
#include "speedtest/TestServerPerformance.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "support/XDisplay.h"
#include "trade/tickets/DlgOdd.h"
#include "tradedata/TradeData.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeMessages.h"
#include "ui/grid/GridCtrl.h"
#include "ui/skin/NewComboBox.h"

namespace demo_login {

Picture Capture(HWND hWnd, const std::string& name) {
    // Pumping first lets pending paints reach the window before its pixels are read.
    PumpFor(100);
    Picture p;
    p.Take(hWnd, name);
    return p;
}

CRect RectIn(CWnd* child, CWnd* top) {
    CRect rc;
    child->GetWindowRect(&rc);
    CRect topRc;
    top->GetWindowRect(&topRc);
    // Both rectangles are in screen coordinates, so subtracting the top window's corner leaves an
    // offset inside it: a child at x 340 in a window at x 300 gives 40. LogInAsUser uses this to
    // find the button in a picture of the whole login window.
    rc.OffsetRect(-topRc.left, -topRc.top);
    return rc;
}

// The point arrives by value, so the conversion to screen coordinates does not touch the caller's
// copy. A failed ASSERT leaves only this function; callers that must not go on have to check for
// the failure themselves.
void ClickAt(CWnd* wnd, CPoint client) {
    wnd->ClientToScreen(&client);
    ASSERT_TRUE(SimulateMouseInput(WM_MOUSEMOVE, client));
    ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONDOWN, client));
    ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONUP, client));
    PumpFor(20);
}

void Click(CWnd* wnd) {
    CRect rc;
    wnd->GetClientRect(&rc);
    ClickAt(wnd, rc.CenterPoint());
}

bool PricedGoldBuyCell(CReportView* report, CRect& cell, int ms) {
    CGridCtrl* grid = report ? report->m_gridManager.GetGrid() : nullptr;
    if (!grid)
        return false;
    // Columns are recognised by the id stored in the header mark row, not by their caption or
    // position. -1 means that the list has no buy column, and the search then ends without
    // waiting.
    int buyColumn = -1;
    for (int c = 0; c < grid->GetColumnCount(); ++c)
        buyColumn = grid->GetItemData(grid->m_nHeaderMarkRow, c) == QCOL_BUY ? c : buyColumn;
    if (buyColumn < 0)
        return false;
    int goldRow = -1;
    const bool priced = PumpUntil(
        [&] {
            // The rows are read again on each pass because quotes arrive while the loop is pumped.
            // atof gives 0 for an empty or non-numeric cell, so a gold row without a price does
            // not count yet.
            for (int r = grid->GetFixedRowCount(); r < grid->GetRowCount(); ++r)
                if (report->m_gridManager.CodeOfRow(r) == kGoldCode &&
                    std::atof(CStringToUtf8(grid->GetItemText(r, buyColumn)).c_str()) > 0)
                    goldRow = r;
            return goldRow >= 0;
        },
        ms);
    // A priced row is not enough: the result is also false when the grid gives no rectangle for
    // the cell.
    return priced && grid->GetCellRect(goldRow, buyColumn, &cell);
}

CDlgOdd* TicketFromGoldBuyPrice(CReportView* report, const std::function<void(CPoint)>& click) {
    CRect cell;
    if (!PricedGoldBuyCell(report, cell)) {
        ADD_FAILURE() << "no priced gold row in the quote list";
        return nullptr;
    }
    click(cell.CenterPoint());
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    CDlgOdd* ticket = nullptr;
    // The predicate fetches the ticket pointer anew on each pass, since the ticket may be created
    // only after the click. Without a controller it stays false until the 5 seconds are over.
    EXPECT_TRUE(PumpUntil([&] { return controller && (ticket = controller->m_pDlgOdd) && ticket->IsWindowVisible(); },
                          5000))
        << "the price cell opened no order ticket";
    // EXPECT_TRUE does not leave the function, so visibility is checked again here and a hidden
    // ticket is not handed out.
    return ticket && ticket->IsWindowVisible() ? ticket : nullptr;
}

CReportView* FirstQuoteList(CMainFrame* frame) {
    // Type 1 selects the quote lists in the window tree, as type 2 selects the charts in
    // ChartViews. Only the first hit is cast, so a first window of another class gives null even
    // if a later one would fit.
    std::vector<IBusinessWnd*> lists;
    CBusinessWndTree::CollectWndsOfType(frame->GetMainView()->GetRoot(), 1, lists);
    return lists.empty() ? nullptr : dynamic_cast<CReportView*>(lists.front());
}

int ClickRowOfAnotherProduct(CMainFrame* frame, int other) {
    CReportView* report = FirstQuoteList(frame);
    EXPECT_NE(report, nullptr) << "no quote list";
    if (!report)
        return 0;
    CGridManager& model = report->m_gridManager;
    CGridCtrl* grid = model.GetGrid();
    int row = -1, column = -1, code = 0;
    const bool found = PumpUntil(
        [&] {
            // Rows with no product code, or with the product to avoid, never enter the inner loop.
            // The first non-empty cell of the first remaining row ends the search; row, column and
            // code are set together, so they describe the same cell.
            for (int r = grid->GetFixedRowCount(); r < grid->GetRowCount(); ++r) {
                const int c = model.CodeOfRow(r);
                for (int k = 0; c > 0 && c != other && k < grid->GetColumnCount(); ++k)
                    if (!grid->GetItemText(r, k).IsEmpty()) { // the row's name, past any empty marker column
                        row = r;
                        column = k;
                        code = c;
                        return true;
                    }
            }
            return false;
        },
        20000);
    EXPECT_TRUE(found) << "no row of another product than " << other;
    CRect cell;
    if (!found || !grid->GetCellRect(row, column, &cell))
        return 0;
    // The grid gives the cell in client coordinates while the pointer click needs screen
    // coordinates.
    grid->ClientToScreen(&cell);
    EXPECT_TRUE(xdisplay::ClickWithThePointer(cell.CenterPoint()));
    return code;
}

std::vector<CKLineView*> ChartViews(CMainFrame* frame) {
    std::vector<IBusinessWnd*> panes;
    CBusinessWndTree::CollectWndsOfType(frame->GetMainView()->GetRoot(), 2, panes);
    std::vector<CKLineView*> charts;
    // Panes of type 2 that are not CKLineView objects are dropped, so the result holds no null
    // pointers.
    for (IBusinessWnd* pane : panes)
        if (auto* chart = dynamic_cast<CKLineView*>(pane))
            charts.push_back(chart);
    return charts;
}

void Type(const std::string& text) {
    for (const char c : text) {
        // VkKeyScan packs the key code into the low byte and the Shift state into bit 0x100: on a
        // US layout 'A' gives 0x141, key 0x41 with Shift, and 'a' gives 0x41 without. It returns
        // -1 for a character no key produces, which must be caught before the masks below turn it
        // into key 0xFF.
        const SHORT scan = VkKeyScan(static_cast<TCHAR>(c));
        ASSERT_NE(scan, -1) << c;
        const UINT key = static_cast<UINT>(scan & 0xFF);
        const UINT flags = (scan & 0x100) ? MK_SHIFT : 0;
        // Shift goes down before the key and up after it; left down, it would change the
        // characters that follow.
        if (flags)
            SimulateKeyInput(VK_SHIFT, TRUE, flags);
        ASSERT_TRUE(SimulateKeyInput(key, TRUE, flags)) << c;
        ASSERT_TRUE(SimulateKeyInput(key, FALSE, flags)) << c;
        if (flags)
            SimulateKeyInput(VK_SHIFT, FALSE);
    }
    PumpFor(20);
}

std::string OwnLogText() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    // Month and day carry no leading zeros, so 2 March 2026 is looked up as 2026-3-2.txt. A
    // missing file gives an empty result, not an error.
    const std::string file = CStringToUtf8(GetAppDir()) + "log/" + std::to_string(st.wYear) + "-" +
                             std::to_string(st.wMonth) + "-" + std::to_string(st.wDay) + ".txt";
    std::ostringstream pid;
    // Process 6699 is searched for as "[0x1a2b:". The bracket and the colon enclose the number, so
    // a process whose id merely begins with the same digits does not match.
    pid << "[0x" << std::hex << getpid() << ":";
    std::ifstream in(file);
    std::string own;
    for (std::string line; std::getline(in, line);)
        if (line.find(pid.str()) != std::string::npos)
            own += line + "\n";
    return own;
}

// The window is created without WS_VISIBLE and serves only to own the timer, which looks for an
// open menu every 20 ms.
MenuChooser::MenuChooser(UINT command) : m_command(command) {
    CreateEx(0, nullptr, u"menu chooser", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
    SetTimer(1, 20, nullptr);
}

// Destroying the window also ends its timer, so no tick can reach an object that is gone.
MenuChooser::~MenuChooser() {
    if (m_hWnd)
        DestroyWindow();
}

void MenuChooser::OnTimer(UINT_PTR) {
    // Once the command has been chosen, later menus are left alone, so one object makes one
    // choice.
    if (chosen || !menuimpl::IsMenuOpen())
        return;
    // The picture is taken before the choice, while the menu is still open. If a menu lacks the
    // command, the next menu's picture replaces it.
    menuimpl::GrabOpenMenu(menu.pixels, menu.width, menu.height);
    chosen = menuimpl::ChooseOpenMenuItem(m_command);
    // A menu without the command is ended here, as its loop would otherwise wait for input that
    // does not come. chosen stays false, so the next menu is tried.
    if (!chosen)
        EndMenu();
}

void LogInThroughTheWindow(CDlgLogin* login, CMainFrame*& shown) {
    CMainFrame* frame = CMainFrame::GetMainFrame();
    ASSERT_NE(frame, nullptr);
    // Both boxes are emptied before typing, so text already in them cannot mix with the typed
    // account or password.
    login->GetAccountBox()->SetWindowText(u"");
    Click(login->GetAccountBox());
    Type(kAccount);
    CWnd* password = login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_PASSWORD));
    password->SetWindowText(u"");
    Click(password);
    Type(kPassword);
    Click(login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_LOGIN_BUTTON)));
    CDlgLoginSM* notice = CLoginWndManager::GetInstance()->GetLoginSM();
    // Either window ends the wait: the main window when no notice is needed, or the notice, which
    // holds the main window back until it is agreed to. A null notice is allowed for.
    ASSERT_TRUE(PumpUntil([&] { return frame->IsWindowVisible() || (notice && notice->IsWindowVisible()); }, 60000));
    if (!frame->IsWindowVisible()) {
        // The wait succeeded with the main window hidden, so it was the notice that came and the
        // pointer is not null.
        Click(notice->GetDlgItem(IDOK));
        ASSERT_TRUE(PumpUntil([&] { return frame->IsWindowVisible() != FALSE; }, 10000));
    }
    // Set last, so that a fatal failure in an earlier step leaves the caller's pointer as it was.
    shown = frame;
}

CDlgLogin* StartTheProgram() {
    auto* app = new CTesseraApp; // lives until the process ends
    if (!app->InitInstance()) {
        ADD_FAILURE() << "the program did not start";
        return nullptr;
    }
    CDlgLogin* login = CLoginWndManager::GetInstance()->GetLoginDlg();
    EXPECT_NE(login, nullptr) << "no login window";
    return login;
}

CMainFrame* StartAndLogInAgain() {
    CMainFrame* frame = nullptr;
    // The frame stays null when the program does not start or the login fails, so the caller has
    // one value to check.
    if (CDlgLogin* login = StartTheProgram())
        LogInThroughTheWindow(login, frame);
    return frame;
}

bool ChooseFromMenuBar(CMainFrame* frame, int nPopup, UINT command) {
    CMenuBar* bar = frame->GetTitleBar().GetMenuBar();
    if (!bar)
        return false;
    // The chooser has to exist before the click, because the menu may run its own loop until
    // something closes it.
    MenuChooser chooser(command);
    ClickAt(bar, bar->GetItemRect(nPopup).CenterPoint());
    return PumpUntil([&] { return chooser.chosen; }, 5000);
}

bool ChooseFromSystemMenu(CMainFrame* frame, UINT command) {
    return ChooseFromMenuBar(frame, 0, command);
}

void ClickToolBarButton(UINT command) {
    CQDToolBar* bar = CQDToolBar::GetInstance();
    ASSERT_NE(bar, nullptr);
    const std::vector<UINT>& ids = bar->GetIds();
    // The position of the command in the id list is also its item index on the bar: the third id
    // is item 2.
    const auto at = std::find(ids.begin(), ids.end(), command);
    ASSERT_NE(at, ids.end()) << command;
    CRect rc;
    bar->GetItemRect(static_cast<int>(at - ids.begin()), &rc);
    ASSERT_FALSE(rc.IsRectEmpty()) << "the button " << command << " is not shown";
    bar->ClientToScreen(&rc);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(rc.CenterPoint()));
}

void ClickIntoChart(CKLineView* chart) {
    CRect rc;
    chart->GetWindowRect(&rc);
    // The point lies a third of the way down: a chart with its top at 100 and a height of 600 is
    // clicked at y 300.
    ASSERT_TRUE(xdisplay::ClickWithThePointer(CPoint(rc.CenterPoint().x, rc.top + rc.Height() / 3)));
}

void ClickStripSettings(CKLineView* chart) {
    CZhiBiaoSwitchWnd& strip = chart->m_tabStrip;
    ASSERT_NE(strip.m_pScreen, nullptr);
    // The settings rectangle has no width until the strip has placed it, so its middle would not
    // be a usable target before then.
    ASSERT_TRUE(PumpUntil([&] { return strip.m_rcSettings.right > strip.m_rcSettings.left; }, 10000))
        << "the strip shows no 设置";
    // The middle is taken in the strip's coordinates, moved into the client area of m_pScreen and
    // from there to the screen. With left 200 and right 240 the starting x is 220.
    CPoint p(strip.m_pScreen->WndToClient(&strip, POINT{(strip.m_rcSettings.left + strip.m_rcSettings.right) / 2,
                                                        (strip.m_rcSettings.top + strip.m_rcSettings.bottom) / 2}));
    strip.m_pScreen->ClientToScreen(&p);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(p));
}

std::vector<CKLineView*> ChartsInReadingOrder(CMainFrame* frame) {
    std::vector<CKLineView*> charts = ChartViews(frame);
    std::sort(charts.begin(), charts.end(), [](CKLineView* a, CKLineView* b) {
        CRect ra, rb;
        a->GetWindowRect(&ra);
        b->GetWindowRect(&rb);
        // Two charts count as one row only if their tops are exactly equal; a difference of one
        // pixel already puts the higher one first.
        return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
    });
    return charts;
}

void ClickTitleBox(CPngButtonEx& box) {
    ASSERT_TRUE(box.GetSafeHwnd() && box.IsWindowVisible()) << "the title bar's box is not shown";
    CRect rc;
    box.GetWindowRect(&rc);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(rc.CenterPoint()));
}

void ChooseFromPeriodBox(CKLineView* chart, int entry) {
    // The entry number itself serves as the menu command, and the chooser must be alive before the
    // box is clicked.
    MenuChooser chooser(static_cast<UINT>(entry));
    ASSERT_NO_FATAL_FAILURE(ClickTitleBox(chart->m_title.m_period.button));
    // Waiting for the menu to close as well keeps the test's next input from landing in it.
    ASSERT_TRUE(PumpUntil([&] { return chooser.chosen && !menuimpl::IsMenuOpen(); }, 5000)) << "no period drop-down";
}

Picture PreviewPage(const CPrintPreviewWnd& preview, const std::string& name, int nIndex) {
    Picture printed;
    const CBitmap* page = preview.GetPage(nIndex);
    // A page the preview does not have gives an empty picture and no test failure, so the caller
    // has to check the size.
    if (!page)
        return printed;
    printed.width = page->GetWidth();
    printed.height = page->GetHeight();
    // The pixels are copied, so the picture stays valid after the preview is gone. Each pixel
    // takes 4 bytes, which makes a row of an 800-pixel page 3200 bytes in the snapshot call below.
    printed.pixels.assign(page->GetBits(), page->GetBits() + static_cast<std::size_t>(printed.width) * printed.height);
    SaveSnapshot(name, printed.width, printed.height, printed.pixels.data(), printed.width * 4);
    return printed;
}

FirstRunAnswer::FirstRunAnswer(std::string pictureName, int nChartOption)
    : m_pictureName(std::move(pictureName)), m_nChartOption(nChartOption) {
    CreateEx(0, nullptr, u"first-run answer", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
    SetTimer(1, 50);
}

FirstRunAnswer::~FirstRunAnswer() {
    if (m_hWnd)
        DestroyWindow();
}

void FirstRunAnswer::OnTimer(UINT_PTR) {
    auto* dlg = dynamic_cast<CDlgDefaultSettingFirst*>(CWnd::GetActiveWindow());
    // Capture and Click pump messages, so this timer can fire again while an answer is still under
    // way. Without the flag the same dialog would be counted and clicked a second time.
    if (!dlg || m_bAnswering)
        return;
    m_bAnswering = true;
    ++shown;
    // What was on screen is noted before the clicks, since confirming lets the program move on and
    // would change it.
    CMainFrame* frame = CMainFrame::GetMainFrame();
    frameVisible = frame && frame->IsWindowVisible();
    CDlgLoginSM* notice = CLoginWndManager::GetInstance()->GetLoginSM();
    noticeVisible = notice && notice->IsWindowVisible();
    picture = Capture(dlg->m_hWnd, m_pictureName);
    // Option buttons have consecutive ids starting at IDC_FIRST_OPTION, so adding an option's
    // number gives its button.
    Click(dlg->GetDlgItem(static_cast<int>(CDlgDefaultSetting::IDC_FIRST_OPTION + CDlgDefaultSetting::OPT_WHITE)));
    // The default of -1 leaves the dialog's own chart choice as it stands.
    if (m_nChartOption >= 0)
        Click(dlg->GetDlgItem(static_cast<int>(CDlgDefaultSetting::IDC_FIRST_OPTION + m_nChartOption)));
    Click(dlg->GetDlgItem(static_cast<int>(CDlgDefaultSetting::IDC_CONFIRM)));
    m_bAnswering = false;
}

void StopSpeedTests() {
    // The pointer is null when no speed test object exists, and then there is nothing to join.
    if (g_pTestServerPerformance)
        g_pTestServerPerformance->Uninit();
}

} // namespace demo_login

void DemoLoginFixture::SetUp() {
    // The base comes first because m_dir, Path and the sharing of program folders used below are
    // inherited from it.
    ProgramFolderFixture::SetUp();
    // The URL-scheme handler, the autostart entry and the instance lock go to folders of this test.
    m_home = MakeTempFolder("tessera-e2e-home");
    for (const char* name : {"data", "config", "system", "run"})
        std::filesystem::create_directories(m_home / name);
    // The XDG rules ask for a runtime folder that only its owner can access, so the permissions
    // are replaced, not added to.
    std::filesystem::permissions(m_home / "run", std::filesystem::perms::owner_all);
    // The variables are set before any application object exists, and the last argument makes them
    // replace values inherited from the shell.
    setenv("HOME", m_home.c_str(), 1);
    setenv("XDG_DATA_HOME", (m_home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_home / "config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (m_home / "system").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (m_home / "run").c_str(), 1);

    // Folders other tests fill with copies of their own (the pages, the cursors) are not linked: a link would
    // stay behind for them.
    for (const char* name :
         {"lang", "img", "toolkit", "DATA", "linking.gif", "linking2.gif", "ScrollBar.bmp", "tessera-demo.pem"})
        ShareProgramFolder(name);
    std::filesystem::create_directories(Path("log"));

    std::string error;
    ASSERT_TRUE(m_server.Start(&error)) << error;
    // The copies need the port numbers, which are known only once the server has started.
    WriteConfigCopies(std::filesystem::path(m_dir), m_server.Ports());
    // Every line the program writes goes to the log, so that the search for secrets sees them all.
    for (const char16_t* env : {u"config/demo/barfeed.ini", u"config/real/barfeed.ini"})
        WritePrivateProfileString(u"log", u"client_loglevel", u"5", GetAppDir() + env);
    // The user has chosen the default modes before, so the hand-over shows no first-run pop-up (a modal dialog
    // nobody would close); the risk notice is still unanswered and comes as on a first login.
    if (m_bUserSettingsWritten)
        WriteFile(std::string("UserData/") + demo_login::kAccount + "/setting.ini",
                  "[MZSM]\nNotShowAgain=0\n[DefaultMode]\nLastTime=1772438400\n");
}

void DemoLoginFixture::TearDown() {
    // The feed's threads end before anything they call into goes.
    CDataInterface::DeleteInstance();
    demo_login::StopSpeedTests();
    // TearDown also runs after a fatal failure in SetUp, so the server may never have started; a
    // test may also have stopped it already.
    if (m_server.Running())
        m_server.Stop();
    // The home folder goes only after the feed and the speed tests have ended, so their threads no
    // longer run when it disappears.
    RemoveTestFolder(m_home);
    ProgramFolderFixture::TearDown();
}

// Unlike StartTheProgram, a failed InitInstance is only recorded here and the windows are still
// looked up. m_login keeps its old value when no login window exists, and m_frame may be null,
// which MainWindowCame checks.
CDlgLogin* DemoLoginFixture::StartTerminal() {
    auto* app = new CTesseraApp; // lives until the process ends, as the program's own does
    EXPECT_TRUE(app->InitInstance());
    CDlgLogin* login = CLoginWndManager::GetInstance()->GetLoginDlg();
    EXPECT_NE(login, nullptr);
    if (login) {
        EXPECT_TRUE(login->IsWindowVisible());
        m_login = login;
    }
    m_frame = CMainFrame::GetMainFrame();
    return login;
}

bool DemoLoginFixture::MainWindowCame(int ms) {
    CDlgLoginSM* notice = CLoginWndManager::GetInstance()->GetLoginSM();
    // The given time covers only the wait for the first window; after the notice is agreed to, the
    // main window has 10 more seconds.
    if (!m_frame ||
        !PumpUntil([&] { return m_frame->IsWindowVisible() || (notice && notice->IsWindowVisible()); }, ms))
        return false;
    if (!m_frame->IsWindowVisible()) {
        demo_login::Click(notice->GetDlgItem(IDOK));
        return PumpUntil([&] { return m_frame->IsWindowVisible(); }, 10000);
    }
    return true;
}

void DemoLoginFixture::LogInAsUser() {
    // The login window is shown, idle, with its gold login button.
    CDlgLogin* login = StartTerminal();
    ASSERT_NE(login, nullptr);
    CWnd* button = login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_LOGIN_BUTTON));
    ASSERT_NE(button, nullptr);
    const Picture loginPicture = demo_login::Capture(login->m_hWnd, "e2e-login-window");
    const CRect buttonRc = demo_login::RectIn(button, login);
    // The button's face is sampled 8 pixels in from its left edge at half height: with its top at
    // 300 and a height of 40, that is y 320. High red with low blue is what the test accepts as
    // gold.
    const COLORREF face = loginPicture.At(buttonRc.left + 8, buttonRc.top + buttonRc.Height() / 2);
    EXPECT_GT(GetRValue(face), 170);
    EXPECT_LT(GetBValue(face), 110);

    // The user types the account and the password and clicks the login button.
    demo_login::Click(login->GetAccountBox());
    demo_login::Type(demo_login::kAccount);
    demo_login::Click(login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_PASSWORD)));
    demo_login::Type(demo_login::kPassword);
    demo_login::Click(button);

    // A first login shows the risk notice; the user agrees.
    ASSERT_NE(m_frame, nullptr);
    ASSERT_TRUE(MainWindowCame()) << "neither the risk notice nor the main window came; login status: "
                                  << CStringToUtf8(login->m_strStatus);
}

void DemoLoginFixture::LogInAndWaitForDictionary() {
    LogInAsUser();
    // A fatal failure inside LogInAsUser returns only from that function, so it has to be checked
    // here before the waits go on.
    if (HasFatalFailure())
        return;
    ASSERT_NE(GetBullionTraderDlg(), nullptr);
    CTradeData* store = CTradeData::GetInstance();
    ASSERT_TRUE(PumpUntil([&] { return store->IsMarketDictionaryReady(); }, 10000));
}

void DemoLoginFixture::LogInInTheme(int theme) {
    // The file is written before the login so that the theme is already stored when the user's
    // settings are read. NotShowAgain=0 leaves the risk notice to come, and LastTime keeps the
    // first-run dialog away as in SetUp.
    WriteFile(std::string("UserData/") + demo_login::kAccount + "/setting.ini",
              "[MZSM]\nNotShowAgain=0\n[DefaultMode]\nLastTime=1772438400\nTheme=" + std::to_string(theme) +
                  "\n[IndentInfo]\nAccountHide=0\n");
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    ASSERT_TRUE(PumpUntil(
        [&] {
            // Both conditions are needed: a stopped timer proves nothing while there is no session
            // token, because it may not have been started yet, and a token alone can arrive while
            // the theme is still waiting to be applied.
            return !controller->GetSessionToken().IsEmpty() &&
                   !IsTimerRunning(controller->m_hWnd, TIMER_APPLY_USER_THEME);
        },
        10000));
}

namespace {

void FoldBeforeTheLogin(const char16_t* column) {
    const CString file =
        GetAppDir() + CString((std::string("UserData/") + demo_login::kAccount + "/setting.ini").c_str());
    // Only this key is changed, so the rest of the user's setting file survives. The value 0 marks
    // the view as folded.
    ASSERT_TRUE(WritePrivateProfileString(u"MainGrid", column, u"0", file));
}

} // namespace

void DemoLoginFixture::FoldTheTickViewBeforeTheLogin() const {
    FoldBeforeTheLogin(u"FenbiViewShow");
}

void DemoLoginFixture::FoldTheQuoteListBeforeTheLogin() const {
    FoldBeforeTheLogin(u"ReportViewShow");
}

void DemoLoginFixture::MainWindowAtASmallScreensSize() {
    ASSERT_NE(m_frame, nullptr);
    // Restoring comes first so that the new size applies to a normal window, not to a maximised
    // one.
    m_frame->ShowWindow(SW_RESTORE);
    m_frame->MoveWindow(0, 0, 1100, 700, TRUE);
    PumpFor(300);
}

void DemoLoginFixture::ResetAccountField(const std::string& number, const std::string& field,
                                         const Json::Value& value) {
    std::ifstream in(std::string(TESSERA_APP_DIR) + "/server/accounts.json");
    Json::Value shipped;
    ASSERT_TRUE(Json::Reader().parse(in, shipped));
    Json::Value body(Json::objectValue);
    // The accounts are taken afresh from the shipped file on each call, and only this copy is
    // changed. A second call therefore drops the field set by the first.
    body["fixture"]["accounts"] = shipped["accounts"];
    bool found = false;
    for (Json::Value& account : body["fixture"]["accounts"])
        if (account["number"].asString() == number) {
            account[field] = value;
            found = true;
        }
    // Checked before the reset is sent, so a mistyped account number leaves the server's state
    // alone.
    ASSERT_TRUE(found) << "no account " << number << " in the shipped fixture";
    const Json::Value answer = m_server.Hook("reset", body);
    ASSERT_TRUE(answer["ok"].asBool()) << answer.toStyledString();
}

void DemoLoginFixture::HoldGoldAt(double bid) {
    // The price is held before the clock moves, so the ticks of the advanced minute already carry
    // it.
    ASSERT_TRUE(m_server.FreezePrice("XAUUSD", bid));
    Json::Value step;
    step["advance_ms"] = 60000; // a minute holds several ticks
    ASSERT_TRUE(m_server.Hook("clock", step)["ok"].asBool());
    ASSERT_TRUE(PumpUntil(
        [bid] {
            // The product is looked up again on each pass, and null just means waiting on. The
            // store finds gold under "101", not under the quote list's kGoldCode.
            const TradeProduct* gold = CTradeData::GetInstance()->FindProductInfo("101");
            // The store's dSellPrice is the platform's bid. The tolerance absorbs rounding of
            // decimal prices: for a bid of 2650.10, 2650.1004 passes and 2650.102 does not.
            return gold && std::fabs(gold->dSellPrice - bid) < 0.001;
        },
        20000))
        << "gold's held price did not come";
}
