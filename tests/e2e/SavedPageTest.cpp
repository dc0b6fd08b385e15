// A saved page, as a trader meets it with the X server's own pointer and keyboard (xdotool, on an X server of the
// test's own) against a tessera-server of the test's own: two charts, the left one at 15 minutes with BOLL and RSI,
// the right one at 60 minutes with MTM; System -> Save Page, the name typed and Enter; then everything changed (the
// left chart to the time-share, the right to 5 minutes, indicators gone, other products); the page chosen again
// from the charts' saved-pages menu brings each chart back with its product, kind, period and indicators.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "charts/host/KLineView.h"
#include "charts/kline/KLineWnd.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "frame/PageManage.h"
#include "frame/QDToolBar.h"
#include "marketdata/KLineData.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/XDisplay.h"

namespace saved_page {
namespace {

using namespace demo_login;

constexpr UINT kTwoChartsCommand = 8007; // the chart host's chart mode 1: two charts
constexpr UINT kSavePageCommand = 33205;
constexpr UINT kHourButton = 32892;    // "60分钟"
constexpr UINT kQuarterButton = 32889; // "15分钟"
constexpr UINT kFiveButton = 32890;    // "5分钟"
constexpr char kPageName[] = "two charts";

// While it lives: when the page manager comes, types the page name into it with the X keyboard and presses Enter.
class SavePageAnswer : public CWnd {
public:
    SavePageAnswer() {
        CreateEx(0, nullptr, u"save-page answer", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 50);
    }
    ~SavePageAnswer() override {
        if (m_hWnd)
            DestroyWindow();
    }
    int answered = 0;

protected:
    void OnTimer(UINT_PTR) override {
        auto* dlg = dynamic_cast<CPageManage*>(CWnd::GetActiveWindow());
        if (!dlg || answered)
            return;
        ++answered;
        CWnd* edit = dlg->GetDlgItem(CPageManage::IDC_PAGE_NAME);
        CRect rc;
        edit->GetWindowRect(&rc);
        xdisplay::ClickWithThePointer(rc.CenterPoint());
        xdisplay::Xdotool(std::string("key ctrl+a type --delay 20 '") + kPageName + "'");
        xdisplay::Xdotool("key Return");
    }
};

struct ChartState {
    int code = 0;
    int kind = 0;
    int period = 0;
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
    return ChartState{chart->m_nCodeId, chart->GetChartKind(), chart->m_kline.m_nPeriod,
                      Names(chart->m_kline.m_mainSeries), Names(chart->m_kline.m_subSeries)};
}

std::string Describe(const ChartState& s) {
    std::string text = "code " + std::to_string(s.code) + ", kind " + std::to_string(s.kind) + ", period " +
                       std::to_string(s.period) + ", main [";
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

    // Left: 15 minutes with BOLL and RSI; right: 60 minutes with MTM, another product.
    PickPeriod(left, kQuarterButton, PERIOD_MIN15);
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
    PickPeriod(right, kHourButton, PERIOD_MIN60);
    right->SelectIndicatorByName(u"MTM");
    PumpFor(300);
    const ChartState savedLeft = StateOf(left), savedRight = StateOf(right);
    ASSERT_TRUE(Contains(savedLeft.main, "BOLL")) << Describe(savedLeft);
    ASSERT_TRUE(Contains(savedLeft.sub, "RSI")) << Describe(savedLeft);
    ASSERT_TRUE(Contains(savedRight.sub, "MTM")) << Describe(savedRight);
    ASSERT_NE(savedLeft.code, savedRight.code);

    // System -> Save Page: the name typed, Enter.
    {
        SavePageAnswer answer;
        ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kSavePageCommand));
        ASSERT_TRUE(PumpUntil(
            [&] { return answer.answered > 0 && !dynamic_cast<CPageManage*>(CWnd::GetActiveWindow()); }, 10000));
    }
    int page = -1;
    for (std::size_t i = 0; i < view->GetPageList().size(); ++i)
        if (view->GetPageList()[i].strName == CString(kPageName))
            page = static_cast<int>(i);
    ASSERT_GE(page, 0) << "the page was not saved";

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
    host->SendMessage(WM_COMMAND, CMainView::kFirstPageMenuCommand + static_cast<UINT>(page), 0);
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
        EXPECT_EQ(shown.main, saved.main) << Describe(shown);
        EXPECT_EQ(shown.sub, saved.sub) << Describe(shown);
    }
    Capture(m_frame->m_hWnd, "saved-page-again");
}

} // namespace saved_page
