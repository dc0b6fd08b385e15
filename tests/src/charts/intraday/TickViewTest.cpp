// The tick view: its layout of the one-click panel, the tick list and the full list, the switch between them,
// key routing, notifications, its state record and pictures.

#include "FenShiTestSupport.h"
#include "charts/intraday/FenbiView.h"
#include "core/UserUsageHabit.h"
#include "marketdata/DataInterface.h"
#include "core/NumberText.h"
#include "marketdata/State.h"
#include "platform/Resources.h"
#include "platform/wnd/SyntheticInput.h"
#include "src/core/ProgramFolderFixture.h"
#include "src/trading/TradeTestSupport.h"
#include "src/frame/FrameTestSupport.h"
#include "support/Picture.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "ui/pane/FrameMessages.h"
#include "core/ColorManager.h"

using namespace fenshitest;
using klinetest::kOther;

namespace {

void FileListedQuote(int code) {
    ASSERT_TRUE(CData::GetInstance()->m_market.SaveOneMarket(code, MakeQuote(code, kFirstTick, 100.0f, 1.0f),
                                                             SAVE_MARKET_LISTED));
}

class TickViewTest : public FenShiTest {
protected:
    void SetUp() override {
        FenShiTest::SetUp();
        CTradeData::DeleteInstance();
        CInterfaceSymbol::GetInstance()->Clear();
        CConfig::GetInstance()->m_nTickOrder = 0;
        CState::GetInstance()->SetRunning(true);
        RegisterResourceImages();
    }
    void TearDown() override {
        CState::GetInstance()->SetRunning(false);
        CDataInterface::DeleteInstance();
        CTradeData::DeleteInstance();
        CInterfaceSymbol::GetInstance()->Clear();
        FenShiTest::TearDown();
    }

    // Painting reads the client configuration's title text of the program folder.
    ProgramFolderLock m_lock;
};

// A tick view of client size width x height in a recording top-level parent.
struct HostedTickView {
    ParentWnd parent;
    std::unique_ptr<CFenbiView> view = std::make_unique<CFenbiView>();

    HostedTickView(int width, int height) {
        parent.CreatePopup(CRect(0, 0, width, height));
        view->CreatePane(&parent, CRect(0, 0, width, height), 100);
    }
    ~HostedTickView() {
        if (view->GetSafeHwnd())
            view->DestroyWindow();
    }
    HostedTickView(const HostedTickView&) = delete;
    HostedTickView& operator=(const HostedTickView&) = delete;

    RECT Rect(CVirtualWnd* pWnd) { return view->m_screen.GetWndRect(pWnd); }
    // Whether the full list is what the screen shows: its left grid line at the screen's x 1.
    bool FullListShown() {
        view->m_screen.UpdateWindow();
        LayerBits bits;
        view->m_screen.GetLayerBits(0, &bits);
        const std::uint32_t p = bits.pBits[static_cast<std::size_t>(300) * bits.nWidth + 1];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) == RGB(71, 71, 71);
    }
    int MaximiseRequests(WPARAM code) const {
        int n = 0;
        for (const auto& p : parent.received)
            n += p.message == WM_LAYOUT_REQUEST && p.wParam == code;
        return n;
    }
    void Key(UINT key) {
        MSG msg{};
        msg.hwnd = view->m_screen.GetSafeHwnd();
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        view->PreTranslateMessage(&msg);
    }
};

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

