// The trade-list pane's frame: page controls, sizing edges, floating size and the painted pane in both themes
// (captions, separator, account column bands, signed and masked figures), saved as pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../../support/Picture.h"
#include "../../../support/Pump.h"
#include "../../../support/Snapshot.h"
#include "../../core/ProgramFolderFixture.h"
#include "../../trading/TradeTestSupport.h"
#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/UserUsageHabit.h"
#include "marketdata/State.h"
#include "platform/Resources.h"
#include "platform/wnd/SyntheticInput.h"
#include "platform/wnd/SystemInfo.h"
#include "support/Contrast.h"
#include "textres/TextRes.h"
#include "trade/panes/AccountFigures.h"
#include "trade/panes/DlgAccount.h"
#include "trade/panes/DlgIndent.h"
#include "trade/panes/DlgIndentTop.h"
#include "tradedata/TradeData.h"
#include "ui/grid/GridScrollBar.h"
#include "ui/pane/PaneManager.h"

using namespace IndentColumns;

namespace {

Picture Take(CWnd& wnd, const std::string& name) {
    wnd.Invalidate();
    wnd.UpdateWindow();
    Picture p;
    p.Take(wnd.m_hWnd, name);
    return p;
}

COLORREF Theme(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

class IndentPaneTest : public TradeSideTest {
protected:
    // The shared config link and the setting files live in the program folder, which fixture tests empty.
    ProgramFolderLock folderLock;
    void SetUp() override {
        TradeSideTest::SetUp();
        // The captions are drawn from the built texts whether or not another test linked them first.
        CTextRes::SetLangDir(CString(TESSERA_APP_DIR) + u"/lang");
        gold = AddProduct(MakeSymbol(1, u"XAUUSD", u"XAU", 2));
        CState::GetInstance()->m_nTradeLoginFlag = 2;
        CState::GetInstance()->m_nMarketState = NET_STATE_CONNECTED;
        CUserUsageHabit::GetInstance()->SetSettingInt(u"IndentInfo", u"AccountHide", 0);
        CUserUsageHabit::GetInstance()->m_bAccountHide = 0; // as every writer of the setting keeps it
        ASSERT_TRUE(pane.Create(CDlgIndent::IDD, nullptr));
        pane.SetWindowPos(nullptr, 0, 0, 1200, 320, SWP_NOZORDER);
        pane.ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        pane.DestroyWindow();
        CState::GetInstance()->m_nTradeLoginFlag = 0;
        CState::GetInstance()->m_nMarketState = NET_STATE_NONE;
        CColorManager::GetInstance()->m_nTheme = 0;
        TradeSideTest::TearDown();
    }
    TradeProduct* gold = nullptr;
    CDlgIndent pane;
};

TEST_F(IndentPaneTest, PageControlsPerPage) {
    CtrlDll::CGridCtrl2* grids[INDENT_PAGE_COUNT] = {&pane.m_gridChiCang, &pane.m_gridGuaDan, &pane.m_gridTodayDeal,
                                                      &pane.m_gridTodayWin, &pane.m_gridRealInfo};
    pane.m_bExpand = TRUE;
    const struct {
        int page;
        int detail; // the detail grid shown, -1 none
    } cases[] = {{0, DETAIL_HOLDING}, {1, -1}, {2, -1}, {3, DETAIL_PROFIT}, {4, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        pane.m_nCurTab = c.page;
        pane.ShowPageControls();
        for (int i = 0; i < INDENT_PAGE_COUNT; ++i)
            EXPECT_EQ(grids[i]->IsWindowVisible() != FALSE, i == c.page);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(pane.m_gridDetail[i].IsWindowVisible() != FALSE, i == c.detail);
    }
}

TEST_F(IndentPaneTest, SizingOnlyFromTopAndBottom) {
    const struct {
        LRESULT hit, kept;
    } cases[] = {{HTLEFT, HTNOWHERE},       {HTRIGHT, HTNOWHERE},      {HTTOPLEFT, HTNOWHERE},
                 {HTTOPRIGHT, HTNOWHERE},   {HTBOTTOMLEFT, HTNOWHERE}, {HTBOTTOMRIGHT, HTNOWHERE},
                 {HTTOP, HTTOP},            {HTBOTTOM, HTBOTTOM},      {HTCLIENT, HTCLIENT}};
    for (const auto& c : cases)
        EXPECT_EQ(CDlgIndent::SizingHitCode(c.hit), c.kept) << c.hit;
}

TEST_F(IndentPaneTest, FloatSizeKeepsItsMinima) {
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    const struct {
        int width, height, expectWidth, expectHeight;
    } cases[] = {{1000, 200, 1130, 320}, {1129, 319, 1130, 320}, {1300, 400, 1300, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        habit->SetSettingInt(u"IndentInfo", u"FloatWidth", c.width);
        habit->SetSettingInt(u"IndentInfo", u"FloatHeight", c.height);
        pane.RestoreFloatSize();
        EXPECT_EQ(habit->m_nFloatWidth, c.expectWidth);
        EXPECT_EQ(habit->m_nFloatHeight, c.expectHeight);
    }
}

TEST_F(IndentPaneTest, DockedPanePicturesInBothThemes) {
    ZEP4_ACCOUNT_INFO& account = Store().GetAccount();
    account.Balance = 1000;
    account.Margin = 300;
    account.StopOutAmount = 50;
    Store().m_dTotalFloatProfit = 500;
    for (int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        CColorManager::GetInstance()->m_nTheme = theme;
        pane.m_bAccountHide = FALSE;
        CUserUsageHabit::GetInstance()->SetSettingInt(u"IndentInfo", u"AccountHide", 0);
        CUserUsageHabit::GetInstance()->m_bAccountHide = 0; // as every writer of the setting keeps it
        pane.UpdateAccountStrip();
        EXPECT_EQ(pane.m_strAccountValue[8], CString(u"500.00%"));
        for (int page = 0; page < INDENT_PAGE_COUNT; ++page) {
            pane.m_nCurTab = page;
            pane.ShowPageControls();
            const Picture p = Take(pane, "indent-pane-theme" + std::to_string(theme) + "-page" + std::to_string(page));
            ASSERT_EQ(p.width, 1200);
            const CRect& tab = pane.m_rcTabs[page];
            EXPECT_EQ(p.At(tab.left + 2, tab.top + 2), Theme(100)); // the selected caption's band
            EXPECT_EQ(p.At(240, 200), Theme(99));                    // the separator at x = 240
            EXPECT_EQ(p.At(3, pane.StripLabelRect(0).top + 5), Theme(95));
            EXPECT_EQ(p.At(3, pane.StripLabelRect(1).top + 5), Theme(97));
            EXPECT_EQ(p.At(3, pane.StripLabelRect(2).top + 5), Theme(95));
            if (page == 0) {
                // The expand strip's caption stands one character under the other, inside the strip.
                CRect strip;
                pane.m_buttonExpand.GetWindowRect(&strip);
                pane.ScreenToClient(&strip);
                CRect ink(strip.right, strip.bottom, strip.left, strip.top);
                for (int y = strip.top; y < strip.bottom; ++y)
                    for (int x = strip.left; x < strip.right; ++x)
                        if (p.At(x, y) == RGB(255, 255, 255)) {
                            ink.left = std::min<int>(ink.left, x);
                            ink.right = std::max<int>(ink.right, x + 1);
                            ink.top = std::min<int>(ink.top, y);
                            ink.bottom = std::max<int>(ink.bottom, y + 1);
                        }
                ASSERT_LT(ink.left, ink.right);
                EXPECT_LE(ink.Width(), 16);
                EXPECT_GE(ink.Height(), 3 * 12); // three characters of the 12-pixel font, stacked
            }
        }
        // A winning floating profit: ink in the rise colour in its value box, none in the fall colour.
        const Picture p = Take(pane, "indent-pane-theme" + std::to_string(theme) + "-figures");
        const CRect floating = pane.StripValueRect(6);
        EXPECT_GT(p.Count(floating, RiseColor()), 0);
        EXPECT_EQ(p.Count(floating, FallColor()), 0);

        // Masked figures: grey ink only inside the value boxes.
        CUserUsageHabit::GetInstance()->SetSettingInt(u"IndentInfo", u"AccountHide", 1);
        CUserUsageHabit::GetInstance()->m_bAccountHide = 1; // as every writer of the setting keeps it
        pane.UpdateAccountStrip();
        EXPECT_TRUE(pane.m_bAccountHide);
        const Picture masked = Take(pane, "indent-pane-theme" + std::to_string(theme) + "-masked");
        for (int k = 0; k < 8; ++k) {
            EXPECT_GT(masked.Count(pane.StripValueRect(k), RGB(153, 153, 153)), 0) << k;
            EXPECT_EQ(masked.Count(pane.StripLabelRect(k), RGB(153, 153, 153)), 0) << k;
        }
        EXPECT_EQ(masked.Count(pane.StripValueRect(6), RiseColor()), 0);
    }
}

// The pane as the program starts it (made, then created; nothing calls its skin by hand): every grid and button in
// the theme of now although the pane was made in the other one, the mouse-over picture of the positions and
// pending-order grids set, the caption bar's buttons themed, and the window at its floating size, centred.
TEST_F(IndentPaneTest, StartsInTheThemeOfNowAtItsFloatingSize) {
    CColorManager* colours = CColorManager::GetInstance();
    COLORREF captionText[2] = {};
    for (int theme : {1, 0}) {
        SCOPED_TRACE(theme);
        colours->m_nTheme = 1 - theme;
        CDlgIndent started; // made while the other theme was on
        colours->m_nTheme = theme;
        CUserUsageHabit::GetInstance()->m_nTheme = theme;
        CConfig::GetInstance()->m_nStyle = theme;
        CUserUsageHabit::GetInstance()->SetSettingInt(u"IndentInfo", u"FloatWidth", 1200);
        CUserUsageHabit::GetInstance()->SetSettingInt(u"IndentInfo", u"FloatHeight", 350);
        ASSERT_TRUE(started.Create(CDlgIndent::IDD, nullptr));
        EXPECT_NE(started.m_gridChiCang.m_pBitmap, nullptr);
        EXPECT_NE(started.m_gridGuaDan.m_pBitmap, nullptr);
        captionText[theme] = started.m_dlgTop.m_buttonClose.m_clrText;
        CRect window;
        started.GetWindowRect(&window);
        EXPECT_EQ(window.Size(), CSize(1200, 350)); // the stored floating size; no floating frame adds a border
        CRect area;
        ::SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
        EXPECT_LE(std::abs(window.CenterPoint().x - area.CenterPoint().x), 1);
        EXPECT_LE(std::abs(window.CenterPoint().y - area.CenterPoint().y), 1);

        started.ShowWindow(SW_SHOW);
        const Picture p = Take(started, "indent-pane-started-theme" + std::to_string(theme));
        // The empty positions grid below its header and above its own horizontal bar (its columns are wider than
        // the grid beside the summaries): the grid background of this theme, not of the other.
        CRect grid;
        started.m_gridChiCang.GetWindowRect(&grid);
        started.ScreenToClient(&grid);
        ASSERT_GT(grid.Height(), 60);
        const COLORREF body = p.At(grid.left + 20, grid.bottom - 30);
        EXPECT_EQ(body, Theme(94));
        colours->m_nTheme = 1 - theme;
        EXPECT_NE(body, Theme(94)) << "the two themes' grid backgrounds differ";
        colours->m_nTheme = theme;
        started.DestroyWindow();
    }
    EXPECT_NE(captionText[0], captionText[1]);
    CUserUsageHabit::GetInstance()->m_nTheme = 0;
    CConfig::GetInstance()->m_nStyle = 0;
}

// A theme change while the pane floats has the pane manager lay its floating frame out again (the frame takes the
// theme with it); docked or closed, the pane asks nothing of it.
TEST_F(IndentPaneTest, SkinOfAFloatingPaneHasItsFrameLaidOutAgain) {
    CPaneManager manager;
    ASSERT_TRUE(manager.CreateEx(0, nullptr, u"pane manager", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    ASSERT_EQ(CPaneManager::GetInstance(), &manager);
    CDlgIndent pane;
    ASSERT_TRUE(pane.Create(CDlgIndent::IDD, nullptr));
    const auto requests = [&] {
        std::vector<MSG> taken;
        MSG msg;
        while (::PeekMessage(&msg, manager.m_hWnd, WM_PANE_MANAGER_REQUEST, WM_PANE_MANAGER_REQUEST, PM_REMOVE))
            taken.push_back(msg);
        return taken;
    };
    requests(); // whatever the pane's making asked
    for (int state : {CPaneManager::kStateDocked, CPaneManager::kStateFloating, CPaneManager::kStateClosed}) {
        SCOPED_TRACE(state);
        pane.m_nPaneState = state;
        pane.ApplySkin();
        const std::vector<MSG> taken = requests();
        if (state != CPaneManager::kStateFloating) {
            EXPECT_TRUE(taken.empty());
            continue;
        }
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].wParam, PANE_RELAYOUT);
        EXPECT_EQ(reinterpret_cast<HWND>(taken[0].lParam), pane.m_hWnd);
    }
    pane.DestroyWindow();
    manager.DestroyWindow();
}

TEST_F(IndentPaneTest, TabWidthsFromMeasuredCaptions) {
    const struct {
        int text, width;
    } cases[] = {{0, 83}, {82, 83}, {83, 103}, {120, 140}};
    for (const auto& c : cases)
        EXPECT_EQ(TabWidthFor(c.text), c.width) << c.text;
    pane.LayoutTabCaptions();
    EXPECT_EQ(pane.m_rcTabs[0].left, 240);
    for (int i = 1; i < INDENT_PAGE_COUNT; ++i)
        EXPECT_EQ(pane.m_rcTabs[i].left, pane.m_rcTabs[i - 1].right) << i;
    EXPECT_EQ(pane.m_rcTabs[4].Width(), 83); // the real-time tab is never counted
}

TEST_F(IndentPaneTest, CloseModeStepsThroughTheDisclaimer) {
    CTradeData* store = &Store();
    store->m_settings.CloseMode = 0;
    int answer = IDOK;
    int asked = 0;
    pane.m_fnTradeDisclaimer = [&] {
        ++asked;
        return answer;
    };
    const struct {
        const char* name;
        int answer;
        int mode;
        int asked;
    } steps[] = {
        {"0 -> 2 accepted", IDOK, 2, 1},
        {"2 -> 1 accepted", IDOK, 1, 2},
        {"1 -> 0 without the disclaimer", IDOK, 0, 2},
        {"cancelled: the mode stays", IDCANCEL, 0, 3},
        {"ended from outside: the mode stays", 8, 0, 4},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        answer = s.answer;
        pane.SendMessage(WM_USER + 515, 0, 0);
        EXPECT_EQ(store->m_settings.CloseMode, s.mode);
        EXPECT_EQ(asked, s.asked);
        EXPECT_EQ(pane.m_strCloseModeCaption, PaneText(CloseModeText(s.mode)));
    }
}

TEST_F(IndentPaneTest, PaneStateKeysFollowTheReports) {
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    habit->m_bClosePane = 0;
    habit->m_bFloatPane = 0;
    const struct {
        const char* name;
        int state, net;
        int closePane, floatPane;
        bool captionBar;
    } steps[] = {
        {"floats", 1, NET_STATE_CONNECTED, 0, 1, false},
        {"closed while connected", 3, NET_STATE_CONNECTED, 1, 0, false},
        {"docked", 2, NET_STATE_CONNECTED, 0, 0, true},
        {"closed while disconnected: ClosePane stays", 3, NET_STATE_DISCONNECTED, 0, 0, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        CState::GetInstance()->m_nMarketState = s.net;
        pane.SendMessage(WM_USER + 1, 133, s.state);
        EXPECT_EQ(habit->m_bClosePane, s.closePane);
        EXPECT_EQ(habit->m_bFloatPane, s.floatPane);
        EXPECT_EQ(habit->GetSettingInt(u"IndentInfo", u"FloatPane", -1), s.floatPane);
        EXPECT_EQ(pane.m_dlgTop.IsWindowVisible() != FALSE, s.captionBar);
        EXPECT_EQ(pane.m_rcTabs[0].top, s.state == 2 ? 25 : 0);
    }
}

TEST_F(IndentPaneTest, CaptionBarAtThreeHundredPixels) {
    RegisterResourceImages(); // the dark theme's button strip, as the program has it
    CDlgIndentTop bar;
    ASSERT_TRUE(bar.Create(CDlgIndentTop::IDD, &pane));
    bar.MoveWindow(0, 0, 300, 25);
    bar.ShowWindow(SW_SHOW);
    CRect close, floatButton;
    bar.m_buttonClose.GetWindowRect(&close);
    bar.m_buttonFloat.GetWindowRect(&floatButton);
    bar.ScreenToClient(&close);
    bar.ScreenToClient(&floatButton);
    EXPECT_EQ(close.left, 265);
    EXPECT_EQ(floatButton.left, 236);
    EXPECT_EQ(close.top, 1);
    const Picture p = Take(bar, "indent-caption-bar");
    EXPECT_EQ(p.At(150, 12), Theme(87));
    EXPECT_EQ(p.At(0, 12), Theme(166));
    // The title's ink inside its box, none between it and the buttons.
    EXPECT_LT(p.Count(CRect(5, 1, 125, 24), Theme(87)), 120 * 23);
    EXPECT_EQ(p.Count(CRect(130, 1, 230, 24), Theme(87)), 100 * 23);
    // In both themes the buttons' signs stand out from their faces.
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        CColorManager::GetInstance()->m_nTheme = theme;
        bar.ApplyButtonTheme();
        const Picture themed = Take(bar, "indent-caption-bar-theme" + std::to_string(theme));
        for (const CRect& button : {close, floatButton}) {
            CRect face = button;
            face.DeflateRect(2, 2);
            EXPECT_GE(Contrast::OfText(themed, face), Contrast::kText) << "the sign of the button at " << button.left;
        }
    }
    bar.DestroyWindow();
}

TEST_F(IndentPaneTest, AccountPanelFigures) {
    ZEP4_ACCOUNT_INFO& account = Store().GetAccount();
    account.Balance = 1000;
    account.Margin = 100;
    account.StopOutAmount = 0;
    Store().m_dTotalFloatProfit = 234.5;
    CDlgAccount panel;
    ASSERT_TRUE(panel.Create(CDlgAccount::IDD, nullptr));
    CRect client;
    panel.GetWindowRect(&client);
    EXPECT_EQ(client.Width(), 550);
    EXPECT_EQ(client.Height(), 250);
    panel.UpdateAccount();
    EXPECT_EQ(panel.m_gridSummary.GetItemText(1, 3), CString(u"1000.00"));
    EXPECT_EQ(panel.m_gridSummary.GetItemText(2, 1), CString(u"1234.50"));
    EXPECT_EQ(panel.m_gridSummary.GetItemText(3, 1), CString(u"---")); // no stop-out amount
    EXPECT_EQ(panel.m_gridSummary.GetItemText(4, 3), CString(u"1234.50%"));
    EXPECT_EQ(panel.m_gridSummary.GetItemText(0, 3), CString());
    EXPECT_FALSE(panel.m_bMarginWarned);
    panel.ShowWindow(SW_SHOW);
    const Picture p = Take(panel, "account-panel");
    EXPECT_EQ(p.At(client.Width() / 2 - 20, 24), RGB(119, 119, 119)); // the separator line
    // Logged out: every value but the account reads "---", and an empty store sounds nothing.
    CState::GetInstance()->m_nTradeLoginFlag = 0;
    Store().GetAccount() = ZEP4_ACCOUNT_INFO{};
    Store().m_dTotalFloatProfit = 0;
    panel.UpdateAccount();
    EXPECT_EQ(panel.m_gridSummary.GetItemText(1, 3), CString(u"---"));
    EXPECT_EQ(panel.m_gridSummary.GetItemText(4, 3), CString(u"---"));
    EXPECT_FALSE(panel.m_bMarginWarned);
    panel.DestroyWindow();
}

// The longest run of the colour along row y between x0 and x1.
int LongestRun(const Picture& p, int y, int x0, int x1, COLORREF colour) {
    int longest = 0, run = 0;
    for (int x = std::max(x0, 0); x < std::min(x1, p.width); ++x) {
        run = p.At(x, y) == colour ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// A list narrower than its columns (the pane of a 1024-pixel main window, English headers) shows its own horizontal
// bar along its bottom, painted in the theme (an arrow at each end, a thumb on the track), and dragging the thumb to
// the end brings the last column's header into view; a pane wide enough for every column shows no bar.
TEST_F(IndentPaneTest, NarrowListsReachTheirLastColumnThroughTheirOwnBar) {
    CTextRes::GetInstance()->SetLangType(LANG_TYPE_EN);
    pane.InsertChiCangList(Store().AddPositionObject(GoldSellPosition5(gold, 1772445600)));
    const ZEP4_DATA_DEAL deal = GoldStopOutDeal11(1772452800, 1772445600);
    ASSERT_TRUE(Store().AddOrUpdateDeal(deal));
    pane.InsertDealRow(deal);
    pane.InsertDayProfitRow(deal);
    pane.UpdateLang();
    const struct {
        const char* name;
        CtrlDll::CGridCtrl2* grid;
        int page;
    } lists[] = {{"positions", &pane.m_gridChiCang, INDENT_PAGE_POSITIONS},
                 {"orders", &pane.m_gridGuaDan, INDENT_PAGE_ORDERS},
                 {"deals", &pane.m_gridTodayDeal, INDENT_PAGE_DEALS},
                 {"closed-profit", &pane.m_gridTodayWin, INDENT_PAGE_PROFIT}};
    const auto inPane = [this](CWnd& wnd) {
        CRect r;
        wnd.GetWindowRect(&r);
        pane.ScreenToClient(&r);
        return r;
    };
    for (int theme : {0, 1}) {
        CColorManager::GetInstance()->m_nTheme = theme;
        pane.ApplySkin();
        const COLORREF arrow = Theme(96), thumb = Theme(99);
        ASSERT_NE(thumb, Theme(94)) << "the thumb stands out from the track";
        pane.m_bExpand = TRUE;
        pane.SetWindowPos(nullptr, 0, 0, 1024, 320, SWP_NOZORDER | SWP_NOMOVE);
        PumpFor(10); // the layout's scrolls home
        for (const auto& list : lists) {
            const std::string name = std::string(list.name) + "-theme" + std::to_string(theme);
            SCOPED_TRACE(name);
            pane.m_nCurTab = list.page;
            pane.ShowPageControls();
            CtrlDll::CGridCtrl2& grid = *list.grid;
            CRect client;
            grid.GetClientRect(&client);
            int columns = 0;
            for (int col = 0; col < grid.GetColumnCount(); ++col)
                columns += grid.GetColumnWidth(col);
            ASSERT_GT(columns, client.Width());
            EXPECT_TRUE(grid.m_nBarState & 1);
            CGridScrollBar* bar = grid.GetHorzScrollBar();
            ASSERT_NE(bar, nullptr);
            EXPECT_TRUE(bar->IsWindowVisible());
            const CRect box = inPane(grid), strip = inPane(*bar);
            EXPECT_EQ(strip.left, box.left);
            EXPECT_EQ(strip.bottom, box.bottom);
            EXPECT_EQ(strip.Height(), 16);
            const int last = grid.GetColumnCount() - 1;
            EXPECT_FALSE(grid.IsCellFullyVisible(0, last));

            const Picture before = Take(pane, "indent-list-narrow-" + name);
            EXPECT_GT(before.Count(CRect(strip.left, strip.top, strip.left + 16, strip.bottom), arrow), 0);
            EXPECT_GT(before.Count(CRect(strip.right - 16, strip.top, strip.right, strip.bottom), arrow), 0);
            EXPECT_GE(LongestRun(before, strip.top + 8, strip.left + 16, strip.right - 16, thumb), 8);

            // The thumb, just right of the left arrow, dragged past the bar's right end.
            CPoint press(16 + 3, 8), end(strip.Width() + 40, 8);
            bar->ClientToScreen(&press);
            bar->ClientToScreen(&end);
            SimulateMouseInput(WM_LBUTTONDOWN, press);
            SimulateMouseInput(WM_MOUSEMOVE, end, MK_LBUTTON);
            SimulateMouseInput(WM_LBUTTONUP, end);
            PumpFor(10);
            EXPECT_GT(grid.GetScrollPos32(SB_HORZ), 0);
            EXPECT_TRUE(grid.IsCellFullyVisible(0, last));
            CRect header;
            ASSERT_TRUE(grid.GetCellRect(0, last, &header));
            header.OffsetRect(box.TopLeft());
            EXPECT_LE(header.right, box.right);
            const Picture after = Take(pane, "indent-list-narrow-scrolled-" + name);
            EXPECT_GT(after.Count(header, arrow), 0) << "the last header's words";
            // The next layout scrolls every list back to its first column (laid out as the pane does it, the
            // captions measured after the controls).
            pane.LayoutControls();
            pane.LayoutTabCaptions();
            PumpFor(10);
            EXPECT_EQ(grid.GetScrollPos32(SB_HORZ), 0);
            EXPECT_FALSE(grid.IsCellFullyVisible(0, last));
        }

        pane.m_bExpand = FALSE;
        pane.SetWindowPos(nullptr, 0, 0, 2000, 320, SWP_NOZORDER | SWP_NOMOVE);
        for (const auto& list : lists) {
            const std::string name = std::string(list.name) + "-theme" + std::to_string(theme);
            SCOPED_TRACE(name);
            pane.m_nCurTab = list.page;
            pane.ShowPageControls();
            CtrlDll::CGridCtrl2& grid = *list.grid;
            EXPECT_FALSE(grid.m_nBarState & 1);
            EXPECT_FALSE(grid.GetHorzScrollBar() && grid.GetHorzScrollBar()->IsWindowVisible());
            const CRect box = inPane(grid);
            const Picture wide = Take(pane, "indent-list-wide-" + name);
            EXPECT_EQ(wide.Count(CRect(box.left, box.bottom - 16, box.right, box.bottom), arrow), 0);
            CRect header;
            ASSERT_TRUE(grid.GetCellRect(0, grid.GetColumnCount() - 1, &header));
            EXPECT_LE(header.right + box.left, box.right);
        }
    }
    CTextRes::GetInstance()->SetLangType(LANG_TYPE_GB);
}

} // namespace
