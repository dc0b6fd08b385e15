// A person's walk through the whole terminal against a tessera-server of the test's own, from a program folder that
// has never seen the user (no UserData): the login window, the login with the first-run choices and the risk notice,
// the main window at its sizes, a market order from the quote list and its close. Input comes only as the desktop
// delivers it (mouse and keys to the window under the pointer); every step asserts what the windows show and leaves
// its pictures as walk-*.png. The suite runs on an off-screen desktop of 1920 x 1080 (suites named Desktop..., see
// tests/CMakeLists.txt).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "charts/host/KLineView.h"
#include "charts/kline/KLineWnd.h"
#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/NumberText.h"
#include "core/UserUsageHabit.h"
#include "frame/FloatingToolbar.h"
#include "frame/FullScreenTishi.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "frame/QDStatusBar.h"
#include "frame/QDToolBar.h"
#include "frame/TitlBar.h"
#include "frame/TopLogoWnd.h"
#include "login/DlgLogin.h"
#include "marketdata/Data.h"
#include "marketdata/ZiXuan.h"
#include "platform/Encoding.h"
#include "platform/dlg/MenuInternal.h"
#include "platform/wnd/ShownPixels.h"
#include "platform/wnd/SyntheticInput.h"
#include "quotes/GridManager.h"
#include "quotes/ReportView.h"
#include "support/Contrast.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "trade/panes/DlgIndent.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "tradedata/TradeData.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeMessages.h"
#include "trading/TradeModule.h"
#include "ui/grid/GridCtrl.h"
#include "ui/skin/NewComboBox.h"

namespace {

using namespace demo_login;

class DesktopWalk : public DemoLoginFixture {
protected:
    DesktopWalk() { m_bUserSettingsWritten = false; } // a user's very first start

    // What the desktop shows of the window (saved as NAME.png) is a full render of it: no part of it was left to the
    // backing store's fill or to an older paint. Returns the shown picture.
    Picture ShownAsRendered(CWnd* wnd, const std::string& name) {
        // A clock or a price may change just before the capture, its paint still due: a part that differs for
        // another turn of the loop is one no paint reaches.
        Picture shown;
        Picture rendered;
        std::string differing;
        for (int attempt = 0; attempt < 3; ++attempt) {
            PumpFor(200);
            EXPECT_TRUE(CaptureShownPixels(wnd->m_hWnd, shown.pixels, shown.width, shown.height)) << name;
            EXPECT_TRUE(rendered.Take(wnd->m_hWnd, name + "-rendered"));
            differing = DifferingBoxes(shown, rendered);
            if (differing.empty())
                break;
        }
        SaveSnapshot(name, shown.width, shown.height, shown.pixels.data(), shown.width * 4);
        EXPECT_EQ(differing, "") << name << ": parts of the window never painted";
        return shown;
    }

    std::vector<IBusinessWnd*> Panes(int kind) {
        std::vector<IBusinessWnd*> out;
        CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), kind, out);
        return out;
    }
};

constexpr int kChartTitleHeight = 24;       // the chart host's title strip, at its top
constexpr UINT kFirstSchemeCommand = 33211; // the colour schemes' commands, scheme 0 (dark) first

// Opens the menu bar's system pop-up with a click on its title and chooses the command in it; the open menu's
// picture is saved as PICTURE.png when a name is given.
bool ChooseFromMenuBar(CMainFrame* frame, UINT command, const std::string& picture = std::string()) {
    CMenuBar* bar = frame->GetTitleBar().GetMenuBar();
    if (!bar)
        return false;
    MenuChooser chooser(command);
    ClickAt(bar, bar->GetItemRect(0).CenterPoint());
    if (!PumpUntil([&] { return chooser.chosen; }, 5000))
        return false;
    if (!picture.empty())
        SaveSnapshot(picture, chooser.menu.width, chooser.menu.height, chooser.menu.pixels.data(),
                     chooser.menu.width * 4);
    return true;
}

// A caption of the tool bar in each interface language (the shipped demo configuration's first button).
struct ToolBarWord {
    int language;
    const char16_t* home;
};
constexpr ToolBarWord kHomeCaption[] = {
    {LANG_SIMPLIFIED_CHINESE, u"首页"}, {LANG_TRADITIONAL_CHINESE, u"首頁"}, {LANG_ENGLISH, u"Home"}};

