// A saved page, as a trader meets it with the X server's own pointer and keyboard (xdotool, on an X server of the
// test's own) against a tessera-server of the test's own: two charts, the left one at 13 minutes with BOLL and RSI,
// the right one at 7 minutes with MTM (custom periods, from the period box's "自定义" window); System -> Save Page,
// the name typed at once (the name box has the keys as the window opens) and Enter; then everything changed (the
// indicators removed, the left chart to the time-share, the right to 5 minutes, other products); the page chosen
// again from the charts' saved-pages menu brings each chart back with its product, kind, period, its period box's
// words and its indicators. A second save with Enter on the empty name: the box that says so, and the name typed
// after it goes into the name box.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "charts/host/KLineView.h"
#include "charts/kline/CustomPeriodDlg.h"
#include "charts/kline/KLineWnd.h"
#include "core/LangPublic.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "frame/PageManage.h"
#include "frame/QDToolBar.h"
#include "marketdata/KLineData.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/WhenModal.h"
#include "support/XDisplay.h"
#include "ui/skin/DlgMessage.h"

namespace saved_page {
namespace {

using namespace demo_login;

constexpr UINT kTwoChartsCommand = 8007; // the chart host's chart mode 1: two charts
constexpr UINT kSavePageCommand = 33205;
constexpr UINT kCustomPeriodCommand = 32899; // the period box's "自定义"
constexpr UINT kFiveButton = 32890;          // "5分钟"
constexpr UINT kTextNameEmpty = 4742;        // "页面名称不能为空"
constexpr UINT kTextMinutes = 7485;          // "分钟" of a period box
constexpr char kPageName[] = "two charts";
constexpr char kSecondPageName[] = "after the box";

// While it lives: answers System -> Save Page with the X keyboard only, as a trader who starts typing at once does:
// the page name and Enter; or, with bEmptyFirst, Enter on the empty name first, Enter on the box that refuses it,
// then the name and Enter. Every skinned box is answered with Enter and its words kept.
class SavePageAnswer : public CWnd {
public:
    SavePageAnswer(std::string name, bool bEmptyFirst) : m_name(std::move(name)), m_bEmptyFirst(bEmptyFirst) {
        CreateEx(0, nullptr, u"save-page answer", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 50);
    }
    ~SavePageAnswer() override {
        if (m_hWnd)
            DestroyWindow();
    }
    bool typed = false;
    std::vector<CString> boxes;

protected:
    // Keys are sent and the handler returns: what they open runs in the program's own loops, not in this timer.
    void OnTimer(UINT_PTR) override {
        CWnd* active = CWnd::GetActiveWindow();
        if (auto* box = dynamic_cast<CDlgMessage*>(active)) {
            if (box->m_hWnd != m_hLastBox && Settled(box->m_hWnd)) {
                m_hLastBox = box->m_hWnd;
                boxes.push_back(box->m_strMessage);
                xdisplay::Xdotool("key Return");
            }
            return;
        }
        auto* dlg = dynamic_cast<CPageManage*>(active);
        if (!dlg || typed || !Settled(dlg->m_hWnd))
            return;
        if (m_bEmptyFirst && boxes.empty()) {
            if (!m_bEmptySent)
                xdisplay::Xdotool("key Return");
            m_bEmptySent = true;
            return;
        }
        typed = true;
        xdisplay::Xdotool("type --delay 20 '" + m_name + "'");
        xdisplay::Xdotool("key Return");
    }

private:
    // The window has been the active one for a moment (what it fills from posted messages comes first).
    bool Settled(HWND hWnd) {
        if (hWnd != m_hSeen) {
            m_hSeen = hWnd;
            m_dwSeen = GetTickCount();
        }
        return GetTickCount() - m_dwSeen >= 300;
    }
    std::string m_name;
    bool m_bEmptyFirst;
    bool m_bEmptySent = false;
    HWND m_hSeen = nullptr;
    DWORD m_dwSeen = 0;
    HWND m_hLastBox = nullptr;
};

struct ChartState {
    int code = 0;
    int kind = 0;
    int period = 0;
    int minutes = 0; // a custom period's count of minutes
    std::string periodBox;
    std::vector<std::string> main;
    std::vector<std::string> sub;
};

std::vector<std::string> Names(const std::vector<std::unique_ptr<CIndicatorSeries>>& list) {
    std::vector<std::string> out;
    for (const auto& s : list)
        out.push_back(CStringToUtf8(s->m_strName));
    std::sort(out.begin(), out.end());
    return out;
}

ChartState StateOf(CKLineView* chart) {
    CString periodBox;
    chart->m_title.m_period.button.GetWindowText(periodBox);
    return ChartState{chart->m_nCodeId,
                      chart->GetChartKind(),
                      chart->m_kline.m_nPeriod,
                      chart->m_kline.m_nCustomMinutes,
                      CStringToUtf8(periodBox),
                      Names(chart->m_kline.m_mainSeries),
                      Names(chart->m_kline.m_subSeries)};
}

std::string Describe(const ChartState& s) {
    std::string text = "code " + std::to_string(s.code) + ", kind " + std::to_string(s.kind) + ", period " +
                       std::to_string(s.period) + " (" + std::to_string(s.minutes) + " minutes, box \"" + s.periodBox +
                       "\"), main [";
    for (const auto& n : s.main)
        text += n + " ";
    text += "], sub [";
    for (const auto& n : s.sub)
        text += n + " ";
    return text + "]";
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

class SavedPageOnX : public DemoLoginFixture {
protected:
    // The chart takes a period from the tool bar after a click into it, as a trader picks one.
    void PickPeriod(CKLineView* chart, UINT button, int period) {
        ClickIntoChart(chart);
        ClickToolBarButton(button);
        EXPECT_TRUE(PumpUntil([&] { return chart->GetChartKind() == 0 && chart->m_kline.m_nPeriod == period; }, 5000))
            << Describe(StateOf(chart));
    }
    // A custom period of n minutes from the period box's "自定义" window: the number typed over its 10, Enter.
    void PickCustomMinutes(CKLineView* chart, int minutes) {
        ClickIntoChart(chart);
        WhenModal<CRenYiZhouqi> script([&](CRenYiZhouqi& dlg) {
            CRect rc;
            dlg.GetDlgItem(CRenYiZhouqi::IDC_NUMBER)->GetWindowRect(&rc);
            xdisplay::ClickWithThePointer(rc.CenterPoint());
            xdisplay::Xdotool("key ctrl+a type '" + std::to_string(minutes) + "'");
            xdisplay::Xdotool("key Return");
            PumpUntil([&] { return !dlg.IsWindowVisible(); }, 3000);
        });
        chart->SendMessage(WM_COMMAND, kCustomPeriodCommand, 0);
        EXPECT_EQ(script.runs, 1);
        EXPECT_TRUE(PumpUntil(
            [&] {
                return chart->GetChartKind() == 0 && chart->m_kline.m_nPeriod == PERIOD_NMINUTES &&
                       chart->m_kline.m_nCustomMinutes == minutes;
            },
            5000))
            << Describe(StateOf(chart));
    }
    // System -> Save Page answered by the keys alone; true when the page manager closed.
    bool SavePage(SavePageAnswer& answer) {
        if (!ChooseFromSystemMenu(m_frame, kSavePageCommand))
            return false;
        const bool closed =
            PumpUntil([&] { return answer.typed && !dynamic_cast<CPageManage*>(CWnd::GetActiveWindow()); }, 15000);
        if (auto* dlg = dynamic_cast<CPageManage*>(CWnd::GetActiveWindow()))
            dlg->PostMessage(WM_COMMAND, IDCANCEL, 0); // the keys went elsewhere: the test must not hang on it
        PumpFor(300);
        return closed;
    }
    int PageIndex(const char* name) const {
        const CLayoutInfoList& pages = m_frame->GetMainView()->GetPageList();
        for (std::size_t i = 0; i < pages.size(); ++i)
            if (pages[i].strName == CString(name))
                return static_cast<int>(i);
        return -1;
    }
    // The two charts, left first.
    std::pair<CKLineView*, CKLineView*> LeftAndRight() {
        std::vector<CKLineView*> charts = ChartViews(m_frame);
        if (charts.size() != 2)
            return {nullptr, nullptr};
        CRect first, second;
        charts[0]->GetWindowRect(&first);
        charts[1]->GetWindowRect(&second);
        return first.left <= second.left ? std::make_pair(charts[0], charts[1]) : std::make_pair(charts[1], charts[0]);
    }
};

} // namespace

TEST_F(SavedPageOnX, APageSavedFromTheMenuComesBackAsSaved) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    CMainView* view = m_frame->GetMainView();
    std::vector<CKLineView*> charts = ChartViews(m_frame);
    ASSERT_FALSE(charts.empty());
    charts.front()->SendMessage(WM_COMMAND, kTwoChartsCommand, 0);
    ASSERT_TRUE(PumpUntil([&] { return ChartViews(m_frame).size() == 2; }, 5000)) << "no second chart";
    PumpFor(500);
    auto [left, right] = LeftAndRight();
    ASSERT_NE(left, nullptr);

