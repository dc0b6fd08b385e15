#include "frame/QDToolBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameTestSupport.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "platform/WindowDC.h"
#include "platform/wnd/SyntheticInput.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "frame/MainFrame.h"
#include "core/ColorManager.h"

namespace {

struct Button {
    int id;
    int show;
    const char* name;
    const char* nameW;
    const char* nameT = "";
};

std::string Section(const std::vector<Button>& buttons) {
    std::string s = "[COMMONTOOLBAR]\n";
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        s += "buttonid" + n + "=" + std::to_string(buttons[i].id) + "\n";
        s += "buttonshow" + n + "=" + std::to_string(buttons[i].show) + "\n";
        s += "buttonname" + n + "=" + buttons[i].name + "\n";
        s += "buttonnamew" + n + "=" + buttons[i].nameW + "\n";
        if (*buttons[i].nameT)
            s += "buttonnamet" + n + "=" + buttons[i].nameT + "\n";
    }
    return s;
}

class QDToolBarTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        UseProgramTexts();
        CConfig::GetInstance()->m_bDemo = 1;
        frame.Create(nullptr, u"frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1000, 200));
    }
    void TearDown() override {
        if (frame.m_hWnd)
            frame.DestroyWindow();
        ProgramFolderFixture::TearDown();
    }
    void WriteButtons(const std::vector<Button>& buttons) { WriteFile("config/qdsvrdemo.ini", Section(buttons)); }
    std::vector<UINT> Visible(const CQDToolBar& bar) const {
        std::vector<UINT> out;
        for (int i = 0; i < bar.GetCount(); ++i)
            if (!bar.IsButtonHidden(bar.GetItemID(i)))
                out.push_back(bar.GetItemID(i));
        return out;
    }
    CBarFrameWnd& frame = *new CBarFrameWnd; // deletes itself with its window
};

// The list ends at the first id below 1; a button shown 0 is left out; the overflow button comes last.
TEST_F(QDToolBarTest, ButtonsFromTheServerFile) {
    WriteButtons({{101, 1, "一", "One"},
                  {102, 1, "二", "Two"},
                  {103, 0, "三", "Three"},
                  {104, 1, "四", "Four"},
                  {105, 1, "五", "Five"},
                  {0, 1, "", ""},
                  {107, 1, "七", "Seven"}});
    CLangPublic* lang = CLangPublic::GetInstance();
    const int saved = lang->m_nLangType;
    lang->m_nLangType = 0;
    CQDToolBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    lang->m_nLangType = saved;
    EXPECT_EQ(bar.GetIds(), (std::vector<UINT>{101, 102, 104, 105, CQDToolBar::kOverflowCommand}));
    ASSERT_EQ(bar.GetCount(), 5);
    EXPECT_EQ(bar.GetButtonText(0), CString(u"一"));
    EXPECT_EQ(bar.GetButtonText(4), CString());
    EXPECT_EQ(bar.GetSecondCaptions()[2], CString(u"Four"));

    WriteButtons({{0, 1, "一", "One"}, {101, 1, "二", "Two"}});
    bar.LoadButtons();
    EXPECT_EQ(bar.GetCount(), 0); // no button, and no overflow button
}