TEST_F(TickViewTest, ThePanelStandsOverTheTickListAndADatedProductMakesItTaller) {
    const int dated = static_cast<int>(PackShortCode("DTD"));
    StoreTestBase::AddSymbol(dated, u"DTD", u"Dated", 4, 2);
    ZEP4_DATA_SYMBOL symbol = MakeSymbol(7, u"DTD", u"DTD");
    symbol.type = 2;
    AddProduct(symbol);
    FileTicks(40, Rising);
    FileListedQuote(kCode);
    HostedTickView h(302, 602);
    h.view->SetSymbol(kCode);
    RECT screen;
    h.view->m_screen.GetClientRect(&screen);
    EXPECT_EQ(screen.right, 300);
    EXPECT_EQ(screen.bottom, 600);
    EXPECT_TRUE(SameRect(h.Rect(&h.view->m_tradeWnd), RECT{0, 0, 300, 230}));
    EXPECT_TRUE(SameRect(h.Rect(&h.view->m_tickList), RECT{0, 230, 300, 600}));
    EXPECT_TRUE(SameRect(h.Rect(&h.view->m_fullList), RECT{1, 1, 301, 601}));
    EXPECT_EQ(h.view->m_tickList.RowsThatFit(), 14);
    EXPECT_EQ(h.view->m_tickList.Count(), 14);
    EXPECT_FALSE(h.FullListShown());
    EXPECT_EQ(h.view->m_tradeWnd.m_nCode, kCode);
    EXPECT_EQ(h.view->m_tradeWnd.m_pFenBiWnd, &h.view->m_tickList);

    h.view->SetSymbol(dated);
    EXPECT_EQ(h.view->m_nProductFlag, 1);
    EXPECT_EQ(h.view->m_tradeWnd.m_bShowExpiry, 1);
    EXPECT_TRUE(SameRect(h.Rect(&h.view->m_tradeWnd), RECT{0, 0, 300, 250}));
    EXPECT_TRUE(SameRect(h.Rect(&h.view->m_tickList), RECT{0, 250, 300, 600}));
}

TEST_F(TickViewTest, ADoubleClickShowsTheFullListMaximisedAndEscBringsThePanelBack) {
    FileTicks(100, Rising);
    FileListedQuote(kCode);
    HostedTickView h(302, 602);
    h.view->SetSymbol(kCode);
    // A double click on the tick list: press, release, double click, as the screen sees them.
    CVirtualScreen& screen = h.view->m_screen;
    screen.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(100, 300));
    screen.SendMessage(WM_LBUTTONUP, 0, PointParam(100, 300));
    screen.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, PointParam(100, 300));
    EXPECT_EQ(h.view->GetMode(), CFenbiView::kFullListMode);
    EXPECT_TRUE(h.FullListShown());
    EXPECT_TRUE(h.view->m_fullList.m_bActive);
    EXPECT_FALSE(h.view->m_tickList.m_bActive);
    EXPECT_GT(h.view->m_fullList.Count(), 0);
    EXPECT_EQ(screen.GetFocusWnd(), &h.view->m_fullList);
    PumpFor(30);
    EXPECT_EQ(h.MaximiseRequests(LAYOUT_MAXIMIZE), 1);

    // Esc goes to the full list, whose way back in the tick view is the panel; the layout's back navigation
    // never hears of it.
    h.Key(VK_ESCAPE);
    EXPECT_EQ(h.view->GetMode(), CFenbiView::kPanelMode);
    EXPECT_FALSE(h.FullListShown());
    EXPECT_FALSE(h.view->m_fullList.m_bActive);
    EXPECT_TRUE(h.view->m_tickList.m_bActive);
    PumpFor(30);
    EXPECT_EQ(h.MaximiseRequests(LAYOUT_BACK), 0);
    // Esc again with no focus widget changes nothing.
    h.Key(VK_ESCAPE);
    EXPECT_EQ(h.view->GetMode(), CFenbiView::kPanelMode);
}

TEST_F(TickViewTest, TheFrameButtonTogglesTheFullListAndAPagedListStartsOverAtTheNewestTick) {
    FileTicks(100, Rising);
    FileListedQuote(kCode);
    HostedTickView h(302, 602);
    h.view->SetSymbol(kCode);
    h.view->SendMessage(WM_FRAME_BUTTON_CLICK, 0, 0);
    ASSERT_EQ(h.view->GetMode(), CFenbiView::kFullListMode);
    h.view->m_fullList.PageDown();
    EXPECT_NE(h.view->m_fullList.m_nAnchor, -1);
    h.view->SendMessage(WM_FRAME_BUTTON_CLICK, 0, 0);
    EXPECT_EQ(h.view->GetMode(), CFenbiView::kPanelMode);
    h.view->SendMessage(WM_FRAME_BUTTON_CLICK, 0, 0);
    EXPECT_EQ(h.view->GetMode(), CFenbiView::kFullListMode);
    EXPECT_EQ(h.view->m_fullList.m_nAnchor, -1);
    EXPECT_EQ(
        static_cast<int>(h.view->m_fullList.Row(h.view->m_fullList.First() + h.view->m_fullList.Count() - 1).nIndex),
        100);
}

