// Layout changes of the main frame (the trade-list pane floated and docked again) end in one whole, consistent
// paint: what the desktop is given of the frame is, pixel for pixel, what a full repaint of every window draws.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FrameTestSupport.h"
#include "charts/host/KLineView.h"
#include "core/ColorManager.h"
#include "core/Config.h"
#include "marketdata/State.h"
#include "frame/MainFrame.h"
#include "platform/Resources.h"
#include "platform/wnd/ShownPixels.h"
#include "platform/wnd/SyntheticInput.h"
#include "src/charts/kline/KLineTestSupport.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/Picture.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "trade/panes/DlgIndent.h"
#include "ui/pane/PaneManager.h"

namespace {

using namespace klinetest;

// The window and every window inside it marked for a whole repaint.
void InvalidateAll(CWnd* pWnd) {
    pWnd->Invalidate(TRUE);
    for (CWnd* child = pWnd->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        InvalidateAll(child);
}

// Whether a 20 x 20 box inside the rectangle is white throughout: a part no paint reached.
bool HasWhiteBlock(const Picture& picture, const CRect& rc) {
    for (int y = rc.top; y + 20 <= rc.bottom; y += 10)
        for (int x = rc.left; x + 20 <= rc.right; x += 10)
            if (picture.Count(CRect(x, y, x + 20, y + 20), [](COLORREF c) { return c == RGB(255, 255, 255); }) == 400)
                return true;
    return false;
}

class DesktopLayoutRepaint : public ChartTest {
protected:
    ProgramFolderLock m_folderLock;
    CMainFrame* m_frame = nullptr;
    HWND m_hFrame = nullptr;
    CMainView* m_view = nullptr;
    std::unique_ptr<CDlgIndent> m_pane;

    void SetUp() override {
        ChartTest::SetUp();
        CState::GetInstance()->SetRunning(true);
        UseProgramTexts();
        RegisterResourceImages();
        FileBars(kCode, PERIOD_DAY, WaveRows(kStart - 300 * 86400, 86400, 300));
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CMainView);
        m_frame = new CMainFrame; // deletes itself with its window
        ASSERT_TRUE(m_frame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1280, 800),
                                    nullptr, &context));
        m_hFrame = m_frame->m_hWnd;
        m_view = m_frame->GetMainView();
        ASSERT_NE(m_view, nullptr);
        m_view->InitDefaultPage();
        m_pane = std::make_unique<CDlgIndent>();
        ASSERT_TRUE(m_pane->Create(CDlgIndent::IDD, nullptr));
        m_view->GetPaneManager().SendMessage(WM_PANE_MANAGER_REQUEST, PANE_DOCK,
                                             reinterpret_cast<LPARAM>(m_pane->m_hWnd));
        m_view->RefreshFrameLayout();
        CKLineView* chart = Chart();
        ASSERT_NE(chart, nullptr);
        const BYTE key[3] = {1, 3, 4};
        chart->SetSymbol(kCode, key, 0);
        chart->m_kline.SetPeriod(PERIOD_DAY, TRUE);
        CKLineWnd& k = chart->m_kline;
        if (!k.m_bIndicatorsReady && k.m_bars.nVisible > 0) {
            k.m_bIndicatorsReady = 1;
            k.RecalcAllIndicators();
        }
        ASSERT_GT(k.m_bars.nVisible, 0) << k.m_nId << " " << k.m_nPeriod << " " << k.m_bData;
        const BarRow& last = k.m_bars.rows[static_cast<std::size_t>(k.m_bars.nFirstVisible + k.m_bars.nVisible - 1)];
        k.m_quote.m_bValid = 1;
        k.m_quote.SetFloat(16, last.m_fClose);
        k.m_quote.SetFloat(36, last.m_fClose + 1.0f);
        k.m_quote.SetFloat(40, last.m_fClose - 1.0f);
        k.Redraw();
        PumpFor(100);
    }
    void TearDown() override {
        if (m_hFrame && IsWindow(m_hFrame)) {
            m_view->GetPaneManager().SendMessage(WM_PANE_MANAGER_REQUEST, PANE_CLOSE, 0);
            DestroyWindow(m_hFrame);
        }
        m_pane.reset();
        CState::GetInstance()->SetRunning(false);
        ChartTest::TearDown();
    }
    CKLineView* Chart() { return m_view->GetTree().m_pMainKLineView; }
    void Click(CWnd& wnd) {
        CRect rc;
        wnd.GetWindowRect(&rc);
        const POINT pt = rc.CenterPoint();
        ASSERT_TRUE(SimulateMouseInput(WM_MOUSEMOVE, pt));
        ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONDOWN, pt));
        ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONUP, pt));
    }
    // What the desktop shows of the frame against a full repaint of every window.
    std::string StaleBoxes(const std::string& name) {
        Picture shown;
        if (!CaptureShownPixels(m_hFrame, shown.pixels, shown.width, shown.height))
            return "no picture";
        SaveSnapshot("layout_repaint_" + name, shown.width, shown.height, shown.pixels.data(), shown.width * 4);
        // The reference: the chart's ranges and grid made anew for its size, every window painted whole.
        CKLineWnd& k = Chart()->m_kline;
        for (int p = 0; p < static_cast<int>(k.m_panes.size()); ++p)
            k.RecalcPaneRange(p);
        k.Redraw();
        InvalidateAll(m_frame);
        PumpFor(60);
        Picture whole;
        if (!CaptureShownPixels(m_hFrame, whole.pixels, whole.width, whole.height))
            return "no picture";
        SaveSnapshot("layout_repaint_" + name + "_whole", whole.width, whole.height, whole.pixels.data(),
                     whole.width * 4);
        return DifferingBoxes(shown, whole);
    }
};

} // namespace