    // Left: 13 minutes with BOLL and RSI; right: 7 minutes with MTM, another product.
    PickCustomMinutes(left, 13);
    left->SelectIndicatorByName(u"BOLL");
    left->SelectIndicatorByName(u"RSI");
    const int leftCode = left->m_nCodeId;
    ClickIntoChart(right);
    const int rightCode = ClickRowOfAnotherProduct(m_frame, leftCode);
    if (right->m_nCodeId != rightCode || left->m_nCodeId != leftCode) {
        // Linked charts both follow the list: the chart's own product choice sets them apart.
        left->SelectProduct(leftCode, nullptr);
        right->SelectProduct(rightCode, nullptr);
    }
    PickCustomMinutes(right, 7);
    right->SelectIndicatorByName(u"MTM");
    PumpFor(300);
    const ChartState savedLeft = StateOf(left), savedRight = StateOf(right);
    ASSERT_TRUE(Contains(savedLeft.main, "BOLL")) << Describe(savedLeft);
    ASSERT_TRUE(Contains(savedLeft.sub, "RSI")) << Describe(savedLeft);
    ASSERT_TRUE(Contains(savedRight.sub, "MTM")) << Describe(savedRight);
    // "13分钟" in the interface's words.
    const std::string minutesWord = CStringToUtf8(LoadResText(kTextMinutes));
    ASSERT_EQ(savedLeft.periodBox, "13" + minutesWord) << Describe(savedLeft);
    ASSERT_EQ(savedRight.periodBox, "7" + minutesWord) << Describe(savedRight);
    ASSERT_NE(savedLeft.code, savedRight.code);

