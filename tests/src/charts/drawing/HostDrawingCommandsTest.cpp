// The chart host view's drawing commands and messages reaching the K-line layers and the palette: the tool of
// a command, the Snail Calendar toggle, delete-selected and delete-all on every pane, the new-object colour,
// the palette's show, placement, release and hide, and the properties dialog reached by a right-click.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "charts/drawing/DlgDrawTool.h"
#include "charts/drawing/DlgDrawlineProprety.h"
#include "charts/drawing/DrawLayer.h"
#include "charts/drawing/DrawTools.h"
#include "charts/drawing/KlineDrawLine.h"
#include "marketdata/State.h"
#include "src/charts/host/HostTestSupport.h"
#include "src/ui/skin/SkinWndSupport.h"
#include "support/DemoLogin.h"

using namespace hosttest;

namespace {

class HostDrawingTest : public ChartTest {
protected:
    ProgramFolderLock m_folderLock; // the user settings of the program folder, which other tests empty
    ParentWnd m_bar;                // the frame's drawing-tool bar
    void SetUp() override {
        ChartTest::SetUp();
        ResetUserSettings();
        SetHostFlags(0, 0, 1, 1);
        CState::GetInstance()->SetRunning(true);
        FileBars(kCode, PERIOD_DAY, WaveRows(kStart - 200 * 86400, 86400, 120));
        m_bar.CreatePopup(CRect(0, 0, 10, 10));
        SetDrawToolBarWnd(m_bar.GetSafeHwnd());
        g_bSnailCalendarShown = false;
        g_nKlineDrawTool = kDrawToolNone;
        CKlineDrawLayer::s_kind.strLastTip.Empty(); // the tip an earlier test's chart showed
    }
    void TearDown() override {
        SetDrawToolBarWnd(nullptr);
        g_bSnailCalendarShown = false;
        g_nKlineDrawTool = kDrawToolNone;
        CState::GetInstance()->SetRunning(false);
        SetHostFlags(1, 0, 1, 1);
        ChartTest::TearDown();
    }
};

std::unique_ptr<CDrawLineObject> Segment(DWORD t1, DWORD t2) {
    auto o = std::make_unique<CDrawLineObject>();
    o->m_nToolType = 0;
    o->m_begin = DrawLineAnchor{t1, 0.0, 1250.0f};
    o->m_end = DrawLineAnchor{t2, 0.0, 1260.0f};
    return o;
}

} // namespace

TEST_F(HostDrawingTest, CommandsReachTheKLineLayers) {
    HostedView h(800, 500);
    h.Show(kCode);
    CKLineView& v = *h.view;
    ASSERT_EQ(v.GetChartKind(), 0);
    struct Case {
        UINT command;
        int tool;
    };
    const Case cases[] = {{700, 0}, {709, 5}, {731, 13}, {732, 18}, {733, 6}, {726, 33}, {698, -1}, {697, 34}};
    for (const Case& c : cases) {
        v.SendMessage(WM_COMMAND, c.command, 0);
        EXPECT_EQ(g_nKlineDrawTool, c.tool) << c.command;
    }
    // 719 twice: shown, then hidden, the tool bar told each time.
    v.SendMessage(WM_COMMAND, 719, 0);
    EXPECT_TRUE(g_bSnailCalendarShown);
    v.SendMessage(WM_COMMAND, 719, 0);
    EXPECT_FALSE(g_bSnailCalendarShown);
    ASSERT_EQ(m_bar.Count(WM_DRAW_TOOLBAR_STATE), 2);
    EXPECT_EQ(m_bar.received[0].lParam, 1);
    EXPECT_EQ(m_bar.received[1].lParam, 0);
    // 729 empties every pane's layer and hides the box.
    const BarWindow& bars = v.m_kline.m_bars;
    const DWORD t1 = bars.rows[static_cast<std::size_t>(bars.nFirstVisible + 2)].m_dwTime;
    const DWORD t2 = bars.rows[static_cast<std::size_t>(bars.nFirstVisible + 9)].m_dwTime;
    v.m_klineLayers[0].Append(Segment(t1, t2));
    v.m_klineLayers[3].Append(Segment(t1, t2));
    v.SendMessage(WM_COMMAND, 719, 0);
    v.SendMessage(WM_COMMAND, 729, 0);
    EXPECT_EQ(v.m_klineLayers[0].GetCount(), 0);
    EXPECT_EQ(v.m_klineLayers[3].GetCount(), 0);
    EXPECT_FALSE(g_bSnailCalendarShown);
    EXPECT_EQ(m_bar.Count(WM_DRAW_TOOLBAR_STATE), 4);
    // The palette's colour reaches the five layers.
    v.SendMessage(WM_DRAW_NEW_COLOR, 0, static_cast<LPARAM>(RGB(1, 2, 3)));
    for (const CKlineDrawLayer& layer : v.m_klineLayers)
        EXPECT_EQ(layer.m_crNew, RGB(1, 2, 3));
}