// The tool bar holds the home button's caption of the language and none of the other languages'.
void ExpectToolBarIn(const CQDToolBar& bar, int language) {
    for (const ToolBarWord& word : kHomeCaption) {
        bool found = false;
        for (int i = 0; i < bar.GetCount(); ++i)
            found = found || bar.GetButtonText(i) == CString(word.home);
        EXPECT_EQ(found, word.language == language) << CStringToUtf8(CString(word.home)) << " in language " << language;
    }
}

// While it lives: clicks the OK button of the full-screen hint when it comes, as a person would.
class FullScreenHintAnswer : public CWnd {
public:
    FullScreenHintAnswer() {
        CreateEx(0, nullptr, u"hint answer", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 20, nullptr);
    }
    ~FullScreenHintAnswer() override {
        if (m_hWnd)
            DestroyWindow();
    }
    int answered = 0;

protected:
    void OnTimer(UINT_PTR) override {
        auto* hint = dynamic_cast<CFullScreenTishi*>(CWnd::GetActiveWindow());
        if (!hint || !hint->m_btnOk.GetSafeHwnd() || !hint->m_btnOk.IsWindowVisible())
            return;
        ++answered;
        CRect rc;
        hint->m_btnOk.GetWindowRect(&rc);
        SimulateMouseInput(WM_LBUTTONDOWN, rc.CenterPoint());
        SimulateMouseInput(WM_LBUTTONUP, rc.CenterPoint());
    }
};

// Words of the interface in each language: the menu bar's first pop-up, the trade-list pane's positions and
// pending-order tabs, the chart title's indicator and price-line drop-downs, the quote list's first page.
struct InterfaceWords {
    int language;
    const char16_t* name;
    const char16_t* systemMenu;
    const char16_t* positions;
    const char16_t* pending;
    const char16_t* indicators;
    const char16_t* priceLines;
    const char16_t* metals;    // the quote list's first page
    const char16_t* watchList; // its last page
};
constexpr InterfaceWords kWords[] = {
    {LANG_SIMPLIFIED_CHINESE, u"simplified", u"系统", u"持仓", u"挂单", u"指标", u"价格线", u"贵金属", u"自选板块"},
    {LANG_ENGLISH, u"english", u"System", u"Positions", u"Pending", u"Indicators", u"Price Lines", u"Metals",
     u"Watch List"},
    {LANG_TRADITIONAL_CHINESE, u"traditional", u"系統", u"持倉", u"掛單", u"指標", u"價格線", u"貴金屬", u"自選板塊"}};

} // namespace

