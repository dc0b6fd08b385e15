#pragma once
// End-to-end tests of the whole terminal against a tessera-server of the test's own. DemoLoginFixture starts the
// server on free loopback ports, points a program folder of the test at it, and LogInAsUser() starts the terminal
// as the program does and logs in as a user would (account and password typed, login button clicked, the risk
// notice of a first login agreed to). The application object lives until the process ends, as the program's own
// does: one login per process (ctest runs every test in a process of its own).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "platform/Wnd.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/DemoServer.h"
#include "support/Picture.h"

class CDlgLogin;
class CDlgOdd;
class CKLineView;
class CPngButtonEx;
class CMainFrame;
class CPrintPreviewWnd;
class CReportView;

namespace demo_login {

inline constexpr const char* kAccount = "31000001"; // a demo account of the shipped fixture
inline constexpr const char* kPassword = "demo0001";
inline constexpr int kGoldCode = 3223601; // XAUUSD
inline constexpr UINT kExitCommand = 57665;    // the system pop-up's exit item

// Joins the speed tests' workers as the terminal's exit does (a test's terminal never exits).
void StopSpeedTests();

// The window's pixels after the loop has run a while, saved as NAME.png in the test output folder.
Picture Capture(HWND hWnd, const std::string& name);
// A child window's rectangle in its top-level window's coordinates.
CRect RectIn(CWnd* child, CWnd* top);
// A click at a point of the window's client area, as the desktop delivers it.
void ClickAt(CWnd* wnd, CPoint client);
// A click in the middle of the window, as the desktop delivers it.
void Click(CWnd* wnd);
// The gold row's buy-price cell of the quote list (in the grid's client coordinates) once that row shows a price;
// false when none came within `ms`.
bool PricedGoldBuyCell(CReportView* report, CRect& cell, int ms = 20000);
// The order ticket a click on the gold row's buy price opens: `click` delivers the click at that point of the grid's
// client area; null (with a failed expectation) when no priced row or no ticket came.
CDlgOdd* TicketFromGoldBuyPrice(CReportView* report, const std::function<void(CPoint)>& click);
// The main view's chart views, in the view's order.
std::vector<CKLineView*> ChartViews(CMainFrame* frame);
// The main view's first quote list, null when the page has none.
CReportView* FirstQuoteList(CMainFrame* frame);
// A click of the X server's own pointer (xdotool) on the first filled row of the first quote list whose product is
// not `other`, coming from beside it as a hand does; the row's product, 0 (with a failed expectation) when none came.
int ClickRowOfAnotherProduct(CMainFrame* frame, int other);
// Types the text into the window with the focus, key by key as a person would (Shift held where the US layout needs it).
void Type(const std::string& text);
// The program's lines of the day's log (this process only).
std::string OwnLogText();

// While it lives: when a pop-up menu opens, keeps its picture and chooses the command in it (or in one of its
// sub-menus) as a click would; a menu without the command is closed unchosen.
class MenuChooser : public CWnd {
public:
    explicit MenuChooser(UINT command);
    ~MenuChooser() override;
    bool chosen = false;
    Picture menu;

protected:
    void OnTimer(UINT_PTR) override;

private:
    UINT m_command;
};

// Opens pop-up nPopup (0 the system pop-up) of the main window's menu bar with a click and chooses the command in it.
bool ChooseFromMenuBar(CMainFrame* frame, int nPopup, UINT command);
// The same for the system pop-up.
bool ChooseFromSystemMenu(CMainFrame* frame, UINT command);

// A click of the X server's pointer (xdotool) on the main tool bar's button of the command, as a trader picks a
// period (fatal failures when the button is not shown or the click failed).
void ClickToolBarButton(UINT command);
// A click of the X server's pointer into the upper middle of a chart.
void ClickIntoChart(CKLineView* chart);
// A click of the X server's pointer on the 设置 of a chart's indicator strip, once the strip shows it (fatal failures
// otherwise): the strip settings (常用指标设置) open.
void ClickStripSettings(CKLineView* chart);
// The chart hosts in reading order: top row first, each row left to right.
std::vector<CKLineView*> ChartsInReadingOrder(CMainFrame* frame);
// A click of the X server's pointer on a box of a chart's title bar.
void ClickTitleBox(CPngButtonEx& box);
// The chart's period box opened with the pointer and its drop-down's entry chosen, as a click chooses it.
void ChooseFromPeriodBox(CKLineView* chart, int entry);
// Page nIndex of the print preview as drawn, also saved as NAME.png.
Picture PreviewPage(const CPrintPreviewWnd& preview, const std::string& name, int nIndex = 0);

// A second run's start: the program started in this process on the folder a first run left, the demo account and
// password typed into the login window and the login clicked as a person would, the risk notice agreed to if it
// comes. The main window once it shows (a failed assertion, and null, when it does not).
CMainFrame* StartAndLogInAgain();
// The two steps of it: the program started in this process (its login window, null with a failed expectation when
// none came), and the demo account logged in through that window (`shown` stays null on a fatal failure).
CDlgLogin* StartTheProgram();
void LogInThroughTheWindow(CDlgLogin* login, CMainFrame*& shown);

// Answers the first-run choice of the default modes as a user would (the white skin, the chart option when one is
// given, then the confirm button) while it lives, noting what was on screen when it came; the pop-up's picture is
// saved as PICTURE.png.
class FirstRunAnswer : public CWnd {
public:
    explicit FirstRunAnswer(std::string pictureName, int nChartOption = -1);
    ~FirstRunAnswer() override;
    int shown = 0;
    bool frameVisible = false;
    bool noticeVisible = false;
    Picture picture;

protected:
    void OnTimer(UINT_PTR) override;

private:
    std::string m_pictureName;
    int m_nChartOption = -1;
    bool m_bAnswering = false;
};

} // namespace demo_login

