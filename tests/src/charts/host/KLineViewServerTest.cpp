// The chart host against a tessera-server of the test's own: the feed logs in to the market server, the view shows
// gold and its time-share chart gets today's minutes up to the platform's clock, growing with the pushed quotes;
// Enter moves on to the tick chart with the platform's ticks.

#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "marketdata/MarketTime.h"
#include "src/marketdata/FeedFixture.h"
#include "src/marketdata/ServerFeedFixture.h"

namespace {

constexpr int kGold = 3223601; // XAUUSD

class HostServerTest : public ServerFeedTest {
protected:
    ProgramFolderLock m_lock; // the view reads the configuration and the user settings of the program folder
    void SetUp() override {
        ServerFeedTest::SetUp();
        hosttest::ResetUserSettings();
        hosttest::SetHostFlags(0, 0, 1, 1);
        CKLineView::s_nLastClosedProduct = 0;
        CKLineView::s_nLastClosedPeriod = 0;
    }
    void TearDown() override {
        hosttest::SetHostFlags(1, 0, 1, 1);
        CKLineView::s_nLastClosedProduct = 0;
        CKLineView::s_nLastClosedPeriod = 0;
        ServerFeedTest::TearDown();
    }
    // The platform's clock in seconds.
    std::int64_t PlatformNow() {
        const Json::Value answer = m_server.Hook("clock");
        EXPECT_TRUE(answer["ok"].asBool());
        return answer["now_ms"].asInt64() / 1000;
    }
    void Connect() {
        ASSERT_TRUE(ConnectFeedUntilQuoted(kGold));
    }
};

// The newest minute the chart shows of its current day, 0 when none.
DWORD LastMinute(const CFenShiWnd& chart) {
    if (chart.m_nDayCount <= 0 || chart.m_days.days[0].nCount <= 0)
        return 0;
    return chart.m_days.days[0].rows[static_cast<std::size_t>(chart.m_days.days[0].nCount - 1)].dwTime;
}

} // namespace

TEST_F(HostServerTest, TimeShareChartShowsTodaysMinutesUpToTheClockAndGrows) {
    Connect();
    hosttest::HostedView h(1200, 700);
    CKLineView& v = *h.view;
    const BYTE key[3] = {1, 3, 4};
    v.SetSymbol(kGold, key, 1, 0);
    ASSERT_EQ(v.GetChartKind(), 1);
    CFenShiWnd& chart = v.m_fenshi;
    // The store's answers reach the view as data codes; the chart reads its day again then.
    ASSERT_TRUE(WaitFor([&] { return LastMinute(chart) != 0; }));
    const std::int64_t now = PlatformNow();
    // Today's series ends at the platform's current minute, never in the hours still to come.
    EXPECT_LE(static_cast<std::int64_t>(LastMinute(chart)), now + 60);
    EXPECT_GE(static_cast<std::int64_t>(LastMinute(chart)), now - 120);
    // Gold trades from 23:00 the evening before: at 08:00 that is nine hours of minutes.
    const int count = chart.m_days.days[0].nCount;
    EXPECT_NEAR(count, 9 * 60 + 1, 3);
    EXPECT_GT(chart.PointCount(), 0);

    // Five minutes of the platform's clock: the pushed quotes extend the day minute by minute (the main frame's
    // timer hands the changed quotes to the views).
    Advance(5 * 60 * 1000);
    ASSERT_TRUE(WaitFor([&] {
        CData::GetInstance()->m_market.FlushChangedQuotes();
        return LastMinute(chart) >= static_cast<DWORD>(now + 4 * 60);
    }));
    EXPECT_LE(static_cast<std::int64_t>(LastMinute(chart)), PlatformNow() + 60);
    EXPECT_NEAR(chart.m_days.days[0].nCount, count + 5, 2);

    // Enter: the tick chart with the platform's ticks, then back to the K-line chart with its bars.
    v.m_fenshi.OnKeyDown(VK_RETURN);
    ASSERT_EQ(v.GetChartKind(), 2);
    ASSERT_TRUE(WaitFor([&] {
        CData::GetInstance()->m_market.FlushChangedQuotes();
        return v.m_tick.Count() > 0;
    }));
    EXPECT_NEAR(v.m_tick.Tick(v.m_tick.First() + v.m_tick.Count() - 1).dwTime, PlatformNow(), 120);
    v.m_tick.OnKeyDown(VK_RETURN);
    ASSERT_EQ(v.GetChartKind(), 0);
    EXPECT_TRUE(WaitFor([&] { return v.m_kline.m_bars.nVisible > 0; }));
}
