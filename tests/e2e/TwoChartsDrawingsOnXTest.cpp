// Two charts of one product and period (the two-chart layout, both gold daily) draw from one set of drawings, as a
// trader uses them with the X server's own pointer against a tessera-server of the test's own: a rectangle and a
// horizontal line drawn on the left chart and a horizontal line on the right one are drawn on both charts and are all
// in the drawing file; so they are after the silver row and then the gold row of the quote list were clicked, and in
// a second program run on the same program folder. A text mark typed into its entry and confirmed with Return is
// drawn, and the pencil then closes the palette at one click.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "charts/drawing/DlgDrawTool.h"
#include "charts/drawing/DrawLineFile.h"
#include "charts/drawing/DrawTools.h"
#include "charts/drawing/InputText.h"
#include "charts/host/KLineView.h"
#include "charts/kline/KLineWnd.h"
#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "marketdata/KLineData.h"
#include "quotes/GridManager.h"
#include "quotes/ReportView.h"
#include "support/DemoLogin.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "support/WhenModal.h"
#include "support/XDisplay.h"
#include "ui/grid/GridCtrl.h"
#include "ui/skin/DlgMessage.h"

namespace {

using namespace demo_login;
using xdisplay::Xdotool;

constexpr const char* kTwoChartsSecondRun = "TESSERA_TWO_CHARTS_SECOND_RUN";
constexpr UINT kEnglishCommand = 32862; // the system menu's English

// The chart shows gold daily bars (chosen again where the quote list's first product reached it later), or gold bars
// of another period: a custom number of minutes is taken from the settings as the period menu does.
bool GoldDaily(CKLineView* view, int period = PERIOD_DAY) {
    CKLineWnd& kline = view->m_kline;
    const auto ready = [&] {
        if (view->GetChartKind() != 0)
            view->SwitchChart(0);
        if (view->m_nCodeId != kGoldCode || kline.m_nId != kGoldCode)
            view->SelectProduct(kGoldCode, nullptr);
        if (kline.m_nPeriod != period)
            kline.SetPeriod(period, TRUE);
        return kline.m_nId == kGoldCode && kline.m_bData && kline.m_bars.nVisible > 0;
    };
    for (int settled = 0; settled < 3; ++settled) {
        if (!PumpUntil(ready, 20000))
            return false;
        PumpFor(500);
    }
    return PumpUntil(ready, 20000);
}

// The chart views left to right.
std::vector<CKLineView*> LeftToRight(CMainFrame* frame) {
    std::vector<CKLineView*> charts = ChartViews(frame);
    std::sort(charts.begin(), charts.end(), [](CKLineView* a, CKLineView* b) {
        CRect ra, rb;
        a->GetWindowRect(&ra);
        b->GetWindowRect(&rb);
        return ra.left < rb.left;
    });
    return charts;
}

// How many of a chart's drawings are on screen: a horizontal line's row across most of the plot, a rectangle's top
// side across most of its width, in the drawing's own colour, counted in the shown pixels.
int DrawingsShown(CKLineView* view, std::string* what = nullptr) {
    view->m_screen.UpdateWindow();
    PumpFor(150);
    Picture p;
    CaptureWindowPixels(view->m_screen.m_hWnd, p.pixels, p.width, p.height);
    const CKlineDrawLayer& layer = view->m_klineLayers[0];
    const RECT plot = layer.GetChartKind()->GetPlotRect(0);
    int shown = 0;
    for (const CDrawLineHitZone& z : layer.GetPainter()->GetZones()) {
        const int left = z.nType == 1 ? plot.left + 1 : std::min(z.pt1.x, z.pt2.x);
        const int right = z.nType == 1 ? plot.right - 1 : std::max(z.pt1.x, z.pt2.x);
        const int y = z.nType == 1 ? z.pt1.y : std::min(z.pt1.y, z.pt2.y);
        const POINT tl = view->m_screen.WndToClient(&view->m_kline, POINT{left, y});
        const int ink = p.Count(CRect(tl.x, tl.y, tl.x + (right - left), tl.y + 1), z.crColor);
        if (what)
            *what += " " + std::to_string(z.nType) + ":" + std::to_string(ink) + "/" + std::to_string(right - left);
        if (ink > (right - left) / 2)
            ++shown;
    }
    return shown;
}

class TwoChartsDrawingsOnX : public DemoLoginFixture {
protected:
    // The login of a user whose start page is the two-chart layout, in the dark skin, the tick view folded (and the
    // quote list too when asked) so that the charts have their title bars' buttons; its charts left to right.
    void LogInToTheTwoChartPage(std::vector<CKLineView*>& charts, bool quoteListFolded = false) {
        WriteFile(std::string("UserData/") + kAccount + "/setting.ini",
                  "[MZSM]\nNotShowAgain=0\n[DefaultMode]\nLastTime=1772438400\nTheme=0\nChartMode=2\n"
                  "UpDownColorMode=0\n");
        ASSERT_NO_FATAL_FAILURE(FoldTheTickViewBeforeTheLogin());
        if (quoteListFolded) {
            ASSERT_NO_FATAL_FAILURE(FoldTheQuoteListBeforeTheLogin());
        }
        LogInAndWaitForDictionary();
        ASSERT_NE(m_frame, nullptr);
        charts = LeftToRight(m_frame);
        ASSERT_EQ(charts.size(), 2u) << "the two-chart layout did not come";
    }
    CPoint OnScreen(CKLineView* view, int x, int y) {
        const POINT c = view->m_screen.WndToClient(&view->m_kline, POINT{x, y});
        CPoint s(c.x, c.y);
        view->m_screen.ClientToScreen(&s);
        return s;
    }
    void Pointer(const std::string& words) {
        ASSERT_TRUE(Xdotool(words)) << words;
        PumpFor(150);
    }
    void MoveOnChart(CKLineView* view, int x, int y) {
        const CPoint from = OnScreen(view, x - 4, y + 3), to = OnScreen(view, x, y);
        Pointer("mousemove " + std::to_string(from.x) + " " + std::to_string(from.y));
        Pointer("mousemove " + std::to_string(to.x) + " " + std::to_string(to.y));
    }
    void ClickOnChart(CKLineView* view, int x, int y) {
        MoveOnChart(view, x, y);
        Pointer("click 1");
    }
    // The tool armed as the palette's button does it (the palette posts its command to its chart host).
    void Arm(CKLineView* view, int type) {
        view->PostMessage(WM_COMMAND, DrawCommandOfTool(type), 0);
        PumpFor(150);
    }
    // A click with the pointer on the quote list's row of a product.
    void ClickRowOf(int code) {
        CReportView* report = FirstQuoteList(m_frame);
        ASSERT_NE(report, nullptr);
        CGridManager& model = report->m_gridManager;
        CGridCtrl* grid = model.GetGrid();
        int row = -1, column = -1;
        ASSERT_TRUE(PumpUntil(
            [&] {
                for (int r = grid->GetFixedRowCount(); r < grid->GetRowCount(); ++r)
                    for (int k = 0; model.CodeOfRow(r) == code && k < grid->GetColumnCount(); ++k)
                        if (!grid->GetItemText(r, k).IsEmpty()) {
                            row = r;
                            column = k;
                            return true;
                        }
                return false;
            },
            20000))
            << "no row of " << code;
        CRect cell;
        ASSERT_TRUE(grid->GetCellRect(row, column, &cell));
        grid->ClientToScreen(&cell);
        ASSERT_TRUE(xdisplay::ClickWithThePointer(cell.CenterPoint()));
        PumpFor(500);
    }
    std::vector<int> FileTypes(CKLineView* view) {
        std::vector<std::unique_ptr<CDrawLineObject>> read;
        DrawLineReadReport report;
        ReadDrawLineFile(view->m_klineLayers[0].GetChartKind()->GetFilePath(0), read, report);
        std::vector<int> types;
        for (const auto& o : read)
            types.push_back(o->m_nToolType);
        return types;
    }
};

std::vector<int> Types(const CDrawLayer& layer) {
    std::vector<int> types;
    for (const auto& o : layer.Objects())
        types.push_back(o->m_nToolType);
    return types;
}

} // namespace

