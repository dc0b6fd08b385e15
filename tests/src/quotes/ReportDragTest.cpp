// Dragging out of the report view in tile mode: the picture of the tile in the drag window, the glide back, and
// the drop that shows the tile's symbol on a K-line pane with the page as its list.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "charts/host/KLineView.h"
#include "core/ColorManager.h"
#include "platform/Encoding.h"
#include "platform/wnd/SyntheticInput.h"
#include "quotes/QuoteMessages.h"
#include "quotes/ReportView.h"
#include "src/marketdata/FeedFixture.h"
#include "src/quotes/TileTestSupport.h"
#include "src/trading/SessionTestSupport.h"
#include "support/Contrast.h"
#include "support/Picture.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "ui/pane/BusinessWndState.h"

namespace {

using namespace tiletest;

class HostWnd : public CWnd {
public:
    bool Make(int w, int h) {
        return CreateEx(0, nullptr, u"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, w, h), nullptr, 0) != FALSE;
    }
    // The report view asks its parent to put a chart in its place (the record of the chart it wants).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_REPORT_SHOW_PAGE) {
            ++chartRequests;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int chartRequests = 0;
};

class ReportDragTest : public FeedFixture {
protected:
    void SetUp() override {
        FeedFixture::SetUp();
        ResetTradeSide();
        SetTradeTime(kMonday + 3600);
        UseProgramTexts();
        CStockPublic::Clear();
        CStockPublic::GetInstance()->Init();
        CReportView::s_nLastListKey = 0;
        ASSERT_TRUE(host.Make(900, 330));
        a = Metal("AAA", 1, 0);
        b = Metal("BBB", 2, 1);
        FileList({a, b});
        view = new CReportView;
        ASSERT_TRUE(view->CreatePane(&host, CRect(0, 0, 440, 330), 300));
        view->BuildPagesFrom(Utf8ToCString(std::string(TESSERA_APP_DIR) + "/config/qdclt.ini"));
        std::vector<BYTE> record(24, 0); // kind 0: the default page
        PutStateInt(record.data() + 8, 24);
        PutStateInt(record.data() + 12, 24);
        view->RestoreState(record.data(), 24);
        view->MoveWindow(0, 0, 440, 330);
        view->SetListMode(0);
        PumpFor(20);
    }
    void TearDown() override {
        if (view->GetSafeHwnd())
            view->DestroyWindow();
        delete view;
        host.DestroyWindow();
        ResetTradeSide();
        CStockPublic::Clear();
        FeedFixture::TearDown();
    }
    CTradeVirtualWnd& Tiles() { return view->m_wndDeepReport.GetHost(); }
    CPoint Screen(int x, int y) {
        CPoint pt(x, y);
        Tiles().ClientToScreen(&pt);
        return pt;
    }

    HostWnd host;
    CReportView* view = nullptr;
    int a = 0;
    int b = 0;
};

TEST_F(ReportDragTest, ATileDraggedOutCarriesItsPictureAndGlidesBack) {
    ASSERT_EQ(view->m_wndDeepReport.GetTileCount(), 2);
    ASSERT_EQ(view->m_wndDeepReport.GetActiveTiles().front()->GetRecord().nCodeId, a);
    CTradeVirtualWnd& tiles = Tiles();
    tiles.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    tiles.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20)); // the tile's header: it may be dragged
    EXPECT_TRUE(view->IsCellDragging());
    EXPECT_EQ(view->GetCurrentSymbol(), a);
    tiles.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 20));   // starts the drag
    tiles.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 180)); // takes the picture and shows it
    CDragCellMoveWnd& drag = view->m_wndDragMove;
    ASSERT_TRUE(drag.IsWindowVisible());
    CRect shown;
    drag.GetWindowRect(&shown);
    const CPoint expected = Screen(200 - 14, 180 - 14); // the grab offset: the press in tile coordinates
    EXPECT_EQ(shown.TopLeft(), expected);
    EXPECT_EQ(shown.Size(), CSize(196, 128)); // the tile less its 1-px frame

    // The carried picture is the tile without its frame: body, header band and the name in it.
    CColorManager* colours = CColorManager::GetInstance();
    CDC& picture = drag.m_dcPicture;
    EXPECT_EQ(picture.GetPixel(100, 36), colours->GetColor(22));
    EXPECT_EQ(picture.GetPixel(100, 5), colours->GetColor(26));
    int ink = 0;
    for (int y = 1; y < 20; ++y)
        for (int x = 20; x < 80; ++x)
            ink += picture.GetPixel(x, y) != colours->GetColor(26);
    EXPECT_GT(ink, 10);

    // The release over no target: the picture glides back, fading over the tiles it passes.
    tiles.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(200, 180));
    EXPECT_FALSE(view->IsCellDragging());
    for (int i = 0; i < 5; ++i)
        drag.SendMessage(WM_TIMER, CDragCellMoveWnd::kGlideTimer, 0);
    EXPECT_LT(drag.m_nAlpha, CDragCellMoveWnd::kAlpha);
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(CaptureWindowPixels(drag.m_hWnd, pixels, width, height));
    SaveSnapshot("tile_drag_mid_glide", width, height, pixels.data(), width * 4);
    for (int i = 0; i < 40 && IsTimerRunning(drag.m_hWnd, CDragCellMoveWnd::kGlideTimer); ++i)
        drag.SendMessage(WM_TIMER, CDragCellMoveWnd::kGlideTimer, 0);
    EXPECT_FALSE(drag.IsWindowVisible());
    // About back where the tile is: the speed falls by a pixel a tick, so the glide covers about the distance.
    drag.GetWindowRect(&shown);
    const CPoint home = Screen(6, 6);
    EXPECT_LE(std::abs(shown.left - home.x), 20);
    EXPECT_LE(std::abs(shown.top - home.y), 20);
}

