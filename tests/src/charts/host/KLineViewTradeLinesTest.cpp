// The chart host's price and order lines: the view links them to its K-line chart, slot and tool tip, gives them
// the trade events the layout tree dispatches (records of the view's product) and the rebuilds after position
// changes, toggles the position lines by its menu command, stored as the slot's setting, takes the tool strip's
// average-line and pending-order-line switches, and hands the price-line menu commands and the title's position
// button to the tool strip.

#include <initializer_list>
#include <vector>

#include "HostTestSupport.h"
#include "marketdata/State.h"
#include "src/charts/kline/TradeLinesTestSupport.h"
#include "src/frame/FrameTestSupport.h"
#include "layout/BusinessWndTree.h"
#include "frame/MainView.h"
#include "frame/ToolsView.h"

using namespace hosttest;
using namespace tradelinetest;

namespace {

constexpr UINT kCmdPositionLines = 8004;

int LinesOf(const CKLineView& view, std::uint32_t id) {
    int n = 0;
    for (const auto& line : view.m_tradeLines.m_lines)
        n += line->nId == id ? 1 : 0;
    return n;
}

} // namespace

class HostTradeLinesTest : public TradeLinesChartTest {
protected:
    void SetUp() override {
        TradeLinesChartTest::SetUp();
        UseProgramTexts();
        ResetUserSettings();
        SetHostFlags(0, 0, 1, 1);
        CState::GetInstance()->SetRunning(true);
    }
    void TearDown() override {
        CState::GetInstance()->SetRunning(false);
        ResetUserSettings();
        SetHostFlags(1, 0, 1, 1);
        TradeLinesChartTest::TearDown();
    }
};

TEST_F(HostTradeLinesTest, ViewLinksItsLinesAndTheSlotDecidesThePositionLines) {
    CUserUsageHabit* habits = CUserUsageHabit::GetInstance();
    habits->SetSettingInt(u"ChartParas", u"DealLine", 1);
    habits->SetChartSlotBool(3, u"JYX", false);
    AddPosition(u"7", product, 100, 1250, 1236);
    struct Case {
        int slot;
        int shown;
    } cases[] = {{3, 0}, {2, 1}}; // slot 3 says no; slot 2 has no setting and follows "DealLine"
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        HostedView h(900, 600, c.slot);
        CKLineView& v = *h.view;
        EXPECT_EQ(v.m_kline.m_pTradeLines, &v.m_tradeLines);
        EXPECT_EQ(v.m_tradeLines.m_pKLine, &v.m_kline);
        EXPECT_EQ(v.m_tradeLines.m_pToolTip, &v.m_toolTip);
        EXPECT_EQ(v.m_tradeLines.m_bShowPositionLines, c.shown);
        h.Show(kCode);
        EXPECT_EQ(LinesOf(v, 7), c.shown ? 2 : 0); // the product change rebuilt them
    }
    habits->SetSettingInt(u"ChartParas", u"DealLine", 0);
}

TEST_F(HostTradeLinesTest, MenuCommandTogglesThePositionLinesOfItsSlot) {
    AddPosition(u"7", product, 100, 1250, 1236);
    HostedView h(900, 600, 2);
    CKLineView& v = *h.view;
    h.Show(kCode);
    ASSERT_EQ(v.m_tradeLines.m_bShowPositionLines, 0);
    for (const int shown : {1, 0}) {
        SCOPED_TRACE(shown);
        EXPECT_TRUE(v.HandleCommand(kCmdPositionLines));
        EXPECT_EQ(v.m_tradeLines.m_bShowPositionLines, shown);
        EXPECT_EQ(CUserUsageHabit::GetInstance()->GetChartSlotBool(2, u"JYX", !shown), shown != 0);
        EXPECT_EQ(LinesOf(v, 7), shown ? 2 : 0);
        CMenu menu;
        ASSERT_TRUE(menu.Attach(v.BuildContextMenu()));
        EXPECT_EQ((menu.GetMenuState(kCmdPositionLines, MF_BYCOMMAND) & MF_CHECKED) != 0, shown != 0);
    }
}

