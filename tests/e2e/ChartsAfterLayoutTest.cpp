// The charts after a layout change and the print preview's leftovers, as a trader meets them with the X server's own
// pointer and keyboard (xdotool, on an X server of the test's own) against a tessera-server of the test's own.
//
// Layouts: with two charts chosen, System -> New Layout, then System -> System Page answered "No" to the question
// whether to save the new page: the system page comes back with its two charts; a row of the quote list, then a
// period button of the tool bar changes a chart at once (no click into a chart first); the right chart clicked, a
// row, another period: the right chart changes and the left one keeps its period, and the same the other way.
//
// Printing in the dark skin: a rising price's cell (white figures on its deep fill) prints legibly (4.5:1), and so
// does every other price figure of the list; the drawing-tool bar the preview's end shows stands out from its face
// (each picture measured over its glyph), has a close button, takes Esc alone (the chart keeps its kind), and
// follows a change of skin.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "charts/host/KLineView.h"
#include "charts/kline/KLineWnd.h"
#include "core/ColorManager.h"
#include "core/UserUsageHabit.h"
#include "frame/DrawLineBar.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "frame/QDToolBar.h"
#include "marketdata/KLineData.h"
#include "platform/Encoding.h"
#include "platform/PrintPreview.h"
#include "platform/ToolBar.h"
#include "quotes/GridManager.h"
#include "quotes/ReportView.h"
#include "support/Contrast.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "support/XDisplay.h"
#include "tradedata/TradeData.h"
#include "ui/grid/GridCtrl.h"

namespace {

using namespace demo_login;
using xdisplay::ClickWithThePointer;

constexpr UINT kTwoChartsCommand = 8007; // the chart host's chart mode 1: two charts
constexpr UINT kNewLayoutCommand = 33204;
constexpr UINT kSystemPageCommand = 32980;
constexpr UINT kPreviewCommand = 57609;
constexpr UINT kHourButton = 32892;    // "60分钟"
constexpr UINT kQuarterButton = 32889; // "15分钟"
constexpr UINT kFiveButton = 32890;    // "5分钟"
constexpr UINT kLightSchemeCommand = 33212;

class ChartsAfterLayoutOnX : public DemoLoginFixture {
protected:
    CMainView* View() { return m_frame->GetMainView(); }
    CReportView* QuoteList() { return FirstQuoteList(m_frame); }
    static bool ShowsPeriod(CKLineView* chart, int period) {
        return chart->GetChartKind() == 0 && chart->m_kline.m_nPeriod == period;
    }
};

// The glyph of every button of the drawing-tool bar against the bar's face, measured over the glyph's ink.
void ExpectLegibleBar(CToolBar& bar, const std::string& name) {
    bar.UpdateWindow();
    PumpFor(200);
    const Picture shown = Capture(bar.m_hWnd, name);
    ASSERT_GT(shown.width, 0);
    const COLORREF face = Contrast::BackgroundIn(shown, CRect(0, 0, shown.width, shown.height));
    ASSERT_EQ(bar.GetItemID(bar.GetCount() - 1), kDrawLineBarCloseCommand) << "no close button";
    for (int i = 0; i < bar.GetCount(); ++i) {
        CRect rc;
        bar.GetItemRect(i, &rc);
        rc.DeflateRect(1, 1);
        EXPECT_GE(Contrast::OfGlyph(shown, rc, face), Contrast::kText) << name << ": button " << bar.GetItemID(i);
    }
}

} // namespace

