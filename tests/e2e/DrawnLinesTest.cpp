// Drawn lines on the charts as a trader handles them, with the X server's own pointer (xdotool, on an X server of the
// test's own) against a tessera-server of the test's own: a horizontal line and a segment drawn on the gold K-line
// chart; the right-click menu's delete removes the line under the pointer, also while the other line is picked up;
// a line dragged by its middle and by each end with the button held lands where it is let go, leaves no image of
// itself behind, and is in its file at that place; the handles go with a deletion and the hover tip with the
// pointer. A second program run on the same program folder shows the dropped line where it was dropped. On the
// time-share chart the cross-hair and its axis labels go when the pointer leaves, do not come with another product
// picked from the quote list, and come back with the pointer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "charts/drawing/DlgDrawTool.h"
#include "charts/drawing/DrawLineFile.h"
#include "charts/drawing/DrawLineObject.h"
#include "charts/drawing/DrawTools.h"
#include "charts/host/KLineView.h"
#include "charts/intraday/FenShiWnd.h"
#include "charts/kline/KLineWnd.h"
#include "core/ColorManager.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "platform/Encoding.h"
#include "platform/wnd/SyntheticInput.h"
#include "support/DemoLogin.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "support/XDisplay.h"
#include "textres/TextRes.h"

namespace {

using namespace demo_login;
using xdisplay::Xdotool;

constexpr const char* kDrawnLinesSecondRun = "TESSERA_DRAWN_LINES_SECOND_RUN";
constexpr COLORREF kDrawnHandleColour = RGB(255, 0, 255);


// The gold K-line chart of the main chart host, with bars.
CKLineView* GoldChartWithBars(CMainFrame* frame) {
    std::vector<CKLineView*> charts = ChartViews(frame);
    if (charts.empty())
        return nullptr;
    CKLineView* view = charts.front();
    CKLineWnd& kline = view->m_kline;
    // The quote list's first product may reach the chart after gold was chosen: gold is chosen again then.
    const auto gold = [&] {
        if (view->m_nCodeId != kGoldCode || kline.m_nId != kGoldCode)
            view->SelectProduct(kGoldCode, nullptr);
        return kline.m_nId == kGoldCode && kline.m_bData && kline.m_bars.nVisible > 0;
    };
    for (int settled = 0; settled < 3; ++settled) {
        if (!PumpUntil(gold, 20000))
            return nullptr;
        PumpFor(500);
    }
    return PumpUntil(gold, 20000) ? view : nullptr;
}

class DrawnLinesOnX : public DemoLoginFixture {
protected:
    void OpenGoldChart() {
        LogInAndWaitForDictionary();
        if (HasFatalFailure())
            return;
        m_view = GoldChartWithBars(m_frame);
        ASSERT_NE(m_view, nullptr) << "no gold bars";
        m_layer = &m_view->m_klineLayers[0];
    }
    // A point of the chart widget on the X screen.
    CPoint OnScreen(CVirtualWnd* widget, int x, int y) {
        const POINT c = m_view->m_screen.WndToClient(widget, POINT{x, y});
        CPoint s(c.x, c.y);
        m_view->m_screen.ClientToScreen(&s);
        return s;
    }
    static std::string MoveTo(CPoint s) { return "mousemove " + std::to_string(s.x) + " " + std::to_string(s.y); }
    void Pointer(const std::string& words) {
        ASSERT_TRUE(Xdotool(words)) << words;
        PumpFor(120);
    }
    // The pointer to a point of the K-line chart, coming from beside it as a hand does.
    void MoveOnChart(int x, int y) {
        Pointer(MoveTo(OnScreen(&m_view->m_kline, x - 4, y + 3)));
        Pointer(MoveTo(OnScreen(&m_view->m_kline, x, y)));
    }
    void ClickOnChart(int x, int y) {
        MoveOnChart(x, y);
        Pointer("click 1");
    }
    // Pressed at `from`, moved there in steps with the button held, let go.
    void DragOnChart(POINT from, POINT to) {
        MoveOnChart(from.x, from.y);
        Pointer("mousedown 1");
        for (int step = 1; step <= 6; ++step)
            Pointer(MoveTo(OnScreen(&m_view->m_kline, from.x + (to.x - from.x) * step / 6,
                                    from.y + (to.y - from.y) * step / 6)));
        Pointer("mouseup 1");
        PumpFor(200);
    }
    // The pointer off the line and out of the chart across its left edge onto the quote list, as a hand moves it.
    void LeaveChartToTheLeft(int x, int y) {
        for (int at = x - 20; at > -60; at -= 60)
            Pointer(MoveTo(OnScreen(&m_view->m_kline, at, y + 10)));
        PumpFor(600);
    }
    // The tool armed as the palette's button does it (the palette posts its command to the active chart host).
    void Arm(UINT command) {
        m_view->PostMessage(WM_COMMAND, command, 0);
        PumpFor(100);
    }
    // The right-click menu over a point of the chart, its command chosen as a click would.
    bool ChooseFromObjectMenu(int x, int y, UINT command) {
        MoveOnChart(x, y);
        MenuChooser chooser(command);
        if (!Xdotool("click 3"))
            return false;
        PumpUntil([&] { return chooser.chosen; }, 5000);
        PumpFor(300);
        return chooser.chosen;
    }
    const CDrawLineObject* ObjectOfType(int type) const {
        for (const auto& o : m_layer->Objects())
            if (o->m_nToolType == type)
                return o.get();
        return nullptr;
    }
    // The chart host's pixels as the screen shows them.
    Picture Shown() {
        m_view->m_screen.UpdateWindow();
        PumpFor(100);
        Picture p;
        CaptureWindowPixels(m_view->m_screen.m_hWnd, p.pixels, p.width, p.height);
        return p;
    }
    // Pixels of the colour inside a rectangle of the K-line chart.
    int CountOnChart(const Picture& p, const RECT& rc, COLORREF colour) {
        const POINT tl = m_view->m_screen.WndToClient(&m_view->m_kline, POINT{rc.left, rc.top});
        return p.Count(CRect(tl.x, tl.y, tl.x + rc.right - rc.left, tl.y + rc.bottom - rc.top),
                       [&](COLORREF c) { return c == colour; });
    }
    // The handles' ink around a point, off the point's own row (a horizontal line of that colour runs along it):
    // the handle colour as the hover draws it, or its NOT-XOR image over the background as a repaint draws it.
    int HandleInk(const Picture& p, POINT at) {
        const COLORREF background = CColorManager::GetInstance()->GetColor(48);
        const COLORREF repainted = ~(kDrawnHandleColour ^ background) & 0xFFFFFF;
        int n = 0;
        for (const COLORREF ink : {kDrawnHandleColour, repainted})
            n += CountOnChart(p, RECT{at.x - 3, at.y - 3, at.x + 4, at.y}, ink) +
                 CountOnChart(p, RECT{at.x - 3, at.y + 1, at.x + 4, at.y + 4}, ink);
        return n;
    }
    // The objects the pane's file holds now.
    std::vector<CDrawLineObject> FileObjects() {
        std::vector<CDrawLineObject> out;
        std::vector<std::unique_ptr<CDrawLineObject>> read;
        DrawLineReadReport report;
        ReadDrawLineFile(m_layer->GetChartKind()->GetFilePath(0), read, report);
        for (const auto& o : read)
            out.push_back(*o);
        return out;
    }