TEST_F(TwoChartsDrawingsOnX, EveryDrawingIsOnBothChartsAfterAProductSwitchAndARestart) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    std::vector<CKLineView*> charts;
    ASSERT_NO_FATAL_FAILURE(LogInToTheTwoChartPage(charts));
    CKLineView* left = charts[0];
    CKLineView* right = charts[1];
    for (CKLineView* view : charts)
        ASSERT_TRUE(GoldDaily(view)) << "no gold daily bars";

    // A rectangle and a horizontal line on the left chart, a horizontal line on the right one.
    const RECT lp = left->m_klineLayers[0].GetChartKind()->GetPlotRect(0);
    const RECT rp = right->m_klineLayers[0].GetChartKind()->GetPlotRect(0);
    const int lx = (lp.left + lp.right) / 2, ly = (lp.top + lp.bottom) / 2;
    const int rx = (rp.left + rp.right) / 2, ry = (rp.top + rp.bottom) / 2;
    Arm(left, 21);
    ClickOnChart(left, lx - 80, ly - 90);
    MoveOnChart(left, lx - 20, ly - 50);
    Pointer("click 1");
    Arm(left, 1);
    ClickOnChart(left, lx, ly + 20);
    Arm(right, 1);
    ClickOnChart(right, rx, ry + 70);
    const std::vector<int> all{21, 1, 1};
    ASSERT_EQ(Types(left->m_klineLayers[0]), all);
    EXPECT_EQ(Types(right->m_klineLayers[0]), all) << "the charts keep drawings of their own";
    EXPECT_EQ(FileTypes(left), all);
    std::string seen;
    EXPECT_EQ(DrawingsShown(left, &seen), 3) << seen;
    seen.clear();
    EXPECT_EQ(DrawingsShown(right, &seen), 3) << seen;

    // The silver row, then the gold row: the chart that follows the quote list reads gold's drawings again.
    ClickRowOfAnotherProduct(m_frame, kGoldCode);
    PumpFor(1000);
    ClickRowOf(kGoldCode);
    for (CKLineView* view : charts)
        ASSERT_TRUE(GoldDaily(view));
    PumpFor(500);
    EXPECT_EQ(Types(left->m_klineLayers[0]), all);
    EXPECT_EQ(Types(right->m_klineLayers[0]), all);
    EXPECT_EQ(FileTypes(left), all) << "a save dropped drawings of the other chart";
    seen.clear();
    EXPECT_EQ(DrawingsShown(left, &seen), 3) << seen;
    seen.clear();
    EXPECT_EQ(DrawingsShown(right, &seen), 3) << seen;
    Capture(m_frame->m_hWnd, "two-charts-drawings");

    // A restart: every drawing on both charts, and in the file.
    const HWND frame = m_frame->m_hWnd;
    ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kExitCommand));
    m_frame = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(frame); }, 10000)) << "the program did not close";
    std::string output;
    EXPECT_EQ(RunSecondProgram(kTwoChartsSecondRun, "TwoChartsDrawingsSecondRun.*", output), 0) << output;
    EXPECT_NE(output.find("chart=0 objects=21,1,1 shown=3"), std::string::npos) << output;
    EXPECT_NE(output.find("chart=1 objects=21,1,1 shown=3"), std::string::npos) << output;
    EXPECT_NE(output.find("file=21,1,1\n"), std::string::npos) << output;
}

