// The chart host of the start-up page against a tessera-server of the test's own: after login it shows the first
// product's K-line chart with the market server's bars, a new price of the server moves the last bar, Enter steps
// through the time-share, tick and K-line charts, the title bar's period drop-down takes it to 15 minutes, and the
// page saved with a price-pane indicator and a drawn line comes back with them when the page is shown again at
// start-up.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "charts/drawing/DrawLineObject.h"
#include "charts/host/KLineView.h"
#include "charts/kline/KLineWnd.h"
#include "core/Config.h"
#include "localdb/RudevaVidov.h"
#include "marketdata/Data.h"
#include "tradedata/TradeData.h"
#include "support/DemoLogin.h"
#include "support/DemoServer.h"
#include "support/Pump.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"

namespace {

using namespace demo_login;

constexpr int kPeriod15Minutes = 2;
constexpr int kTitle15Minutes = 4; // the period drop-down's command of 15 minutes
constexpr int kUserDbVersionBlob = 105;

class ChartHostPageEndToEnd : public DemoLoginFixture {
protected:
    CKLineView* MainChartHost() {
        std::vector<IBusinessWnd*> charts;
        CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), 2, charts);
        return charts.empty() ? nullptr : dynamic_cast<CKLineView*>(charts.front());
    }
    static bool HasBars(CKLineView* view) { return view->m_kline.m_bData && view->m_kline.m_bars.nVisible > 0; }
    static float LastClose(CKLineView* view) {
        const BarWindow& bars = view->m_kline.m_bars;
        return bars.nVisible > 0 ? bars.rows[static_cast<std::size_t>(bars.nFirstVisible + bars.nVisible - 1)].m_fClose
                                 : 0.0f;
    }
    static bool HasSeries(const std::vector<std::unique_ptr<CIndicatorSeries>>& list, const char16_t* name) {
        for (const auto& s : list)
            if (s->m_strName == CString(name))
                return true;
        return false;
    }
};

} // namespace

TEST_F(ChartHostPageEndToEnd, TheDefaultPageChartFollowsTheServerAndComesBackWithItsPage) {
    // A returning user: the database an earlier session left (of the current version) is kept at login, so the
    // pages saved now are there for the next start.
    CRudevaVidov* db = CRudevaVidov::GetInstance();
    ASSERT_EQ(db->OpenDb(CString(kAccount)), 1);
    const std::vector<unsigned char> version = IntToBlob(CONFIG_USER_DB_VERSION);
    ASSERT_EQ(db->SavUserConfigParamBlobInfo(kUserDbVersionBlob, version.data(), static_cast<int>(version.size())), 1);
    db->CloseDb();
    LogInAsUser();
    if (HasFatalFailure())
        return;
    CMainView* mainView = m_frame->GetMainView();
    ASSERT_NO_FATAL_FAILURE(MainWindowAtASmallScreensSize());
    ASSERT_NE(mainView, nullptr);
    CKLineView* view = MainChartHost();
    ASSERT_NE(view, nullptr);

    // Once the dictionary is in, the quote list shows its first row's product in the charts that have none; the
    // test then takes gold on the chart itself.
    ASSERT_TRUE(PumpUntil([] { return CTradeData::GetInstance()->IsMarketDictionaryReady(); }, 10000));
    PumpFor(200);
    view->SelectProduct(kGoldCode, nullptr);

    // Gold's K-line chart with the server's bars.
    EXPECT_EQ(view->GetChartKind(), 0);
    EXPECT_EQ(view->m_nCodeId, kGoldCode);
    ASSERT_TRUE(PumpUntil([&] { return HasBars(view); }, 20000)) << "no bars for " << view->m_kline.m_nId;

    // A new price of the server becomes the last bar's close.
    Json::Value ask;
    ask["symbol"] = "XAUUSD";
    const double bid = m_server.Hook("price", ask)["bid"].asDouble() + 7.5;
    ask["bid"] = bid;
    ASSERT_TRUE(m_server.Hook("price", ask)["ok"].asBool());
    Json::Value step;
    step["advance_ms"] = 65000;
    ASSERT_TRUE(m_server.Hook("clock", step)["ok"].asBool());
    EXPECT_TRUE(PumpUntil(
        [&] {
            CData::GetInstance()->m_market.FlushChangedQuotes();
            return std::fabs(LastClose(view) - bid) < 0.5;
        },
        20000))
        << "the last bar closes at " << LastClose(view) << ", the server's price is " << bid;

    // Enter: time-share with the server's minutes, tick chart, back to the K-line chart.
    const int kinds[] = {1, 2, 0};
    for (int kind : kinds) {
        SCOPED_TRACE(kind);
        view->m_screen.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
        EXPECT_EQ(view->GetChartKind(), kind);
        if (kind == 1) {
            EXPECT_TRUE(PumpUntil([&] { return view->m_fenshi.m_nDayCount > 0; }, 20000));
        } else if (kind == 2) {
            EXPECT_TRUE(PumpUntil([&] { return view->m_tick.m_ticks.nVisible > 0; }, 20000));
        }
    }

    // 15 minutes from the title bar's period drop-down, with the server's bars of that period.
    view->m_title.OnButtonClick(kTitle15Minutes);
    EXPECT_EQ(view->m_kline.m_nPeriod, kPeriod15Minutes);
    ASSERT_TRUE(PumpUntil([&] { return HasBars(view); }, 20000));

    // An indicator and a drawn line, then the page saved as the default one.
    view->SelectIndicatorByName(u"BOLL");
    ASSERT_TRUE(HasSeries(view->m_kline.m_mainSeries, u"BOLL"));
    auto line = std::make_unique<CDrawLineObject>();
    line->m_nToolType = 1;
    const BarWindow& bars = view->m_kline.m_bars;
    const DWORD t = bars.rows[static_cast<std::size_t>(bars.nFirstVisible)].m_dwTime;
    line->m_begin = DrawAnchor{t, 0.0, LastClose(view)};
    line->m_end = DrawAnchor{t + 3600, 0.5, LastClose(view) + 5.0f};
    view->m_klineLayers[0].Append(std::move(line));
    view->m_klineLayers[0].SaveDrawLines(); // as a finished drawing is: the line is its file's
    int size = 0;
    ASSERT_NE(mainView->SaveLayout(u"e2e chart page", 0, 1, &size), 0);
    ASSERT_GT(size, 0);

    // The page shown again as at start-up: the chart host comes back with its kind, period and indicator, and shows
    // the line its drawing file holds.
    mainView->LoadPageList();
    mainView->ClearLayout();
    mainView->LoadStartupPage();
    CKLineView* again = MainChartHost();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_nCodeId, kGoldCode);
    EXPECT_EQ(again->GetChartKind(), 0);
    EXPECT_EQ(again->m_kline.m_nPeriod, kPeriod15Minutes);
    EXPECT_TRUE(HasSeries(again->m_kline.m_mainSeries, u"BOLL"));
    EXPECT_EQ(again->m_klineLayers[0].GetCount(), 1);
    EXPECT_TRUE(PumpUntil([&] { return HasBars(again); }, 20000));
    const Picture picture = Capture(m_frame->m_hWnd, "e2e-chart-host-page");
    const CRect chart = RectIn(&again->m_screen, m_frame);
    const COLORREF background = picture.At(chart.left + chart.Width() / 2, chart.bottom - 40);
    EXPECT_GT(picture.InkIn(CRect(chart.left + 10, chart.top + 60, chart.right - 100, chart.bottom - 60),
                                     background),
              200);
}