// Two charts, a new layout, the system page without saving the new one: the two charts come back, and the period
// buttons act on a chart after a row of the quote list was clicked: the main chart while none was used, then the
// chart last clicked into.
TEST_F(ChartsAfterLayoutOnX, PeriodButtonsActOnTheChartLastUsedAfterTheSystemPage) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    CMainView* view = View();
    std::vector<CKLineView*> charts = ChartViews(m_frame);
    ASSERT_FALSE(charts.empty());
    charts.front()->SendMessage(WM_COMMAND, kTwoChartsCommand, 0);
    ASSERT_TRUE(PumpUntil([&] { return ChartViews(m_frame).size() == 2; }, 5000)) << "no second chart";

    // A new layout: one empty pane.
    ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kNewLayoutCommand));
    ASSERT_TRUE(PumpUntil([&] { return ChartViews(m_frame).empty() && view->m_bNewLayout; }, 5000));

    // The system page, the new page not saved.
    int asked = 0;
    view->m_fnMessageBox = [&](const CString&) {
        ++asked;
        return 2; // "否"
    };
    ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kSystemPageCommand));
    ASSERT_TRUE(PumpUntil([&] { return QuoteList() != nullptr && !ChartViews(m_frame).empty(); }, 10000));
    PumpFor(1500);
    EXPECT_EQ(asked, 1);
    charts = ChartViews(m_frame);
    ASSERT_EQ(charts.size(), 2u) << "the system page lost the two charts";
    CRect first, second;
    charts[0]->GetWindowRect(&first);
    charts[1]->GetWindowRect(&second);
    CKLineView* left = first.left <= second.left ? charts[0] : charts[1];
    CKLineView* right = left == charts[0] ? charts[1] : charts[0];
    Capture(m_frame->m_hWnd, "charts-after-layout-system-page");

    // A row, then "60分钟": a chart shows the hour bars at once, with no click into it first.
    ASSERT_FALSE(ShowsPeriod(left, PERIOD_MIN60) || ShowsPeriod(right, PERIOD_MIN60));
    ClickRowOfAnotherProduct(m_frame, left->m_nCodeId);
    ClickToolBarButton(kHourButton);
    EXPECT_TRUE(PumpUntil([&] { return ShowsPeriod(left, PERIOD_MIN60) || ShowsPeriod(right, PERIOD_MIN60); }, 5000))
        << "the period button did nothing after the system page (left kind " << left->GetChartKind() << ", right kind "
        << right->GetChartKind() << ")";

    // The right chart clicked into, a row, then "15分钟": the right chart changes, the left keeps what it shows.
    const int leftKind = left->GetChartKind(), leftPeriod = left->m_kline.m_nPeriod;
    ClickIntoChart(right);
    const int code = ClickRowOfAnotherProduct(m_frame, right->m_nCodeId);
    EXPECT_TRUE(PumpUntil([&] { return right->m_nCodeId == code; }, 5000)) << "the right chart did not take the row";
    ClickToolBarButton(kQuarterButton);
    EXPECT_TRUE(PumpUntil([&] { return ShowsPeriod(right, PERIOD_MIN15); }, 5000))
        << "the right chart shows kind " << right->GetChartKind() << ", period " << right->m_kline.m_nPeriod;
    EXPECT_EQ(left->GetChartKind(), leftKind);
    EXPECT_EQ(left->m_kline.m_nPeriod, leftPeriod) << "the left chart took the period";

    // And the other way: the left chart clicked into, a row, then "5分钟": the left chart changes, the right keeps
    // its period (whichever chart the page made its main one, the period goes to the chart last used).
    ClickIntoChart(left);
    ClickRowOfAnotherProduct(m_frame, left->m_nCodeId);
    ClickToolBarButton(kFiveButton);
    EXPECT_TRUE(PumpUntil([&] { return ShowsPeriod(left, PERIOD_MIN5); }, 5000))
        << "the left chart shows kind " << left->GetChartKind() << ", period " << left->m_kline.m_nPeriod;
    EXPECT_TRUE(ShowsPeriod(right, PERIOD_MIN15)) << "the right chart took the period";
    Capture(m_frame->m_hWnd, "charts-after-layout-right-chart-15-min");
}

