#include "frame/ToolsView.h"

#include <gtest/gtest.h>

#include "FrameTestSupport.h"
#include "core/Config.h"
#include "core/UserUsageHabit.h"
#include "platform/wnd/SyntheticInput.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/Snapshot.h"
#include "layout/BusinessWndTree.h"
#include "ui/pane/FrameMessages.h"
#include "core/ColorManager.h"

namespace {

// The default page (quote list, main chart host, tick view and the tool strip) in a main view, with the user's
// settings file in a clean program folder.
class ToolStripTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        ShareProgramFolder("img");
        RegisterResourceImages();
        GetChartLineFlags() = ChartLineFlags{};
        host = std::make_unique<ViewHost>(1200, 700);
        host->view.InitDefaultPage();
        tools = host->view.m_pToolsView;
        ASSERT_NE(tools, nullptr);
        strip = &tools->GetStrip();
        ASSERT_NE(strip->m_hWnd, nullptr);
    }
    void TearDown() override {
        host.reset();
        GetChartLineFlags() = ChartLineFlags{};
        ProgramFolderFixture::TearDown();
    }
    int Stored(const char16_t* key) const {
        return CUserUsageHabit::GetInstance()->GetSettingInt(u"ChartParas", key, -1);
    }

    std::unique_ptr<ViewHost> host;
    CToolsView* tools = nullptr;
    CToolsWnd* strip = nullptr;
};

// The line commands as one table: after each, the five switches, what the settings file holds under each key (-1:
// never written) and the main chart host's position lines. Deal line and deal average line exclude each other, the
// pending-order line follows the deal line, 113 clears every switch but leaves "DealLine" as stored, and the bid
// and pending-order switches are kept under their own keys.
TEST_F(ToolStripTest, LineCommandRules) {
    CKLineView* main = host->Tree().m_pMainKLineView;
    ASSERT_NE(main, nullptr);
    struct Step {
        WPARAM command;
        int deal, average, consign, ask, bid;                          // switches after the command
        int dealKey, averageKey, consignKey, askKey, bidKey;           // stored values
    };
    const Step steps[] = {
        {104, 1, 0, 1, 0, 0, 1, 0, 1, -1, -1},
        {111, 0, 1, 0, 0, 0, 0, 1, 0, -1, -1},
        {104, 1, 0, 1, 0, 0, 1, 0, 1, -1, -1},
        {104, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1},
        {111, 0, 1, 0, 0, 0, 0, 1, 0, -1, -1},
        {111, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1},
        {110, 0, 0, 0, 0, 1, 0, 0, 0, -1, 1},
        {112, 0, 0, 1, 0, 1, 0, 0, 1, -1, 1},
        {109, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1},
        {110, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0},
        {104, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0},
        {113, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},
        {106, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, // no such command
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.command);
        strip->SendMessage(WM_STRIP_COMMAND, s.command, 0);
        const ChartLineFlags& f = GetChartLineFlags();
        EXPECT_EQ(f.bDealLine, s.deal);
        EXPECT_EQ(f.bDealAverageLine, s.average);
        EXPECT_EQ(f.bConsignLine, s.consign);
        EXPECT_EQ(f.bAskLine, s.ask);
        EXPECT_EQ(f.bBidLine, s.bid);
        EXPECT_EQ(Stored(u"DealLine"), s.dealKey);
        EXPECT_EQ(Stored(u"DealAverageLine"), s.averageKey);
        EXPECT_EQ(Stored(u"ConsignLine"), s.consignKey);
        EXPECT_EQ(Stored(u"AskPrice"), s.askKey);
        EXPECT_EQ(Stored(u"BidPrice"), s.bidKey);
        EXPECT_EQ(main->m_tradeLines.m_bShowPositionLines, s.deal);
    }
    // After a restart the stored deal line comes back; the pending-order line was stored off.
    GetChartLineFlags() = ChartLineFlags{};
    CToolsView::LoadDealLineFlags();
    CToolsView::LoadPriceLineFlags();
    EXPECT_TRUE(GetChartLineFlags().bDealLine);
    EXPECT_FALSE(GetChartLineFlags().bConsignLine);
    EXPECT_FALSE(GetChartLineFlags().bBidLine);
}