// Simplified Chinese shows the first names, traditional Chinese its own names where the file gives them (else the
// second names), English the second names; a language switch takes effect through ResetCaptions, as often as it
// comes.
TEST_F(QDToolBarTest, CaptionsFollowTheInterfaceLanguage) {
    WriteButtons({{101, 1, "日线", "Daily", "日線"}, {102, 1, "周线", "Weekly"}});
    CLangPublic* lang = CLangPublic::GetInstance();
    const int saved = lang->m_nLangType;
    CQDToolBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    const struct {
        int language;
        const char16_t* first;
        const char16_t* second;
    } cases[] = {{LANG_SIMPLIFIED_CHINESE, u"日线", u"周线"},
                 {LANG_TRADITIONAL_CHINESE, u"日線", u"Weekly"},
                 {LANG_ENGLISH, u"Daily", u"Weekly"},
                 {LANG_SIMPLIFIED_CHINESE, u"日线", u"周线"},
                 {LANG_TRADITIONAL_CHINESE, u"日線", u"Weekly"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        lang->m_nLangType = c.language;
        CQDToolBar::ResetCaptions();
        EXPECT_EQ(bar.GetButtonText(0), CString(c.first));
        EXPECT_EQ(bar.GetButtonText(1), CString(c.second));
    }
    lang->m_nLangType = saved;
}

// Width rules: up to 225 px nothing changes; above, the budget is the width - 225. Shrinking hides from the first
// button that crosses the budget on; widening shows hidden ones in ascending command order while they fit; the
// overflow button shows exactly while a button is hidden.
TEST_F(QDToolBarTest, FittingHidesAndShowsButtonsByTheBudget) {
    // Bar order 50, 30, 40, 20: ascending command order is not the bar's.
    WriteButtons({{50, 1, "AA", "AA"}, {30, 1, "AA", "AA"}, {40, 1, "AA", "AA"}, {20, 1, "AA", "AA"}});
    CQDToolBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    CClientDC dc(&bar);
    dc.SelectObject(bar.GetFont());
    const int w = dc.GetTextExtent(CString(u"AA")).cx + CToolBar::kListTextGap;
    CRect rc;
    bar.GetItemRect(0, &rc);
    ASSERT_EQ(rc.Width(), w);

    bar.FitToWidth(225 + 2 + 2 * w + CQDToolBar::kOverflowWidth); // room for two
    EXPECT_EQ(Visible(bar), (std::vector<UINT>{50, 30, CQDToolBar::kOverflowCommand}));
    EXPECT_TRUE(bar.HasOverflow());
    EXPECT_EQ(bar.GetOverflow().size(), 2u);

    const std::vector<UINT> before = Visible(bar);
    for (const int width : {225, 200, 114}) {
        bar.FitToWidth(width);
        EXPECT_EQ(Visible(bar), before) << width;
    }
    bar.FitToWidth(300);
    EXPECT_EQ(bar.GetBudget(), 75);
    bar.FitToWidth(1000);
    EXPECT_EQ(Visible(bar), (std::vector<UINT>{50, 30, 40, 20}));
    EXPECT_FALSE(bar.HasOverflow());

    bar.FitToWidth(225 + 2 + 2 * w + CQDToolBar::kOverflowWidth);
    EXPECT_EQ(Visible(bar), (std::vector<UINT>{50, 30, CQDToolBar::kOverflowCommand}));
    bar.FitToWidth(225 + 2 + 4 * w + 30 + 2); // one more fits: the lowest command, 20, comes back first
    EXPECT_EQ(Visible(bar), (std::vector<UINT>{50, 30, 20, CQDToolBar::kOverflowCommand}));

    CMenu menu;
    menu.CreatePopupMenu();
    bar.FitToWidth(225 + 2 + w + CQDToolBar::kOverflowWidth); // room for one
    EXPECT_EQ(Visible(bar), (std::vector<UINT>{50, CQDToolBar::kOverflowCommand}));
    bar.BuildOverflowMenu(menu);
    ASSERT_EQ(menu.GetMenuItemCount(), 3);
    EXPECT_EQ(menu.GetMenuItemID(0), 20u);
    EXPECT_EQ(menu.GetMenuItemID(1), 30u);
    EXPECT_EQ(menu.GetMenuItemID(2), 40u);
}

TEST_F(QDToolBarTest, CurrentCommandAndThePeriodTable) {
    std::vector<Button> buttons;
    for (int i = 0; i < 17; ++i)
        buttons.push_back({1000 + i, 1, "B", "B"});
    WriteButtons(buttons);
    CQDToolBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    EXPECT_EQ(bar.GetCurrentIndex(), 15);
    CQDToolBar::SetCurrentCommand(1012);
    EXPECT_EQ(bar.GetCurrentIndex(), 12);
    CQDToolBar::SetCurrentCommand(77); // no such button
    EXPECT_EQ(bar.GetCurrentIndex(), -1);
    CQDToolBar::SetCurrentCommand(1003);
    // A release over buttons 12 to 17 makes them current; the saved index brings the command's back.
    CRect rc;
    bar.GetItemRect(13, &rc);
    if (!rc.IsRectEmpty()) {
        bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rc.CenterPoint().x, rc.CenterPoint().y));
        bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(rc.CenterPoint().x, rc.CenterPoint().y));
        EXPECT_EQ(bar.GetCurrentIndex(), 13);
    }
    CQDToolBar::RestoreCurrentCommand();
    EXPECT_EQ(bar.GetCurrentIndex(), 3);

    struct Row {
        int period;
        BOOL found;
        int index;
        UINT command;
    };
    const Row rows[] = {{1, TRUE, 11, 32889}, {2, TRUE, 12, 32888}, {3, TRUE, 13, 32892},  {4, TRUE, 14, 32896},
                        {5, TRUE, 15, 32897}, {6, TRUE, 16, 32898}, {7, TRUE, 9, 32891},   {15, TRUE, 9, 32891},
                        {16, TRUE, 9, 32891}, {17, TRUE, 9, 32891}, {35, TRUE, 10, 32890}, {8, FALSE, -1, 0},
                        {25, FALSE, -1, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.period);
        int index = -1;
        UINT command = 0;
        EXPECT_EQ(CQDToolBar::PeriodButton(r.period, index, command), r.found);
        EXPECT_EQ(index, r.index);
        EXPECT_EQ(command, r.command);
    }
}

} // namespace

