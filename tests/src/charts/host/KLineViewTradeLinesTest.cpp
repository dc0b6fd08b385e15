// The chart host's price and order lines: the view links them to its K-line chart, slot and tool tip, gives them
// the trade events the layout tree dispatches (records of the view's product) and the rebuilds after position
// changes, and toggles the position lines by its menu command, stored as the slot's setting.

#include "HostTestSupport.h"
#include "marketdata/State.h"
#include "src/charts/kline/TradeLinesTestSupport.h"
#include "src/ui/frame/FrameTestSupport.h"
#include "ui/frame/BusinessWndTree.h"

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
        view->SetSymbol(code, key, -1, 0);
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