// The strip's own deal toggle (WM_USER+103) flips the deal line for the hosts and leaves the pending-order line;
// the position toggle (WM_USER+104) flips between its two states and hands each state to the hosts' charts (the
// 20 empty bars right of the newest bar go; a chart without bars has nothing to make room beside, so they stay
// away); WM_USER+105 does nothing.
TEST_F(ToolStripTest, StripTogglesOfItsOwn) {
    CKLineView* main = host->Tree().m_pMainKLineView;
    main->m_nChartKind = 0; // the K-line chart shows
    ASSERT_TRUE(strip->GetDealToggle());
    struct Step {
        UINT message;
        BOOL dealToggle;
        BOOL deal;
        BOOL position;
        int rightBlank;
    };
    const Step steps[] = {{WM_STRIP_DEAL_TOGGLE, FALSE, FALSE, TRUE, 20},
                          {WM_STRIP_DEAL_TOGGLE, TRUE, TRUE, TRUE, 20},
                          {WM_STRIP_POSITION, TRUE, TRUE, FALSE, 0},
                          {WM_STRIP_POSITION, TRUE, TRUE, TRUE, 0},
                          {WM_STRIP_RESERVED, TRUE, TRUE, TRUE, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.message);
        strip->SendMessage(s.message, 0, 0);
        EXPECT_EQ(strip->GetDealToggle(), s.dealToggle);
        EXPECT_EQ(GetChartLineFlags().bDealLine, s.deal);
        EXPECT_EQ(main->m_tradeLines.m_bShowPositionLines, s.dealToggle);
        EXPECT_EQ(strip->GetPositionToggle(), s.position);
        EXPECT_EQ(main->m_kline.m_nRightBlank, s.rightBlank);
        EXPECT_FALSE(GetChartLineFlags().bConsignLine);
    }
    EXPECT_EQ(Stored(u"DealLine"), 1);
    EXPECT_EQ(Stored(u"ConsignLine"), -1);
}

// Collapsing a column gives its node width 1 and keeps the old width, expanding restores exactly that width; the
// column's visibility is stored. With a maximised window the buttons only restore the layout.
TEST_F(ToolStripTest, ColumnCollapseAndExpand) {
    CBusinessWndTree& tree = host->Tree();
    struct Column {
        WPARAM command;
        IBusinessWnd* node;
        const char16_t* key;
    };
    const Column columns[] = {{101, tree.m_pReportView, u"ReportViewShow"},
                              {102, tree.m_pTickView, u"FenbiViewShow"}};
    for (const Column& c : columns) {
        SCOPED_TRACE(c.command);
        ASSERT_NE(c.node, nullptr);
        const int width = c.node->m_nFixedWidth;
        ASSERT_GT(width, 1);
        strip->SendMessage(WM_STRIP_COMMAND, c.command, 0);
        EXPECT_EQ(c.node->m_nFixedWidth, 1);
        EXPECT_EQ(c.node->m_nSavedWidth, width);
        EXPECT_EQ(c.node->m_bCollapsed, 1);
        EXPECT_EQ(CUserUsageHabit::GetInstance()->GetSettingString(u"MainGrid", c.key, u""), CString(u"0"));
        strip->SendMessage(WM_STRIP_COMMAND, c.command, 0);
        EXPECT_EQ(c.node->m_nFixedWidth, width);
        EXPECT_EQ(c.node->m_bCollapsed, 0);
        EXPECT_EQ(CUserUsageHabit::GetInstance()->GetSettingString(u"MainGrid", c.key, u""), CString(u"1"));
    }
    // The same through WM_USER+106 (1001 tick view, 1002 quote list).
    strip->SendMessage(WM_STRIP_COLUMN, CToolsWnd::kColumnTickView, 0);
    EXPECT_EQ(tree.m_pTickView->m_bCollapsed, 1);
    strip->SendMessage(WM_STRIP_COLUMN, CToolsWnd::kColumnTickView, 0);
    EXPECT_EQ(tree.m_pTickView->m_bCollapsed, 0);

    tree.MaximizeWnd(tree.m_pMainKLineView);
    ASSERT_NE(tree.m_pMaximizedWnd, nullptr);
    const int width = tree.m_pReportView->m_nFixedWidth;
    strip->SendMessage(WM_STRIP_COMMAND, 101, 0);
    EXPECT_EQ(tree.m_pReportView->m_nFixedWidth, width);
    EXPECT_EQ(tree.m_pReportView->m_bCollapsed, 0);
    MSG request{};
    ASSERT_TRUE(PeekMessage(&request, host->view.m_hWnd, WM_LAYOUT_REQUEST, WM_LAYOUT_REQUEST, PM_REMOVE));
    EXPECT_EQ(request.wParam, LAYOUT_RESTORE);
    EXPECT_EQ(request.lParam, reinterpret_cast<LPARAM>(tree.m_pMaximizedWnd));
}