namespace {

// The whole frame with the shipped tool bar in both themes: the caption, the tool bar's buttons with their pictures
// and captions up to the budget and the overflow button after them, free tool-bar colour beyond, the status bar.
TEST_F(QDToolBarTest, MainWindowPictureInBothThemes) {
    CopyShipped("config/qdsvrdemo.ini");
    ShareProgramFolder("img");
    RegisterResourceImages();
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        CConfig::GetInstance()->m_nStyle = theme;
        CConfig::GetInstance()->m_nSchemeId = theme;
        CColorManager::GetInstance()->m_nTheme = theme;
        auto* main = new CMainFrame; // deletes itself with its window
        ASSERT_TRUE(main->Create(nullptr, u"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1100, 700)));
        main->GetTitleBar().m_wndTopLogo.ApplyColorScheme(theme);
        CQDToolBar::Rebuild();
        main->RecalcLayout();
        PumpFor(30);
        CQDToolBar& bar = main->GetToolBar();
        EXPECT_EQ(bar.GetIds().size(), 18u);
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        ASSERT_TRUE(CaptureWindowPixels(main->m_hWnd, pixels, width, height));
        SaveSnapshot(theme == 1 ? "frame_main_window_light" : "frame_main_window_dark", width, height, pixels.data(),
                     width * 4);
        CRect barRect;
        bar.GetWindowRect(&barRect);
        main->ScreenToClient(&barRect);
        CRect caption;
        main->GetTitleBar().GetWindowRect(&caption);
        main->ScreenToClient(&caption);
        EXPECT_EQ(barRect.top, caption.bottom);
        auto at = [&](int x, int y) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        };
        const COLORREF back = CColorManager::GetInstance()->GetColor(9);
        auto inkIn = [&](CRect rc) {
            rc.OffsetRect(barRect.TopLeft());
            int n = 0;
            for (int y = rc.top; y < rc.bottom; ++y)
                for (int x = rc.left; x < rc.right; ++x)
                    n += at(x, y) != back;
            return n;
        };
        EXPECT_TRUE(bar.HasOverflow());
        EXPECT_FALSE(bar.IsButtonHidden(bar.GetItemID(0))); // laid out while the frame was still hidden
        int right = 0;
        for (int i = 0; i < bar.GetCount(); ++i) {
            CRect rc;
            bar.GetItemRect(i, &rc);
            if (rc.IsRectEmpty())
                continue;
            SCOPED_TRACE(i);
            EXPECT_GT(inkIn(CRect(rc.left + 4, rc.top + 5, rc.left + 19, rc.top + 20)), 10); // the picture
            if (bar.GetItemID(i) != CQDToolBar::kOverflowCommand) {
                EXPECT_GT(inkIn(CRect(rc.left + 26, rc.top, rc.right, rc.bottom)), 10); // the caption
            }
            right = std::max<int>(right, rc.right);
        }
        EXPECT_LE(right, bar.GetBudget() + CQDToolBar::kOverflowWidth + 2);
        EXPECT_EQ(inkIn(CRect(right + 1, 0, barRect.Width(), barRect.Height())), 0);
        main->DestroyWindow();
    }
    CConfig::GetInstance()->m_nStyle = 0;
    CConfig::GetInstance()->m_nSchemeId = 0;
    CColorManager::GetInstance()->m_nTheme = 0;
}

} // namespace

