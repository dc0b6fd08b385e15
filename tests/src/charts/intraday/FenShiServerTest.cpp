// The time-share chart against a tessera-server of the test's own, on a bare screen: the feed library logs in to the
// market server and the chart asks for one, two and six days of the product's minutes and shows them.

#include <gtest/gtest.h>

#include <chrono>

#include "charts/intraday/FenShiWnd.h"
#include "feed/FeedTimeouts.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/State.h"
#include "src/core/ProgramFolderFixture.h"
#include "src/marketdata/FeedFixture.h"
#include "src/ui/widgets/WidgetTestSupport.h"
#include "src/marketdata/ServerFeedFixture.h"
#include "support/DemoServer.h"
#include "support/Pump.h"

using namespace std::chrono_literals;

namespace {

constexpr int kGold = 3223601; // XAUUSD

class FenShiServerTest : public ServerFeedTest {
protected:
    ProgramFolderLock m_lock; // the chart reads the configuration of the program folder
};

} // namespace

TEST_F(FenShiServerTest, OneTwoAndSixDaysOfThePlatformsMinutesLoad) {
    ASSERT_TRUE(ConnectFeedUntilQuoted(kGold));

    HostedScreen host(1200, 600);
    CFenShiWnd chart;
    host.screen.AddWnd(&chart, nullptr, TRUE, RECT{0, 0, 1200, 600});
    chart.SetActive(true);
    chart.SetSymbol(kGold);
    // Each answer arrives as a data code of the store; the chart reads the days again then.
    auto loaded = [&](int days) {
        return WaitFor([&] {
            chart.UpdateData(kGold, 0);
            return chart.m_nDayCount == days && chart.PointCount() > 0;
        });
    };
    ASSERT_TRUE(loaded(1));
    for (int days : {2, 6}) {
        SCOPED_TRACE(days);
        chart.SetDays(days);
        ASSERT_TRUE(loaded(days));
        for (int d = 1; d < days; ++d)
            EXPECT_EQ(chart.m_days.days[d].nCount, 1441) << d; // a whole earlier day
        EXPECT_GT(chart.m_days.days[0].nCount, 0);
        EXPECT_EQ(chart.m_points.front()->dwTime, chart.m_days.days[days - 1].rows[0].dwTime); // oldest day first
    }
}