// The combination choices: one chart host, two or four, the chart mode stored, and the last two choices kept.
TEST_F(ToolStripTest, ChartCombinations) {
    EXPECT_EQ(CToolsWnd::GetChartCombination(&host->view), 1);
    struct Case {
        int choice;
        BOOL applied;
        int combination;
        int mode;
    };
    const Case cases[] = {{2, TRUE, 2, 1}, {4, TRUE, 4, 2}, {1, TRUE, 1, 0}, {3, FALSE, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        EXPECT_EQ(strip->ApplyCombination(c.choice), c.applied);
        EXPECT_EQ(CToolsWnd::GetChartCombination(&host->view), c.combination);
        EXPECT_EQ(CUserUsageHabit::GetInstance()->m_nChartMode, c.mode);
    }
    EXPECT_EQ(strip->GetCombinationChoices(), (std::vector<int>{4, 1}));
}

// The strip shows when the mouse enters the tools view and hides when it leaves the strip; a click on a button
// reaches its command, and the tip follows the button under the pointer.
// The main view's hover test: the pointer near the band shows the strip, elsewhere hides it, but not while the
// pointer is on the strip (which hides itself when the pointer leaves). Over a maximised chart host the strip comes
// over the host's top.
TEST_F(ToolStripTest, HoverNearTheBandShowsAndHidesTheStrip) {
    auto Hover = [&](CPoint screen) {
        host->view.OnToolsHover(screen);
        PumpFor(10);
    };
    auto Visible = [&] { return (strip->GetStyle() & WS_VISIBLE) != 0; };
    CRect band;
    tools->GetWindowRect(&band);
    const CPoint near(band.left + 40, band.top - 3), away(band.left + 40, band.bottom + 200);
    Hover(near);
    EXPECT_TRUE(Visible());
    Hover(away);
    EXPECT_FALSE(Visible());

    Hover(near);
    CPoint on(30, 12);
    strip->ClientToScreen(&on);
    SimulateMouseInput(WM_MOUSEMOVE, on);
    PumpFor(10);
    ASSERT_TRUE(strip->IsMouseOver());
    Hover(on); // below the band's sensitive edge, on the strip
    EXPECT_TRUE(Visible());
    SimulateMouseInput(WM_MOUSEMOVE, away);
    PumpUntil([&] { return !Visible(); }, 1000);
    EXPECT_FALSE(Visible());

    CKLineView* main = host->Tree().m_pMainKLineView;
    host->Tree().MaximizeWnd(main);
    CRect chart;
    main->GetWindowRect(&chart);
    Hover(CPoint(chart.left + 40, chart.top + 1));
    EXPECT_TRUE(Visible());
    CRect stripRect;
    strip->GetWindowRect(&stripRect);
    EXPECT_EQ(stripRect.top, chart.top + 1);
    EXPECT_EQ(stripRect.Width(), chart.Width());
}

TEST_F(ToolStripTest, MouseShowsTheStripAndClicksItsButtons) {
    // The pointer over a point of the strip.
    auto MoveTo = [&](CPoint at) {
        strip->ClientToScreen(&at);
        SimulateMouseInput(WM_MOUSEMOVE, at);
        PumpFor(10);
    };
    EXPECT_FALSE(strip->GetStyle() & WS_VISIBLE);
    tools->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 1));
    EXPECT_TRUE(strip->GetStyle() & WS_VISIBLE);
    CRect rc;
    strip->GetClientRect(&rc);
    EXPECT_EQ(rc.Height(), CToolsWnd::kHeight);
    CRect toolsRect;
    tools->GetWindowRect(&toolsRect);
    CRect stripRect;
    strip->GetWindowRect(&stripRect);
    EXPECT_EQ(stripRect.left, toolsRect.left);
    EXPECT_EQ(stripRect.top, toolsRect.top + 1);
    EXPECT_EQ(stripRect.Width(), toolsRect.Width());

    struct Button {
        UINT id;
        CRect place;
        UINT tip;
    };
    const int right = rc.right;
    const Button buttons[] = {{101, CRect(1, 0, 23, 22), 33439},          {103, CRect(38, 0, 60, 22), 63511},
                              {104, CRect(65, 0, 87, 22), 33445},         {105, CRect(92, 0, 114, 22), 33448},
                              {107, CRect(119, 0, 141, 22), 63513},       {109, CRect(146, 0, 168, 22), 33484},
                              {110, CRect(173, 0, 195, 22), 33487},       {108, CRect(200, 0, 222, 22), 33451},
                              {102, CRect(right - 23, 1, right - 1, 23), 33440}};
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.id);
        CRVWButton* button = strip->FindButton(b.id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetRect(), b.place);
        EXPECT_TRUE(button->IsImageLoaded());
        MoveTo(b.place.CenterPoint());
        EXPECT_EQ(strip->GetTipText(), LoadResText(b.tip));
        EXPECT_EQ(button->GetState(), CRVWButton::kStateHover);
    }
    EXPECT_EQ(strip->FindButton(106), nullptr);
    MoveTo(CPoint(30, 12)); // between two buttons
    EXPECT_TRUE(strip->GetTipText().IsEmpty());

    CPoint ask = strip->FindButton(109)->GetRect().CenterPoint();
    MoveTo(ask);
    strip->ClientToScreen(&ask);
    SimulateMouseInput(WM_LBUTTONDOWN, ask);
    SimulateMouseInput(WM_LBUTTONUP, ask);
    PumpUntil([] { return GetChartLineFlags().bAskLine != FALSE; }, 1000);
    EXPECT_TRUE(GetChartLineFlags().bAskLine);

    strip->SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(strip->GetStyle() & WS_VISIBLE);
}