TEST_F(TickViewTest, NotificationsReachTheListsOfTheShownProductOnly) {
    FileTicks(30, Rising);
    FileListedQuote(kCode);
    HostedTickView h(302, 602);
    h.view->SetSymbol(kCode);
    CFenBiWnd& list = h.view->m_tickList;
    auto newest = [&] { return static_cast<int>(list.Row(list.First() + list.Count() - 1).nIndex); };
    ASSERT_EQ(newest(), 30);
    struct Case {
        WPARAM code;
        LPARAM product;
        bool reloads;
    };
    const Case cases[] = {
        {10, kCode, true}, {11, -1, true},    {1, kCode, true},    {29, kCode, true}, {30, kCode, true},
        {16, kCode, true}, {23, kCode, true}, {10, kOther, false}, {6, kCode, false}, {8, kCode, false},
    };
    int id = 31;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.product);
        FileTicks(1, Rising, id);
        const int before = newest();
        h.view->SendMessage(WM_DATA_NOTIFY, c.code, c.product);
        EXPECT_EQ(newest(), c.reloads ? id : before);
        ++id;
    }
}

TEST_F(TickViewTest, ARestoredViewShowsTheFirstQueryProductAndTheRecordKeepsNoProduct) {
    HostedTickView h(302, 602);
    h.view->SetSymbol(kOther);
    h.view->m_nMaximized = 1;
    const std::vector<BYTE> record = h.view->SaveState();
    ASSERT_EQ(record.size(), 136u);
    EXPECT_EQ(h.view->GetSaveSize(), 137);
    const auto word = [&](int offset) {
        return static_cast<int>(record[offset] | record[offset + 1] << 8 | record[offset + 2] << 16 |
                                record[offset + 3] << 24);
    };
    EXPECT_EQ(word(0), 12);
    EXPECT_EQ(word(8), 24);
    EXPECT_EQ(word(12), 136);
    EXPECT_EQ(word(16), 1);
    for (int i = 24; i < 136; ++i)
        ASSERT_EQ(record[i], 0) << i;

    HostedTickView again(302, 602);
    again.view->RestoreState(record.data(), static_cast<int>(record.size()));
    const int first = CData::GetInstance()->m_dict.GetFirstQueryCode();
    EXPECT_EQ(again.view->GetSymbol(), first);
    EXPECT_EQ(again.view->m_tickList.m_nCode, first);
    EXPECT_EQ(again.view->m_tradeWnd.m_nCode, first);
    EXPECT_EQ(again.view->m_nMaximized, 1);
    // A null record changes nothing.
    again.view->SetSymbol(kOther);
    again.view->RestoreState(nullptr, 0);
    EXPECT_EQ(again.view->GetSymbol(), kOther);
}

TEST_F(TickViewTest, ARefreshWithinFiveSecondsDoesNothing) {
    FileTicks(30, Rising);
    FileListedQuote(kCode);
    HostedTickView h(302, 602);
    h.view->SetSymbol(kCode);
    h.view->m_tickList.SetActive(false);
    h.view->m_dwLastRefresh = GetTickCount() - 6000;
    EXPECT_TRUE(h.view->Refresh());
    EXPECT_TRUE(h.view->m_tickList.m_bActive);
    h.view->m_tickList.SetActive(false);
    EXPECT_FALSE(h.view->Refresh());
    EXPECT_FALSE(h.view->m_tickList.m_bActive);
}