class DemoLoginFixture : public ProgramFolderFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the terminal and logs in with the demo account; leaves the login window's picture in
    // e2e-login-window.png. Fails the test (fatally) if the main window does not come.
    void LogInAsUser();
    // The terminal's own start: the login window shown and idle (m_login, m_frame set); null when it did not come.
    CDlgLogin* StartTerminal();
    // The main window comes, the risk notice agreed to when it comes first. False when neither came in time.
    bool MainWindowCame(int ms = 60000);
    // LogInAsUser, then waits until the session controller is up and the trade store has the market dictionary
    // (fatal failures otherwise): the opening of the tests that trade.
    void LogInAndWaitForDictionary();
    // LogInAndWaitForDictionary for a user whose stored theme is the given one (0 dark, 1 light), then waits until the
    // session holds its token and the user's theme is applied (fatal failures otherwise).
    void LogInInTheme(int theme);
    // The user's tick view folded, as the chart's >| (Right Indent) leaves it in the user's setting file: the page's
    // charts come with its width. Before the login, after any setting file the test writes.
    void FoldTheTickViewBeforeTheLogin() const;
    // The same for the quote list, as the chart's |< (Left Indent) leaves it.
    void FoldTheQuoteListBeforeTheLogin() const;
    // The main window restored at 1100 x 700, a small trader's screen, and laid out. The off-screen screen of 800 x 600
    // is smaller than the main window's least width (1024), which the window then keeps.
    void MainWindowAtASmallScreensSize();
    // The platform holds gold's price at bid (its clock a minute on, so that ticks carry it) and the terminal's trade
    // store has it (fatal failure otherwise).
    void HoldGoldAt(double bid);
    // The platform's shipped fixture again (its "reset" hook) with one field of one account set to the value: a
    // test's own variant of a shipped account. Fatal failure when the fixture lacks the account or the reset fails.
    void ResetAccountField(const std::string& number, const std::string& field, const Json::Value& value);

    // The user's setting file is laid down before the start so that the first-run choice of the default modes does
    // not come; a fixture that wants a user's very first login clears this in its constructor.
    bool m_bUserSettingsWritten = true;
    CDlgLogin* m_login = nullptr;
    CMainFrame* m_frame = nullptr;
    std::filesystem::path m_home;
    DemoServer m_server;
};