    CKLineView* m_view = nullptr;
    CKlineDrawLayer* m_layer = nullptr;
};

bool SameDrawnAnchor(const DrawLineAnchor& a, const DrawLineAnchor& b) {
    return a.dwTime == b.dwTime && a.dOffset == b.dOffset && a.fPrice == b.fPrice;
}

} // namespace

TEST_F(DrawnLinesOnX, TheMenuTheDragsTheHandlesAndTheTipAsATraderUsesThem) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    OpenGoldChart();
    if (HasFatalFailure())
        return;
    const RECT plot = m_layer->GetChartKind()->GetPlotRect(0);
    const int cx = (plot.left + plot.right) / 2, cy = (plot.top + plot.bottom) / 2;

    // A horizontal line and a segment, placed by clicks.
    Arm(702);
    ClickOnChart(cx, cy - 80);
    Arm(700);
    ClickOnChart(cx - 120, cy + 40);
    MoveOnChart(cx + 120, cy + 100);
    Pointer("click 1");
    ASSERT_EQ(m_layer->GetCount(), 2);
    const CDrawLineObject line = *ObjectOfType(1);
    ASSERT_NE(ObjectOfType(0), nullptr);

    // The line picked up by a click, then the segment right-clicked: its menu's delete takes the segment, and the
    // line stays where it was.
    ClickOnChart(cx + 40, line.m_pt1.y);
    ASSERT_TRUE(m_layer->m_bMoving);
    const CDrawLineObject* segment = ObjectOfType(0);
    const CDrawLineObject deleted = *segment;
    POINT mid{(segment->m_pt1.x + segment->m_pt2.x) / 2, (segment->m_pt1.y + segment->m_pt2.y) / 2};
    ASSERT_TRUE(ChooseFromObjectMenu(mid.x, mid.y, kDrawCmdDeleteSelected));
    ASSERT_EQ(m_layer->GetCount(), 1);
    EXPECT_EQ(ObjectOfType(0), nullptr) << "the segment under the pointer was not deleted";
    ASSERT_NE(ObjectOfType(1), nullptr) << "the line picked up before was deleted";
    EXPECT_TRUE(SameDrawnAnchor(ObjectOfType(1)->m_begin, line.m_begin));
    ASSERT_EQ(FileObjects().size(), 1u);
    EXPECT_EQ(FileObjects()[0].m_nToolType, 1);
    // Its handles went with it: none of the handle colour where its ends were.
    Picture shown = Shown();
    for (const POINT& end : {deleted.m_pt1, deleted.m_pt2})
        EXPECT_EQ(HandleInk(shown, end), 0) << "the deleted segment's handles stayed";

    // A new segment dragged by its middle with the button held: it lands where the button is let go, and is in its
    // file there.
    Arm(700);
    ClickOnChart(cx - 150, cy + 60);
    MoveOnChart(cx + 50, cy + 120);
    Pointer("click 1");
    segment = ObjectOfType(0);
    ASSERT_NE(segment, nullptr);
    const CDrawLineObject before = *segment;
    mid = POINT{(before.m_pt1.x + before.m_pt2.x) / 2, (before.m_pt1.y + before.m_pt2.y) / 2};
    DragOnChart(mid, POINT{mid.x + 60, mid.y - 50});
    segment = ObjectOfType(0);
    ASSERT_NE(segment, nullptr);
    EXPECT_FALSE(m_layer->m_bMoving) << "the object still follows the pointer after the button was let go";
    EXPECT_NEAR(segment->m_pt1.x - before.m_pt1.x, 60, 12);
    EXPECT_NEAR(segment->m_pt1.y - before.m_pt1.y, -50, 2);
    EXPECT_NE(segment->m_begin.dwTime, before.m_begin.dwTime);

    // Each end dragged by its handle.
    for (int end : {0, 1}) {
        SCOPED_TRACE(end);
        const CDrawLineObject was = *ObjectOfType(0);
        const POINT at = end == 0 ? was.m_pt1 : was.m_pt2;
        DragOnChart(at, POINT{at.x + 40, at.y + 30});
        const CDrawLineObject* now = ObjectOfType(0);
        ASSERT_NE(now, nullptr);
        EXPECT_FALSE(m_layer->m_bResizing);
        const POINT moved = end == 0 ? now->m_pt1 : now->m_pt2;
        const POINT kept = end == 0 ? now->m_pt2 : now->m_pt1;
        EXPECT_NEAR(moved.x - at.x, 40, 12);
        EXPECT_NEAR(moved.y - at.y, 30, 2);
        EXPECT_EQ(kept.x, end == 0 ? was.m_pt2.x : was.m_pt1.x);
        EXPECT_EQ(kept.y, end == 0 ? was.m_pt2.y : was.m_pt1.y);
    }
    const std::vector<CDrawLineObject> saved = FileObjects();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_TRUE(SameDrawnAnchor(saved[1].m_begin, ObjectOfType(0)->m_begin));
    EXPECT_TRUE(SameDrawnAnchor(saved[1].m_end, ObjectOfType(0)->m_end));

    // Hovered, the line shows its tip and handles; the pointer out of the chart takes both away.
    const CDrawLineObject* horizontal = ObjectOfType(1);
    ASSERT_NE(horizontal, nullptr);
    MoveOnChart(cx + 80, horizontal->m_pt1.y);
    for (int along = 2; along <= 8; along += 2)
        Pointer(MoveTo(OnScreen(&m_view->m_kline, cx + 80 + along, horizontal->m_pt1.y)));
    ASSERT_TRUE(m_layer->m_bHover);
    // The layer gives the chart's tip its text ("水平线（价格）" and the price); the tip window itself comes on the
    // tip control's own delay.
    const CString tip = CKlineDrawLayer::s_kind.strLastTip;
    ASSERT_EQ(tip.Find(CTextRes::GetInstance()->LoadStringW(4946)), 0) << CStringToUtf8(tip);
    // The price it names is the line's own level at the product's decimals, as the file holds it.
    CString level;
    level.Format(u"\r\n%.*f", m_layer->GetChartKind()->GetPriceDigits(0),
                 static_cast<double>(FileObjects()[0].m_begin.fPrice));
    EXPECT_EQ(CStringToUtf8(tip.Right(level.GetLength())), CStringToUtf8(level)) << CStringToUtf8(tip);
    PumpUntil([&] { return m_view->m_toolTip.IsShown() != FALSE; }, 3000);
    const Picture hovered = Shown();
    EXPECT_GT(HandleInk(hovered, horizontal->m_pt1), 0) << "no handles on the hovered line";
    LeaveChartToTheLeft(cx + 84, horizontal->m_pt1.y);
    EXPECT_FALSE(m_view->m_toolTip.IsShown()) << CStringToUtf8(m_view->m_toolTip.GetShownText());
    EXPECT_TRUE(CKlineDrawLayer::s_kind.strLastTip.IsEmpty()) << CStringToUtf8(CKlineDrawLayer::s_kind.strLastTip);
    EXPECT_FALSE(m_layer->m_bHover);
    EXPECT_EQ(HandleInk(Shown(), horizontal->m_pt1), 0) << "the handles stayed after the pointer left";

    // The horizontal line dragged down past the pane's bottom: it lands one pixel above the plot's bottom, and no
    // image of it stays on the chart (the NOT-XOR image of the line's colour).
    const COLORREF background = CColorManager::GetInstance()->GetColor(48);
    const COLORREF ghost = ~(horizontal->m_clr ^ background) & 0xFFFFFF;
    DragOnChart(POINT{cx + 40, horizontal->m_pt1.y}, POINT{cx + 40, plot.bottom + 60});
    horizontal = ObjectOfType(1);
    EXPECT_FALSE(m_layer->m_bMoving);
    EXPECT_EQ(horizontal->m_pt1.y, plot.bottom - 1);
    shown = Shown();
    EXPECT_EQ(CountOnChart(shown, RECT{plot.left, plot.top, plot.right, plot.bottom + 1}, ghost), 0)
        << "an image of the dragged line stayed";

    // The line deleted from its menu: gone with its handles.
    const POINT handle = horizontal->m_pt1;
    ASSERT_TRUE(ChooseFromObjectMenu(cx + 80, handle.y, kDrawCmdDeleteSelected));
    EXPECT_EQ(ObjectOfType(1), nullptr);
    EXPECT_EQ(HandleInk(Shown(), handle), 0) << "the deleted line's handles stayed";

    // The dropped segment is there at the next start.
    const CDrawLineObject last = *ObjectOfType(0);
    const HWND frame = m_frame->m_hWnd;
    ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kExitCommand));
    m_frame = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(frame); }, 10000)) << "the program did not close";
    std::string output;
    EXPECT_EQ(RunSecondProgram(kDrawnLinesSecondRun, "DrawnLinesSecondRun.*", output), 0) << output;
    char expected[128];
    std::snprintf(expected, sizeof expected, "object=%d %u %u %.3f\n", last.m_nToolType, last.m_begin.dwTime,
                  last.m_end.dwTime, static_cast<double>(last.m_begin.fPrice));
    EXPECT_NE(output.find(expected), std::string::npos) << expected << output;
    EXPECT_NE(output.find("objects=1\n"), std::string::npos) << output;
}