TEST_F(HostDrawingTest, PaletteShowsAtTheTitleBarAndFollowsTheView) {
    HostedView h(800, 500);
    h.Show(kCode);
    CKLineView& v = *h.view;
    ASSERT_TRUE(v.m_palette.GetSafeHwnd());
    EXPECT_FALSE(v.m_palette.IsWindowVisible());
    // The drawing-tool button of the title bar shows pressed while the palette is shown.
    const auto toolPressed = [&] {
        for (const auto& tool : v.m_title.m_lstKLineTools)
            if (tool->button.m_nID == 26)
                return tool->button.m_bSelected != FALSE;
        ADD_FAILURE() << "no drawing-tool button";
        return false;
    };
    EXPECT_FALSE(toolPressed());
    v.SendMessage(WM_COMMAND, 33442, 0);
    ASSERT_TRUE(v.m_palette.IsWindowVisible());
    EXPECT_TRUE(toolPressed());
    // Its first place: beside the title bar's link button where it fits; here the view reaches the screen's right
    // edge, so it opens under the bar, its right edge at the link button's (the whole palette on the screen, the
    // bar's buttons uncovered).
    const CRect link = v.m_title.GetLinkButtonRect();
    ASSERT_FALSE(link.IsRectEmpty());
    CRect work;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    ASSERT_GT(link.right + CDlgDrawTool::kWidth, work.right) << "the view does not reach the screen's right edge";
    CRect at;
    v.m_palette.GetWindowRect(&at);
    const CPoint first(link.right - CDlgDrawTool::kWidth, link.bottom);
    EXPECT_EQ(at.TopLeft(), first);
    EXPECT_EQ(at.Width(), CDlgDrawTool::kWidth);
    // The pencil again closes it, as the close box does; once more opens it where it was.
    v.SendMessage(WM_COMMAND, 33442, 0);
    EXPECT_FALSE(v.m_palette.IsWindowVisible());
    EXPECT_FALSE(toolPressed());
    v.SendMessage(WM_COMMAND, 33442, 0);
    ASSERT_TRUE(v.m_palette.IsWindowVisible());
    EXPECT_TRUE(toolPressed());
    v.m_palette.GetWindowRect(&at);
    EXPECT_EQ(at.TopLeft(), first);
    // The layers' WM_USER+601 releases the pressed button.
    const RECT& b = v.m_palette.ButtonRect(0, 1);
    v.m_palette.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(b.left + 5, b.top + 5));
    v.m_palette.SendMessage(WM_LBUTTONUP, 0, PointParam(b.left + 5, b.top + 5));
    EXPECT_EQ(v.m_palette.GetPressedIndex(), 1);
    v.SendMessage(WM_DRAW_TOOL_DONE, 700, 0);
    EXPECT_EQ(v.m_palette.GetPressedIndex(), -1);
    // Hiding the view hides the palette; a moved palette keeps its place at the next show.
    v.ShowWindow(SW_HIDE);
    EXPECT_FALSE(v.m_palette.IsWindowVisible());
    EXPECT_FALSE(toolPressed());
    v.m_palette.SetWindowPos(nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    v.ShowWindow(SW_SHOW);
    EXPECT_FALSE(v.m_palette.IsWindowVisible());
    v.SendMessage(WM_COMMAND, 33442, 0);
    v.m_palette.GetWindowRect(&at);
    EXPECT_EQ(at.TopLeft(), CPoint(40, 50));
    // A palette left partly off the screen comes back inside it at the next show.
    v.SendMessage(WM_COMMAND, 33442, 0);
    v.m_palette.SetWindowPos(nullptr, work.right - 30, work.bottom - 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    v.SendMessage(WM_COMMAND, 33442, 0);
    v.m_palette.GetWindowRect(&at);
    EXPECT_EQ(at.BottomRight(), work.BottomRight());
    // The palette's close box hides it and tells the chart (no tool): the button is released.
    IBusinessWnd::SetActiveBusinessWnd(&v);
    v.m_palette.SendMessage(WM_USER + 540, 0, 0); // the close box's click
    PumpFor(20);
    EXPECT_FALSE(v.m_palette.IsWindowVisible());
    EXPECT_FALSE(toolPressed());
}

// Where the palette shows, on two screens side by side (the right one the chart's): the first showing opens on the
// chart's screen, beside the link button or under the bar, inside that screen's work area; a later showing keeps the
// place where it was left, on either screen, also outside the chart's window; only a place that no screen holds is
// brought back inside the chart's screen.
TEST(PalettePlace, FirstOnTheChartsScreenLaterWhereItWasLeft) {
    const RECT leftWork{0, 0, 1920, 1040}, rightWork{1920, 0, 3840, 1040};
    const CRect palette(0, 0, CDlgDrawTool::kWidth, 300);
    struct Case {
        const char* name;
        CRect was;        // where the palette is before it shows
        bool first;       // its first showing
        CRect link;       // the title bar's link button (screen coordinates)
        const RECT* held; // the work area of the screen that holds the palette's centre, null for none
        CPoint expected;  // its top-left corner when it shows
    };
    const Case cases[] = {
        {"first, fits beside the link button", palette, true, CRect(2000, 100, 2020, 116), &leftWork,
         CPoint(2020, 100)},
        {"first, at the chart screen's right edge", palette, true, CRect(3800, 100, 3820, 116), &leftWork,
         CPoint(3820 - CDlgDrawTool::kWidth, 116)},
        {"first, below the chart screen's bottom", palette, true, CRect(2000, 1000, 2020, 1016), &leftWork,
         CPoint(2020, 1040 - 300)},
        {"later, left on the other screen", palette + CPoint(300, 200), false, CRect(2000, 100, 2020, 116), &leftWork,
         CPoint(300, 200)},
        {"later, left on the chart's screen outside its window", palette + CPoint(3000, 700), false,
         CRect(2000, 100, 2020, 116), &rightWork, CPoint(3000, 700)},
        {"later, on no screen", palette + CPoint(5000, 200), false, CRect(2000, 100, 2020, 116), nullptr,
         CPoint(3840 - CDlgDrawTool::kWidth, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CRect at = CKLineView::PalettePlace(c.was, c.first, c.link, rightWork, c.held);
        EXPECT_EQ(at.TopLeft(), c.expected);
        EXPECT_EQ(at.Size(), palette.Size());
    }
}

// A line picked up on the K-line chart holds the pointer (the chart's screen has the capture). Esc then puts the
// line back and lets the pointer go, the chart staying; the chart changing kind, or the view going, lets it go too.
TEST_F(HostDrawingTest, EscAndAKindChangeLetGoOfAPickedUpLine) {
    enum Ending { kEsc, kKindChange, kViewGone };
    for (Ending ending : {kEsc, kKindChange, kViewGone}) {
        SCOPED_TRACE(ending);
        auto h = std::make_unique<HostedView>(800, 500);
        h->Show(kCode);
        CKLineView& v = *h->view;
        v.ShowWindow(SW_SHOW);
        CKlineDrawLayer& layer = v.m_klineLayers[0];
        const RECT plot = layer.GetChartKind()->GetPlotRect(0);
        const int x = (plot.left + plot.right) / 2, y = (plot.top + plot.bottom) / 2;
        v.SendMessage(WM_COMMAND, 702, 0); // the horizontal line
        ASSERT_TRUE(layer.OnLButtonDown(x, y));
        ASSERT_EQ(layer.GetCount(), 1);
        const DrawLineAnchor was = layer.Objects()[0]->m_begin;
        ASSERT_TRUE(layer.OnMouseMove(x + 30, y + 2));
        layer.OnLButtonDown(x + 30, y + 2);
        layer.OnLButtonUp(x + 30, y + 2);
        ASSERT_TRUE(layer.m_bMoving);
        layer.OnMouseMove(x + 30, y + 60);
        const HWND screen = v.m_screen.GetSafeHwnd();
        ASSERT_EQ(::GetCapture(), screen);
        switch (ending) {
        case kEsc: {
            MSG msg{};
            msg.hwnd = screen;
            msg.message = WM_KEYDOWN;
            msg.wParam = VK_ESCAPE;
            EXPECT_TRUE(v.PreTranslateMessage(&msg));
            PumpFor(20);
            EXPECT_EQ(v.GetChartKind(), 0) << "Esc changed the chart instead of dropping the line";
            EXPECT_EQ(h->BackRequests(), 0) << "Esc asked the main view to go back";
            break;
        }
        case kKindChange:
            v.SwitchChart(1);
            break;
        case kViewGone:
            v.DestroyWindow();
            break;
        }
        EXPECT_FALSE(layer.m_bMoving);
        EXPECT_EQ(::GetCapture(), nullptr) << "the pointer stays held";
        ASSERT_EQ(layer.GetCount(), 1);
        EXPECT_EQ(layer.Objects()[0]->m_begin.fPrice, was.fPrice) << "the line did not go back";
    }
}

// Every palette follows the tool: the eraser armed from one view's palette and spent on another view's chart (the
// active one, where the palette's command went) leaves no palette showing it pressed.
TEST_F(HostDrawingTest, ASpentToolUnpressesEveryPalette) {
    HostedView a(800, 500, 1), b(800, 500, 2);
    a.Show(kCode);
    b.Show(kCode);
    a.view->SendMessage(WM_COMMAND, 33442, 0);
    ASSERT_TRUE(a.view->m_palette.IsWindowVisible());
    IBusinessWnd::SetActiveBusinessWnd(b.view);
    const RECT& eraser = a.view->m_palette.ButtonRect(0, 8);
    a.view->m_palette.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(eraser.left + 5, eraser.top + 5));
    a.view->m_palette.SendMessage(WM_LBUTTONUP, 0, PointParam(eraser.left + 5, eraser.top + 5));
    PumpFor(20);
    ASSERT_EQ(g_nKlineDrawTool, kDrawToolEraser);
    ASSERT_EQ(a.view->m_palette.GetPressedIndex(), 8);
    // On b's chart: a click that misses starts the eraser's band, the next click spends it.
    CKlineDrawLayer& layer = b.view->m_klineLayers[0];
    const RECT plot = layer.GetChartKind()->GetPlotRect(0);
    const int x = (plot.left + plot.right) / 2, y = (plot.top + plot.bottom) / 2;
    for (int click = 0; click < 2; ++click) {
        layer.OnLButtonDown(x + 40 * click, y);
        layer.OnLButtonUp(x + 40 * click, y);
    }
    PumpFor(20);
    EXPECT_EQ(g_nKlineDrawTool, kDrawToolNone);
    EXPECT_EQ(a.view->m_palette.GetPressedIndex(), -1) << "the eraser shows pressed while no tool is armed";
    IBusinessWnd::SetActiveBusinessWnd(nullptr);
}

// On the time-share and tick charts too, 727 and 729 reach all five panes' layers of the shown kind (and no
// other kind's), the properties go to the kind's hot pane, and the palette's colour reaches all fifteen layers.
TEST_F(HostDrawingTest, DeleteCommandsReachAllFivePanesOfEveryKind) {
    HostedView h(800, 500);
    h.Show(kCode);
    CKLineView& v = *h.view;
    auto layersOf = [&](auto& array) {
        std::array<CDrawLayer*, CKLineView::kPaneCount> out{};
        for (int p = 0; p < CKLineView::kPaneCount; ++p)
            out[static_cast<std::size_t>(p)] = &array[p];
        return out;
    };
    const std::array<std::array<CDrawLayer*, CKLineView::kPaneCount>, 3> kinds = {
        layersOf(v.m_klineLayers), layersOf(v.m_fenshiLayers), layersOf(v.m_tickLayers)};
    CDrawLineHitZone* hot[3] = {&CKlineDrawLine::s_hotZone, &CFenShiDrawLine::s_hotZone, &CTickDrawLine::s_hotZone};
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        v.SwitchChart(kind);
        ASSERT_EQ(v.GetChartKind(), kind);
        for (int other = 0; other < 3; ++other)
            for (CDrawLayer* layer : kinds[static_cast<std::size_t>(other)]) {
                layer->Objects().clear();
                layer->Append(Segment(1000, 2000));
                layer->Objects().back()->m_pt1 = POINT{10, 10};
                layer->Objects().back()->m_pt2 = POINT{40, 30};
            }
        // The selected object: the kind's hot zone names the objects at (10, 10)-(40, 30).
        *hot[kind] = CDrawLineHitZone{};
        hot[kind]->nType = 0;
        hot[kind]->pt1 = POINT{10, 10};
        hot[kind]->pt2 = POINT{40, 30};
        v.SendMessage(WM_COMMAND, 727, 0);
        for (int other = 0; other < 3; ++other)
            for (CDrawLayer* layer : kinds[static_cast<std::size_t>(other)])
                EXPECT_EQ(layer->GetCount(), other == kind ? 0 : 1) << other;
        for (CDrawLayer* layer : kinds[static_cast<std::size_t>(kind)])
            layer->Append(Segment(1000, 2000));
        v.SendMessage(WM_COMMAND, 729, 0);
        for (int other = 0; other < 3; ++other)
            for (CDrawLayer* layer : kinds[static_cast<std::size_t>(other)])
                EXPECT_EQ(layer->GetCount(), other == kind ? 0 : 1) << other;
        *hot[kind] = CDrawLineHitZone{};
    }
    v.SendMessage(WM_DRAW_NEW_COLOR, 0, static_cast<LPARAM>(RGB(4, 5, 6)));
    for (const auto& layers : kinds)
        for (const CDrawLayer* layer : layers)
            EXPECT_EQ(layer->m_crNew, RGB(4, 5, 6));
}

namespace {

// The drawn-line properties dialog as a person answers it: SCRIPT runs once the dialog is up, with the clicks it
// makes through the desktop's input; a dialog the script's clicks did not close is cancelled and noted.
class PropertiesAnswer : public CWnd {
public:
    explicit PropertiesAnswer(std::function<void(CDlgDrawlineProprety&)> script) : m_script(std::move(script)) {
        CreateEx(0, nullptr, u"properties answer", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 20, nullptr);
    }
    ~PropertiesAnswer() override {
        if (m_hWnd)
            DestroyWindow();
    }
    bool answered = false;
    bool leftOpen = false;

protected:
    void OnTimer(UINT_PTR) override {
        auto* dlg = dynamic_cast<CDlgDrawlineProprety*>(CWnd::GetActiveWindow());
        if (dlg == nullptr)
            return;
        if (!answered) {
            answered = true;
            m_pAnswered = dlg;
            m_nTicksAfter = 0;
            m_script(*dlg);
        } else if (dlg == m_pAnswered && ++m_nTicksAfter > 5) {
            leftOpen = true;
            dlg->EndDialog(IDCANCEL);
        }
    }

private:
    std::function<void(CDlgDrawlineProprety&)> m_script;
    const CDlgDrawlineProprety* m_pAnswered = nullptr;
    int m_nTicksAfter = 0;
};

CPoint OnScreen(CWnd& wnd, CPoint client) {
    wnd.ClientToScreen(&client);
    return client;
}

void ClickOnScreen(CPoint at) {
    SimulateMouseInput(WM_MOUSEMOVE, at);
    SimulateMouseInput(WM_LBUTTONDOWN, at);
    SimulateMouseInput(WM_LBUTTONUP, at);
    PumpFor(20);
}

CPoint CentreOnScreen(CWnd& control) {
    CRect rc;
    control.GetWindowRect(&rc);
    return rc.CenterPoint();
}

} // namespace

// A line picked up by a click, then 属性 from its right-click menu: the dialog's clicks act on the dialog, never on
// the line behind it (it is not dropped at the height of the dialog's first click); Cancel leaves the line as it
// was; OK applies the times, the prices and the colour chosen in the dialog.
TEST_F(HostDrawingTest, PropertiesDialogTakesItsOwnClicks) {
    HostedView h(800, 500);
    h.Show(kCode);
    CKLineView& v = *h.view;
    IBusinessWnd::SetActiveBusinessWnd(&v);
    const BarWindow& bars = v.m_kline.m_bars;
    const DWORD t1 = bars.rows[static_cast<std::size_t>(bars.nFirstVisible + 5)].m_dwTime;
    const DWORD t2 = bars.rows[static_cast<std::size_t>(bars.nFirstVisible + 30)].m_dwTime;
    CKlineDrawLayer& layer = v.m_klineLayers[0];
    layer.Append(Segment(t1, t2));
    layer.MapObjectsToPixels();
    const CDrawLineObject before = *layer.Objects()[0];
    // The line's middle on the screen.
    const POINT middle = [&] {
        CPoint at = v.m_screen.WndToClient(
            &v.m_kline, POINT{(before.m_pt1.x + before.m_pt2.x) / 2, (before.m_pt1.y + before.m_pt2.y) / 2});
        v.m_screen.ClientToScreen(&at);
        return at;
    }();
    // A click picks the line up (it follows the pointer until the next click); a right-click on it, 属性.
    const auto pickUpAndAskProperties = [&] {
        SimulateMouseInput(WM_MOUSEMOVE, CPoint(middle.x - 40, middle.y + 60));
        ClickOnScreen(middle);
        ASSERT_TRUE(layer.m_bMoving) << "the click picked the line up";
        demo_login::MenuChooser chooser(kDrawCmdProperties);
        SimulateMouseInput(WM_RBUTTONDOWN, middle);
        SimulateMouseInput(WM_RBUTTONUP, middle);
        PumpUntil([&] { return chooser.chosen; }, 3000);
        EXPECT_TRUE(chooser.chosen);
    };
    const auto anchorsOf = [](const CDrawLineObject& o) {
        return std::vector<double>{double(o.m_begin.dwTime), o.m_begin.fPrice, double(o.m_end.dwTime), o.m_end.fPrice};
    };

    // Cancel: clicks on two labels, then 取消.
    std::vector<double> duringDialog;
    bool chartTookAClick = false;
    {
        PropertiesAnswer answer([&](CDlgDrawlineProprety& dlg) {
            ClickOnScreen(OnScreen(dlg, CRect(dlg.m_rcLabels[1]).CenterPoint()));
            chartTookAClick = layer.m_bPlacing || layer.m_bMoving;
            ClickOnScreen(OnScreen(dlg, CRect(dlg.m_rcLabels[5]).CenterPoint()));
            duringDialog = anchorsOf(*layer.Objects()[0]);
            ClickOnScreen(CentreOnScreen(dlg.m_btnCancel));
        });
        pickUpAndAskProperties();
        PumpUntil([&] { return answer.answered; }, 5000);
        ASSERT_TRUE(answer.answered);
        PumpFor(200);
        EXPECT_FALSE(answer.leftOpen) << "取消 did not reach the dialog";
    }
    EXPECT_FALSE(chartTookAClick);
    EXPECT_EQ(duringDialog, anchorsOf(before));
    ASSERT_EQ(layer.GetCount(), 1);
    EXPECT_EQ(anchorsOf(*layer.Objects()[0]), anchorsOf(before));
    EXPECT_EQ(layer.Objects()[0]->m_pt2.y, before.m_pt2.y);
    EXPECT_FALSE(layer.m_bPlacing || layer.m_bMoving) << "the line still follows the pointer";
    EXPECT_NE(::GetCapture(), v.m_screen.GetSafeHwnd());

    // OK: the first price typed, a colour chosen (the colour dialog's answer), 确定.
    {
        PropertiesAnswer answer([&](CDlgDrawlineProprety& dlg) {
            ClickOnScreen(OnScreen(dlg, CRect(dlg.m_rcLabels[1]).CenterPoint()));
            dlg.SetDlgItemText(CDlgDrawlineProprety::IDC_FIRST_PRICE, u"1255.5");
            dlg.m_crColor = RGB(0, 160, 80);
            ClickOnScreen(CentreOnScreen(dlg.m_btnOk));
        });
        pickUpAndAskProperties();
        PumpUntil([&] { return answer.answered; }, 5000);
        ASSERT_TRUE(answer.answered);
        PumpFor(200);
        EXPECT_FALSE(answer.leftOpen) << "确定 did not reach the dialog";
    }
    ASSERT_EQ(layer.GetCount(), 1);
    const CDrawLineObject& after = *layer.Objects()[0];
    EXPECT_FLOAT_EQ(after.m_begin.fPrice, 1255.5f);
    EXPECT_EQ(after.m_end.fPrice, before.m_end.fPrice);
    EXPECT_EQ(after.m_begin.dwTime, before.m_begin.dwTime);
    EXPECT_EQ(after.m_end.dwTime, before.m_end.dwTime);
    EXPECT_EQ(after.m_clr2, RGB(0, 160, 80));
    IBusinessWnd::SetActiveBusinessWnd(nullptr);
}

// The chart's tip comes only with a text: over a drawn line it names the line, over an empty chart there is no
// tip at all (not an empty box following the pointer).
TEST_F(HostDrawingTest, ChartTipShowsOnlyWithAText) {
    HostedView h(800, 500);
    h.Show(kCode);
    CKLineView& v = *h.view;
    const BarWindow& bars = v.m_kline.m_bars;
    CKlineDrawLayer& layer = v.m_klineLayers[0];
    layer.Append(Segment(bars.rows[static_cast<std::size_t>(bars.nFirstVisible + 5)].m_dwTime,
                         bars.rows[static_cast<std::size_t>(bars.nFirstVisible + 30)].m_dwTime));
    layer.MapObjectsToPixels();
    const CDrawLineObject& line = *layer.Objects()[0];
    const auto onScreen = [&](POINT widget) {
        CPoint at = v.m_screen.WndToClient(&v.m_kline, widget);
        v.m_screen.ClientToScreen(&at);
        return at;
    };
    const CPoint middle = onScreen(POINT{(line.m_pt1.x + line.m_pt2.x) / 2, (line.m_pt1.y + line.m_pt2.y) / 2});
    const CPoint empty = onScreen(POINT{line.m_pt2.x + 60, line.m_pt2.y + 80});
    const auto restAt = [&](CPoint at) {
        SimulateMouseInput(WM_MOUSEMOVE, CPoint(at.x + 1, at.y));
        SimulateMouseInput(WM_MOUSEMOVE, at);
        PumpFor(800);
    };
    restAt(empty);
    EXPECT_FALSE(v.m_toolTip.IsShown()) << "a tip without text over the empty chart";
    restAt(middle);
    ASSERT_TRUE(v.m_toolTip.IsShown());
    EXPECT_FALSE(v.m_toolTip.GetShownText().IsEmpty());
    restAt(empty);
    EXPECT_FALSE(v.m_toolTip.IsShown());
}