// The dark skin's print preview: a rising price's figures and every other price figure of the list read on the
// printed page; the drawing-tool bar open before the preview shows again at its end, legible, closes alone with Esc,
// closes with its own button, and takes the light skin's look after a skin change.
TEST_F(ChartsAfterLayoutOnX, ThePreviewPrintsRisingPricesLegiblyAndItsBarClosesAlone) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    LogInInTheme(0);
    if (HasFatalFailure())
        return;
    CMainView* view = View();
    CReportView* report = QuoteList();
    ASSERT_NE(report, nullptr);
    CRect cell;
    ASSERT_TRUE(PricedGoldBuyCell(report, cell));
    const TradeProduct* gold = CTradeData::GetInstance()->FindProductInfo("101");
    ASSERT_NE(gold, nullptr);
    const double bid = std::floor(gold->dSellPrice);
    HoldGoldAt(bid - 3);
    HoldGoldAt(bid + 3);
    if (HasFatalFailure())
        return;
    PumpFor(1500);
    CGridCtrl* grid = report->m_gridManager.GetGrid();
    const int redForRise = CUserUsageHabit::GetInstance()->m_nUpDownColorMode;
    const COLORREF riseFill = CColorManager::GetInstance()->m_crColor[CColorManager::kLightRow][redForRise ? 173 : 172];
    // Every price cell of the list (buy and sell, by the header's marks), the rising gold cell among them.
    std::vector<CRect> priceCells;
    bool rising = false;
    for (int c = 0; c < grid->GetColumnCount(); ++c) {
        const LPARAM mark = grid->GetItemData(grid->m_nHeaderMarkRow, c);
        if (mark != QCOL_BUY && mark != QCOL_SELL)
            continue;
        for (int r = grid->GetFixedRowCount(); r < grid->GetRowCount(); ++r) {
            CRect rc;
            if (grid->GetItemText(r, c).IsEmpty() || !grid->GetCellRect(r, c, &rc))
                continue;
            rising =
                rising || (report->m_gridManager.CodeOfRow(r) == kGoldCode && grid->GetItemBkColour(r, c) == riseFill);
            grid->ClientToScreen(&rc);
            view->ScreenToClient(&rc);
            priceCells.push_back(rc);
        }
    }
    EXPECT_TRUE(rising) << "gold's price cell does not show the rise";
    ASSERT_GT(priceCells.size(), 4u);
    const Picture screen = Capture(view->m_hWnd, "charts-preview-view-dark");

    // The trader works with the drawing-tool bar open: the preview puts it away and gives it back.
    ASSERT_NE(m_frame->GetToolDrawLineWnd(), nullptr);
    CToolBar& bar = m_frame->GetToolDrawLine();
    bar.ShowBar(TRUE, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return bar.IsBarVisible() != FALSE; }, 3000));
    ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kPreviewCommand));
    const CPrintPreviewWnd& preview = view->GetPrintPreview();
    ASSERT_TRUE(PumpUntil([&] { return preview.m_hWnd != nullptr; }, 5000)) << "no preview";
    const Picture printed = PreviewPage(preview, "charts-preview-page-dark");
    ASSERT_GT(printed.width, 0);
    int read = 0;
    for (const CRect& rc : priceCells) {
        if (Contrast::OfText(screen, rc) < Contrast::kFigure)
            continue;
        ++read;
        EXPECT_GE(Contrast::OfText(printed, rc), Contrast::kFigure)
            << "a price figure at " << rc.left << "," << rc.top << " prints faint";
    }
    EXPECT_GT(read, 4);

    // The preview closed with the pointer: the drawing-tool bar shows again, legible in the dark skin.
    CRect close;
    ::GetWindowRect(::GetDlgItem(preview.m_hWnd, AFX_ID_PREVIEW_CLOSE), &close);
    ASSERT_TRUE(ClickWithThePointer(close.CenterPoint()));
    ASSERT_TRUE(PumpUntil([&] { return preview.m_hWnd == nullptr; }, 3000));
    ASSERT_TRUE(PumpUntil([&] { return bar.IsBarVisible() != FALSE; }, 3000));
    ExpectLegibleBar(bar, "charts-drawing-bar-dark");

    // Esc closes the bar and nothing else: the chart keeps its kind.
    std::vector<CKLineView*> charts = ChartViews(m_frame);
    ASSERT_FALSE(charts.empty());
    const int kind = charts.front()->GetChartKind();
    ASSERT_TRUE(xdisplay::Xdotool("key Escape"));
    EXPECT_TRUE(PumpUntil([&] { return !bar.IsBarVisible(); }, 3000)) << "Esc did not close the bar";
    PumpFor(300);
    EXPECT_EQ(charts.front()->GetChartKind(), kind) << "Esc also changed the chart";
    EXPECT_FALSE(view->m_bControlBar);

    // The light skin: the bar follows; its own close button closes it.
    m_frame->SendMessage(WM_COMMAND, kLightSchemeCommand, 0);
    PumpFor(500);
    bar.ShowBar(TRUE, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return bar.IsBarVisible() != FALSE; }, 3000));
    ExpectLegibleBar(bar, "charts-drawing-bar-light");
    CRect button;
    bar.GetItemRect(bar.GetCount() - 1, &button);
    bar.ClientToScreen(&button);
    ASSERT_TRUE(ClickWithThePointer(button.CenterPoint()));
    EXPECT_TRUE(PumpUntil([&] { return !bar.IsBarVisible(); }, 3000)) << "the close button did not close the bar";
}