// A horizontal line picked up by a click beside its row (2 or 3 rows off) follows the pointer; a key then ends the hold
// without leaving the pointer grabbed: another X client can grab it at once, and the line is where it was, on the chart
// and in its file.
//
// | key    | the chart after it                                     |
// |--------|--------------------------------------------------------|
// | Escape | stays the K-line chart                                 |
// | Return | another kind (the chart that leaves drops its hold)    |
TEST_F(DrawnLinesOnX, AKeyWhileALineIsPickedUpPutsItBackAndFreesThePointer) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    OpenGoldChart();
    if (HasFatalFailure())
        return;
    const RECT plot = m_layer->GetChartKind()->GetPlotRect(0);
    const int cx = (plot.left + plot.right) / 2, cy = (plot.top + plot.bottom) / 2;
    Arm(702);
    ClickOnChart(cx, cy - 60);
    ASSERT_NE(ObjectOfType(1), nullptr);
    xdisplay::XConnection x;
    ASSERT_TRUE(x.Ok());
    struct Case {
        const char* key;
        bool staysKLine;
        int rowsOff; // where the click falls beside the line's row: within its band
    };
    for (const Case& c : {Case{"Escape", true, 2}, Case{"Return", false, -3}}) {
        SCOPED_TRACE(c.key);
        const CDrawLineObject line = *ObjectOfType(1);
        ClickOnChart(cx + 40, line.m_pt1.y + c.rowsOff);
        ASSERT_TRUE(m_layer->m_bMoving) << "a click " << c.rowsOff << " rows off the line did not pick it up";
        for (int step = 1; step <= 4; ++step)
            Pointer(MoveTo(OnScreen(&m_view->m_kline, cx + 40, line.m_pt1.y + 15 * step)));
        ASSERT_FALSE(x.PointerGrabbable()) << "the picked-up line does not hold the pointer";
        Pointer("key " + std::string(c.key));
        PumpFor(300);
        EXPECT_FALSE(m_layer->m_bMoving) << "the line still follows the pointer";
        EXPECT_EQ(m_view->GetChartKind() == 0, c.staysKLine) << "chart kind " << m_view->GetChartKind();
        EXPECT_TRUE(x.PointerGrabbable()) << "the terminal keeps the X pointer grabbed";
        const CDrawLineObject* now = ObjectOfType(1);
        ASSERT_NE(now, nullptr);
        EXPECT_TRUE(SameDrawnAnchor(now->m_begin, line.m_begin)) << "the line did not go back where it was";
        const std::vector<CDrawLineObject> saved = FileObjects();
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_TRUE(SameDrawnAnchor(saved[0].m_begin, line.m_begin));
        if (c.staysKLine) {
            // On screen: the line on its own row across the plot, no image of it where the pointer carried it (below
            // the hovered line's handle, which is drawn in the same inverted ink).
            const Picture shown = Shown();
            Capture(m_view->m_hWnd, "drawn-lines-esc-put-back");
            EXPECT_GT(CountOnChart(shown, RECT{plot.left, line.m_pt1.y, plot.right, line.m_pt1.y + 1}, line.m_clr),
                      (plot.right - plot.left) / 2)
                << "the line is not on its row";
            const COLORREF background = CColorManager::GetInstance()->GetColor(48);
            const COLORREF ghost = ~(line.m_clr ^ background) & 0xFFFFFF;
            EXPECT_EQ(CountOnChart(shown, RECT{plot.left, line.m_pt1.y + 5, plot.right, plot.bottom}, ghost), 0)
                << "an image of the carried line stayed";
        }
    }
}