// Text marks typed into their entry and confirmed with Return on gold at eleven minutes, at the plot's left, its
// middle and on the newest bar, are each drawn, also after the chart reads its drawings again; the title bar's pencil
// then closes the palette with one click.
TEST_F(TwoChartsDrawingsOnX, TextMarksAreDrawnAndThePencilClosesThePaletteAfterThem) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    LogInAndWaitForDictionary();
    ASSERT_NE(m_frame, nullptr);
    std::vector<CKLineView*> charts = LeftToRight(m_frame);
    ASSERT_FALSE(charts.empty());
    CKLineView* view = charts[0];
    CConfig::GetInstance()->m_nPeriodN16 = 11;
    ASSERT_TRUE(GoldDaily(view, PERIOD_NMINUTES)) << "no gold bars of eleven minutes";
    ASSERT_EQ(view->m_kline.GetCustomN(), 11);
    CVirtualButton* pencil = nullptr;
    for (const auto& tool : view->m_title.m_lstKLineTools)
        if (tool->button.m_nID == 26)
            pencil = &tool->button;
    ASSERT_NE(pencil, nullptr);
    const RECT shown = view->m_screen.GetVisibleRect(pencil);
    CPoint pencilAt((shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2);
    view->m_screen.ClientToScreen(&pencilAt);
    CDlgDrawTool& palette = view->m_palette;
    ASSERT_TRUE(xdisplay::ClickWithThePointer(pencilAt));
    ASSERT_TRUE(PumpUntil([&] { return palette.IsWindowVisible() != FALSE; }, 5000)) << "the pencil opened nothing";

    CKlineDrawLayer& layer = view->m_klineLayers[0];
    const RECT plot = layer.GetChartKind()->GetPlotRect(0);
    const int y = (plot.top + plot.bottom) / 2;
    const std::vector<int> spots{plot.left + 80, (plot.left + plot.right) / 2, layer.GetChartKind()->GetLastSlotX()};
    const COLORREF background = CColorManager::GetInstance()->GetColor(48);
    // The ink of each text in the box right and below of its point, in the shown pixels.
    const auto expectEveryTextDrawn = [&](const std::string& when) {
        view->m_screen.UpdateWindow();
        PumpFor(150);
        Picture p;
        CaptureWindowPixels(view->m_screen.m_hWnd, p.pixels, p.width, p.height);
        ASSERT_EQ(layer.GetPainter()->GetZones().size(), layer.Objects().size()) << when << ": a text has no place";
        for (const CDrawLineHitZone& text : layer.GetPainter()->GetZones()) {
            const POINT tl = view->m_screen.WndToClient(&view->m_kline, text.pt1);
            EXPECT_GT(p.Count(CRect(tl.x, tl.y, tl.x + 16, tl.y + 14), [&](COLORREF c) { return c != background; }), 8)
                << when << ": the text R3 at x " << text.pt1.x << " is not drawn";
        }
    };
    for (std::size_t i = 0; i < spots.size(); ++i) {
        Arm(view, 22);
        {
            // The entry is modal: the keys are typed from inside its loop, and Return ends it.
            WhenModal<CInputText> entry([&](CInputText& dlg) {
                EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(static_cast<int>(CInputText::IDC_TEXT)));
                if (i == 0) {
                    // The entry's face is the skin's, not a light face in the dark skin.
                    PumpFor(200);
                    const Picture face = Capture(dlg.m_hWnd, "two-charts-text-entry");
                    EXPECT_EQ(face.At(2, face.height - 3), CColorManager::GetInstance()->GetColor(48));
                }
                EXPECT_TRUE(Xdotool("type --delay 40 R3"));
                PumpFor(200);
                EXPECT_TRUE(Xdotool("key Return"));
                PumpFor(200);
            });
            ClickOnChart(view, spots[i], y);
            ASSERT_TRUE(PumpUntil([&] { return entry.runs > 0; }, 10000)) << "no text entry";
        }
        ASSERT_TRUE(PumpUntil([&] { return layer.GetCount() == static_cast<int>(i) + 1; }, 5000))
            << "the text was not placed";
        EXPECT_EQ(layer.Objects().back()->m_strText, CString(u"R3"));
        PumpFor(500);
        ASSERT_NO_FATAL_FAILURE(expectEveryTextDrawn("placed " + std::to_string(i + 1)));
    }
    Capture(view->m_hWnd, "two-charts-text-marks");
    EXPECT_EQ(FileTypes(view), std::vector<int>(spots.size(), 22)) << "one Return wrote other than one text";
    view->m_kline.SetPeriod(PERIOD_NMINUTES, TRUE);
    ASSERT_TRUE(PumpUntil([&] { return view->m_kline.m_bData && layer.GetCount() == 3; }, 20000));
    PumpFor(500);
    ASSERT_NO_FATAL_FAILURE(expectEveryTextDrawn("read again"));

    // One click on the pencil closes the palette.
    ASSERT_TRUE(palette.IsWindowVisible());
    ASSERT_TRUE(xdisplay::ClickWithThePointer(pencilAt));
    EXPECT_TRUE(PumpUntil([&] { return !palette.IsWindowVisible(); }, 3000))
        << "the pencil's first click after the text did not close the palette";
}