TEST_F(HostTradeLinesTest, DispatchedEventsAndRebuildsReachTheLinesOfTheProductsViews) {
    // Two views the layout tree made and registered: one shows the trade product, the other another product.
    ParentWnd parent;
    parent.CreatePopup(CRect(0, 0, 900, 600));
    CBusinessWndTree tree;
    tree.m_pParentWnd = &parent;
    std::unique_ptr<CKLineView> shows(tree.CreateKLineView(0, FALSE, kCode, 1));
    std::unique_ptr<CKLineView> other(tree.CreateKLineView(0, FALSE, klinetest::kOther, 2));
    ASSERT_TRUE(shows && other);
    const BYTE key[3] = {1, 3, 4};
    for (const auto& [view, code] : {std::pair{shows.get(), kCode}, std::pair{other.get(), klinetest::kOther}}) {
        view->MoveWindow(0, 0, 900, 600);
        view->m_tradeLines.m_bShowPositionLines = 1;
        view->SetSymbol(code, key, -1);
    }

    // A position opened: the controller hands the tree the record, the product's view draws its lines.
    ZEP4_CHICANG_INDENT* row = AddPosition(u"7", product, 100, 1250, 1236);
    tree.DispatchTradeEvent(kCode, row, TRADE_EVENT_POSITION, TRADE_EVENT_ADDED);
    EXPECT_EQ(LinesOf(*shows, 7), 2);
    EXPECT_EQ(LinesOf(*other, 7), 0);
    // Changed, reported as an addition again: moved, not doubled.
    row->stoploss = 1240;
    tree.DispatchTradeEvent(kCode, row, TRADE_EVENT_POSITION, TRADE_EVENT_ADDED);
    EXPECT_EQ(LinesOf(*shows, 7), 2);
    EXPECT_DOUBLE_EQ(shows->m_tradeLines.m_lines.back()->dPrice, 1240);
    // Drawn in the view (its screen lies one pixel inside it): the stop-loss row carries the dashed line.
    parent.ShowWindow(SW_SHOW);
    const Shown shown = Capture(*shows, "host-trade-lines");
    const TradeLineItem& stop = *shows->m_tradeLines.m_lines.back();
    const POINT origin = shows->m_screen.GetWndOrigin(&shows->m_kline);
    const int x0 = 1 + origin.x + stop.nLabelX + 30;
    EXPECT_EQ(
        shown.CountOf(CRect(x0, 1 + origin.y + stop.nLineY, x0 + 110, 2 + origin.y + stop.nLineY), RGB(236, 122, 0)),
        70); // dashed: 7 of every 11 pixels
    // A rebuild after the position list changed: closed positions go.
    CTradeData::GetInstance()->RemovePositionObject(u"7");
    tree.RebuildTradeLines();
    EXPECT_EQ(LinesOf(*shows, 7), 0);
    for (CKLineView* view : {shows.get(), other.get()})
        view->DestroyWindow();
}

TEST_F(HostTradeLinesTest, ToolStripSwitchesReachTheAverageAndOrderLines) {
    AddPosition(u"7", product, 100, 1250, 1236);
    AddOrder(31, u"XAUUSD", 200, 1262);
    HostedView h(900, 600, 2);
    CKLineView& v = *h.view;
    h.Show(kCode);
    ChartLineFlags& flags = GetChartLineFlags();
    const ChartLineFlags kept = flags;
    struct Case {
        BOOL ChartLineFlags::*flag;
        void (CKLineView::*apply)();
        int CKLineTradeLines::*overlay;
        BOOL on;
        int orderLines; // lines of the pending order after the rebuild
    } cases[] = {
        {&ChartLineFlags::bConsignLine, &CKLineView::ShowConsignLine, &CKLineTradeLines::m_bShowOrderLines, TRUE, 1},
        {&ChartLineFlags::bDealAverageLine, &CKLineView::ShowDealAverageLine, &CKLineTradeLines::m_bShowAverageLines,
         TRUE, 1},
        {&ChartLineFlags::bConsignLine, &CKLineView::ShowConsignLine, &CKLineTradeLines::m_bShowOrderLines, FALSE, 0},
        {&ChartLineFlags::bDealAverageLine, &CKLineView::ShowDealAverageLine, &CKLineTradeLines::m_bShowAverageLines,
         FALSE, 0},
    };
    for (const Case& c : cases) {
        flags.*c.flag = c.on;
        (v.*c.apply)();
        EXPECT_EQ(v.m_tradeLines.*c.overlay, c.on ? 1 : 0);
        EXPECT_EQ(LinesOf(v, 31), c.orderLines);
    }
    // With the main pane hidden the switch waits for the next time the host applies it.
    v.m_kline.m_panes[0]->bVisible = FALSE;
    flags.bConsignLine = TRUE;
    v.ShowConsignLine();
    EXPECT_EQ(v.m_tradeLines.m_bShowOrderLines, 0);
    EXPECT_EQ(LinesOf(v, 31), 0);
    flags = kept;
}