TEST_F(DesktopLayoutRepaint, FloatingAndDockingTheTradeListRepaintsTheChartWhole) {
    ASSERT_EQ(StaleBoxes("docked"), "");
    const int dockedHeight = Chart()->m_kline.m_panes[0]->nHeight;
    // The pane's float button, then the pane docked again.
    for (const char* step : {"floated", "docked_again"}) {
        SCOPED_TRACE(step);
        if (std::string(step) == "floated")
            Click(m_pane->m_dlgTop.m_buttonFloat);
        else
            m_view->GetPaneManager().PostMessage(WM_PANE_MANAGER_REQUEST, PANE_DOCK,
                                                 reinterpret_cast<LPARAM>(m_pane->m_hWnd));
        PumpFor(150);
        EXPECT_EQ(StaleBoxes(step), "");
        // No part of the chart host is left unpainted (the dark theme has no white).
        Picture shown;
        ASSERT_TRUE(CaptureShownPixels(m_hFrame, shown.pixels, shown.width, shown.height));
        CRect host, frame;
        Chart()->GetWindowRect(&host);
        m_frame->GetWindowRect(&frame);
        host.OffsetRect(-frame.left, -frame.top);
        EXPECT_FALSE(HasWhiteBlock(shown, host)) << "an unpainted block in the chart host";
    }
    EXPECT_GT(m_view->GetPaneHeight(), 0);
    EXPECT_EQ(Chart()->m_kline.m_panes[0]->nHeight, dockedHeight);
}

// A small frame: each indicator pane keeps its minimum height and the price pane gives the room; every pane ends
// inside the chart.
TEST_F(DesktopLayoutRepaint, ASmallFrameKeepsTheIndicatorPanesAndShrinksThePricePane) {
    CKLineWnd& k = Chart()->m_kline;
    k.SetSubPaneCount(3);
    for (const int height : {800, 600, 560, 520}) {
        SCOPED_TRACE(height);
        m_frame->MoveWindow(0, 0, 1400, height, TRUE);
        PumpFor(100);
        std::vector<const CChartPane*> shown;
        for (const auto& pane : k.m_panes)
            if (pane->bVisible)
                shown.push_back(pane.get());
        ASSERT_EQ(shown.size(), 3u);
        for (std::size_t i = 1; i < shown.size(); ++i)
            EXPECT_GE(shown[i]->nHeight, 37) << "indicator pane " << i << " of a chart " << k.m_nHeight << " high";
        EXPECT_LE(shown.back()->Top() + shown.back()->nHeight, k.m_nHeight);
        EXPECT_GE(shown.front()->nHeight, 37);
    }
    Picture small;
    ASSERT_TRUE(small.Take(m_hFrame, "layout_repaint_small_frame"));
}