// The second run of the test above (skipped unless that test starts it): both charts' drawings, on screen and in the
// file.
TEST(TwoChartsDrawingsSecondRun, ShowsEveryDrawingOnBothCharts) {
    if (!std::getenv(kTwoChartsSecondRun))
        GTEST_SKIP() << "run by TwoChartsDrawingsOnX.EveryDrawingIsOnBothChartsAfterAProductSwitchAndARestart";
    CMainFrame* frame = StartAndLogInAgain();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return ChartViews(frame).size() == 2; }, 10000));
    const std::vector<CKLineView*> charts = LeftToRight(frame);
    const auto list = [](const std::vector<int>& types) {
        std::string s;
        for (int t : types)
            s += (s.empty() ? "" : ",") + std::to_string(t);
        return s;
    };
    for (std::size_t i = 0; i < charts.size(); ++i) {
        ASSERT_TRUE(GoldDaily(charts[i]));
        std::string seen;
        const int shown = DrawingsShown(charts[i], &seen);
        std::printf("chart=%zu objects=%s shown=%d (%s)\n", i, list(Types(charts[i]->m_klineLayers[0])).c_str(), shown,
                    seen.c_str());
    }
    std::vector<std::unique_ptr<CDrawLineObject>> read;
    DrawLineReadReport report;
    ReadDrawLineFile(charts[0]->m_klineLayers[0].GetChartKind()->GetFilePath(0), read, report);
    std::vector<int> types;
    for (const auto& o : read)
        types.push_back(o->m_nToolType);
    std::printf("file=%s\n", list(types).c_str());
    std::fflush(stdout);
    StopSpeedTests();
}