TEST_F(TickViewTest, PicturesOfTheTickViewInBothThemes) {
    FileTicks(60, [](int id) { return 100.0f + 0.01f * static_cast<float>(id % 4); });
    FileListedQuote(kCode);
    for (int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        SetChartTheme(theme);
        HostedTickView h(302, 602);
        h.view->SetSymbol(kCode);
        h.view->ApplySkin();
        for (int mode : {CFenbiView::kPanelMode, CFenbiView::kFullListMode}) {
            h.view->SetMode(mode);
            h.view->Invalidate();
            PumpFor(30);
            std::vector<std::uint32_t> pixels;
            int w = 0;
            int ht = 0;
            CaptureWindowPixels(h.view->m_hWnd, pixels, w, ht);
            ASSERT_EQ(w, 302);
            const std::string name = std::string(mode == CFenbiView::kPanelMode ? "tick-view" : "tick-view-full") +
                                     (theme == 0 ? "-dark" : "-light");
            SaveSnapshot(name, w, ht, pixels.data(), w * 4);
            auto at = [&](int x, int y) {
                const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
                return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            };
            if (mode == CFenbiView::kPanelMode) {
                // The screen sits 1 pixel inside; the panel's background above y 231, the list's header band
                // below it, then the newest row.
                EXPECT_EQ(at(150, 100), Theme(82));
                EXPECT_EQ(at(290, 1 + 230 + 3), Theme(86));
                EXPECT_EQ(at(290, 1 + 230 + 26), Theme(97));
            } else {
                // The full list's grid: its left edge, the band lines at 40 and 60 (screen y + 1 + 1).
                EXPECT_EQ(at(2, 300), RGB(71, 71, 71));
                EXPECT_EQ(at(100, 42), RGB(71, 71, 71));
                EXPECT_EQ(at(100, 62), RGB(71, 71, 71));
                EXPECT_NE(at(290, 1 + 230 + 3), Theme(86));
            }
        }
    }
}

TEST_F(TickViewTest, EscInAChartHostsFullListSwitchesTheHostBackToItsPreviousChart) {
    ParentWnd parent;
    parent.CreatePopup(CRect(0, 0, 600, 400));
    CFullFenBiWnd full; // outlives the view's screen
    auto view = std::make_unique<CKLineView>();
    ASSERT_TRUE(view->CreatePane(&parent, CRect(0, 0, 600, 400), 100));
    view->m_screen.AddWnd(&full, nullptr, TRUE, RECT{0, 0, 500, 300});
    ASSERT_EQ(view->GetChartKind(), -1);
    full.OnKeyDown(VK_ESCAPE); // nothing remembered: the K-line chart
    EXPECT_EQ(view->GetChartKind(), 0);
    view->DestroyWindow();
}

// The collapse button in the view's top-left corner, drawn over the panel; a click folds the pane to a sliver that
// holds the button alone, the chart takes the width and the setting says hidden; a click on the sliver's button
// brings it all back. In both themes, with the light theme's two backgrounds. (Whether the test's folder has the
// theme pictures depends on the tests run before: the arrows are looked at by the test through the X server.)
TEST_F(TickViewTest, TheCollapseButtonInTheCornerFoldsThePaneToItsSliverAndBackInBothThemes) {
    for (int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        SetChartTheme(theme);
        CUserUsageHabit::GetInstance()->SetMainGridShow(1, 1);
        ViewHost host(1400, 800);
        host.view.InitDefaultPage();
        auto* tick = dynamic_cast<CFenbiView*>(host.Tree().m_pTickView);
        ASSERT_NE(tick, nullptr);
        CKLineView* chart = host.Tree().m_pMainKLineView;
        ASSERT_NE(chart, nullptr);
        const int width = tick->m_nFixedWidth;
        CRect rc;
        tick->GetClientRect(&rc);
        ASSERT_EQ(rc.Width(), width);
        CRect chartRect;
        chart->GetWindowRect(&chartRect);
        const int chartWidth = chartRect.Width();

        const CRect corner(1, 1, 1 + CFenbiView::kCollapseButtonSize, 1 + CFenbiView::kCollapseButtonSize);
        // The button in the view's picture, saved as NAME.png: shown where it belongs, over the panel, in the
        // background of the state.
        auto expectButton = [&](const std::string& name, COLORREF background) {
            PumpFor(30);
            ASSERT_TRUE(tick->m_btnCollapse.IsWindowVisible()) << name;
            CRect button;
            tick->m_btnCollapse.GetWindowRect(&button);
            tick->ScreenToClient(&button);
            EXPECT_EQ(button, corner) << name;
            Picture picture;
            ASSERT_TRUE(picture.Take(tick->m_hWnd, name));
            EXPECT_EQ(picture.At(corner.left, corner.top), background) << name;
            EXPECT_GT(picture.Count(corner, background), corner.Width() * corner.Height() * 2 / 3) << name;
        };
        auto click = [&] {
            CRect button;
            tick->m_btnCollapse.GetWindowRect(&button);
            SimulateMouseInput(WM_LBUTTONDOWN, button.CenterPoint());
            SimulateMouseInput(WM_LBUTTONUP, button.CenterPoint());
            PumpFor(30);
        };
        const std::string skin = theme == 0 ? "-dark" : "-light";
        expectButton("tick-view-collapse-button" + skin, theme == 1 ? RGB(238, 238, 238) : RGB(26, 26, 26));

        click();
        EXPECT_EQ(tick->m_bCollapsed, 1);
        EXPECT_EQ(tick->m_nSavedWidth, width);
        EXPECT_FALSE(tick->m_bHasFrameButton);
        EXPECT_FALSE(tick->m_screen.IsWindowVisible());
        tick->GetClientRect(&rc);
        EXPECT_EQ(rc.Width(), CFenbiView::kSliverWidth);
        chart->GetWindowRect(&chartRect);
        EXPECT_EQ(chartRect.Width(), chartWidth + width - CFenbiView::kSliverWidth) << "the chart took no width";
        EXPECT_EQ(CUserUsageHabit::GetInstance()->GetSettingInt(u"MainGrid", u"FenbiViewShow", 1), 0);
        expectButton("tick-view-folded" + skin, theme == 1 ? RGB(255, 255, 255) : RGB(26, 26, 26));

        click();
        EXPECT_EQ(tick->m_bCollapsed, 0);
        EXPECT_TRUE(tick->m_bHasFrameButton);
        EXPECT_TRUE(tick->m_screen.IsWindowVisible());
        tick->GetClientRect(&rc);
        EXPECT_EQ(rc.Width(), width);
        chart->GetWindowRect(&chartRect);
        EXPECT_EQ(chartRect.Width(), chartWidth);
        EXPECT_EQ(CUserUsageHabit::GetInstance()->GetSettingInt(u"MainGrid", u"FenbiViewShow", 0), 1);
        expectButton("tick-view-unfolded" + skin, theme == 1 ? RGB(238, 238, 238) : RGB(26, 26, 26));
    }
}