// A quote row dragged out of the list carries the row alone: the picture is the row's size, grabbed where the row was
// pressed, and shows the row's own cells with nothing black under them (it was the size of every visible row, the
// row at its top and black below).
TEST_F(ReportDragTest, AQuoteRowDraggedOutCarriesTheRowWithNoBlackUnderIt) {
    CColorManager* colours = CColorManager::GetInstance();
    const int theme = colours->m_nTheme;
    colours->m_nTheme = 1; // a light ground, on which an unpainted (black) part cannot pass for the row's ground
    view->SetListMode(1);
    PumpFor(30);
    CGridCtrl* grid = view->m_gridManager.GetGrid();
    ASSERT_TRUE(grid && grid->GetSafeHwnd());
    ASSERT_GE(grid->GetRowCount(), 3);
    const int y = grid->GetFixedRowHeight() + grid->GetRowHeight(1) / 2;
    grid->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(30, y));
    grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, y));
    ASSERT_TRUE(view->IsCellDragging());
    const CRect row = grid->GetSelectedRowRect();
    ASSERT_FALSE(row.IsRectEmpty());
    grid->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, y));        // starts the drag
    grid->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, y + 120)); // takes the picture and shows it
    CDragCellMoveWnd& drag = view->m_wndDragMove;
    ASSERT_TRUE(drag.IsWindowVisible());
    CRect shown;
    drag.GetWindowRect(&shown);
    EXPECT_EQ(shown.Size(), row.Size());
    CPoint pointer(200, y + 120);
    grid->ClientToScreen(&pointer);
    CPoint rowCorner = row.TopLeft();
    grid->ClientToScreen(&rowCorner);
    CPoint pressed(30, y);
    grid->ClientToScreen(&pressed);
    EXPECT_EQ(shown.TopLeft(), pointer - (pressed - rowCorner)) << "the row is held where it was pressed";

    drag.Invalidate();
    PumpFor(20);
    Picture shownPicture; // the translucent window as it shows
    ASSERT_TRUE(shownPicture.Take(drag.m_hWnd, "quote_row_drag_picture"));
    // The picture it carries: no black pixel, and most of it the row's own ground.
    std::map<COLORREF, int> counts;
    for (int py = 0; py < row.Height(); ++py)
        for (int px = 0; px < row.Width(); ++px)
            ++counts[drag.m_dcPicture.GetPixel(px, py)];
    EXPECT_EQ(counts[RGB(0, 0, 0)], 0) << "black in the drag picture";
    const auto ground = std::max_element(counts.begin(), counts.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
    grid->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(200, y + 120));
    // The row's ground as the list shows it, the row still selected.
    grid->Invalidate();
    PumpFor(30);
    Picture list;
    ASSERT_TRUE(list.Take(grid->m_hWnd, "quote_row_drag_list"));
    EXPECT_EQ(ground->first, Contrast::BackgroundIn(list, CRect(row.left, row.top + 1, row.right, row.bottom)));
    colours->m_nTheme = theme;
}

TEST_F(ReportDragTest, ADoubleClickOnATileOpensItsChartButNotOnAnEmptyTile) {
    CTradeVirtualWnd& tiles = Tiles();
    tiles.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    tiles.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 20));
    PumpFor(20);
    EXPECT_EQ(host.chartRequests, 1);
    EXPECT_EQ(view->GetCurrentSymbol(), a);

    // A tile left without a quote (cleared) opens nothing.
    view->m_wndDeepReport.GetActiveTiles().front()->Clear();
    tiles.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 20));
    PumpFor(20);
    EXPECT_EQ(host.chartRequests, 1);
}

TEST_F(ReportDragTest, ADropShowsTheSymbolOnTheKLinePaneWithThePageAsItsList) {
    CKLineView* chart = new CKLineView();
    chart->m_nSection = 1;
    ASSERT_TRUE(chart->CreatePane(&host, CRect(450, 0, 900, 330), 100));
    ASSERT_TRUE(view->m_wndDeepReport.SelectTile(1));
    ASSERT_EQ(view->GetCurrentSymbol(), b);

    EXPECT_EQ(view->DropCell(chart->m_hWnd), 1);
    EXPECT_EQ(chart->m_nCodeId, b);
    EXPECT_EQ(chart->m_strListName, view->m_pPageWnd->GetCurPage().strName);
    EXPECT_EQ(chart->m_cMarket[0], kMetals & 0xFF);
    EXPECT_EQ(chart->m_cMarket[2], (kMetals >> 16) & 0xFF);
    EXPECT_EQ(chart->m_nListMode, 0);

    // A target that went away during the glide gets nothing.
    const HWND gone = chart->m_hWnd;
    chart->DestroyWindow();
    delete chart;
    EXPECT_EQ(view->DropCell(gone), 0);
    EXPECT_EQ(view->DropCell(nullptr), 0);
}

} // namespace