namespace {

// The middle of a title-bar tool of a chart on the screen, or (0, 0) when the tool is hidden.
CPoint ToolOnScreen(CKLineView* view, int id) {
    for (const auto& tool : view->m_title.m_lstKLineTools)
        if (const RECT shown = view->m_screen.GetVisibleRect(&tool->button);
            tool->button.m_nID == id && shown.right > shown.left) {
            CPoint at((shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2);
            view->m_screen.ClientToScreen(&at);
            return at;
        }
    return CPoint(0, 0);
}

CPoint ButtonOnScreen(TitleButton& b) {
    if (!b.button.GetSafeHwnd() || !b.button.IsWindowVisible())
        return CPoint(0, 0);
    CRect rc;
    b.button.GetWindowRect(&rc);
    return rc.CenterPoint();
}

} // namespace

// The title bar's buttons, clicked with the pointer on the two-chart page: the magnifier with "+" (放大) widens the
// bars and shows fewer, the one with "-" (缩小) narrows them again, as the up and down keys do; |< folds the quote
// list away and brings it back, from the button and from the overflow menu of a narrow chart. In English the side
// buttons' tips say what they do ("Show/Hide Tick View" over >|), and the tip of >| at the screen's right edge is whole
// on it.
TEST_F(TwoChartsDrawingsOnX, TitleBarButtonsDoWhatTheirWordsSay) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    std::vector<CKLineView*> charts;
    ASSERT_NO_FATAL_FAILURE(LogInToTheTwoChartPage(charts));
    CKLineView* left = charts[0];
    CKLineView* right = charts[1];
    ASSERT_TRUE(GoldDaily(left));
    CKLineWnd& kline = left->m_kline;

    // The magnifiers: each click one step, wider bars and fewer of them for "+", back for "-".
    const int width = kline.m_nBarWidth;
    const int shown = kline.m_bars.nVisible;
    const CPoint plus = ToolOnScreen(left, 17);
    const CPoint minus = ToolOnScreen(left, 18);
    ASSERT_NE(plus.x, 0);
    ASSERT_NE(minus.x, 0);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(plus));
    ASSERT_TRUE(PumpUntil([&] { return kline.m_nBarWidth != width; }, 3000)) << "放大 changed nothing";
    EXPECT_EQ(kline.m_nBarWidth, width + 2);
    EXPECT_LT(kline.m_bars.nVisible, shown);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(minus));
    ASSERT_TRUE(PumpUntil([&] { return kline.m_nBarWidth == width; }, 3000)) << "缩小 did not narrow the bars";
    ASSERT_TRUE(xdisplay::ClickWithThePointer(minus));
    ASSERT_TRUE(PumpUntil([&] { return kline.m_nBarWidth == width - 2; }, 3000));
    EXPECT_GT(kline.m_bars.nVisible, shown);

    // |< folds the quote list to a pixel and brings it back at its width, the charts taking the room.
    CReportView* report = FirstQuoteList(m_frame);
    ASSERT_NE(report, nullptr);
    const auto listWidth = [&] {
        CRect rc;
        report->GetWindowRect(&rc);
        return rc.Width();
    };
    const auto chartLeft = [&] {
        CRect rc;
        left->GetWindowRect(&rc);
        return rc.left;
    };
    const int listShown = listWidth();
    const int chartShown = chartLeft();
    ASSERT_GT(listShown, 100);
    const CPoint fold = ButtonOnScreen(right->m_title.m_leftPanel);
    ASSERT_NE(fold.x, 0) << "no |< on a wide chart";
    ASSERT_TRUE(xdisplay::ClickWithThePointer(fold));
    ASSERT_TRUE(PumpUntil([&] { return listWidth() <= 2; }, 3000)) << "|< did not fold the quote list";
    EXPECT_LT(chartLeft(), chartShown - 100);
    Capture(m_frame->m_hWnd, "title-bar-quote-list-folded");
    // In English (the charts wide enough for the side buttons while the list is folded) their tips are English; the
    // pointer resting on >| at the screen's right edge shows its tip whole on the screen.
    ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kEnglishCommand));
    ASSERT_TRUE(PumpUntil([&] { return CLangPublic::GetInstance()->m_nLangType == LANG_ENGLISH; }, 5000));
    PumpFor(500);
    CPngButtonEx& unfold = right->m_title.m_rightPanel.button;
    const CPoint at = ButtonOnScreen(right->m_title.m_rightPanel);
    ASSERT_NE(at.x, 0);
    Pointer("mousemove " + std::to_string(at.x - 30) + " " + std::to_string(at.y));
    Pointer("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y));
    ASSERT_TRUE(PumpUntil([&] { return unfold.m_ToolTip.IsShown() != FALSE; }, 5000)) << "no tip over >|";
    EXPECT_EQ(CStringToUtf8(unfold.m_ToolTip.GetShownText()), "Show/Hide Tick View");
    EXPECT_EQ(CStringToUtf8(right->m_title.m_leftPanel.button.m_ToolTip.GetShownText()), "");
    CRect tip;
    unfold.m_ToolTip.GetWindowRect(&tip);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    EXPECT_LE(tip.right, screenWidth) << "the tip is cut at the screen's right edge";
    EXPECT_GE(tip.left, 0);
    EXPECT_GT(tip.Width(), 20);
    {
        xdisplay::XConnection x;
        const Picture seen = x.Screen(CRect(screenWidth - 400, 0, screenWidth, 200));
        SaveSnapshot("title-bar-right-indent-tip", seen.width, seen.height, seen.pixels.data(), seen.width * 4);
    }
    Pointer("mousemove " + std::to_string(at.x - 300) + " " + std::to_string(at.y + 300));

    ASSERT_TRUE(xdisplay::ClickWithThePointer(ButtonOnScreen(right->m_title.m_leftPanel)));
    ASSERT_TRUE(PumpUntil([&] { return listWidth() == listShown; }, 3000)) << "|< did not bring the list back";
    EXPECT_EQ(chartLeft(), chartShown);

    // A narrow window: the side buttons go to the overflow menu, whose "Show/Hide Quote List" folds the list as |< does.
    m_frame->ShowWindow(SW_RESTORE);
    m_frame->MoveWindow(0, 0, 1100, 700);
    ASSERT_TRUE(PumpUntil([&] { return right->m_title.m_nHiddenTools > 0; }, 5000)) << "no overflow at 1100x700";
    const int narrowList = listWidth();
    ASSERT_GT(narrowList, 2);
    const CPoint more = ButtonOnScreen(right->m_title.m_overflow);
    ASSERT_NE(more.x, 0);
    {
        MenuChooser chooser(38); // "Show/Hide Quote List"
        ASSERT_TRUE(xdisplay::ClickWithThePointer(more));
        ASSERT_TRUE(PumpUntil([&] { return chooser.chosen; }, 5000)) << "no Show/Hide Quote List in the overflow menu";
        SaveSnapshot("title-bar-overflow-menu", chooser.menu.width, chooser.menu.height, chooser.menu.pixels.data(),
                     chooser.menu.width * 4);
        // The menu is in the chart's skin: no magenta square behind an icon.
        EXPECT_EQ(chooser.menu.Count(CRect(0, 0, chooser.menu.width, chooser.menu.height), RGB(255, 0, 255)), 0);
    }
    EXPECT_TRUE(PumpUntil([&] { return listWidth() <= 2; }, 3000)) << "Show/Hide Quote List did not fold the quote list";
}