// A fold made elsewhere (the chart's side button, the stored setting) hides the view's widgets too, and its undoing
// brings them back: the view follows its pane's state, not its own button's clicks.
TEST_F(TickViewTest, AFoldMadeElsewhereHidesAndShowsTheWidgetsAsTheButtonDoes) {
    CUserUsageHabit::GetInstance()->SetMainGridShow(1, 1);
    ViewHost host(1400, 800);
    host.view.InitDefaultPage();
    auto* tick = dynamic_cast<CFenbiView*>(host.Tree().m_pTickView);
    ASSERT_NE(tick, nullptr);
    tick->SendMessage(WM_FENBI_COLLAPSE, 0, 0);
    ASSERT_FALSE(tick->m_screen.IsWindowVisible());
    // Unfolded as the chart's side button does it: the pane's width and flag, then the layout.
    tick->m_nFixedWidth = tick->m_nSavedWidth;
    tick->m_bCollapsed = 0;
    host.Tree().RecalcLayout(nullptr);
    EXPECT_TRUE(tick->m_screen.IsWindowVisible());
    EXPECT_EQ(tick->m_bViewCollapsed, 0);
}

TEST_F(TickViewTest, AProductWithItsKindKeepsTheFullListInFrontWhileItIsShown) {
    FileTicks(60, Rising);
    FileListedQuote(kCode);
    HostedTickView h(302, 602);
    const BYTE type[3] = {1, 3, 4};
    h.view->SetSymbolWithKind(kCode, type);
    EXPECT_EQ(h.view->m_cType[0], 1);
    EXPECT_EQ(h.view->m_cType[2], 4);
    EXPECT_EQ(h.view->m_fullList.m_nCode, kCode);
    EXPECT_FALSE(h.FullListShown());
    h.view->ToggleFullList();
    ASSERT_TRUE(h.FullListShown());
    h.view->SetSymbolWithKind(kOther, type);
    EXPECT_TRUE(h.FullListShown()); // the tick list does not come up over it
    EXPECT_EQ(h.view->m_fullList.m_nCode, kOther);
}