namespace {

// The four-chart arrangement's K-line chart shows weekly bars and the tool bar marks the week button; command 33479
// re-issues the command of the active chart host's period row (the next period) and marks that row's button.
TEST_F(QDToolBarTest, FourChartsMarkTheWeekAndThePeriodCommandStepsThePeriod) {
    CopyShipped("config/qdsvrdemo.ini");
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CMainView);
    auto* main = new CMainFrame; // deletes itself with its window
    ASSERT_TRUE(
        main->Create(nullptr, u"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1400, 800), nullptr, &context));
    const HWND hMain = main->m_hWnd;
    CWinApp app;
    app.m_pMainWnd = main; // the tool bar tells the main window's view
    CMainView* view = main->GetMainView();
    ASSERT_NE(view, nullptr);
    CQDToolBar& bar = main->GetToolBar();
    const int week = bar.CommandToIndex(32897);
    ASSERT_EQ(week, 15);

    // Without an active chart host the command changes nothing.
    IBusinessWnd::SetActiveBusinessWnd(nullptr);
    CQDToolBar::SetCurrentCommand(32891);
    main->SendMessage(WM_COMMAND, CQDToolBar::kPeriodCommand, 0);
    EXPECT_EQ(bar.GetCurrentIndex(), 9);

    CBusinessWndTree& tree = view->GetTree();
    CKLineView* chart = tree.CreateKLineView(0, FALSE, 0, 1);
    ASSERT_NE(chart, nullptr);
    tree.m_pRoot = chart;
    tree.m_pMainKLineView = chart;
    tree.BuildChartLayout2();
    tree.RecalcLayout(nullptr);
    std::vector<IBusinessWnd*> leaves;
    Leaves(tree.m_pRoot, leaves);
    ASSERT_EQ(leaves.size(), 4u);
    auto* weekly = dynamic_cast<CKLineView*>(leaves[1]);
    ASSERT_NE(weekly, nullptr);
    EXPECT_EQ(weekly->m_nSection, 3);
    EXPECT_EQ(weekly->m_nChartKind, 0);
    EXPECT_EQ(weekly->m_kline.m_nPeriod, PERIOD_WEEK);
    EXPECT_EQ(bar.GetCurrentIndex(), week);
    EXPECT_EQ(view->m_nToolBarIndex, week + 9);

    // Weekly bars: the row of period 6 gives index 16 and the month command, which the chart host carries out.
    IBusinessWnd::SetActiveBusinessWnd(weekly);
    main->SendMessage(WM_COMMAND, CQDToolBar::kPeriodCommand, 0);
    EXPECT_EQ(bar.GetCurrentIndex(), 16);
    EXPECT_EQ(view->m_nToolBarIndex, 16 + 9);
    EXPECT_TRUE(PumpUntil([&] { return weekly->m_kline.m_nPeriod == PERIOD_MONTH; }, 2000));
    EXPECT_EQ(bar.GetCurrentIndex(), bar.CommandToIndex(32898));

    IBusinessWnd::SetActiveBusinessWnd(nullptr);
    view->ClearLayout();
    app.m_pMainWnd = nullptr; // destroying the main window would end the message loop of the tests that follow
    DestroyWindow(hMain);
}

} // namespace
