// The login phase's dialogs: the speed test, the connection tip, the disclaimer and the account binding.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <vector>

#include "core/AppDir.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "login/DLgBindDemoAccount.h"
#include "login/DialogMZSM.h"
#include "login/DlgBindRealAccount.h"
#include "login/DlgConfirmPwd.h"
#include "login/DlgLoginSM.h"
#include "login/DlgNetTip.h"
#include "login/DlgTestServerSpeed.h"
#include "login/Explorer.h"
#include "login/Logic.h"
#include "login/LogicMessages.h"
#include "login/LoginWndManager.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "platform/Resources.h"
#include "platform/WinApp.h"
#include "platform/wnd/SyntheticInput.h"
#include "speedtest/SpeedTestResult.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/Contrast.h"
#include "support/Picture.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "support/ScriptedDialog.h"
#include "ui/grid/GridPublic.h"
#include "ui/grid/GridCtrl.h"
#include "core/ColorManager.h"
#include "ui/skin/PngButtonEx.h"
#include "ui/skin/SkinButton.h"

namespace {

// Drives the dialogs shown around login and checks their state, the text they show, the records
// they pass on and the pixels they draw. UseTexts makes the pictures, the lang and img folders and
// the language table available; the fixtures then write the config files a speed dialog reads, or
// make the parent window a bind dialog reports to. Results, timer ticks and clicks are handed
// straight to the dialogs, so the tests do not wait for a server or a clock to produce them. The
// colour and habit singletons keep their values between tests, so a test that switches the theme
// saves it first and restores it at the end.
void UseTexts() {
    RegisterResourceImages();
    ShareProgramFolder("lang");
    ShareProgramFolder("img");
    CLangPublic* lang = CLangPublic::GetInstance();
    // The table is loaded once per process: a later test finds the language type already set and
    // skips Init. The folders are shared above so that they are in place when Init runs.
    if (lang->m_nLangType == LANG_NONE)
        lang->Init();
}

// Dispatches what is queued for the window now.
void DispatchQueued(HWND hWnd) {
    // PeekMessage returns at once when nothing is left, so the loop ends instead of blocking as
    // GetMessage would. Filtering by window leaves a message posted to another window, such as the
    // bind dialogs' parent, in the queue for Forwarded to find.
    MSG msg;
    while (PeekMessage(&msg, hWnd, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
}

// With the defaults a line is not marked best and its source is up; a test passes 0 as the last
// argument to get a quote source whose data connection is down.
SpeedTestResult Result(const char16_t* host, WORD port, DWORD delay, DWORD lost, DWORD sent, DWORD best = 0,
                       DWORD source = 1) {
    SpeedTestResult r;
    r.strHost = host;
    r.nPort = port;
    r.nDelay = delay;
    r.nLost = lost;
    r.nSent = sent;
    r.nBest = best;
    r.nSource = source;
    return r;
}

} // namespace

// The table holds both sides of each limit, which shows that a limit belongs to the slower rating:
// 49 is still 50336 and 50 is already 50337. From 10000 on, the text is 50327, the one the dialog
// also shows for a line without a measurement.
TEST(SpeedTestRulesTest, RatingsByDelay) {
    const struct {
        int delay;
        UINT text;
    } cases[] = {{0, 50336},   {49, 50336},  {50, 50337},  {149, 50337},  {150, 50338},  {299, 50338},
                 {300, 50339}, {499, 50339}, {500, 50340}, {9999, 50340}, {10000, 50327}};
    for (const auto& c : cases)
        EXPECT_EQ(SpeedRatingText(c.delay), c.text) << c.delay;
}

// The shown text and the compared percentage treat small losses differently. 1 of 200 is 0.5 %:
// the text says 1, so that a loss does not look like none, while the percentage is cut to 0. 3 of
// 200 is 1.5 % and both give 1.
TEST(SpeedTestRulesTest, LossShownAndCompared) {
    const struct {
        int lost, sent;
        const char16_t* text;
        int percent;
    } cases[] = {
        {0, 200, u"0", 0},    {1, 200, u"1", 0},   {3, 200, u"1", 1},
        {50, 200, u"25", 25}, {5, 0, u"100", 100}, // lost probes and none sent: all lost, not a division by zero
        {0, 0, u"0", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpeedLossText(c.lost, c.sent), c.text) << c.lost << "/" << c.sent;
        EXPECT_EQ(SpeedLossPercent(c.lost, c.sent), c.percent) << c.lost << "/" << c.sent;
    }
}

TEST(SpeedTestRulesTest, UnmeasuredLinesStayLastInBothDirections) {
    // The numbers after the port are the delay, the lost probes and the sent probes; -1 in all
    // three stands for a line that has no measurement yet.
    const TestSvrSpeed_Server measured{u"a", 1, 80, 0, 10}, slower{u"b", 1, 90, 0, 10}, lossy{u"c", 1, 80, 5, 10},
        unmeasured{u"d", 1, -1, -1, -1};
    // The return value tells whether the comparison settled the order by itself. An unmeasured
    // line gets 1 ascending and -1 descending, so that it still ends up last once a descending
    // sort turns the order round. Equal delays of 80 are settled by the loss, 0 before 5 lost,
    // whereas 80 against 90, or a column that holds no measurement, is left undecided.
    const struct {
        const TestSvrSpeed_Server* a;
        const TestSvrSpeed_Server* b;
        int column;
        BOOL ascending;
        BOOL decided;
        int result;
    } cases[] = {
        {&unmeasured, &measured, 2, TRUE, TRUE, 1},   {&unmeasured, &measured, 2, FALSE, TRUE, -1},
        {&measured, &unmeasured, 3, TRUE, TRUE, -1},  {&measured, &unmeasured, 3, FALSE, TRUE, 1},
        {&unmeasured, &unmeasured, 2, TRUE, TRUE, 0}, {&measured, &lossy, 2, TRUE, TRUE, -1},
        {&measured, &slower, 2, TRUE, FALSE, 0},      {&unmeasured, &measured, 1, TRUE, FALSE, 0},
    };
    for (const auto& c : cases) {
        int result = 0;
        EXPECT_EQ(CompareSpeedLines(*c.a, *c.b, c.column, c.ascending, result), c.decided)
            << CStringToUtf8(c.a->strHost) << CStringToUtf8(c.b->strHost) << c.column;
        // An undecided comparison promises nothing about result, so the 0 in those table rows is a
        // filler and is not checked.
        if (c.decided) {
            EXPECT_EQ(result, c.result) << CStringToUtf8(c.a->strHost) << CStringToUtf8(c.b->strHost);
        }
    }
}

// Prepares a program folder with known server lists. They have to be written before a dialog is
// created, because the tests look at the lines right after Create.
class SpeedDialogTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        UseTexts();
        CConfig* config = CConfig::GetInstance();
        // Selects the demo environment, which is why the lists below go to the demo file names.
        // The account number set next is also the folder name under config/ where a trade list of
        // that account's own would lie.
        config->SetEnvironment(true);
        config->m_strLoginAccount = u"30012345";
        // Three quote servers and two trade servers: the differing counts let a test see which
        // list a grid was filled from. The two files also use different key names, IP for the
        // quote list and host for the trade list.
        WriteFile("config/demo/barfeed.ini",
                  "[stocksvr]\ncount=3\nIP1=10.0.0.1\nport1=1\nIP2=10.0.0.2\nport2=2\nIP3=10.0.0.3\nport3=3\n");
        WriteFile("config/qdsvrdemo.ini", "[QDGAMESVR]\ncount=2\nhost1=10.0.1.1\nport1=11\nhost2=10.0.1.2\nport2=12\n");
    }
};