TEST_F(DesktopWalk, FromTheFirstStartToAClosedPosition) {
    ASSERT_GE(GetSystemMetrics(SM_CXSCREEN), 1920) << "run on a desktop of 1920 x 1080 (see tests/CMakeLists.txt)";
    ASSERT_FALSE(Exists(std::string("UserData/") + kAccount));
    FirstRunAnswer firstRun("walk-2-first-run-choice");

    // 1. The login window comes up fully painted, every caption legible on its face.
    CDlgLogin* login = StartTerminal();
    ASSERT_NE(login, nullptr);
    const Picture loginShown = ShownAsRendered(login, "walk-1-login");
    for (const int region : {CDlgLogin::REGION_TITLE, CDlgLogin::REGION_REMEMBER, CDlgLogin::REGION_VISITOR,
                             CDlgLogin::REGION_REAL_LINK, CDlgLogin::REGION_PASSWORD_LINK}) {
        const CRect box = login->GetRegion(region);
        if (!box.IsRectEmpty()) {
            EXPECT_GE(Contrast::OfText(loginShown, box), Contrast::kText) << "region " << region;
        }
    }
    CWnd* button = login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_LOGIN_BUTTON));
    ASSERT_NE(button, nullptr);
    EXPECT_GE(Contrast::OfText(loginShown, RectIn(button, login)), Contrast::kText) << "the login button";

    // 2. The account and the password typed, the login clicked: the password's dots stay inside its box.
    Click(login->GetAccountBox());
    Type(kAccount);
    CWnd* password = login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_PASSWORD));
    ASSERT_NE(password, nullptr);
    Click(password);
    PumpFor(100);
    const Picture beforePassword = Capture(login->m_hWnd, "walk-2-account-typed");
    Type(kPassword);
    PumpFor(100);
    const Picture typed = Capture(login->m_hWnd, "walk-2-password-typed");
    ASSERT_EQ(typed.width, beforePassword.width);
    const CRect passwordRc = RectIn(password, login);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < typed.height; ++y)
        for (int x = 0; x < typed.width; ++x)
            if (typed.At(x, y) != beforePassword.At(x, y))
                ++(passwordRc.PtInRect(CPoint(x, y)) ? inside : outside);
    EXPECT_GT(inside, 20) << "no dots drawn in the password box";
    EXPECT_EQ(outside, 0) << "the typing changed the window outside the password box";
    Click(button);
    // The first-run choice comes before the main window; the risk notice is agreed to.
    ASSERT_TRUE(MainWindowCame()) << "login status: " << CStringToUtf8(login->GetStatusText());
    EXPECT_EQ(firstRun.shown, 1);
    EXPECT_FALSE(firstRun.frameVisible);
    ASSERT_GT(firstRun.picture.width, 0);
    EXPECT_GT(firstRun.picture.InkIn(CRect(0, 0, firstRun.picture.width, firstRun.picture.height),
                                     firstRun.picture.At(2, 2)),
              100);

    // 3. The main window: the default page's chart shows the first product's bars, the tool bar speaks the
    // interface language, and at 1440 x 810, maximised and restored every part of it is painted.
    // The login information applies the theme the user chose a moment after the main window came.
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    ASSERT_NE(controller, nullptr);
    const int chosenScheme = CUserUsageHabit::GetInstance()->m_nTheme != 0 ? 1 : 0;
    ASSERT_TRUE(PumpUntil(
        [&] {
            return !controller->GetSessionToken().IsEmpty() &&
                   !IsTimerRunning(controller->m_hWnd, TIMER_APPLY_USER_THEME);
        },
        10000));
    // The whole frame wears the theme chosen at the first run, not the colour manager alone.
    EXPECT_EQ(m_frame->m_nColorScheme, chosenScheme);
    EXPECT_EQ(CConfig::GetInstance()->m_nSchemeId, chosenScheme);
    EXPECT_EQ(CColorManager::GetInstance()->m_nTheme, chosenScheme);
    const std::vector<IBusinessWnd*> charts = Panes(2);
    ASSERT_FALSE(charts.empty());
    auto* chart = dynamic_cast<CKLineView*>(charts.front());
    ASSERT_NE(chart, nullptr);
    const std::vector<IBusinessWnd*> lists = Panes(1);
    ASSERT_FALSE(lists.empty());
    auto* report = dynamic_cast<CReportView*>(lists.front());
    ASSERT_NE(report, nullptr);
    CGridCtrl* grid = report->m_gridManager.GetGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return grid->GetRowCount() > grid->GetFixedRowCount(); }, 20000));
    const int firstProduct = report->m_gridManager.CodeOfRow(grid->GetFixedRowCount());
    EXPECT_EQ(chart->m_nCodeId, firstProduct);
    EXPECT_TRUE(PumpUntil(
        [&] {
            return chart->m_kline.m_nId == firstProduct && chart->m_kline.m_bData &&
                   chart->m_kline.m_bars.nVisible > 0;
        },
        20000))
        << "no bars of " << firstProduct << " in the chart (it shows " << chart->m_kline.m_nId << ")";
    ExpectToolBarIn(m_frame->GetToolBar(), CLangPublic::GetInstance()->m_nLangType);

    // The main window comes maximised; the caption's maximise button restores it to 1440 x 810 (the size the
    // desktop gives it), maximises it again and restores it.
    ASSERT_TRUE(m_frame->IsZoomed());
    CPngButtonEx& maximise = m_frame->GetTitleBar().m_wndTopLogo.m_buttons[CTopLogoWnd::kMaximize];
    const struct {
        int width, height;
        const char* name;
    } sizes[] = {{1920, 1080, "walk-3-main-maximised"},
                 {1440, 810, "walk-3-main-restored"},
                 {1920, 1080, "walk-3-main-maximised-again"},
                 {1440, 810, "walk-3-main-restored-again"}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.name);
        if (&size != &sizes[0]) {
            Click(&maximise);
            ASSERT_TRUE(PumpUntil([&] { return m_frame->IsZoomed() == (size.width == 1920); }, 5000));
        }
        if (&size == &sizes[1])
            m_frame->MoveWindow(0, 0, 1440, 810, TRUE);
        // A person looks once the chart has its bars again (a size change or a late pick of the quote list's row
        // can have it fetch them anew; on a busy machine that takes a moment).
        ASSERT_TRUE(PumpUntil([&] { return chart->m_kline.m_bData && chart->m_kline.m_bars.nVisible > 0; }, 10000));
        PumpFor(300);
        const Picture shown = ShownAsRendered(m_frame, size.name);
        CRect frameRc;
        m_frame->GetWindowRect(&frameRc);
        EXPECT_EQ(frameRc.Width(), size.width);
        EXPECT_EQ(frameRc.Height(), size.height);
        // The chart's body holds the candles: ink of more than a few colours.
        const CRect chartRc = RectIn(chart, m_frame);
        EXPECT_GT(shown.ColoursIn(CRect(chartRc.left + 10, chartRc.top + 60, chartRc.right - 100, chartRc.bottom - 60)),
                  3);
        // The tool bar's captions are drawn.
        const CRect barRc = RectIn(&m_frame->GetToolBar(), m_frame);
        EXPECT_GE(Contrast::OfText(shown, barRc), Contrast::kText);
        // One theme everywhere: the caption bar's and the chart's backgrounds are both light or both dark.
        const CRect captionRc = RectIn(&m_frame->GetTitleBar(), m_frame);
        const double captionLight = Contrast::Luminance(Contrast::BackgroundIn(shown, captionRc));
        const double chartLight = Contrast::Luminance(Contrast::BackgroundIn(shown, chartRc));
        EXPECT_EQ(captionLight > 0.5, chartLight > 0.5)
            << "caption bar luminance " << captionLight << ", chart " << chartLight;
    }

    // A small window (1024 x 640): every part painted, the status bar's areas side by side within it, the time-zone
    // box wide enough for its longest name and right of the clock; then back to 1440 x 810.
    {
        m_frame->MoveWindow(0, 0, 1024, 640, TRUE);
        ASSERT_TRUE(PumpUntil([&] { return chart->m_kline.m_bData && chart->m_kline.m_bars.nVisible > 0; }, 10000));
        PumpFor(300);
        const Picture shown = ShownAsRendered(m_frame, "walk-3-main-small");
        EXPECT_GE(Contrast::OfText(shown, RectIn(&m_frame->GetToolBar(), m_frame)), Contrast::kText);
        CQDStatusBar& status = m_frame->GetStatusBar();
        CRect statusRc;
        status.GetClientRect(&statusRc);
        const CRect clock = status.GetAreaRect(CQDStatusBar::kClock);
        const CRect zone = status.GetAreaRect(CQDStatusBar::kZoneBox);
        EXPECT_GE(status.GetAreaRect(CQDStatusBar::kConnection).left, status.GetAreaRect(CQDStatusBar::kLink).right);
        EXPECT_GE(zone.left, clock.right);
        EXPECT_LE(zone.right, statusRc.right);
        EXPECT_EQ(zone.Width() + 10, status.GetZonePaneWidth());
        const CRect bar = RectIn(&status, m_frame);
        EXPECT_GE(Contrast::OfText(shown, CRect(bar.left + clock.left, bar.top, bar.left + clock.right, bar.bottom)),
                  Contrast::kFigure)
            << "the clock";
        m_frame->MoveWindow(0, 0, 1440, 810, TRUE);
        PumpFor(300);
    }

    // 4. A market order from the quote list's buy price of gold, its answer confirmed: the positions grid shows the
    // new row at once, the deals page has it, the account figures changed.
    CTradeData* store = CTradeData::GetInstance();
    ASSERT_TRUE(PumpUntil([&] { return store->IsMarketDictionaryReady(); }, 10000));
    CDlgIndent* pane = controller->m_pDlgIndent;
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->IsWindowVisible());
    ASSERT_TRUE(PumpUntil([&] { return !pane->m_strAccountValue[2].IsEmpty(); }, 10000));
    // The masked account number, with no empty brackets (the demo account has no text for them).
    EXPECT_EQ(pane->m_strAccountValue[1].Find(u"()"), -1) << CStringToUtf8(pane->m_strAccountValue[1]);
    EXPECT_NE(pane->m_strAccountValue[1].Find(u"****"), -1);
    const std::vector<CString> figuresBefore(std::begin(pane->m_strAccountValue), std::end(pane->m_strAccountValue));
    const int positionRows = pane->m_gridChiCang.GetRowCount();
    const int dealRows = pane->m_gridTodayDeal.GetRowCount();
    // The server's clock moves on: the fill comes later than the login.
    Json::Value step;
    step["advance_ms"] = 2000;
    ASSERT_TRUE(m_server.Hook("clock", step)["ok"].asBool());
    CRect buyCell;
    ASSERT_TRUE(PricedGoldBuyCell(report, buyCell)) << "no priced gold row in the quote list";
    ClickAt(grid, buyCell.CenterPoint());
    CDlgOdd* ticket = controller->m_pDlgOdd;
    ASSERT_TRUE(PumpUntil([&] { return (ticket = controller->m_pDlgOdd) && ticket->IsWindowVisible(); }, 5000))
        << "the price cell opened no order ticket";
    EXPECT_EQ(ticket->m_strSymbol, "XAUUSD");
    CString lotsText;
    ticket->m_editLots.GetWindowText(lotsText);
    const double lots = std::atof(CStringToUtf8(lotsText).c_str());
    ASSERT_GT(lots, 0);
    Capture(ticket->m_hWnd, "walk-4-ticket");
    Click(&ticket->m_buttonSubmit);
    ASSERT_TRUE(PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 20000)) << "no answer came";
    EXPECT_TRUE(ticket->m_bSuccess);
    // The grid has the row as soon as the store has the position, and the desktop shows it.
    ASSERT_TRUE(PumpUntil([&] { return store->GetPositionCount() == 1; }, 5000));
    EXPECT_EQ(pane->m_gridChiCang.GetRowCount(), positionRows + 1);
    Capture(ticket->m_hWnd, "walk-4-ticket-answer");
    Click(&ticket->m_buttonCancel); // the answer confirmed: the ticket closes
    EXPECT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
    ASSERT_EQ(pane->m_gridChiCang.GetRowCount(), positionRows + 1);
    const int row = pane->m_gridChiCang.GetRowCount() - 1;
    EXPECT_EQ(pane->m_gridChiCang.GetItemText(row, IndentColumns::POS_PRODUCT), store->GetSymbolShowName("XAUUSD"));
    const CString lotsCell = pane->m_gridChiCang.GetItemText(row, IndentColumns::POS_LOTS);
    EXPECT_NEAR(std::atof(CStringToUtf8(lotsCell).c_str()), lots, 1e-9);
    // The holding summary beside the grid has the product's buy row at once, before any price moves.
    CtrlDll::CGridCtrl2& holdings = pane->m_gridDetail[DETAIL_HOLDING];
    ASSERT_GE(holdings.GetRowCount(), 2);
    EXPECT_EQ(holdings.GetItemText(1, 0), store->GetSymbolShowName("XAUUSD"));
    EXPECT_EQ(holdings.GetItemText(1, 2), lotsCell);
    ShownAsRendered(pane, "walk-4-positions");
    // The deals page, picked by its tab, lists the fill.
    ClickAt(pane, pane->m_rcTabs[INDENT_PAGE_DEALS].CenterPoint());
    EXPECT_EQ(pane->m_nCurTab, INDENT_PAGE_DEALS);
    ASSERT_TRUE(PumpUntil([&] { return pane->m_gridTodayDeal.GetRowCount() > dealRows; }, 5000));
    EXPECT_EQ(pane->m_gridTodayDeal.GetItemText(pane->m_gridTodayDeal.GetRowCount() - 1, IndentColumns::DEAL_PRODUCT),
              pane->m_gridChiCang.GetItemText(row, IndentColumns::POS_PRODUCT));
    ShownAsRendered(pane, "walk-4-deals");
    ClickAt(pane, pane->m_rcTabs[INDENT_PAGE_POSITIONS].CenterPoint());
    EXPECT_EQ(pane->m_nCurTab, INDENT_PAGE_POSITIONS);
    EXPECT_TRUE(PumpUntil(
        [&] {
            return !std::equal(figuresBefore.begin(), figuresBefore.end(), std::begin(pane->m_strAccountValue));
        },
        5000))
        << "the account figures did not change";
    ShownAsRendered(m_frame, "walk-4-main-with-position");

    // 5. The language switched through the system menu's language items to simplified Chinese, to English and back
    // to traditional Chinese: the menu bar, the tool bar, the trade-list pane and the open chart's title follow
    // every time, on the screen too.
    ASSERT_EQ(CLangPublic::GetInstance()->m_nLangType, LANG_TRADITIONAL_CHINESE) << "the demo starts in traditional";
    const TradeProduct* shownProduct =
        store->FindProductInfo(UnpackShortCode(static_cast<std::uint32_t>(chart->m_nCodeId)));
    ASSERT_NE(shownProduct, nullptr);
    CMenuBar* menuBar = m_frame->GetTitleBar().GetMenuBar();
    ASSERT_NE(menuBar, nullptr);
    std::vector<Picture> titles;
    for (const InterfaceWords& words : kWords) {
        const std::string name = "walk-5-" + CStringToUtf8(CString(words.name));
        SCOPED_TRACE(name);
        ASSERT_TRUE(ChooseFromMenuBar(m_frame, 32860 + static_cast<UINT>(words.language), name + "-menu"))
            << "the language item was not chosen";
        ASSERT_TRUE(PumpUntil([&] { return CLangPublic::GetInstance()->m_nLangType == words.language; }, 5000));
        PumpFor(300);
        // The menu bar shows the main view's menu of the language.
        ASSERT_EQ(menuBar->GetMenu(), m_frame->GetMainView()->GetMainMenu());
        CString title;
        CMenu::FromHandle(menuBar->GetMenu())->GetMenuString(0, title, MF_BYPOSITION);
        EXPECT_EQ(title, CString(words.systemMenu));
        ExpectToolBarIn(m_frame->GetToolBar(), words.language);
        // The full-screen bar's headings are the menu's.
        EXPECT_EQ(m_frame->GetFloatingToolbar().GetHeading(0), CString(words.systemMenu));
        EXPECT_EQ(pane->m_strPageCaption[INDENT_PAGE_POSITIONS].Left(CString(words.positions).GetLength()),
                  CString(words.positions));
        EXPECT_EQ(pane->m_strPageCaption[INDENT_PAGE_ORDERS].Left(CString(words.pending).GetLength()),
                  CString(words.pending));
        CString caption;
        chart->m_title.m_indicators.button.GetWindowText(caption);
        EXPECT_EQ(caption, CString(words.indicators));
        chart->m_title.m_priceLines.button.GetWindowText(caption);
        EXPECT_EQ(caption, CString(words.priceLines));
        chart->m_title.m_product.button.GetWindowText(caption);
        EXPECT_EQ(caption, store->GetSymbolShowName(shownProduct->strTradeCode));
        // The quote list's first page tab (the precious metals) is named in the interface's language.
        const std::map<int, PageInfo> pages = report->m_pPageWnd->GetPages();
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(pages.begin()->second.strName, CString(words.metals));
        // The watch list's page too, and that name still finds the watch list's products.
        const auto watch = std::find_if(pages.begin(), pages.end(),
                                        [](const auto& page) { return page.second.nKind == kWatchListKey; });
        ASSERT_NE(watch, pages.end()) << "no watch list page";
        const PageInfo& watchPage = watch->second;
        EXPECT_EQ(watchPage.strName, CString(words.watchList));
        EXPECT_EQ(CData::GetInstance()->m_zixuan.GetBlockSize(watchPage.strName),
                  CData::GetInstance()->m_zixuan.GetBlockSize(ZIXUAN_WATCH_BLOCK));
        // Every page's name fits its fixed cell (the shown page's bold name is wider still: room is left for it).
        for (int position = 0; position < report->m_pPageWnd->GetPageCount(); ++position)
            EXPECT_LE(report->m_pPageWnd->GetTextWidth(position) - 30, CPageWnd::kCellWidth - 10)
                << "page " << position;
        const Picture shown = ShownAsRendered(m_frame, name);
        EXPECT_GE(Contrast::OfText(shown, RectIn(menuBar, m_frame)), Contrast::kText) << "the menu bar";
        EXPECT_GE(Contrast::OfText(shown, RectIn(&m_frame->GetToolBar(), m_frame)), Contrast::kText) << "tool bar";
        const CRect chartRc = RectIn(chart, m_frame);
        Picture strip;
        strip.width = chartRc.Width();
        strip.height = kChartTitleHeight;
        for (int y = 0; y < strip.height; ++y)
            for (int x = 0; x < strip.width; ++x)
                strip.pixels.push_back(shown.pixels[static_cast<std::size_t>(chartRc.top + y) * shown.width +
                                                    static_cast<std::size_t>(chartRc.left + x)]);
        titles.push_back(strip);
    }
    // What the chart's title strip shows changes with the language.
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_NE(titles[0].pixels, titles[1].pixels) << "the chart title looks the same in simplified Chinese and English";
    EXPECT_NE(titles[1].pixels, titles[2].pixels) << "the chart title looks the same in English and traditional";

    // 6. The position closed from its row: a click on the row's current price opens the close ticket, the confirm
    // closes it; the grid empties as soon as the store has no position, and the desktop shows it empty.
    CRect priceCell;
    ASSERT_TRUE(pane->m_gridChiCang.GetCellRect(row, IndentColumns::POS_CURRENT, &priceCell));
    ClickAt(&pane->m_gridChiCang, priceCell.CenterPoint());
    CDlgPingCang* close = controller->m_pDlgPingCang;
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return close->IsWindowVisible() != FALSE; }, 5000)) << "no close ticket came";
    Capture(close->m_hWnd, "walk-6-close-ticket");
    Click(&close->m_buttonSubmit);
    ASSERT_TRUE(PumpUntil([&] { return store->GetPositionCount() == 0; }, 20000)) << "the position was not closed";
    EXPECT_EQ(pane->m_gridChiCang.GetRowCount(), positionRows);
    ASSERT_TRUE(PumpUntil([&] { return close->m_nState == TICKET_STATE_RESULT; }, 5000));
    EXPECT_TRUE(close->m_bSuccess);
    Capture(close->m_hWnd, "walk-6-close-answer");
    Click(&close->m_buttonCancel); // the answer confirmed
    EXPECT_TRUE(PumpUntil([&] { return !close->IsWindowVisible(); }, 5000));
    EXPECT_EQ(pane->m_gridChiCang.GetRowCount(), positionRows);
    // The pane went to the day's profit page with the close; the positions page, picked again, is empty.
    ClickAt(pane, pane->m_rcTabs[INDENT_PAGE_POSITIONS].CenterPoint());
    EXPECT_EQ(pane->m_nCurTab, INDENT_PAGE_POSITIONS);
    ShownAsRendered(pane, "walk-6-positions-empty");

    // 7. The main window in both themes (the light one the first run chose, then the dark scheme), the tray icon's
    // menu, and full screen with the floating bar pulled down.
    for (const int scheme : {1, 0}) {
        SCOPED_TRACE(scheme);
        m_frame->SendMessage(WM_COMMAND, kFirstSchemeCommand + static_cast<UINT>(scheme), 0);
        ASSERT_EQ(m_frame->m_nColorScheme, scheme);
        PumpFor(300);
        const Picture shown = ShownAsRendered(m_frame, scheme == 1 ? "walk-7-main-light" : "walk-7-main-dark");
        for (CWnd* part : {static_cast<CWnd*>(&m_frame->GetTitleBar()), static_cast<CWnd*>(chart),
                           static_cast<CWnd*>(grid), static_cast<CWnd*>(pane)}) {
            const double light = Contrast::Luminance(Contrast::BackgroundIn(shown, RectIn(part, m_frame)));
            EXPECT_EQ(light > 0.5, scheme == 1) << "luminance " << light;
        }
        EXPECT_GE(Contrast::OfText(shown, RectIn(&m_frame->GetToolBar(), m_frame)), Contrast::kText);
        EXPECT_GT(shown.ColoursIn(RectIn(chart, m_frame)), 3);
    }

    // The dark theme in English too: the menu bar, the tool bar and the chart title legible, the day's deals name the
    // product in English; then back to traditional Chinese.
    for (const int language : {LANG_ENGLISH, LANG_TRADITIONAL_CHINESE}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(ChooseFromMenuBar(m_frame, 32860 + static_cast<UINT>(language)));
        ASSERT_TRUE(PumpUntil([&] { return CLangPublic::GetInstance()->m_nLangType == language; }, 5000));
        PumpFor(300);
        if (language != LANG_ENGLISH)
            continue;
        const Picture shown = ShownAsRendered(m_frame, "walk-7-main-dark-english");
        EXPECT_GE(Contrast::OfText(shown, RectIn(menuBar, m_frame)), Contrast::kText) << "the menu bar";
        EXPECT_GE(Contrast::OfText(shown, RectIn(&m_frame->GetToolBar(), m_frame)), Contrast::kText) << "tool bar";
        const CRect chartRc = RectIn(chart, m_frame);
        EXPECT_GE(
            Contrast::OfText(shown, CRect(chartRc.left, chartRc.top, chartRc.right, chartRc.top + kChartTitleHeight)),
            Contrast::kText)
            << "the chart title";
        ASSERT_GT(pane->m_gridTodayDeal.GetRowCount(), dealRows);
        EXPECT_EQ(
            pane->m_gridTodayDeal.GetItemText(pane->m_gridTodayDeal.GetRowCount() - 1, IndentColumns::DEAL_PRODUCT),
            store->GetSymbolShowName("XAUUSD"));
    }

    {
        MenuChooser tray(0); // looked at, then closed unchosen
        m_frame->PostMessage(WM_FRAME_TRAY_NOTIFY, CMainFrame::kTrayIconId, WM_RBUTTONUP);
        ASSERT_TRUE(PumpUntil([&] { return tray.menu.width > 0 && !menuimpl::IsMenuOpen(); }, 5000));
        SaveSnapshot("walk-7-tray-menu", tray.menu.width, tray.menu.height, tray.menu.pixels.data(),
                     tray.menu.width * 4);
        // A demo account's menu: the main window and exit, 36 pixels each, with their icons and words.
        EXPECT_GE(tray.menu.height, 2 * 36);
        EXPECT_GT(tray.menu.InkIn(CRect(0, 0, tray.menu.width, 36), tray.menu.At(tray.menu.width - 2, 18)), 50);
        EXPECT_GT(tray.menu.InkIn(CRect(0, 36, tray.menu.width, 72), tray.menu.At(tray.menu.width - 2, 54)), 50);
    }

    {
        FullScreenHintAnswer hint;
        ASSERT_TRUE(ChooseFromMenuBar(m_frame, kFullScreenCommand));
        ASSERT_TRUE(PumpUntil([&] { return m_frame->m_bFullScreen != FALSE; }, 5000)) << "no full screen";
    }
    CRect frameRc;
    m_frame->GetWindowRect(&frameRc);
    EXPECT_LE(frameRc.left, 0);
    EXPECT_LE(frameRc.top, 0);
    EXPECT_GE(frameRc.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_GE(frameRc.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_FALSE(m_frame->GetToolBar().IsWindowVisible());
    CFloatingToolbar& floating = m_frame->GetFloatingToolbar();
    ASSERT_TRUE(floating.IsWindowVisible());
    auto barPlace = [&] {
        CRect rc;
        floating.GetWindowRect(&rc);
        return rc;
    };
    ASSERT_TRUE(PumpUntil([&] { return barPlace().bottom == CFloatingToolbar::kVisibleAtRest; }, 5000));
    SimulateMouseInput(WM_MOUSEMOVE, CPoint(barPlace().CenterPoint().x, barPlace().bottom - 2));
    ASSERT_TRUE(PumpUntil([&] { return barPlace().top == 0; }, 5000)) << "the bar did not come down";
    PumpFor(200);
    // The screen as the person sees it: the frame with the bar over it.
    Picture screen = ShownAsRendered(m_frame, "walk-7-fullscreen-frame");
    Picture bar;
    ASSERT_TRUE(bar.Take(floating.m_hWnd, "walk-7-fullscreen-bar"));
    const CRect barRc = barPlace();
    for (int y = 0; y < bar.height; ++y)
        for (int x = 0; x < bar.width; ++x) {
            const int sx = barRc.left + x - frameRc.left;
            const int sy = barRc.top + y - frameRc.top;
            if (sx >= 0 && sy >= 0 && sx < screen.width && sy < screen.height)
                screen.pixels[static_cast<std::size_t>(sy) * screen.width + sx] =
                    bar.pixels[static_cast<std::size_t>(y) * bar.width + x];
        }
    SaveSnapshot("walk-7-fullscreen", screen.width, screen.height, screen.pixels.data(), screen.width * 4);
    EXPECT_EQ(barRc.left, (GetSystemMetrics(SM_CXSCREEN) - CFloatingToolbar::kWidth) / 2);
    EXPECT_EQ(floating.GetHeading(0), CString(u"系統")) << "the headings in the interface language";
    for (int i = 0; i < CFloatingToolbar::kSlotCount; ++i) {
        CRect slot = floating.GetSlotRect(i);
        slot.DeflateRect(2, 2);
        EXPECT_GT(bar.InkIn(slot, bar.At(slot.left, slot.top)), 10) << "slot " << i;
    }
    // The chart fills the screen's width below the bar.
    const CRect fullChart = RectIn(chart, m_frame);
    EXPECT_GT(fullChart.Width(), 1000);
    EXPECT_GT(screen.ColoursIn(fullChart), 3);
    m_frame->SendMessage(WM_COMMAND, kFullScreenCommand, 0); // as the bar's own button does
    EXPECT_FALSE(m_frame->m_bFullScreen);
    EXPECT_FALSE(floating.IsWindowVisible());
}