// Four charts on a full screen, every step by the X pointer: the palette of the top-right chart opens from its pencil
// inside the screen's work area, and the pencil closes it again. The eraser picked from it, a click on empty chart
// space and the click that ends the eraser's band: the tool is spent and the palette shows no button pressed. The tick
// view is folded, so that the chart's title bar has room for its pencil.
TEST_F(DrawnLinesOnX, TheRightChartsPaletteOpensOnTheScreenAndFollowsTheEraser) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    WriteFile(std::string("UserData/") + kAccount + "/setting.ini",
              "[MZSM]\nNotShowAgain=0\n[DefaultMode]\nLastTime=1772438400\nTheme=0\nChartMode=4\nUpDownColorMode=0\n");
    ASSERT_NO_FATAL_FAILURE(FoldTheTickViewBeforeTheLogin());
    LogInAndWaitForDictionary();
    ASSERT_NE(m_frame, nullptr);
    CRect work;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    m_frame->MoveWindow(work.left, work.top, work.Width(), work.Height(), TRUE);
    PumpFor(1000);
    const std::vector<CKLineView*> charts = ChartViews(m_frame);
    ASSERT_EQ(charts.size(), 4u);
    // The top-right chart: furthest right, then highest.
    CKLineView* right = charts.front();
    for (CKLineView* chart : charts) {
        CRect a, b;
        chart->GetWindowRect(&a);
        right->GetWindowRect(&b);
        if (a.right > b.right || (a.right == b.right && a.top < b.top))
            right = chart;
    }
    m_view = right;
    ASSERT_TRUE(PumpUntil([&] { return right->GetChartKind() == 0 && right->m_kline.m_bData; }, 20000));
    CVirtualButton* pencil = nullptr;
    for (const auto& tool : right->m_title.m_lstKLineTools)
        if (tool->button.m_nID == 26)
            pencil = &tool->button;
    ASSERT_NE(pencil, nullptr);
    const RECT shown = right->m_screen.GetVisibleRect(pencil);
    ASSERT_LT(shown.left, shown.right) << "the pencil is not on the title bar";
    CPoint pencilAt((shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2);
    right->m_screen.ClientToScreen(&pencilAt);
    CDlgDrawTool& palette = right->m_palette;

    ASSERT_TRUE(xdisplay::ClickWithThePointer(pencilAt));
    ASSERT_TRUE(PumpUntil([&] { return palette.IsWindowVisible() != FALSE; }, 5000)) << "the pencil opened nothing";
    CRect at;
    palette.GetWindowRect(&at);
    EXPECT_GE(at.left, work.left);
    EXPECT_LE(at.right, work.right) << "the palette runs off the screen at x " << at.left;
    EXPECT_LE(at.bottom, work.bottom);
    EXPECT_FALSE(at.PtInRect(pencilAt)) << "the palette covers the pencil";
    PumpFor(300);
    Capture(palette.m_hWnd, "drawn-lines-right-palette");
    ASSERT_TRUE(xdisplay::ClickWithThePointer(pencilAt));
    EXPECT_TRUE(PumpUntil([&] { return !palette.IsWindowVisible(); }, 5000)) << "the pencil does not close it";

    ASSERT_TRUE(xdisplay::ClickWithThePointer(pencilAt));
    ASSERT_TRUE(PumpUntil([&] { return palette.IsWindowVisible() != FALSE; }, 5000));
    palette.GetWindowRect(&at);
    const RECT& eraser = palette.ButtonRect(0, 8);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(
        CPoint(at.left + (eraser.left + eraser.right) / 2, at.top + (eraser.top + eraser.bottom) / 2)));
    ASSERT_TRUE(PumpUntil([&] { return g_nKlineDrawTool == kDrawToolEraser; }, 5000)) << "the eraser is not armed";
    EXPECT_EQ(palette.GetPressedIndex(), 8);
    const RECT plot = right->m_klineLayers[0].GetChartKind()->GetPlotRect(0);
    // Left in the plot, clear of the palette, which opened over the chart's right part.
    const int x = plot.left + 60, y = (plot.top + plot.bottom) / 2;
    ClickOnChart(x, y);
    ClickOnChart(x + 30, y + 10);
    EXPECT_TRUE(PumpUntil([&] { return g_nKlineDrawTool == kDrawToolNone; }, 5000)) << "the eraser is not spent";
    EXPECT_TRUE(PumpUntil([&] { return palette.GetPressedIndex() == -1; }, 5000))
        << "the eraser shows pressed while it is spent";
    EXPECT_EQ(right->m_klineLayers[0].GetCount(), 0);
}

