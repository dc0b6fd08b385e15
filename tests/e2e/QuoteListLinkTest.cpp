// The quote list drives the other panes against a tessera-server of the test's own: on the built-in default page
// (quote list, chart host, tick view) the chart host's chart-mode command (8007) gives the page a second, linked
// chart host; a click on a row of the quote list then makes the
// tick view and the linked chart show that row's product, the chart with the server's bars of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "charts/host/KLineView.h"
#include "charts/intraday/FenbiView.h"
#include "core/UserUsageHabit.h"
#include "platform/wnd/SyntheticInput.h"
#include "quotes/GridManager.h"
#include "quotes/ReportView.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "tradedata/TradeData.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "ui/grid/GridCtrl.h"

namespace {

using namespace demo_login;

constexpr UINT kCmdTwoCharts = 8007; // chart mode 1: the main chart and a linked one

class QuoteListLinkEndToEnd : public DemoLoginFixture {
protected:
    std::vector<IBusinessWnd*> Panes(int kind) {
        std::vector<IBusinessWnd*> out;
        CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), kind, out);
        return out;
    }
    CKLineView* LinkedChart() {
        for (IBusinessWnd* wnd : Panes(2)) {
            auto* chart = dynamic_cast<CKLineView*>(wnd);
            if (chart && chart->m_nStateWord != 0)
                return chart;
        }
        return nullptr;
    }
};

} // namespace

TEST_F(QuoteListLinkEndToEnd, APickedRowIsShownByTheTickViewAndTheLinkedChart) {
    LogInAsUser();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(PumpUntil([] { return CTradeData::GetInstance()->IsMarketDictionaryReady(); }, 10000));
    // The built-in default page: the quote list, the main chart host and the tick view.
    m_frame->GetMainView()->InitDefaultPage();
    const std::vector<IBusinessWnd*> lists = Panes(1);
    ASSERT_FALSE(lists.empty());
    auto* report = dynamic_cast<CReportView*>(lists.front());
    ASSERT_NE(report, nullptr);
    const std::vector<IBusinessWnd*> ticks = Panes(12);
    ASSERT_FALSE(ticks.empty());
    auto* tick = dynamic_cast<CFenbiView*>(ticks.front());
    ASSERT_NE(tick, nullptr);

    // The chart host's menu command: the frame applies the mode once the command has returned.
    std::vector<IBusinessWnd*> charts = Panes(2);
    ASSERT_EQ(charts.size(), 1u);
    charts.front()->SendMessage(WM_COMMAND, kCmdTwoCharts, 0);
    EXPECT_EQ(CUserUsageHabit::GetInstance()->m_nChartMode, 1);
    ASSERT_TRUE(PumpUntil([&] { return Panes(2).size() == 2 && LinkedChart() != nullptr; }, 5000))
        << "no linked chart host after the chart-mode command";
    CKLineView* linked = LinkedChart();

    // A row other than the shown product, once the list has filled.
    CGridManager& model = report->m_gridManager;
    CGridCtrl* grid = model.GetGrid();
    int row = -1;
    int code = 0;
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (int r = grid->GetFixedRowCount(); r < grid->GetRowCount(); ++r) {
                const int c = model.CodeOfRow(r);
                const bool filled = std::any_of(std::begin(model.m_curPage.rows), std::end(model.m_curPage.rows),
                                                [c](const MarketQuote& q) { return q.m_nCodeId == c && q.m_bValid; });
                if (c > 0 && c != linked->m_nCodeId && c != tick->GetSymbol() && filled) {
                    row = r;
                    code = c;
                    return true;
                }
            }
            return false;
        },
        20000))
        << "no filled row of another product";

    // A click on the row, as the desktop delivers it.
    CRect cell;
    ASSERT_TRUE(grid->GetCellRect(row, 0, &cell));
    grid->ClientToScreen(&cell);
    const POINT pt{cell.left + cell.Width() / 2, cell.top + cell.Height() / 2};
    ASSERT_TRUE(SimulateMouseInput(WM_MOUSEMOVE, pt));
    ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONDOWN, pt));
    ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONUP, pt));
    EXPECT_TRUE(PumpUntil([&] { return tick->GetSymbol() == code; }, 5000))
        << "the tick view shows " << tick->GetSymbol() << ", the row " << code;
    EXPECT_TRUE(PumpUntil([&] { return linked->m_nCodeId == code && linked->m_kline.m_nId == code; }, 5000))
        << "the linked chart shows " << linked->m_nCodeId << ", the row " << code;
    EXPECT_TRUE(PumpUntil([&] { return linked->m_kline.m_bData && linked->m_kline.m_bars.nVisible > 0; }, 20000))
        << "no bars of " << code << " in the linked chart";
    Capture(m_frame->m_hWnd, "e2e-quote-list-drives-the-charts");
}