// The strip in both themes: its background, the 1 px border of colour entry 2, every button's picture inside its
// place, nothing between the left buttons and the right one.
TEST_F(ToolStripTest, PictureInBothThemes) {
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        CConfig::GetInstance()->m_nStyle = theme;
        CColorManager::GetInstance()->m_nTheme = theme;
        tools->ApplySkin();
        EXPECT_EQ(strip->GetBackColor(), theme == 1 ? COLORREF(0xFAFAFA) : COLORREF(0x141414));
        tools->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 1));
        strip->Invalidate();
        PumpFor(30);
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        ASSERT_TRUE(CaptureWindowPixels(strip->m_hWnd, pixels, width, height));
        SaveSnapshot(theme == 1 ? "toolstrip_light" : "toolstrip_dark", width, height, pixels.data(), width * 4);
        auto at = [&](int x, int y) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        };
        const COLORREF back = strip->GetBackColor();
        const COLORREF border = CColorManager::GetInstance()->GetColor(2);
        EXPECT_EQ(at(0, 12), border);
        EXPECT_EQ(at(width / 2, height - 1), border);
        EXPECT_EQ(at(width / 2, 12), back);
        auto inkIn = [&](const CRect& r) {
            int n = 0;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    n += at(x, y) != back;
            return n;
        };
        for (const UINT id : {101u, 102u, 103u, 104u, 105u, 107u, 108u, 109u, 110u}) {
            SCOPED_TRACE(id);
            CRect place = strip->FindButton(id)->GetRect();
            place.DeflateRect(2, 2);
            EXPECT_GT(inkIn(place), 10);
        }
        EXPECT_EQ(inkIn(CRect(230, 2, width - 30, height - 2)), 0);
        strip->SendMessage(WM_MOUSELEAVE, 0, 0);
    }
    CConfig::GetInstance()->m_nStyle = 0;
    CColorManager::GetInstance()->m_nTheme = 0;
}

} // namespace

// A column the user hid stays hidden on the next default page (a restart), and comes back there once shown again.
TEST_F(ToolStripTest, AHiddenColumnStaysHiddenOnTheNextDefaultPage) {
    for (const WPARAM command : {WPARAM{101}, WPARAM{102}})
        strip->SendMessage(WM_STRIP_COMMAND, command, 0);
    host->view.InitDefaultPage();
    CBusinessWndTree& tree = host->Tree();
    for (IBusinessWnd* column : {static_cast<IBusinessWnd*>(tree.m_pReportView), tree.m_pTickView}) {
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->m_bCollapsed, 1);
        EXPECT_EQ(column->m_nFixedWidth, 1);
    }
    strip = &host->view.m_pToolsView->GetStrip();
    strip->SendMessage(WM_STRIP_COMMAND, 101, 0); // the quote list comes back
    EXPECT_EQ(tree.m_pReportView->m_bCollapsed, 0);
    EXPECT_GE(tree.m_pReportView->m_nFixedWidth, CMainView::kMinLeftWidth);
    host->view.InitDefaultPage();
    EXPECT_EQ(tree.m_pReportView->m_bCollapsed, 0);
    EXPECT_EQ(tree.m_pTickView->m_bCollapsed, 1);
}