// The time-share chart's cross-hair and its axis labels follow the pointer: the pointer out of the chart onto the
// quote list beside it takes them away, another product picked there comes without them, and the pointer back over
// the chart brings them again.
TEST_F(DrawnLinesOnX, TheTimeShareCrossHairGoesWithThePointer) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    OpenGoldChart();
    if (HasFatalFailure())
        return;
    CFenShiWnd& fenshi = m_view->m_fenshi;
    // Enter, typed into the chart clicked before, steps to the time-share chart.
    ClickOnChart(400, 200);
    m_view->m_screen.SetFocus();
    for (int press = 0; press < 3 && m_view->GetChartKind() != 1; ++press) {
        ASSERT_TRUE(SimulateKeyInput(VK_RETURN, TRUE));
        ASSERT_TRUE(SimulateKeyInput(VK_RETURN, FALSE));
        PumpFor(300);
    }
    ASSERT_TRUE(PumpUntil([&] { return m_view->GetChartKind() == 1 && fenshi.HasPoints(); }, 20000))
        << "chart " << m_view->GetChartKind() << ", days " << fenshi.m_nDayCount << ", points " << fenshi.PointCount();
    PumpFor(500);
    const COLORREF crossColour = CColorManager::GetInstance()->GetColor(58);
    const int left = CFenShiWnd::kAxisWidth, right = fenshi.m_nWidth - CFenShiWnd::kAxisWidth;
    const int x = left + (right - left) / 3, y = fenshi.GetPanePlotTop(0) + 60;
    // The cross-hair's row and column through a point of the chart, counted in the shown pixels.
    auto crossInk = [&](int px, int py) {
        const Picture shown = Shown();
        const POINT row = m_view->m_screen.WndToClient(&fenshi, POINT{left, py});
        const POINT column = m_view->m_screen.WndToClient(&fenshi, POINT{px, 0});
        return shown.Count(CRect(row.x, row.y, row.x + (right - left), row.y + 1), crossColour) +
               shown.Count(CRect(column.x, column.y, column.x + 1, column.y + fenshi.m_nTimeAxisTop), crossColour);
    };
    auto pointTo = [&](int px, int py) {
        Pointer(MoveTo(OnScreen(&fenshi, px - 5, py + 4)));
        Pointer(MoveTo(OnScreen(&fenshi, px, py)));
    };
    pointTo(x, y);
    const int shown = crossInk(x, y);
    ASSERT_GT(shown, (right - left) / 2) << "no cross-hair under the pointer";

    // Out of the chart in one sweep, from the plot onto the quote list beside it: the cross-hair and its labels go.
    Pointer(MoveTo(OnScreen(&fenshi, -150, y)));
    PumpFor(500);
    EXPECT_LT(crossInk(x, y), shown / 4) << "the cross-hair stayed after the pointer left";

    // Back in, then another product picked with the pointer from the quote list: the chart shows it without the
    // cross-hair (the pointer is over the list), and the cross-hair comes back with the pointer.
    pointTo(x, y);
    ASSERT_GT(crossInk(x, y), (right - left) / 2);
    ASSERT_NE(m_view->m_nStateWord, 0) << "the chart does not follow the quote list";
    const int other = ClickRowOfAnotherProduct(m_frame, fenshi.m_nId);
    ASSERT_NE(other, 0);
    ASSERT_TRUE(PumpUntil([&] { return fenshi.m_nId == other && fenshi.HasPoints(); }, 20000))
        << "the chart shows " << fenshi.m_nId << ", the row " << other;
    PumpFor(500);
    EXPECT_LT(crossInk(x, y), shown / 4) << "the cross-hair came with the product";
    Capture(m_view->m_hWnd, "drawn-lines-time-share-after-leave");
    pointTo(x, y);
    EXPECT_GT(crossInk(x, y), (right - left) / 2) << "no cross-hair after the pointer came back";
}