TEST_F(SpeedDialogTest, ResultsRatedSortedAndTheChoiceHandedOver) {
    CDlgTestServerSpeed dlg;
    ASSERT_TRUE(dlg.Create(CDlgTestServerSpeed::IDD, nullptr));
    ASSERT_EQ(dlg.GetLines(CDlgTestServerSpeed::kListQuote).size(), 3u);
    ASSERT_EQ(dlg.GetLines(CDlgTestServerSpeed::kListTrade).size(), 2u) << "no per-account file: the environment's";
    CGridCtrl* quotes = dlg.GetGrid(CDlgTestServerSpeed::kListQuote);
    dlg.ApplyResults(CDlgTestServerSpeed::kListQuote,
                     {Result(u"10.0.0.2", 2, 40, 0, 10, 1, 0), Result(u"10.0.0.3", 3, 120, 1, 200, 0)});
    // Sorted by delay: the measured lines first, the unmeasured one last.
    ASSERT_EQ(quotes->GetRowCount(), 4);
    // Row 0 holds the headings, so the three lines are rows 1 to 3. Column 2 is the delay, column
    // 3 the loss and column 4 the rating.
    EXPECT_EQ(quotes->GetItemText(1, 2), u"40");
    EXPECT_EQ(quotes->GetItemText(1, 4), u"数据源断开") << "a quote source whose data connection is down";
    EXPECT_EQ(quotes->GetItemData(1, 4), 0);
    EXPECT_EQ(quotes->GetItemText(2, 2), u"120");
    // 1 lost of 200 sent appears as 1, not 0, by the same rule that SpeedLossText is tested for
    // above.
    EXPECT_EQ(quotes->GetItemText(2, 3), u"1");
    EXPECT_EQ(quotes->GetItemText(2, 4), LoadResText(50337));
    // A line without a measurement shows dashes rather than its stored -1, and its rating is the
    // text also used for delays of 10000 and more.
    EXPECT_EQ(quotes->GetItemText(3, 2), u"---");
    EXPECT_EQ(quotes->GetItemText(3, 4), LoadResText(50327));

    std::vector<CString> messages;
    // The callbacks are lambdas without captures, so they can reach the test's data only through
    // statics. The pointer is set again on each run because the vector it points to lives on this
    // call's stack.
    static std::vector<CString>* s_messages = nullptr;
    s_messages = &messages;
    dlg.m_pfnMessage = [](const CString& text) {
        s_messages->push_back(text);
        return 1;
    };
    static CString s_host;
    static int s_port = 0;
    dlg.m_pfnUseQuote = [](const CString& host, int port) {
        s_host = host;
        s_port = port;
    };
    // Nothing is chosen yet, so the call is refused with a message and the quote callback is not
    // reached.
    EXPECT_FALSE(dlg.UseSelected());
    dlg.OnGridClick(CDlgTestServerSpeed::kListQuote, 1, 2); // the down source
    EXPECT_FALSE(dlg.UseSelected());
    dlg.OnGridClick(CDlgTestServerSpeed::kListQuote, 1, 0); // column 0: nothing
    // A click in column 0 neither moves nor clears the choice made before it, so row 1 is still
    // selected.
    EXPECT_EQ(dlg.GetSelectedRow(CDlgTestServerSpeed::kListQuote), 1);
    dlg.OnGridClick(CDlgTestServerSpeed::kListQuote, 2, 1);
    EXPECT_EQ(dlg.GetSelectedRow(CDlgTestServerSpeed::kListQuote), 2);
    // The two refused calls gave one message each and the clicks gave none. The first text is for
    // no choice at all, the second for a chosen source that is down.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], LoadResText(50343));
    EXPECT_EQ(messages[1], LoadResText(50345));
    EXPECT_TRUE(dlg.UseSelected());
    EXPECT_EQ(s_host, u"10.0.0.3");
    EXPECT_EQ(s_port, 3);
    dlg.DestroyWindow();
}

