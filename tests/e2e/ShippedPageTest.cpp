// The page a trader of the shipped program sees after the first login (the system page of the program folder's
// DATA/default.db), on a desktop of 1920 x 1080 against a tessera-server of the test's own: the quote list, the chart
// under its tool strip and the tick view with its one-click strip, each whole in the main window and the chart with
// room for its bars, with the main window maximised and at 1100 x 700.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/host/KLineView.h"
#include "charts/intraday/FenbiView.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/Snapshot.h"

namespace shipped_page {
namespace {

using namespace demo_login;

constexpr int kToolStripType = 13; // the chart tool strip's business window

class DesktopShippedPage : public DemoLoginFixture {};

bool Holds(const CRect& outer, const CRect& inner) {
    return !inner.IsRectEmpty() && inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

struct WindowSize {
    const char* name;
    int width, height; // 0: maximised on the screen, as the program shows it
    int leastChartWidth;
};

} // namespace

TEST_F(DesktopShippedPage, TheChartTheListAndTheTickViewWithItsStripAreWholeAtATradersSizes) {
    LogInAsUser();
    if (HasFatalFailure())
        return;
    CMainView* view = m_frame->GetMainView();
    ASSERT_NE(view, nullptr);
    std::vector<IBusinessWnd*> lists, charts, strips, ticks;
    CBusinessWndTree::CollectWndsOfType(view->GetRoot(), 1, lists);
    CBusinessWndTree::CollectWndsOfType(view->GetRoot(), 2, charts);
    CBusinessWndTree::CollectWndsOfType(view->GetRoot(), kToolStripType, strips);
    CBusinessWndTree::CollectWndsOfType(view->GetRoot(), CFenbiView::kType, ticks);
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(charts.size(), 1u);
    ASSERT_EQ(strips.size(), 1u) << "the page has no chart tool strip";
    ASSERT_EQ(ticks.size(), 1u) << "the page has no tick view";
    auto* chart = static_cast<CKLineView*>(charts.front());
    auto* tick = static_cast<CFenbiView*>(ticks.front());
    ASSERT_TRUE(PumpUntil([&] { return chart->m_kline.m_bData && chart->m_kline.m_bars.nVisible > 0; }, 20000))
        << "the chart drew no bars";

    const WindowSize sizes[] = {{"maximised", 0, 0, 1000}, {"1100x700", 1100, 700, 300}};
    for (const WindowSize& size : sizes) {
        SCOPED_TRACE(size.name);
        if (size.width > 0) {
            m_frame->ShowWindow(SW_RESTORE);
            m_frame->MoveWindow(0, 0, size.width, size.height, TRUE);
        }
        PumpFor(800);
        CRect frame;
        m_frame->GetWindowRect(&frame);
        if (size.width > 0)
            EXPECT_EQ(frame.Size(), CSize(size.width, size.height));
        const CRect client(CPoint(0, 0), RectIn(view, view).Size());
        const CRect list = RectIn(lists.front(), view);
        const CRect plot = RectIn(chart, view);
        const CRect strip = RectIn(strips.front(), view);
        const CRect side = RectIn(tick, view);
        // Left to right, none under another, all inside the view.
        for (const CRect& part : {list, plot, strip, side})
            EXPECT_TRUE(Holds(client, part)) << "a part runs off the main view: " << part.left << "," << part.top << " "
                                             << part.right << "," << part.bottom;
        EXPECT_LE(list.right, plot.left);
        EXPECT_LE(plot.right, side.left);
        EXPECT_LE(strip.bottom, plot.top) << "the tool strip is not the band above the chart";
        EXPECT_EQ(list.Width(), CMainView::kMinLeftWidth);
        EXPECT_EQ(side.Width(), CMainView::kTickViewWidth);
        EXPECT_GE(plot.Width(), size.leastChartWidth) << "the chart has no room";
        // The strip's buttons and lots box whole inside the tick view.
        const CRect inside(CPoint(0, 0), RectIn(&tick->m_screen, view).Size());
        CTradeWndEx& trade = tick->m_tradeWnd;
        for (CPriceButtonEx* button : {&trade.m_btnSell, &trade.m_btnBuy})
            EXPECT_TRUE(Holds(inside, CRect(tick->m_screen.GetWndRect(button)))) << "a strip button is cut";
        ASSERT_TRUE(trade.m_editLots.IsWindowVisible()) << "the strip's lots box is not shown";
        EXPECT_TRUE(Holds(side, RectIn(&trade.m_editLots, view))) << "the lots box is cut";

        // The chart draws its bars across its plot.
        const Picture picture = Capture(m_frame->m_hWnd, std::string("shipped-page-") + size.name);
        const CRect bars = RectIn(&chart->m_screen, m_frame);
        const COLORREF background = picture.At(bars.left + bars.Width() / 2, bars.bottom - 40);
        EXPECT_GT(picture.InkIn(CRect(bars.left + 10, bars.top + 60, bars.right - 100, bars.bottom - 60), background),
                  200)
            << "no bars drawn";
    }
}

} // namespace shipped_page