// The palette's delete-all button, clicked with the pointer in English: the program asks first in English; Escape
// keeps the line on both charts and in the file, Return deletes it from both and from the file. Both side columns are
// folded: the English title bar has room for the pencil beside the side buttons.
TEST_F(TwoChartsDrawingsOnX, DeleteAllAsksFirstInTheInterfacesLanguage) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    std::vector<CKLineView*> charts;
    ASSERT_NO_FATAL_FAILURE(LogInToTheTwoChartPage(charts, true));
    for (CKLineView* view : charts)
        ASSERT_TRUE(GoldDaily(view));
    CKLineView* left = charts[0];
    ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kEnglishCommand));
    ASSERT_TRUE(PumpUntil([&] { return CLangPublic::GetInstance()->m_nLangType == LANG_ENGLISH; }, 5000));
    PumpFor(300);
    const RECT plot = left->m_klineLayers[0].GetChartKind()->GetPlotRect(0);
    Arm(left, 1);
    ClickOnChart(left, (plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2);
    ASSERT_EQ(Types(left->m_klineLayers[0]), std::vector<int>{1});
    ASSERT_EQ(Types(charts[1]->m_klineLayers[0]), std::vector<int>{1});

    // The palette from the title bar's pencil, then its delete-all button.
    const CPoint pencil = ToolOnScreen(left, 26);
    ASSERT_NE(pencil.x, 0);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(pencil));
    CDlgDrawTool& palette = left->m_palette;
    ASSERT_TRUE(PumpUntil([&] { return palette.IsWindowVisible() != FALSE; }, 5000));
    PumpFor(300);
    const RECT button = palette.ButtonRect(0, 9);
    ASSERT_EQ(CDlgDrawTool::GetButtonCode(0, 9), CDlgDrawTool::kCodeDeleteAll);
    CPoint deleteAll((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    palette.ClientToScreen(&deleteAll);
    const auto ask = [&](const char* key) {
        std::string question;
        WhenModal<CDlgMessage> box([&](CDlgMessage& dlg) {
            question = CStringToUtf8(dlg.m_strMessage);
            PumpFor(200);
            EXPECT_TRUE(Xdotool(std::string("key ") + key));
            PumpFor(200);
        });
        EXPECT_TRUE(xdisplay::ClickWithThePointer(deleteAll));
        EXPECT_TRUE(PumpUntil([&] { return box.runs > 0; }, 5000)) << "delete-all asked nothing";
        PumpFor(500);
        return question;
    };
    EXPECT_EQ(ask("Escape"), "Delete every drawing of this chart?");
    EXPECT_EQ(Types(left->m_klineLayers[0]), std::vector<int>{1}) << "Escape deleted the drawing";
    EXPECT_EQ(FileTypes(left), std::vector<int>{1});
    EXPECT_EQ(ask("Return"), "Delete every drawing of this chart?");
    EXPECT_TRUE(PumpUntil([&] { return left->m_klineLayers[0].GetCount() == 0; }, 3000)) << "Return kept the line";
    EXPECT_EQ(charts[1]->m_klineLayers[0].GetCount(), 0);
    EXPECT_TRUE(FileTypes(left).empty());
}

// In English the pencil of each chart opens the drawing-tool palette: clicked with the pointer where the title bar
// shows it whole (charts of 751 px, where it used to lie under |<), else chosen from the bar's overflow menu (at
// 1100 x 700, charts of 544 px).
TEST_F(TwoChartsDrawingsOnX, TheEnglishPencilOfEachChartOpensThePaletteInASmallWindow) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    std::vector<CKLineView*> charts;
    ASSERT_NO_FATAL_FAILURE(LogInToTheTwoChartPage(charts, true));
    ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kEnglishCommand));
    ASSERT_TRUE(PumpUntil([&] { return CLangPublic::GetInstance()->m_nLangType == LANG_ENGLISH; }, 5000));
    m_frame->ShowWindow(SW_RESTORE);
    int onTheBar = 0;
    int fromTheMenu = 0;
    for (const CSize window : {CSize(1100, 700), CSize(1514, 800)}) {
        m_frame->MoveWindow(0, 0, window.cx, window.cy);
        PumpFor(800);
        for (CKLineView* chart : charts) {
            CRect bar;
            chart->GetWindowRect(&bar);
            SCOPED_TRACE(testing::Message() << "the chart " << bar.Width() << " px wide");
            CDlgDrawTool& palette = chart->m_palette;
            ASSERT_FALSE(palette.GetSafeHwnd() && palette.IsWindowVisible());
            const CPoint pencil = ToolOnScreen(chart, 26);
            if (pencil.x != 0) {
                ++onTheBar;
                EXPECT_TRUE(bar.PtInRect(pencil));
                ASSERT_TRUE(xdisplay::ClickWithThePointer(pencil));
            } else {
                ++fromTheMenu;
                const CPoint more = ButtonOnScreen(chart->m_title.m_overflow);
                ASSERT_TRUE(bar.PtInRect(more)) << "neither the pencil nor the overflow button is on the chart";
                MenuChooser chooser(27); // the drawing tools
                ASSERT_TRUE(xdisplay::ClickWithThePointer(more));
                ASSERT_TRUE(PumpUntil([&] { return chooser.chosen; }, 5000)) << "no drawing tools in the overflow menu";
            }
            ASSERT_TRUE(PumpUntil([&] { return palette.GetSafeHwnd() && palette.IsWindowVisible(); }, 5000))
                << "the pencil opened no palette";
            chart->m_title.OnButtonClick(26); // closes it again
            ASSERT_TRUE(PumpUntil([&] { return !palette.IsWindowVisible(); }, 3000));
        }
    }
    EXPECT_GT(onTheBar, 0);
    EXPECT_GT(fromTheMenu, 0);
}