// The dialog with results in both themes: every grid row's text reads on its background, the headings read on the
// header picture the program loads at start, the title strip is drawn.
TEST_F(SpeedDialogTest, PicturesWithResultsInBothThemes) {
    CColorManager* colours = CColorManager::GetInstance();
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    // The theme is kept in two singletons. Both are switched together in the loop and both are put
    // back at the end, or later tests would draw in the last theme used here.
    const int theme = colours->m_nTheme, habitTheme = habit->m_nTheme;
    // The test has to load the grid pictures itself, since the program's start does not run here.
    // The matching DeleteResources comes after the loop, when no dialog that draws with them is
    // left.
    CGridPublic::GetInstance()->LoadResources();
    for (int light : {0, 1}) {
        SCOPED_TRACE(light);
        colours->m_nTheme = light;
        habit->m_nTheme = light;
        // A new dialog is made for each theme, after the theme was switched, so nothing it took
        // over while being created can stem from the other one.
        CDlgTestServerSpeed dlg;
        ASSERT_TRUE(dlg.Create(CDlgTestServerSpeed::IDD, nullptr));
        dlg.ShowWindow(SW_SHOW);
        dlg.ApplyResults(CDlgTestServerSpeed::kListQuote,
                         {Result(u"10.0.0.1", 1, 30, 0, 10, 1), Result(u"10.0.0.2", 2, 240, 1, 200)});
        dlg.ApplyResults(CDlgTestServerSpeed::kListTrade, {Result(u"10.0.1.1", 11, 80, 0, 10, 1)});
        dlg.Invalidate();
        // Invalidate only marks the window as dirty; the painting happens while messages are
        // pumped, so a picture taken without this wait could show an older state.
        PumpFor(100);
        Picture p;
        ASSERT_TRUE(p.Take(dlg.m_hWnd, light ? "speedtest-results-light" : "speedtest-results-dark"));
        for (int list : {CDlgTestServerSpeed::kListQuote, CDlgTestServerSpeed::kListTrade}) {
            CGridCtrl* grid = dlg.GetGrid(list);
            CRect gridRc;
            // Cell rectangles count from the grid's corner but the picture from the dialog's, so
            // the grid's position in the dialog is worked out here and added to each cell.
            grid->GetWindowRect(&gridRc);
            dlg.ScreenToClient(&gridRc);
            CRect cell;
            ASSERT_TRUE(grid->GetCellRect(1, 2, &cell));
            cell.OffsetRect(gridRc.left, gridRc.top);
            // One pixel inside the cell's corner lies beside the text, so it gives the row's
            // background whatever colour the theme uses.
            const COLORREF back = p.At(cell.left + 1, cell.top + 1);
            // Weighs the channels by how bright they look; the weights add up to 1000, so the
            // result runs from 0 for black to 255 for white. RGB(255, 245, 237), for example,
            // gives 247.
            const auto luma = [](COLORREF c) {
                return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000;
            };
            // Counts pixels that differ from the background by more than 90 of 255 in brightness,
            // in either direction, so the same check serves light text on dark and dark text on
            // light. More than 8 such pixels are needed, so a stray dot does not pass for a
            // number.
            EXPECT_GT(p.Count(cell, [&](COLORREF c) { return std::abs(luma(c) - luma(back)) > 90; }), 8)
                << "the delay of the first row does not read on its row (list " << list << ")";
            for (int col = 0; col < grid->GetColumnCount(); ++col) {
                if (grid->GetItemText(0, col).IsEmpty())
                    continue; // the selection column has no heading
                CRect heading;
                ASSERT_TRUE(grid->GetCellRect(0, col, &heading));
                heading.OffsetRect(gridRc.left, gridRc.top);
                // Drops two pixels on each side so that the cell's border lines are not measured
                // as if they were text.
                heading.DeflateRect(2, 2);
                EXPECT_GE(Contrast::OfText(p, heading), Contrast::kFigure) << "heading " << col << " of list " << list;
            }
        }
        // The return button's caption reads on its face.
        CWnd* ret = nullptr;
        // Walks the children instead of asking for the id, because GetDlgItem takes the first
        // child with that id whether it is shown or not, and the picture can only hold a visible
        // one.
        for (CWnd* child = dlg.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
            if (child->GetDlgCtrlID() == 1229 && child->IsWindowVisible())
                ret = child;
        ASSERT_NE(ret, nullptr);
        CRect b;
        ret->GetWindowRect(&b);
        dlg.ScreenToClient(&b);
        const auto luma = [](COLORREF c) {
            return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000;
        };
        // Sampled near the left edge at half height, where the caption, which stands further in,
        // does not cover the face.
        const int face = luma(p.At(b.left + 4, b.top + b.Height() / 2));
        EXPECT_GT(p.Count(b, [&](COLORREF c) { return std::abs(luma(c) - face) > 100; }), 15)
            << "the return caption does not read on its face";
        // The title strip: its light fill under the caption, whose words read on it.
        EXPECT_EQ(p.At(10, 15), RGB(0xFF, 0xF5, 0xED));
        EXPECT_GE(Contrast::OfText(p, CRect(8, 5, p.width - 8, 26)), Contrast::kText);
        dlg.DestroyWindow();
    }
    CGridPublic::GetInstance()->DeleteResources();
    colours->m_nTheme = theme;
    habit->m_nTheme = habitTheme;
}

// Enter and Esc reach the focused grid and leave the dialog open; the close box ends it.
TEST_F(SpeedDialogTest, EnterAndEscDoNotCloseTheDialog) {
    // The script runs while DoModal is active, so it has to close the dialog itself; otherwise
    // DoModal would not return and the test would hang.
    Scripted<CDlgTestServerSpeed> dlg;
    bool openAfterKeys = false;
    dlg.script = [&](Scripted<CDlgTestServerSpeed>& d) {
        // The keys go to the window that has the focus, so the grid must have it before they are
        // simulated.
        d.GetGrid(CDlgTestServerSpeed::kListQuote)->SetFocus();
        for (UINT key : {VK_RETURN, VK_ESCAPE}) {
            SimulateKeyInput(key, TRUE);
            SimulateKeyInput(key, FALSE);
        }
        PumpFor(50);
        // Noted before WM_CLOSE is sent, since after DoModal returns the window can no longer tell
        // whether the keys or the close box ended it.
        openAfterKeys = d.IsWindowVisible() != FALSE;
        d.SendMessage(WM_CLOSE);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(openAfterKeys);
}

TEST_F(SpeedDialogTest, ThePerAccountTradeListWinsWhenItExists) {
    // The folder is named after the account set in SetUp. This file has one entry and the
    // environment's has two, so a single line in the grid proves that the account's list replaces
    // the other one and is not added to it.
    WriteFile("config/30012345/qdsvr.ini", "[QDGAMESVR]\ncount=1\nhost1=10.0.9.9\nport1=99\n");
    CDlgTestServerSpeed dlg;
    ASSERT_TRUE(dlg.Create(CDlgTestServerSpeed::IDD, nullptr));
    ASSERT_EQ(dlg.GetLines(CDlgTestServerSpeed::kListTrade).size(), 1u);
    EXPECT_EQ(dlg.GetLines(CDlgTestServerSpeed::kListTrade)[0].strHost, u"10.0.9.9");
    dlg.DestroyWindow();
}

TEST(NetTipTest, DotsRunWhileALinkIsDownAndTheTipWaitsForTheMainWindow) {
    UseTexts();
    CWinApp app;
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, u"main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
    // The tip looks at the application's main window, so a visible one is put in place before the
    // tip is shown.
    app.m_pMainWnd = &main;
    CDlgNetTip* tip = CLoginWndManager::GetInstance()->GetNetTip();
    ASSERT_NE(tip, nullptr);
    CState* state = CState::GetInstance();
    // Trade is up and the market link is down, so of the two counters checked below only the
    // market one may start to run.
    state->m_nTradeDataState = NET_STATE_CONNECTED;
    state->m_nMarketState = NET_STATE_DISCONNECTED;
    state->m_nTradeLoginFlag = 2;

    // Before the main window was entered a change does nothing.
    CConfig::GetInstance()->m_bMainWindowEntered = 0;
    tip->SendMessage(WM_USER + 1, 18, 0);
    EXPECT_EQ(tip->GetMarketCounter(), 0);

    CConfig::GetInstance()->m_bMainWindowEntered = 1;
    // The same message as before now counts, because the main window has been entered. Only the
    // link that is down gets a counter, and it starts at 1.
    tip->SendMessage(WM_USER + 1, 18, 0);
    EXPECT_EQ(tip->GetTradeCounter(), 0);
    ASSERT_EQ(tip->GetMarketCounter(), 1);
    tip->Show(1, 1);
    EXPECT_TRUE(tip->IsWindowVisible());
    const CString waiting = LoadLangText(50276);
    // The counter's first value shows no dots, then each tick adds one up to three, and the next
    // tick starts over. Five steps therefore cover one full round and the return to its beginning.
    const char16_t* dots[] = {u"", u".", u"..", u"...", u""};
    for (int step = 0; step < 5; ++step) {
        EXPECT_EQ(tip->GetLine(1), waiting + dots[step]) << "step " << step;
        EXPECT_EQ(tip->GetLine(0), LoadLangText(50273));
        tip->SendMessage(WM_TIMER, CDlgNetTip::TIMER_DOTS, 0);
    }
    // The bubble in both themes: its face, its three lines of text reading on it, the close mark.
    tip->MoveWindow(100, 100, 180, 108);
    CColorManager* colours = CColorManager::GetInstance();
    const int theme = colours->m_nTheme;
    for (int light : {0, 1}) {
        colours->m_nTheme = light;
        tip->Invalidate();
        PumpFor(50);
        Picture picture;
        ASSERT_TRUE(picture.Take(tip->m_hWnd, light ? "nettip-light" : "nettip-dark"));
        const COLORREF face = picture.At(5, 45); // the bubble's face in its left margin
        EXPECT_NE(face, RGB(255, 0, 255)) << "the colour key shows inside the bubble";
        for (int line = 0; line < 3; ++line) {
            // The lines stand 25 pixels apart and each box is 20 high: 10 to 30, 35 to 55 and 60
            // to 80.
            const CRect box(10, 10 + 25 * line, 170, 30 + 25 * line);
            EXPECT_GT(picture.InkIn(box, face), 10) << "line " << line;
            EXPECT_GE(Contrast::OfText(picture, box), Contrast::kText) << "line " << line << " theme " << light;
        }
    }
    colours->m_nTheme = theme;
    // All connected: hidden by the 5-second timer.
    state->m_nMarketState = NET_STATE_CONNECTED;
    tip->SendMessage(WM_USER + 1, 18, 0);
    // The counter falls back to 0 as soon as the state message arrives, while hiding the window is
    // left to the timer sent next.
    EXPECT_EQ(tip->GetMarketCounter(), 0);
    tip->SendMessage(WM_TIMER, CDlgNetTip::TIMER_HIDE, 0);
    EXPECT_FALSE(tip->IsWindowVisible());
    // A minimised main window shows no tip.
    main.ShowWindow(SW_MINIMIZE);
    tip->Show(1, 1);
    EXPECT_FALSE(tip->IsWindowVisible());
    // The application must let go of main before main leaves the stack. The manager is then
    // destroyed together with its tip while the main window still exists, and the next GetInstance
    // starts with a new one.
    app.m_pMainWnd = nullptr;
    CLoginWndManager::DestroyInstance();
    main.DestroyWindow();
}

// The English page has a single file for both themes, so the theme has no effect on the name when
// the language is 2.
TEST(DisclaimerTest, PagesByThemeAndLanguage) {
    const struct {
        bool light;
        int language;
        const char16_t* page;
    } cases[] = {
        {true, 0, u"htmlpage/Disclaimer_white.html"}, {true, 1, u"htmlpage/Disclaimer_tr_white.html"},
        {true, 2, u"htmlpage/Disclaimer_en.html"},    {false, 0, u"htmlpage/Disclaimer.html"},
        {false, 1, u"htmlpage/Disclaimer_tr.html"},   {false, 2, u"htmlpage/Disclaimer_en.html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisclaimerPage(c.light, c.language), c.page) << c.light << c.language;
}

// The disclaimer the menu and the status bar show: a page of each interface language in each theme.
TEST(DisclaimerTest, MessagePagesByThemeAndLanguage) {
    // Unlike the pages above, the English page has a light file of its own here, so the two
    // functions cannot share one rule for language 2.
    const struct {
        bool light;
        int language;
        const char16_t* page;
    } cases[] = {
        {true, 0, u"htmlpage/Disclaimer_meg_white.html"}, {true, 1, u"htmlpage/Disclaimer_meg_tr_white.html"},
        {true, 2, u"htmlpage/Disclaimer_meg_en_white.html"}, {false, 0, u"htmlpage/Disclaimer_meg.html"},
        {false, 1, u"htmlpage/Disclaimer_meg_tr.html"},   {false, 2, u"htmlpage/Disclaimer_meg_en.html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisclaimerMessagePage(c.light, c.language), c.page) << c.light << c.language;
}

using DisclaimerFilesTest = ProgramFolderFixture;

// The disclaimer in both themes: the not-again box shows its box on the window's own background, and both buttons
// show their whole face.
TEST_F(DisclaimerFilesTest, PicturesOfBothThemes) {
    UseTexts();
    ShareProgramFolder("htmlpage");
    CConfig::GetInstance()->m_strLoginAccount = u"30012345";
    // The manager hands out the same window for both themes, so ShowDisclaimer has to bring the
    // page and the buttons up to the new theme in every round.
    CDlgLoginSM* dlg = CLoginWndManager::GetInstance()->GetLoginSM();
    ASSERT_NE(dlg, nullptr);
    CColorManager* colours = CColorManager::GetInstance();
    const int theme = colours->m_nTheme;
    for (int light : {0, 1}) {
        SCOPED_TRACE(light);
        colours->m_nTheme = light;
        dlg->ShowDisclaimer();
        dlg->Invalidate();
        PumpFor(100);
        // The page of the theme shows its words (the test's htmlpage/ is a link, as packages lay it out).
        ASSERT_TRUE(PumpUntil([&] { return dlg->GetPageView().IsDocumentComplete(); }, 5000));
        EXPECT_NE(CStringToUtf8(dlg->GetPageView().GetLocationURL()).find(light ? "_white.html" : "Disclaimer"),
                  std::string::npos);
        const std::string words = CStringToUtf8(dlg->GetPageView().GetPageText());
        // Either the simplified or the traditional wording passes, since this test does not choose
        // a language itself and uses the one already loaded.
        EXPECT_TRUE(words.find("贵金属保证金交易采用杠杆方式") != std::string::npos ||
                    words.find("貴金屬保證金交易採用槓桿方式") != std::string::npos)
            << "the page shows: " << words;
        Picture p;
        ASSERT_TRUE(p.Take(dlg->m_hWnd, light ? "disclaimer-light" : "disclaimer-dark"));
        CWnd* check = dlg->GetDlgItem(static_cast<int>(CDlgLoginSM::IDC_CHECK));
        ASSERT_NE(check, nullptr);
        CRect rc;
        check->GetWindowRect(&rc);
        dlg->ScreenToClient(&rc);
        // Left of the box and right of the caption the same background: no bar of another colour.
        const COLORREF beside = p.At(rc.left - 3, rc.top + rc.Height() / 2);
        EXPECT_EQ(p.At(rc.right - 2, rc.top + rc.Height() / 2), beside) << "the box is a bar of its own colour";
        // The first 18 pixels hold the box and the rest the caption. They are measured apart so
        // that a missing box is not made up for by the caption's pixels.
        EXPECT_GT(p.InkIn(CRect(rc.left, rc.top, rc.left + 18, rc.bottom), beside), 20) << "no box";
        EXPECT_GT(p.InkIn(CRect(rc.left + 19, rc.top, rc.right, rc.bottom), beside), 20) << "no caption";
        CRect page;
        dlg->GetDlgItem(static_cast<int>(CDlgLoginSM::IDC_PAGE))->GetWindowRect(&page);
        dlg->ScreenToClient(&page);
        CRect overlap;
        // IntersectRect returns FALSE when the two rectangles share no area, which is the wanted
        // result.
        EXPECT_FALSE(overlap.IntersectRect(&rc, &page)) << "the box lies on the page";
        for (int id : {IDOK, IDCANCEL}) {
            SCOPED_TRACE(id);
            CWnd* button = nullptr; // the shown one: the template's button of the id stays hidden
            for (CWnd* child = dlg->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
                if (child->GetDlgCtrlID() == id && child->IsWindowVisible())
                    button = child;
            ASSERT_NE(button, nullptr);
            CRect b;
            button->GetWindowRect(&b);
            dlg->ScreenToClient(&b);
            // The picture's right end (its edge line) is drawn: the image is not cut on the right.
            const COLORREF face = p.At(b.left + 6, b.top + b.Height() / 2);
            // Seven pixels from the right end the face must still have the colour found near the
            // left end. The next check wants a different colour in the last two columns, where the
            // edge line lies; a picture cut short would show the plain face there.
            EXPECT_EQ(p.At(b.right - 7, b.top + b.Height() / 2), face);
            EXPECT_GT(p.InkIn(CRect(b.right - 2, b.top + 4, b.right, b.bottom - 4), face), 10) << "cut on the right";
            // The caption reads on the face, which is the theme's: light in the light theme (the buttons kept the
            // dark face of their first showing).
            const auto luma = [](COLORREF c) {
                return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000;
            };
            EXPECT_GT(p.Count(b, [&](COLORREF c) { return std::abs(luma(c) - luma(face)) > 100; }), 20)
                << "the caption does not read on its face";
            // Both sides are truth values: a bright face must go with the light theme and a dark
            // face with the dark one, so a mismatch either way fails.
            EXPECT_EQ(Contrast::Luminance(face) > 0.5, light == 1) << "the face of the other theme";
            EXPECT_GE(Contrast::OfText(p, CRect(b.left + 4, b.top + 4, b.right - 4, b.bottom - 4)), Contrast::kText);
        }
    }
    colours->m_nTheme = theme;
    // The window belongs to the manager and lives on after the test, so it is hidden here and not
    // destroyed.
    dlg->ShowWindow(SW_HIDE);
}

// The page view opens only files of the program folder, judged on the address as the view decodes it; a folder of
// the program folder that is a link elsewhere (as packages lay pages out) is followed, but no address climbs out.
TEST_F(DisclaimerFilesTest, ThePageViewJudgesTheDecodedCanonicalPath) {
    const CString dir = GetAppDir();
    // The process id in the name keeps test runs at the same time from sharing, or deleting, one
    // another's folder.
    const std::filesystem::path elsewhere =
        std::filesystem::temp_directory_path() / ("pages-elsewhere-" + std::to_string(::getpid()));
    std::filesystem::create_directories(elsewhere);
    std::ofstream(elsewhere / "page.html") << "<p>page</p>";
    // The link lies in the program folder but leads out of it, so the cases can tell following
    // such a link from climbing out through its target.
    std::filesystem::create_directory_symlink(elsewhere, std::filesystem::path(CStringToUtf8(dir)) / "linked");
    const struct {
        // Either a plain path, taken letter by letter, or a file address. For an address the
        // scheme may be in capitals, localhost is accepted as host, percent signs are decoded, and
        // the query and fragment are dropped: a%20b.html?x=1#top opens "a b.html". A bad escape,
        // an encoded null character, another host or another scheme is refused.
        CString address;
        const char16_t* opens; // relative to the program folder; null: refused
    } cases[] = {
        {dir + u"htmlpage/Disclaimer.html", u"htmlpage/Disclaimer.html"},
        {u"file://" + dir + u"htmlpage/Disclaimer.html", u"htmlpage/Disclaimer.html"},
        {u"FILE://localhost" + dir + u"htmlpage/a%20b.html?x=1#top", u"htmlpage/a b.html"},
        {u"file://" + dir + u"htmlpage/%2e%2e/%2e%2e/%2e%2e/%2e%2e/%2e%2e/%2e%2e/etc/passwd", nullptr},
        {u"file://" + dir + u"htmlpage/%2E%2E%2F%2E%2E%2F%2E%2E%2F%2E%2E%2F%2E%2E%2F%2E%2E%2Fetc/passwd", nullptr},
        {u"file://" + dir + u"htmlpage/../../../../../../etc/passwd", nullptr},
        {dir + u"htmlpage/%2e%2e/Disclaimer.html", u"htmlpage/%2e%2e/Disclaimer.html"}, // a plain path is literal
        {u"file://" + dir + u"htmlpage/%zz.html", nullptr},
        {u"file://" + dir + u"htmlpage/x%00.html", nullptr},
        {u"file://evil.example" + dir + u"htmlpage/Disclaimer.html", nullptr},
        {u"http://127.0.0.1/htmlpage/Disclaimer.html", nullptr},
        {u"", nullptr},
        {dir + u"linked/page.html", u"linked/page.html"},
        {u"file://" + dir + u"linked/../htmlpage/Disclaimer.html", u"htmlpage/Disclaimer.html"},
        {u"file://" + dir + u"linked/../../" + Utf8ToCString(elsewhere.filename().string()) + u"/page.html", nullptr},
        {u"file://" + dir + u"linked/%2e%2e/%2e%2e/%2e%2e/%2e%2e/%2e%2e/%2e%2e/etc/passwd", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CStringToUtf8(c.address));
        // Parent steps are worked out on the text of the path, before any link is followed. So
        // linked/../htmlpage leads back to the program folder, although the file system would go
        // to the parent of the link's target. An address that climbs above the program folder
        // gives an empty string.
        const CString resolved = CExplorer::ResolveProgramFile(c.address);
        EXPECT_EQ(CExplorer::IsInsideProgramFolder(c.address) != FALSE, c.opens != nullptr);
        // The expected path starts with the canonical program folder, since the folder itself may
        // be reached through links. Below it the name stays as asked for: linked/page.html is not
        // replaced by the link's target.
        if (c.opens)
            EXPECT_EQ(resolved, CString(std::filesystem::weakly_canonical(CStringToUtf8(dir)).string().c_str()) +
                                    u"/" + c.opens);
        else
            EXPECT_TRUE(resolved.IsEmpty());
    }
    // Removing a link deletes the link itself and not what it points to; the target folder, which
    // lies outside the program folder, is deleted in the next step.
    std::filesystem::remove(std::filesystem::path(CStringToUtf8(dir)) / "linked");
    std::filesystem::remove_all(elsewhere);
}

TEST_F(DisclaimerFilesTest, AgreeingWritesTheNotShowAgainChoice) {
    UseTexts();
    CConfig::GetInstance()->m_strLoginAccount = u"30012345";
    CDlgLoginSM* dlg = CLoginWndManager::GetInstance()->GetLoginSM();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(CLoginWndManager::GetInstance()->GetLoginSM(), dlg) << "a second disclaimer was made";
    // Both values are written in turn, so the test sees that a clear box is stored as well as a
    // ticked one. LastTime is expected in the account's settings either way.
    for (BOOL ticked : {FALSE, TRUE}) {
        dlg->SetNotShowAgainTicked(ticked);
        dlg->OnAgree(); // no application: nothing is entered, the choice is written all the same
        EXPECT_EQ(CUserUsageHabit::GetInstance()->GetDisclaimerNotShowAgain(), ticked != FALSE);
        EXPECT_NE(ReadFile("UserData/30012345/setting.ini").find("LastTime="), std::string::npos);
    }
}

// Gives the bind dialogs a hidden parent window and plays the server's part: Reply hands a dialog
// an outcome, and Forwarded looks at what the dialog then passed on to the parent.
class BindDialogTest : public testing::Test {
protected:
    void SetUp() override {
        UseTexts();
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, u"parent", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    }
    void TearDown() override {
        // The requests run in the background, so the fixture waits until they are done before the
        // parent window and the test's objects go away.
        logic::GetInstance()->WaitForRequests(); // the binds the dialogs started
        m_parent.DestroyWindow();
    }

    // The bind record the parent got with the message, or null.
    std::unique_ptr<BindResult> Forwarded(UINT message) {
        // The message number serves as both ends of the filter, so other messages stay queued. All
        // matching ones are removed and the last record wins; null means that none came or that
        // none carried a record. The record is copied because the message holds just a pointer and
        // this code does not take it over.
        MSG msg;
        std::unique_ptr<BindResult> copy;
        while (PeekMessage(&msg, m_parent.m_hWnd, message, message, PM_REMOVE))
            if (msg.lParam)
                copy = std::make_unique<BindResult>(*reinterpret_cast<const BindResult*>(msg.lParam));
        return copy;
    }

    // Posts the outcome and then dispatches the dialog's queue, so its handler has run by the time
    // this returns. A failed value of 0 means success; the record may be null, and its ownership
    // moves into the call.
    template <class Dlg> void Reply(Dlg& dlg, UINT message, WPARAM failed, std::unique_ptr<BindResult> record) {
        PostMessageWithPayload(dlg.m_hWnd, message, failed, std::move(record));
        DispatchQueued(dlg.m_hWnd);
    }

    CWnd m_parent;
};

// Pictures of the three bind dialogs in both colour themes: each shows its prompt and controls over its face.
TEST_F(BindDialogTest, PicturesOfTheBindDialogsInBothThemes) {
    CColorManager* colours = CColorManager::GetInstance();
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    const int theme = colours->m_nTheme, habitTheme = habit->m_nTheme;
    std::list<CustomerAccount> accounts(2);
    accounts.front().customerNumber = "30010001";
    accounts.back().customerNumber = "30010002";
    for (int light : {0, 1}) {
        colours->m_nTheme = light;
        habit->m_nTheme = light;
        const std::string suffix = light ? "-light" : "-dark";
        // A failed ASSERT in a lambda leaves only the lambda, so when a picture cannot be taken
        // the remaining dialogs are still made and checked.
        const auto check = [&](CDialog& dlg, const std::string& name) {
            SCOPED_TRACE(name + suffix);
            dlg.ShowWindow(SW_SHOW);
            dlg.Invalidate();
            PumpFor(60);
            Picture p;
            ASSERT_TRUE(p.Take(dlg.m_hWnd, name + suffix));
            // Taken in the middle of the lower edge, below the controls. More than 400 pixels of
            // another colour must then be found, which a window showing nothing but its face would
            // not reach.
            const COLORREF face = p.At(p.width / 2, p.height - 3);
            EXPECT_GT(p.InkIn(CRect(0, 0, p.width, p.height), face), 400) << "an empty face";
        };
        CDlgConfirmPwd confirm(&m_parent);
        confirm.SetRealAccount(u"20012345");
        confirm.SetDemoAccount(u"30012345");
        // The accounts and the situation are set before SetPrompt and the prompt before Create, so
        // the window already has its text when it is first drawn.
        confirm.m_nSituation = 4105;
        confirm.SetPrompt(0);
        ASSERT_TRUE(confirm.Create(CDlgConfirmPwd::IDD, &m_parent));
        check(confirm, "bind-confirm-password");
        confirm.DestroyWindow();
        CDlgBindRealAccount real(&m_parent);
        real.m_nSituation = 4105;
        real.m_strRealAccount = u"20012345";
        real.m_strDemoAccount = u"30012345";
        real.SetPrompt();
        ASSERT_TRUE(real.Create(CDlgBindRealAccount::IDD, &m_parent));
        check(real, "bind-real-account");
        real.DestroyWindow();
        CDLgBindDemoAccount demo(&m_parent);
        demo.SetAccounts(accounts);
        ASSERT_TRUE(demo.Create(CDLgBindDemoAccount::IDD, &m_parent));
        check(demo, "bind-demo-account");
        // Each account's number reads on the face, the chosen one too.
        demo.SelectRadio(1);
        PumpFor(60);
        Picture radios;
        ASSERT_TRUE(radios.Take(demo.m_hWnd, "bind-demo-account" + suffix));
        for (int i = 0; i < demo.GetRadioCount(); ++i) {
            CRect box;
            demo.GetRadio(i)->GetWindowRect(&box);
            demo.ScreenToClient(&box);
            // Without this cut the state picture's colours would be measured along with the
            // number's.
            box.left += 16; // the number, right of the state picture
            EXPECT_GE(Contrast::OfText(radios, box), Contrast::kText) << "account " << i << suffix;
            // Within the chosen one's highlight (the band behind its number) the number reads too.
            const CRect band(box.left + 4, box.top + box.Height() / 2 - 4, box.left + 44,
                             box.top + box.Height() / 2 + 4);
            // The band is 40 pixels wide and 8 high around the middle of the number. In a patch
            // this small the highlight is the background, whereas the wider box above also takes
            // in the plain face beside it.
            if (i == 1) {
                EXPECT_GE(Contrast::OfText(radios, band), Contrast::kText) << "the chosen account" << suffix;
            }
        }
        demo.DestroyWindow();
    }
    colours->m_nTheme = theme;
    habit->m_nTheme = habitTheme;
}

TEST_F(BindDialogTest, ConfirmPasswordChecksTheFieldAndForwardsTheBoundAccount) {
    CDlgConfirmPwd dlg(&m_parent);
    dlg.SetRealAccount(u"20012345");
    dlg.SetDemoAccount(u"30012345");
    dlg.m_nSituation = 4105;
    dlg.m_bRealFirst = 1;
    dlg.m_bLoginReal = 1;
    ASSERT_TRUE(dlg.Create(CDlgConfirmPwd::IDD, &m_parent));
    CWnd* edit = dlg.GetDlgItem(CBindDialogBase::IDC_PASSWORD);
    ASSERT_NE(edit, nullptr);
    // The field is not empty for the edit control, so this shows that the dialog trims the text
    // before it decides.
    edit->SetWindowText(u"   ");
    dlg.SendMessage(WM_BIND_OK, 0, 0);
    EXPECT_EQ(dlg.GetMessageText(), LoadResText(4156)) << "spaces only count as empty";
    edit->SetWindowText(u"x");
    EXPECT_TRUE(dlg.GetMessageText().IsEmpty()) << "typing clears the red text";

    // A failure without a record has no text of its own, so the dialog falls back to a general
    // message from the resources.
    Reply(dlg, WM_BIND_REAL_RESULT, 1, nullptr);
    EXPECT_EQ(dlg.GetMessageText(), LoadResText(64657));
    auto ok = std::make_unique<BindResult>();
    // Deliberately not the account that was set on the dialog. The forwarded record must carry
    // 20012345 and the mark of a real account, which shows that the dialog fills both in itself
    // and does not pass on the number it was given.
    ok->customerNumber = "999";
    ok->password = "pw";
    Reply(dlg, WM_BIND_REAL_RESULT, 0, std::move(ok));
    const auto forwarded = Forwarded(WM_BIND_REAL_RESULT);
    ASSERT_NE(forwarded, nullptr);
    EXPECT_EQ(forwarded->customerNumber, "20012345");
    EXPECT_EQ(forwarded->isReal, 1);
    dlg.DestroyWindow();
}

TEST_F(BindDialogTest, BindRealThenDemoInSituationsThatNeedBoth) {
    // In situation 4105 the real bind is the whole job, so its result goes to the parent. In 4110
    // and 4103 a demo bind follows it, and the parent hears only of that second one.
    const struct {
        int situation;
        UINT forwardedAs;
    } cases[] = {{4105, WM_BIND_REAL_RESULT}, {4110, WM_BIND_DEMO_RESULT}, {4103, WM_BIND_DEMO_RESULT}};
    for (const auto& c : cases) {
        CDlgBindRealAccount dlg(&m_parent);
        dlg.m_nSituation = c.situation;
        dlg.m_strRealAccount = u"20012345";
        dlg.m_strDemoAccount = u"30012345";
        dlg.SetPrompt();
        ASSERT_TRUE(dlg.Create(CDlgBindRealAccount::IDD, &m_parent));
        Reply(dlg, WM_BIND_REAL_RESULT, 0, std::make_unique<BindResult>());
        if (c.forwardedAs == WM_BIND_DEMO_RESULT) {
            // After the first success nothing may have reached the parent, or it would go on with
            // the job half done. The second reply then stands for the demo bind's outcome.
            EXPECT_EQ(Forwarded(WM_BIND_REAL_RESULT), nullptr) << c.situation << ": the demo bind must follow";
            Reply(dlg, WM_BIND_DEMO_RESULT, 0, std::make_unique<BindResult>());
        }
        EXPECT_NE(Forwarded(c.forwardedAs), nullptr) << c.situation;
        dlg.DestroyWindow();
    }
}

TEST_F(BindDialogTest, DemoAccountsOneRadioEachAndTheWindowGrowsWithThem) {
    // Eight more accounts make the window 240 pixels higher, 30 for each, which matches the
    // distance between two radios checked below. Both heights fit 130 plus 30 for each account:
    // 130 + 90 = 220 and 130 + 330 = 460.
    const struct {
        int accounts;
        int height;
    } cases[] = {{3, 220}, {11, 460}};
    for (const auto& c : cases) {
        std::list<CustomerAccount> accounts;
        for (int i = 0; i < c.accounts; ++i) {
            CustomerAccount a;
            a.customerNumber = "3001000" + std::to_string(i);
            accounts.push_back(a);
        }
        CDLgBindDemoAccount dlg(&m_parent);
        dlg.SetAccounts(accounts);
        ASSERT_TRUE(dlg.Create(CDLgBindDemoAccount::IDD, &m_parent));
        CRect rc;
        dlg.GetWindowRect(&rc);
        EXPECT_EQ(rc.Width(), 350);
        EXPECT_EQ(rc.Height(), c.height);
        ASSERT_EQ(dlg.GetRadioCount(), c.accounts);
        // Every radio selects, the last one too; a second choice unchecks the first.
        dlg.SendMessage(CDLgBindDemoAccount::kRadioMessage + c.accounts - 1, 0, 0);
        EXPECT_EQ(dlg.GetChosenAccount(), CString(("3001000" + std::to_string(c.accounts - 1)).c_str()));
        // Choosing the first radio after the last one must clear the last, since the dialog allows
        // one choice at a time.
        dlg.SendMessage(CDLgBindDemoAccount::kRadioMessage, 0, 0);
        EXPECT_TRUE(dlg.GetRadio(0)->IsChecked());
        EXPECT_FALSE(dlg.GetRadio(c.accounts - 1)->IsChecked());
        CRect first, second;
        dlg.GetRadio(0)->GetWindowRect(&first);
        dlg.GetRadio(1)->GetWindowRect(&second);
        EXPECT_EQ(second.top - first.top, 30);
        dlg.DestroyWindow();
    }
}

TEST_F(BindDialogTest, ADemoBindSuccessGoesToTheParentAndAFailureIsShown) {
    std::list<CustomerAccount> accounts(2);
    accounts.front().customerNumber = "30010001";
    accounts.back().customerNumber = "30010002";
    CDLgBindDemoAccount dlg(&m_parent);
    dlg.SetAccounts(accounts);
    // Static because the callback is a lambda without captures. It outlives the test, so it is
    // emptied first in case the test runs more than once in a process.
    static std::vector<CString> s_shown;
    s_shown.clear();
    dlg.m_pfnMessage = [](const CString& text) {
        s_shown.push_back(text);
        return 1;
    };
    ASSERT_TRUE(dlg.Create(CDLgBindDemoAccount::IDD, &m_parent));
    // Without a record the general text is shown. With one, as in the next reply, the server's
    // message is converted back from its stored encoding and the error code is put directly after
    // it, giving one text that ends in E7.
    Reply(dlg, WM_BIND_DEMO_RESULT, 1, nullptr);
    auto failed = std::make_unique<BindResult>();
    failed->errorMessage = CStringToAnsi(u"密码错误"); // as the account-centre client stores it
    failed->errorCode = "E7";
    Reply(dlg, WM_BIND_DEMO_RESULT, 1, std::move(failed));
    ASSERT_EQ(s_shown.size(), 2u);
    EXPECT_EQ(s_shown[0], LoadResText(64657));
    EXPECT_EQ(s_shown[1], u"密码错误E7");
    auto ok = std::make_unique<BindResult>();
    ok->customerNumber = "30010002";
    Reply(dlg, WM_BIND_DEMO_RESULT, 0, std::move(ok));
    // Here the number comes from the reply and is passed on unchanged, unlike in the password
    // dialog, which puts in its own account.
    const auto forwarded = Forwarded(WM_BIND_DEMO_RESULT);
    ASSERT_NE(forwarded, nullptr);
    EXPECT_EQ(forwarded->customerNumber, "30010002");
    dlg.DestroyWindow();
}

// The three binding dialogs as pictures in both themes: the prompt and the buttons' captions read on the face.
TEST_F(BindDialogTest, PromptsAndButtonsReadInBothThemes) {
    // These derived types add nothing but access: the using lines make inherited members public,
    // so the test can measure the real prompt area and button instead of guessed positions.
    struct Shown : CDlgConfirmPwd {
        using CBindDialogBase::m_pBtnCancel;
        using CBindDialogBase::m_pBtnOk;
        using CBindDialogBase::m_rcPrompt;
    };
    struct ShownReal : CDlgBindRealAccount {
        using CBindDialogBase::m_pBtnOk;
        using CBindDialogBase::m_rcPrompt;
    };
    struct ShownDemo : CDLgBindDemoAccount {
        using CBindDialogBase::m_pBtnOk;
        using CBindDialogBase::m_rcPrompt;
    };
    CColorManager* colours = CColorManager::GetInstance();
    const int theme = colours->m_nTheme;
    const int habit = CUserUsageHabit::GetInstance()->m_nTheme;
    // Takes the dialog as auto because the three types differ. The prompt area and the button are
    // passed in, since the caller is the one that knows the type which exposes them.
    auto legible = [](auto& dlg, const CRect& prompt, CWnd& ok, const std::string& name) {
        dlg.ShowWindow(SW_SHOW);
        dlg.Invalidate();
        dlg.UpdateWindow();
        PumpFor(20);
        Picture p;
        ASSERT_TRUE(p.Take(dlg.m_hWnd, name));
        // Tested before the contrast, so that a prompt that was not drawn at all is reported as
        // missing and not merely as hard to read.
        EXPECT_GT(p.InkIn(prompt, Contrast::BackgroundIn(p, prompt)), 0) << name << ": no prompt";
        EXPECT_GE(Contrast::OfText(p, prompt), Contrast::kText) << name << " prompt";
        CRect button;
        ok.GetWindowRect(&button);
        dlg.ScreenToClient(&button);
        // Cuts off the button's edge, leaving the caption on its face as the only colours to
        // compare.
        button.DeflateRect(8, 4);
        EXPECT_GE(Contrast::OfText(p, button), Contrast::kText) << name << " button";
    };
    for (int t : {0, 1}) {
        SCOPED_TRACE(t);
        colours->m_nTheme = t;
        CUserUsageHabit::GetInstance()->m_nTheme = t;
        const std::string suffix = t ? "-light" : "-dark";
        {
            Shown dlg;
            dlg.SetRealAccount(u"20012345");
            dlg.SetDemoAccount(u"30012345");
            // The other picture test uses prompt 0, so together the two tests cover both of these
            // wordings in both themes.
            dlg.SetPrompt(1);
            ASSERT_TRUE(dlg.Create(CDlgConfirmPwd::IDD, &m_parent));
            legible(dlg, dlg.m_rcPrompt, *dlg.m_pBtnOk, "bind-confirm-password" + suffix);
            dlg.DestroyWindow();
        }
        {
            ShownReal dlg;
            dlg.m_nSituation = 4105;
            dlg.m_strRealAccount = u"20012345";
            dlg.m_strDemoAccount = u"30012345";
            dlg.SetPrompt();
            ASSERT_TRUE(dlg.Create(CDlgBindRealAccount::IDD, &m_parent));
            legible(dlg, dlg.m_rcPrompt, *dlg.m_pBtnOk, "bind-real" + suffix);
            dlg.DestroyWindow();
        }
        {
            std::list<CustomerAccount> accounts(2);
            accounts.front().customerNumber = "30010001";
            accounts.back().customerNumber = "30010002";
            // No parent is given to the constructor here; Create receives it. The surrounding
            // block ends the dialog's life before the next theme is set.
            ShownDemo dlg;
            dlg.SetAccounts(accounts);
            ASSERT_TRUE(dlg.Create(CDLgBindDemoAccount::IDD, &m_parent));
            legible(dlg, dlg.m_rcPrompt, *dlg.m_pBtnOk, "bind-demo" + suffix);
            dlg.DestroyWindow();
        }
    }
    // Both theme settings go back to their saved values, so tests that run later do not depend on
    // this one.
    colours->m_nTheme = theme;
    CUserUsageHabit::GetInstance()->m_nTheme = habit;
}