    // System -> Save Page: the name typed as the window opens, Enter.
    {
        SavePageAnswer answer(kPageName, false);
        EXPECT_TRUE(SavePage(answer)) << "the page manager stayed open";
        EXPECT_TRUE(answer.boxes.empty()) << CStringToUtf8(answer.boxes.front());
    }
    const int page = PageIndex(kPageName);
    ASSERT_GE(page, 0) << "the page was not saved";

    // The indicators removed: BOLL from the left chart, RSI and MTM replaced in their panes.
    left->m_kline.RemoveMainIndicator(u"BOLL");
    left->SelectIndicatorByName(u"KDJ");
    right->SelectIndicatorByName(u"KDJ");
    ASSERT_FALSE(Contains(StateOf(left).main, "BOLL")) << Describe(StateOf(left));
    ASSERT_FALSE(Contains(StateOf(left).sub, "RSI")) << Describe(StateOf(left));
    ASSERT_FALSE(Contains(StateOf(right).sub, "MTM")) << Describe(StateOf(right));

    // Everything changed: the left chart to the time-share, the right to 5 minutes, other products.
    ClickIntoChart(left);
    ClickRowOfAnotherProduct(m_frame, savedLeft.code);
    left->SwitchChart(1);
    ASSERT_EQ(left->GetChartKind(), 1);
    PickPeriod(right, kFiveButton, PERIOD_MIN5);
    ClickRowOfAnotherProduct(m_frame, savedRight.code);
    PumpFor(300);

    // The page chosen again from a chart's saved-pages menu: each chart comes back as saved.
    auto [host, other] = LeftAndRight();
    ASSERT_NE(host, nullptr);
    host->SendMessage(WM_COMMAND, CMainView::kFirstPageMenuCommand + static_cast<UINT>(PageIndex(kPageName)), 0);
    ASSERT_TRUE(PumpUntil([&] { return view->m_strPageName == CString(kPageName); }, 5000));
    PumpFor(1500);
    auto [againLeft, againRight] = LeftAndRight();
    ASSERT_NE(againLeft, nullptr) << "the page did not come back with two charts";
    for (const auto& [chart, saved] : {std::make_pair(againLeft, savedLeft), std::make_pair(againRight, savedRight)}) {
        const ChartState shown = StateOf(chart);
        SCOPED_TRACE(Describe(saved));
        EXPECT_EQ(shown.code, saved.code) << Describe(shown);
        EXPECT_EQ(shown.kind, 0) << Describe(shown);
        EXPECT_EQ(shown.period, saved.period) << Describe(shown);
        EXPECT_EQ(shown.minutes, saved.minutes) << Describe(shown);
        EXPECT_EQ(shown.periodBox, saved.periodBox) << Describe(shown);
        EXPECT_EQ(shown.main, saved.main) << Describe(shown);
        EXPECT_EQ(shown.sub, saved.sub) << Describe(shown);
    }
    Capture(m_frame->m_hWnd, "saved-page-again");

    // Enter on the empty name: the box says so; the name typed after it is the page's.
    {
        SavePageAnswer answer(kSecondPageName, true);
        EXPECT_TRUE(SavePage(answer)) << "the page manager stayed open";
        ASSERT_FALSE(answer.boxes.empty());
        EXPECT_EQ(answer.boxes.front(), LoadResText(kTextNameEmpty));
        EXPECT_EQ(answer.boxes.size(), 1u) << CStringToUtf8(answer.boxes.back());
    }
    EXPECT_GE(PageIndex(kSecondPageName), 0) << "the name typed after the box was not saved";
}

} // namespace saved_page