// A tool picked in the palette with the pointer goes to the chart the trader then draws on, whichever chart was active
// when it was picked and whatever that chart shows: the left chart's palette is opened from its pencil (the left chart
// active), a horizontal line is picked, and the next click on the right chart places it there; the next plain click
// on the left chart places nothing. So with the right chart on the time-share chart, and with a two-point line drawn
// by two clicks on it.
TEST_F(TwoChartsDrawingsOnX, APaletteToolGoesToTheChartDrawnOn) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    std::vector<CKLineView*> charts;
    ASSERT_NO_FATAL_FAILURE(LogInToTheTwoChartPage(charts, true));
    CKLineView* left = charts[0];
    CKLineView* right = charts[1];
    for (CKLineView* view : charts)
        ASSERT_TRUE(GoldDaily(view)) << "no gold daily bars";
    const CPoint pencil = ToolOnScreen(left, 26);
    ASSERT_NE(pencil.x, 0) << "no pencil on the left chart";
    CDlgDrawTool& palette = left->m_palette;
    // A palette button clicked with the pointer, the left chart clicked first so that it is the active one.
    const auto pick = [&](int group, int index) {
        const RECT lp = left->m_klineLayers[0].GetChartKind()->GetPlotRect(0);
        ClickOnChart(left, lp.left + 40, lp.bottom - 30);
        ASSERT_EQ(IBusinessWnd::GetActiveBusinessWnd(), left);
        if (!palette.GetSafeHwnd() || !palette.IsWindowVisible()) {
            ASSERT_TRUE(xdisplay::ClickWithThePointer(pencil));
            ASSERT_TRUE(PumpUntil([&] { return palette.IsWindowVisible() != FALSE; }, 5000)) << "no palette";
            PumpFor(300);
        }
        const RECT b = palette.ButtonRect(group, index);
        CPoint at((b.left + b.right) / 2, (b.top + b.bottom) / 2);
        palette.ClientToScreen(&at);
        ASSERT_TRUE(xdisplay::ClickWithThePointer(at));
        PumpFor(300);
    };
    ASSERT_EQ(CDlgDrawTool::CommandOfCode(CDlgDrawTool::GetButtonCode(0, 3)), DrawCommandOfTool(1));
    ASSERT_EQ(CDlgDrawTool::CommandOfCode(CDlgDrawTool::GetButtonCode(0, 1)), DrawCommandOfTool(0));

    struct Case {
        int kind;               // what the right chart shows
        int group, index, type; // the palette's button and the tool it picks
        bool twoClicks;
    };
    const Case cases[] = {{0, 0, 3, 1, false}, {1, 0, 3, 1, false}, {1, 0, 1, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "right chart kind " << c.kind << ", tool " << c.type);
        if (right->GetChartKind() != c.kind)
            right->SwitchChart(c.kind);
        ASSERT_TRUE(PumpUntil([&] { return c.kind == 0 || right->m_fenshi.HasPoints(); }, 20000));
        PumpFor(500);
        CDrawLayer& drawnOn = c.kind == 0 ? static_cast<CDrawLayer&>(right->m_klineLayers[0])
                                          : static_cast<CDrawLayer&>(right->m_fenshiLayers[0]);
        const int before = drawnOn.GetCount();
        const int leftBefore = left->m_klineLayers[0].GetCount();
        ASSERT_NO_FATAL_FAILURE(pick(c.group, c.index));

        const RECT rp = drawnOn.GetChartKind()->GetPlotRect(0);
        // Each case's drawing clear of the one before (a press on a drawing picks it up).
        const int rx = rp.left + (rp.right - rp.left) / 3,
                  ry = (rp.top + rp.bottom) / 2 - 50 * static_cast<int>(&c - cases);
        const auto clickOnRight = [&](int x, int y) {
            const POINT cl = right->m_screen.WndToClient(drawnOn.GetChartKind()->GetWidget(), POINT{x, y});
            CPoint s(cl.x, cl.y);
            right->m_screen.ClientToScreen(&s);
            Pointer("mousemove " + std::to_string(s.x - 4) + " " + std::to_string(s.y + 3));
            Pointer("mousemove " + std::to_string(s.x) + " " + std::to_string(s.y));
            Pointer("click 1");
        };
        clickOnRight(rx, ry);
        if (c.twoClicks)
            clickOnRight(rx + 60, ry - 30);
        PumpFor(300);
        ASSERT_EQ(drawnOn.GetCount(), before + 1) << "the chart drawn on got nothing";
        EXPECT_EQ(drawnOn.Objects().back()->m_nToolType, c.type);
        EXPECT_TRUE(PumpUntil([&] { return palette.GetPressedIndex() == -1; }, 3000))
            << "the palette still shows the spent tool pressed";

        // A plain click on the left chart afterwards places nothing there.
        const RECT lp = left->m_klineLayers[0].GetChartKind()->GetPlotRect(0);
        ClickOnChart(left, (lp.left + lp.right) / 2, (lp.top + lp.bottom) / 2);
        ClickOnChart(left, (lp.left + lp.right) / 2 + 50, (lp.top + lp.bottom) / 2 - 40);
        PumpFor(300);
        EXPECT_EQ(left->m_klineLayers[0].GetCount(), leftBefore + (c.kind == 0 ? 1 : 0))
            << "the tool picked with the left chart active was spent on it";
        EXPECT_EQ(g_nKlineDrawTool, kDrawToolNone);
        EXPECT_EQ(g_nFenShiDrawTool, kDrawToolNone);
    }
    Capture(m_frame->m_hWnd, "two-charts-palette-tool-on-the-chart-drawn-on");
}
