// The chart host against a tessera-server of the test's own: the feed logs in to the market server, the view shows
// gold and its time-share chart gets today's minutes up to the platform's clock, growing with the pushed quotes;
// Enter moves on to the tick chart with the platform's ticks.

#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "marketdata/MarketTime.h"
#include "src/marketdata/FeedFixture.h"
#include "src/marketdata/ServerFeedFixture.h"
#include "support/DrawnWord.h"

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
    void Connect() { ASSERT_TRUE(ConnectFeedUntilQuoted(kGold)); }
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
    v.SetSymbol(kGold, key, 1);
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

// The platform's gold bars of 15 and of 13 minutes, as a trader shows them with the bars narrowed to see two days
// and more: every new day in view (past the first day's name, with room for its date before the price axis) is
// named by its date at its first bar, also where a time was due just before it.
TEST_F(HostServerTest, MinuteAxesNameEachNewDayOfThePlatformsBars) {
    Connect();
    hosttest::HostedView h(900, 500);
    CKLineView& v = *h.view;
    const BYTE key[3] = {1, 3, 4};
    v.SetSymbol(kGold, key, -1);
    v.SwitchChart(0);
    CKLineWnd& c = v.m_kline;
    const int customBefore = CConfig::GetInstance()->m_nPeriodN16;
    struct Case {
        int period;
        int minutes;
        std::string picture;
    };
    const Case cases[] = {{PERIOD_MIN15, 0, "kline-axis-15min-platform-bar"},
                          {PERIOD_NMINUTES, 13, "kline-axis-13min-platform-bar"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.picture);
        if (k.minutes)
            CConfig::GetInstance()->m_nPeriodN16 = k.minutes;
        c.SetPeriod(k.period, TRUE);
        ASSERT_TRUE(WaitFor([&] {
            return c.m_nId == kGold && c.m_nPeriod == k.period && c.m_bData && c.m_bars.nVisible > 20 &&
                   (k.minutes == 0 || c.GetCustomN() == k.minutes);
        }));
        // The bars as the chart opens, then narrower, as the down key gives them, a step and two.
        for (const int barWidth : {5, 3, 1}) {
            if (barWidth != c.m_nBarWidth)
                c.ZoomOut();
            ASSERT_EQ(c.m_nBarWidth, barWidth);
            const hosttest::Shown s = hosttest::Capture(v.m_screen, k.picture + std::to_string(barWidth));
            Picture shown;
            shown.width = s.width;
            shown.height = s.height;
            shown.pixels = s.pixels;
            CDC measure;
            measure.CreateCompatibleDC(nullptr);
            CFont* old = measure.SelectObject(&c.m_font);
            const auto width = [&](const CString& text) { return static_cast<int>(measure.GetTextExtent(text).cx); };
            const COLORREF ink = CConfig::GetInstance()->m_clrScheme[3];
            TimeParts first;
            ServerTimeToLocal(c.m_bars.rows[static_cast<std::size_t>(c.m_bars.nFirstVisible)].m_dwTime, &first);
            CString firstName;
            firstName.Format(u"%d/%d/%d", first.nYear, first.nMonth, first.nDay);
            // The bars where a new day begins.
            std::vector<int> starts;
            for (int i = c.m_bars.nFirstVisible + 1; i < c.m_bars.nFirstVisible + c.m_bars.nVisible; ++i) {
                TimeParts t, before;
                ServerTimeToLocal(c.m_bars.rows[static_cast<std::size_t>(i)].m_dwTime, &t);
                ServerTimeToLocal(c.m_bars.rows[static_cast<std::size_t>(i - 1)].m_dwTime, &before);
                if (t.nDay != before.nDay)
                    starts.push_back(i);
            }
            int days = 0;
            for (std::size_t n = 0; n < starts.size(); ++n) {
                const int i = starts[n];
                TimeParts t, before;
                ServerTimeToLocal(c.m_bars.rows[static_cast<std::size_t>(i)].m_dwTime, &t);
                ServerTimeToLocal(c.m_bars.rows[static_cast<std::size_t>(i - 1)].m_dwTime, &before);
                CString word;
                word.Format(u"%d/%d", t.nMonth, t.nDay);
                const int xc = c.IndexToX(i) + c.m_nBarWidth / 2;
                // A day whose next day begins under its name leaves the name to that one (a Sunday evening's hour).
                const bool crowded =
                    n + 1 < starts.size() && c.IndexToX(starts[n + 1]) + c.m_nBarWidth / 2 < xc + width(word) + 8;
                if (crowded || xc < c.GetPlotLeft() + width(firstName) + 8 || xc + width(word) > c.GetPlotRight())
                    continue;
                const POINT at = v.m_screen.WndToClient(&c, POINT{xc, c.m_nDateAxisTop});
                const CRect box(at.x, at.y, at.x + width(word), at.y + 15);
                const auto unlike = [&](const CString& text) {
                    return PixelsUnlikeWord(shown, box, text, &c.m_font, ink, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
                };
                CString time;
                time.Format(u"%02d:%02d", t.nHour, t.nMinute);
                // The box reads as the new day's date better than as the time due there or the day before's date (the
                // section line shares the box's first column).
                CString dayBefore;
                dayBefore.Format(u"%d/%d", before.nMonth, before.nDay);
                const int asDay = unlike(word);
                EXPECT_LT(asDay, unlike(time)) << CStringToUtf8(word) << " is not named at " << CStringToUtf8(time);
                EXPECT_LT(asDay, unlike(dayBefore))
                    << CStringToUtf8(word) << " is not named at " << CStringToUtf8(time);
                ++days;
            }
            measure.SelectObject(old);
            EXPECT_GE(days, 1) << "no new day in view";
        }
        c.ZoomIn();
        c.ZoomIn();
    }
    CConfig::GetInstance()->m_nPeriodN16 = customBefore;
}
