// The empty pane that 窗口 -> 新建窗口 -> 右 (and 下) adds, chosen from the main menu with the X server's pointer: it
// says what it is and how a chart comes into it, in the main menu's own words of each interface language, drawn in
// words that read on its ground in both skins; a click into it and 窗口 -> K线图 then put a chart there.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ColorManager.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "frame/EmptyPane.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "layout/BusinessWndTree.h"
#include "platform/Encoding.h"
#include "support/Contrast.h"
#include "support/DemoLogin.h"
#include "support/DrawnWord.h"
#include "support/Pump.h"
#include "support/XDisplay.h"
#include "ui/skin/SongFont.h"

namespace empty_pane_hint {
namespace {

using namespace demo_login;

constexpr UINT kFirstLanguageItem = 32860;
constexpr UINT kOneChartCommand = 8006;
constexpr int kWindowPopup = 1;
constexpr UINT kNewRightCommand = 33420;  // 窗口 -> 新建窗口 -> 右
constexpr UINT kNewBottomCommand = 33419; // 窗口 -> 新建窗口 -> 下
constexpr UINT kKLineCommand = 33233;     // 窗口 -> K线图

struct Words {
    const char* title;
    const char* way;
};
constexpr Words kWords[] = {
    {"空白窗口", "点击此处，再选 窗口 → K线图，放入图表"},
    {"空白視窗", "點擊此處，再選 視窗 → K線圖，放入圖表"},
    {"Empty pane", "Click here, then choose Window → K-line Chart to put a chart here"},
};

std::vector<IBusinessWnd*> EmptyPanes(CMainFrame* frame) {
    std::vector<IBusinessWnd*> empty;
    CBusinessWndTree::CollectWndsOfType(frame->GetMainView()->GetRoot(), 0, empty);
    return empty;
}

class EmptyPaneHintOnX : public DemoLoginFixture {
protected:
    // The title line as the pane lays it out: its box in the pane's client area.
    static CRect TitleBox(const CRect& client, CFont& titleFont, CFont& wayFont, const CString& title,
                          const CString& way) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CFont* old = dc.SelectObject(&titleFont);
        const int titleHeight = dc.GetTextExtent(title).cy;
        dc.SelectObject(&wayFont);
        const int wayHeight = dc.GetTextExtent(way).cy;
        dc.SelectObject(old);
        CRect area(client);
        area.DeflateRect(8, 8);
        const int top = area.top + (area.Height() - titleHeight - 6 - wayHeight) / 2;
        return CRect(area.left, top, area.right, top + titleHeight);
    }
    // The pane's hint in each language and both skins: the words, drawn and readable.
    void ExpectTheHint(IBusinessWnd* pane, const std::string& name) {
        CFont titleFont, wayFont;
        CreateSongFont(titleFont, -16, FW_BOLD, GB2312_CHARSET);
        CreateSongFont(wayFont, -13, FW_NORMAL, GB2312_CHARSET);
        for (const int theme : {0, 1}) {
            CUserUsageHabit::GetInstance()->m_nTheme = theme;
            m_frame->ApplyUserTheme();
            ASSERT_TRUE(PumpUntil([&] { return CColorManager::GetInstance()->m_nTheme == theme; }, 3000));
            for (const int lang : {2, 1, 0}) {
                SCOPED_TRACE(name + ", skin " + std::to_string(theme) + ", language " + std::to_string(lang));
                ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kFirstLanguageItem + static_cast<UINT>(lang)));
                ASSERT_TRUE(PumpUntil([&] { return CLangPublic::GetInstance()->m_nLangType == lang; }, 5000));
                PumpFor(500);
                const CString title = CEmptyPane::HintTitle();
                const CString way = CEmptyPane::HintWay(m_frame->GetMainView()->GetMainMenu());
                EXPECT_EQ(CStringToUtf8(title), kWords[lang].title);
                EXPECT_EQ(CStringToUtf8(way), kWords[lang].way);
                const Picture shown = Capture(pane->m_hWnd, name + "-" + std::to_string(theme) + std::to_string(lang));
                CRect client;
                pane->GetClientRect(&client);
                const CRect box = TitleBox(client, titleFont, wayFont, title, way);
                const COLORREF ink = CColorManager::GetInstance()->GetColor(112);
                EXPECT_EQ(PixelsUnlikeWord(shown, box, title, &titleFont, ink,
                                           DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS),
                          0)
                    << "the pane does not show " << kWords[lang].title;
                const CRect hint(box.left, box.top, box.right, box.bottom + 30);
                EXPECT_GE(Contrast::OfText(shown, hint), Contrast::kFigure) << "the hint reads faintly";
                EXPECT_GE(Contrast::Ratio(ink, Contrast::BackgroundIn(shown, hint)), Contrast::kFigure);
            }
        }
    }
};

} // namespace

TEST_F(EmptyPaneHintOnX, AnEmptyPaneSaysHowAChartComesIntoIt) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(LogInAndWaitForDictionary());
    ChartViews(m_frame).front()->SendMessage(WM_COMMAND, kOneChartCommand, 0);
    ASSERT_TRUE(PumpUntil([&] { return ChartViews(m_frame).size() == 1; }, 5000));
    PumpFor(500);
    for (const UINT command : {kNewRightCommand, kNewBottomCommand}) {
        const std::string name = command == kNewRightCommand ? "empty-pane-right" : "empty-pane-bottom";
        SCOPED_TRACE(name);
        const std::size_t charts = ChartViews(m_frame).size();
        ASSERT_TRUE(ChooseFromMenuBar(m_frame, kWindowPopup, command)) << "no such item in 窗口 -> 新建窗口";
        ASSERT_TRUE(PumpUntil([&] { return EmptyPanes(m_frame).size() == 1; }, 5000)) << "no empty pane came";
        PumpFor(500);
        IBusinessWnd* pane = EmptyPanes(m_frame).front();
        ASSERT_NO_FATAL_FAILURE(ExpectTheHint(pane, name));

        // What the hint says: a click into the pane, then 窗口 -> K线图.
        CRect rc;
        pane->GetWindowRect(&rc);
        ASSERT_TRUE(xdisplay::ClickWithThePointer(rc.CenterPoint()));
        ASSERT_TRUE(PumpUntil([&] { return IBusinessWnd::GetActiveBusinessWnd() == pane; }, 3000));
        ASSERT_TRUE(ChooseFromMenuBar(m_frame, kWindowPopup, kKLineCommand));
        EXPECT_TRUE(
            PumpUntil([&] { return ChartViews(m_frame).size() == charts + 1 && EmptyPanes(m_frame).empty(); }, 5000))
            << "K线图 put no chart into the empty pane";
        PumpFor(500);
    }
}

} // namespace empty_pane_hint