namespace {

// A window that keeps the commands posted to it as the tool strip takes them (WM_USER+101).
class StripRecorder : public CWnd {
public:
    std::vector<WPARAM> commands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_USER + 101)
            commands.push_back(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace

TEST_F(HostTradeLinesTest, PriceLineCommandsGoToTheToolStripAndRebuildTheLines) {
    ViewHost main(900, 600);
    auto* view = main.MakePane<CKLineView>();
    view->m_nSection = 2;
    view->MoveWindow(0, 0, 900, 600);
    view->m_tradeLines.m_bShowOrderLines = 1;
    const BYTE key[3] = {1, 3, 4};
    view->SetSymbol(kCode, key, -1);
    auto* tools = main.MakePane<CToolsView>();
    main.view.m_pToolsView = tools;
    StripRecorder strip;
    strip.CreateEx(0, nullptr, u"strip", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
    struct Case {
        UINT command;
        WPARAM posted; // 0: nothing
    } cases[] = {{40012, 110}, {40013, 109}, {40014, 104}, {40023, 104}, {40015, 111},
                 {40016, 112}, {40017, 113}, {40018, 0},   {40022, 0}};
    for (const HWND stripWnd : {HWND{nullptr}, strip.m_hWnd}) {
        tools->m_hStrip = stripWnd;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.command);
            strip.commands.clear();
            // An order placed since the last rebuild shows once the command has rebuilt the lines.
            AddOrder(c.command, u"XAUUSD", 300, 1258);
            ASSERT_EQ(LinesOf(*view, c.command), 0);
            EXPECT_TRUE(view->HandleCommand(c.command));
            PumpFor(10);
            EXPECT_EQ(LinesOf(*view, c.command), 1);
            if (stripWnd && c.posted)
                EXPECT_EQ(strip.commands, std::vector<WPARAM>{c.posted});
            else
                EXPECT_TRUE(strip.commands.empty());
            Store().RemoveOrder(c.command);
        }
    }
    main.view.m_pToolsView = nullptr;
    for (IBusinessWnd* pane : std::initializer_list<IBusinessWnd*>{view, tools}) {
        pane->DestroyWindow();
        delete pane;
    }
    strip.DestroyWindow();
}

TEST_F(HostTradeLinesTest, TitlePositionButtonTogglesTheToolStripAsItsOwnButtonDoes) {
    ViewHost main(900, 600);
    auto* view = main.MakePane<CKLineView>();
    view->MoveWindow(0, 0, 900, 600);
    // Without a tool strip the button does nothing.
    view->m_title.OnButtonClick(36);
    PumpFor(10);
    auto* tools = main.MakePane<CToolsView>();
    main.view.m_pToolsView = tools;
    ASSERT_NE(tools->m_hStrip, nullptr);
    const BOOL before = tools->GetStrip().GetPositionToggle();
    for (const BOOL expected : {before ? FALSE : TRUE, before}) {
        view->m_title.OnButtonClick(36);
        PumpFor(10);
        EXPECT_EQ(tools->GetStrip().GetPositionToggle(), expected);
    }
    main.view.m_pToolsView = nullptr;
    for (IBusinessWnd* pane : std::initializer_list<IBusinessWnd*>{view, tools}) {
        pane->DestroyWindow();
        delete pane;
    }
}