// A drag with the button held, with each tool that takes two points, draws its drawing from the press to the release
// as the two clicks do: the chart does not scroll, the tool is spent, and the drawing is in the file at once. A line
// begun with one click and not finished is dropped by a right-click (the chart's menu comes as it would) or by Esc:
// the next click places nothing. The last drawing dragged is there at the next start.
TEST_F(DrawnLinesOnX, ADragWithEachTwoPointToolDrawsFromThePressToTheRelease) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(600000);
    OpenGoldChart();
    if (HasFatalFailure())
        return;
    const RECT plot = m_layer->GetChartKind()->GetPlotRect(0);
    const int cx = (plot.left + plot.right) / 2, cy = (plot.top + plot.bottom) / 2;
    const POINT from{cx - 110, cy + 40}, to{cx + 90, cy - 50};
    const int slot = static_cast<int>(m_layer->GetChartKind()->GetSlotWidth());
    std::vector<UINT> commands;
    int count = 0;
    for (const DrawToolInfo* t = GetDrawToolTable(&count); count-- > 0; ++t)
        if (!t->bOneClick && t->nType <= kDrawToolLastShape && DrawToolOfCommand(t->nCommand) == t->nType)
            commands.push_back(t->nCommand);
    commands.insert(commands.end(), {731, 732, 733});
    ASSERT_GE(commands.size(), 15u);
    for (const UINT command : commands) {
        const int type = DrawToolOfCommand(command);
        SCOPED_TRACE(testing::Message() << "command " << command << ", tool " << type);
        const int firstBar = m_view->m_kline.m_bars.nFirstVisible;
        Arm(command);
        ASSERT_EQ(g_nKlineDrawTool, type);
        DragOnChart(from, to);
        EXPECT_EQ(m_view->m_kline.m_bars.nFirstVisible, firstBar) << "the drag scrolled the chart";
        EXPECT_FALSE(m_layer->IsBusy()) << "the tool still waits for a click after the drag";
        EXPECT_EQ(g_nKlineDrawTool, kDrawToolNone) << "the tool is not spent";
        ASSERT_EQ(m_layer->GetCount(), 1) << "the drag drew nothing";
        const CDrawLineObject drawn = *m_layer->Objects().front();
        EXPECT_EQ(drawn.m_nToolType, type);
        EXPECT_NEAR(std::min(drawn.m_pt1.x, drawn.m_pt2.x), from.x, slot + 2) << "not from the press";
        EXPECT_NEAR(std::max(drawn.m_pt1.x, drawn.m_pt2.x), to.x, slot + 2) << "not to the release";
        const std::vector<CDrawLineObject> saved = FileObjects();
        ASSERT_EQ(saved.size(), 1u) << "what is drawn is not in the file";
        EXPECT_EQ(saved[0].m_nToolType, type);
        EXPECT_TRUE(SameDrawnAnchor(saved[0].m_begin, drawn.m_begin));
        EXPECT_TRUE(SameDrawnAnchor(saved[0].m_end, drawn.m_end));
        m_view->SendMessage(WM_COMMAND, kDrawCmdDeleteAll, 0);
        ASSERT_EQ(m_layer->GetCount(), 0);
    }

    // A segment begun with a click and left unfinished: a right-click or Esc drops it, and the click after places
    // nothing.
    for (const char* drop : {"click 3", "key Escape"}) {
        SCOPED_TRACE(drop);
        Arm(700);
        ClickOnChart(from.x, from.y);
        MoveOnChart(to.x, to.y);
        ASSERT_TRUE(m_layer->m_bPlacing) << "the first click began no line";
        {
            MenuChooser menu(0); // whatever menu comes is closed unchosen
            Pointer(drop);
            PumpFor(500);
        }
        EXPECT_FALSE(m_layer->IsBusy()) << "the line is still unfinished";
        EXPECT_EQ(g_nKlineDrawTool, kDrawToolNone);
        ClickOnChart(to.x + 30, to.y + 30);
        EXPECT_EQ(m_layer->GetCount(), 0) << "the click after placed the dropped line's end";
        EXPECT_TRUE(FileObjects().empty());
    }

    // A segment dragged, then a restart: it is there.
    Arm(700);
    DragOnChart(from, to);
    ASSERT_EQ(m_layer->GetCount(), 1);
    const CDrawLineObject last = *m_layer->Objects().front();
    const HWND frame = m_frame->m_hWnd;
    ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kExitCommand));
    m_frame = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(frame); }, 10000)) << "the program did not close";
    std::string output;
    EXPECT_EQ(RunSecondProgram(kDrawnLinesSecondRun, "DrawnLinesSecondRun.*", output), 0) << output;
    char expected[128];
    std::snprintf(expected, sizeof expected, "object=%d %u %u %.3f\n", last.m_nToolType, last.m_begin.dwTime,
                  last.m_end.dwTime, static_cast<double>(last.m_begin.fPrice));
    EXPECT_NE(output.find(expected), std::string::npos) << expected << output;
    EXPECT_NE(output.find("objects=1\n"), std::string::npos) << output;
}

// A point placed right of the newest bar (K-line) or of the last minute (time-share) stands where it was placed: a
// segment dragged with the button held and one drawn by two clicks ends at the release or the second click, in the
// chart's memory, in its file (the last bar or minute and the slots beyond it) and on the screen, and so after the
// chart reads its file again; on the time-share chart a segment drawn wholly in the day's empty part is a segment.
TEST_F(DrawnLinesOnX, APointRightOfTheNewestBarOrMinuteStandsWhereItWasPlaced) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    OpenGoldChart();
    if (HasFatalFailure())
        return;
    struct Case {
        int kind;        // 0 K-line, 1 time-share
        bool drag;       // else two clicks
        double from, to; // the points' x as shares of the blank right of the data (negative: left of the data's end)
    };
    const Case cases[] = {{0, true, -0.5, 0.7}, {0, false, -0.4, 0.5}, {1, true, 0.2, 0.8}, {1, false, 0.3, 0.9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "chart kind " << c.kind << (c.drag ? ", a drag" : ", two clicks"));
        if (m_view->GetChartKind() != c.kind)
            m_view->SwitchChart(c.kind);
        ASSERT_TRUE(
            PumpUntil([&] { return c.kind == 0 ? m_view->m_kline.m_bData : m_view->m_fenshi.HasPoints(); }, 20000));
        PumpFor(800);
        CDrawLayer& layer = c.kind == 0 ? static_cast<CDrawLayer&>(m_view->m_klineLayers[0])
                                        : static_cast<CDrawLayer&>(m_view->m_fenshiLayers[0]);
        CDrawChartKind& kind = *layer.GetChartKind();
        CVirtualWnd* widget = kind.GetWidget();
        m_view->SendMessage(WM_COMMAND, kDrawCmdDeleteAll, 0);
        ASSERT_EQ(layer.GetCount(), 0);
        const RECT plot = kind.GetPlotRect(0);
        const int lastSlot = kind.GetLastSlotX(), lastPoint = kind.GetLastPointX();
        const int blank = lastPoint - lastSlot;
        ASSERT_GT(blank, 60) << "no blank right of the data to draw in";
        const int cy = (plot.top + plot.bottom) / 2;
        const POINT from{lastSlot + static_cast<int>(blank * c.from), cy + 30};
        const POINT to{lastSlot + static_cast<int>(blank * c.to), cy - 30};
        const auto moveTo = [&](POINT p) { Pointer(MoveTo(OnScreen(widget, p.x, p.y))); };
        m_view->SendMessage(WM_COMMAND, 700, 0);
        moveTo(POINT{from.x - 4, from.y + 3});
        moveTo(from);
        if (c.drag) {
            Pointer("mousedown 1");
            for (int step = 1; step <= 6; ++step)
                moveTo(POINT{from.x + (to.x - from.x) * step / 6, from.y + (to.y - from.y) * step / 6});
            Pointer("mouseup 1");
        } else {
            Pointer("click 1");
            moveTo(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2});
            moveTo(to);
            Pointer("click 1");
        }
        PumpFor(300);
        ASSERT_EQ(layer.GetCount(), 1) << "nothing was drawn";
        const int slot = std::max(1, static_cast<int>(kind.GetSlotWidth()));
        const auto expectPlaced = [&](const std::string& when) {
            ASSERT_EQ(layer.GetPainter()->GetZones().size(), 1u) << when << ": the segment is not drawn";
            const CDrawLineHitZone& z = layer.GetPainter()->GetZones().front();
            EXPECT_NEAR(z.pt1.x, from.x, slot + 2) << when << ": the begin point moved";
            EXPECT_NEAR(z.pt2.x, to.x, slot + 2) << when << ": the end point was pulled back to the data";
            EXPECT_NEAR(z.pt2.y, to.y, 3) << when;
        };
        ASSERT_NO_FATAL_FAILURE(expectPlaced("placed"));

        // The file: the end anchor on the data's last slot and the slots beyond it.
        std::vector<std::unique_ptr<CDrawLineObject>> read;
        DrawLineReadReport report;
        ReadDrawLineFile(kind.GetFilePath(0), read, report);
        ASSERT_EQ(read.size(), 1u) << "the segment is not in the file";
        EXPECT_EQ(read[0]->m_end.dwTime, kind.GetLastTime());
        // (within three pixels: a time-share minute may be narrower than a pixel)
        EXPECT_NEAR(read[0]->m_end.dOffset, static_cast<double>(to.x - lastSlot) / kind.GetSlotWidth(),
                    std::max(1.5, 3.0 / kind.GetSlotWidth()));

        // The picture: the segment's ink near its end in the blank, none beyond its end.
        const Picture shown = Shown();
        const COLORREF ink = layer.Objects().front()->m_clr;
        const auto count = [&](int x, int y, int half) {
            const POINT tl = m_view->m_screen.WndToClient(widget, POINT{x - half, y - half});
            return shown.Count(CRect(tl.x, tl.y, tl.x + 2 * half + 1, tl.y + 2 * half + 1),
                               [&](COLORREF cl) { return cl == ink; });
        };
        const POINT near{to.x - (to.x - from.x) / 10, to.y - (to.y - from.y) / 10};
        EXPECT_GT(count(near.x, near.y, 3), 2) << "no line near its end right of the data";
        EXPECT_EQ(count(to.x + 14, to.y - 7, 5), 0) << "the line runs on past its end";
        Capture(m_view->m_hWnd,
                "drawn-lines-right-of-the-data-" + std::to_string(c.kind) + (c.drag ? "-drag" : "-clicks"));

        // Read again from the file: the same place.
        layer.LoadDrawLines();
        layer.MapObjectsToPixels();
        ASSERT_NO_FATAL_FAILURE(expectPlaced("read again"));
    }
}

// The second run of the test above (skipped unless that test starts it): the gold chart's drawn objects.
TEST(DrawnLinesSecondRun, ShowsTheDroppedLine) {
    if (!std::getenv(kDrawnLinesSecondRun))
        GTEST_SKIP() << "run by DrawnLinesOnX.TheMenuTheDragsTheHandlesAndTheTipAsATraderUsesThem";
    CMainFrame* frame = StartAndLogInAgain();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !ChartViews(frame).empty(); }, 10000));
    CKLineView* view = GoldChartWithBars(frame);
    ASSERT_NE(view, nullptr);
    const CKlineDrawLayer& layer = view->m_klineLayers[0];
    std::printf("objects=%d\n", layer.GetCount());
    for (const auto& o : layer.Objects())
        std::printf("object=%d %u %u %.3f\n", o->m_nToolType, o->m_begin.dwTime, o->m_end.dwTime,
                    static_cast<double>(o->m_begin.fPrice));
    std::fflush(stdout);
    StopSpeedTests();
}
