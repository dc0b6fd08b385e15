#include "marketdata/UptrendData.h"

#include <gtest/gtest.h>

#include <vector>

#include "StoreTestSupport.h"
#include "src/core/ProgramFolderFixture.h"
#include "core/Config.h"
#include "marketdata/MarketTime.h"
#include "marketdata/ServerClock.h"
#include "marketdata/TradeSessions.h"

namespace {

constexpr int kUptrendCode = 3223601;
constexpr DWORD kUptrendDay = 1705363200u; // 2024-01-16 00:00 UTC, a trading day stamp

FeedPage<wire::UptrendPage, wire::UptrendPageRow> UptrendDayPage(DWORD day, float close,
                                                       const std::vector<wire::UptrendPageRow>& rows) {
    wire::UptrendPage head;
    head.nCodeId = kUptrendCode;
    head.nDay = day;
    head.fClose = close;
    head.nKept[0] = 7;
    head.nKept[1] = 8;
    head.nKept[2] = 9;
    head.nCount = static_cast<std::uint32_t>(rows.size());
    return FeedPage<wire::UptrendPage, wire::UptrendPageRow>(head, rows);
}

wire::UptrendPageRow Minute(DWORD t, float price, float volume = 5.0f) {
    wire::UptrendPageRow r;
    r.nTime = t;
    r.fPrice = price;
    r.fAverage = price;
    r.fVolume = volume;
    return r;
}

class UptrendDataTest : public StoreTestBase {
protected:
    void SetUp() override {
        StoreTestBase::SetUp();
        AddSymbol(kUptrendCode, u"XAUUSD", u"现货黄金", 4, 2);
        m_base = kUptrendDay - (IsUptrendOneDayShift() ? 86400u : 0u);
    }
    CUptrendData& Store() { return CData::GetInstance()->m_uptrend; }
    TimeShareDay Day(DWORD day, int capacity = kUptrendDaySlots) {
        TimeShareDay out;
        out.rows.resize(static_cast<std::size_t>(capacity));
        EXPECT_TRUE(Store().GetOneDay(kUptrendCode, day, &out));
        return out;
    }
    DWORD m_base = 0; // the time slot 0 of kUptrendDay counts from
    // Trading days follow the foreign time span of the program folder's config, which other tests write.
    ProgramFolderLock m_configLock;
};

} // namespace

TEST_F(UptrendDataTest, APageAfterTheSessionsCarriesTheLastPriceToTheEnd) {
    CData::GetInstance()->SaveCodeTime(kUptrendCode, 0);     // a full day from 00:00
    SetMarketClock(kUptrendDay + 3 * 86400, GetTickCount()); // long after the day ended
    const auto page = UptrendDayPage(kUptrendDay, 100.0f, {Minute(m_base + 60, 101.0f), Minute(m_base + 180, 99.0f, 9.0f)});
    ASSERT_TRUE(Store().SaveUptrendPage(kUptrendCode, kUptrendDay, page.get()));
    const TimeShareDay day = Day(kUptrendDay);
    ASSERT_EQ(day.nCount, 1441);
    EXPECT_FLOAT_EQ(day.rows[0].fPrice, 100.0f); // slot 0 takes the close
    EXPECT_FLOAT_EQ(day.rows[1].fPrice, 101.0f);
    EXPECT_FLOAT_EQ(day.rows[2].fPrice, 101.0f); // carried
    EXPECT_FLOAT_EQ(day.rows[2].fVolume, 0.0f);
    EXPECT_EQ(day.rows[2].dwTime, m_base + 120);
    EXPECT_FLOAT_EQ(day.rows[3].fPrice, 99.0f);
    EXPECT_FLOAT_EQ(day.rows[1440].fPrice, 99.0f);
    EXPECT_EQ(day.rows[1440].dwTime, m_base + 86400);
    EXPECT_FLOAT_EQ(day.fHigh, 101.0f);
    EXPECT_FLOAT_EQ(day.fLow, 99.0f);
    EXPECT_FLOAT_EQ(day.fMaxVolume, 9.0f);
    EXPECT_EQ(day.nKept[2], 9u);
    // A chart buffer of 100 rows gets 100 and no more.
    const TimeShareDay small = Day(kUptrendDay, 100);
    EXPECT_EQ(small.nCount, 100);
    EXPECT_EQ(small.rows.size(), 100u);
}

// A session opening the evening before (23:00) ends on the day stamp's own date: while it runs, the page fills the
// day up to the clock's minute only; once it has ended, to its last slot.
TEST_F(UptrendDataTest, TheCurrentDayOfAnEveningSessionEndsAtTheClock) {
    CData::GetInstance()->SaveCodeTime(kUptrendCode, 23 * 60);
    const DWORD open = m_base + 23 * 3600u; // slot 0
    struct Case {
        DWORD clock;
        int count;
        DWORD last; // the time of the last slot
    };
    const Case cases[] = {
        {kUptrendDay + 8 * 3600u, 9 * 60 + 1, kUptrendDay + 8 * 3600u},                     // 08:00, nine hours after the open
        {kUptrendDay + 22 * 3600u + 1800u, 23 * 60 + 31, kUptrendDay + 22 * 3600u + 1800u}, // half an hour before the end
        {kUptrendDay + 86400u + 8 * 3600u, 1441, open + 86400u},                     // the next morning: the whole day
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock - kUptrendDay);
        Store().Clear();
        SetMarketClock(c.clock, GetTickCount());
        const auto page = UptrendDayPage(kUptrendDay, 100.0f, {Minute(open + 60, 101.0f), Minute(kUptrendDay + 2 * 3600u, 99.0f)});
        ASSERT_TRUE(Store().SaveUptrendPage(kUptrendCode, kUptrendDay, page.get()));
        const TimeShareDay day = Day(kUptrendDay);
        EXPECT_EQ(day.nCount, c.count);
        EXPECT_EQ(day.rows[static_cast<std::size_t>(day.nCount - 1)].dwTime, c.last);
        EXPECT_FLOAT_EQ(day.rows[static_cast<std::size_t>(day.nCount - 1)].fPrice, 99.0f);
    }
}

TEST_F(UptrendDataTest, PagesForUnknownCodesAndDaysWithoutACloseServeLittle) {
    const auto page = UptrendDayPage(kUptrendDay, 0.0f, {Minute(m_base + 60, 101.0f)});
    EXPECT_FALSE(Store().SaveUptrendPage(kUptrendCode + 1, kUptrendDay, page.get()));
    ASSERT_TRUE(Store().SaveUptrendPage(kUptrendCode, kUptrendDay, page.get()));
    const TimeShareDay day = Day(kUptrendDay);
    EXPECT_EQ(day.nCount, 0);
    EXPECT_EQ(day.dwDay, kUptrendDay);
    EXPECT_EQ(day.nKept[0], 7u);
    TimeShareDay missing;
    EXPECT_FALSE(Store().GetOneDay(kUptrendCode, kUptrendDay + 86400, &missing));
}

TEST_F(UptrendDataTest, AQuoteInTheLastMinuteOfASessionCountsInTheMinuteBefore) {
    CConfig* config = CConfig::GetInstance();
    const TradingSessionSet summer = config->m_summerSessions;
    const TradingSessionSet winter = config->m_winterSessions;
    for (TradingSessionSet* set : {&config->m_summerSessions, &config->m_winterSessions}) {
        *set = TradingSessionSet{};
        set->codes[TG_BULLION] = u"XAUUSD";
        for (int w = 0; w < 7; ++w) {
            TradingSessionRecord r;
            r.nWeek = static_cast<BYTE>(w);
            r.nUptrendHour = 1;
            r.nUptrend2Hour = 23;
            set->lists[TG_BULLION].push_back(r);
        }
    }
    const DWORD quoteTime = kUptrendDay + 23 * 3600 + 10; // 23:00:10, the session's end
    const DWORD quoteDay = TradingDayStart(quoteTime);
    SetMarketClock(kUptrendDay + 12 * 3600, GetTickCount()); // the day's session has not ended yet
    const auto page = UptrendDayPage(quoteDay, 50.0f, {});
    ASSERT_TRUE(Store().SaveUptrendPage(kUptrendCode, quoteDay, page.get()));
    wire::FeedQuote q = MakeQuote(kUptrendCode, quoteTime, 51.0f, 2.0f);
    Store().UpdateFromQuote(kUptrendCode, &q);
    EXPECT_EQ(static_cast<DWORD>(q.nTime), kUptrendDay + 22 * 3600 + 59 * 60 + 10); // moved for the stores after
    TimeShareDay out;
    out.rows.resize(kUptrendDaySlots);
    ASSERT_TRUE(Store().GetOneDay(kUptrendCode, quoteDay, &out));
    ASSERT_GE(out.nCount, 1321);
    EXPECT_FLOAT_EQ(out.rows[1320].fPrice, 51.0f); // the session's last point, 23:00
    EXPECT_EQ(out.rows[1320].dwTime, kUptrendDay + 23 * 3600);
    EXPECT_FLOAT_EQ(out.rows[1319].fPrice, 50.0f); // carried from the close
    EXPECT_EQ(out.rows[1319].nVolume, -1);
    config->m_summerSessions = summer;
    config->m_winterSessions = winter;
}

// A quote's minute slot counts from the sessions as they are now, also when an open time is filed between two quotes
// of one minute: in a day from 01:00 instead of 00:00, 12:00 is slot 660.
TEST_F(UptrendDataTest, AQuoteFollowsAnOpenTimeFiledInItsMinute) {
    CData::GetInstance()->SaveCodeTime(kUptrendCode, 0);
    const DWORD quoteTime = kUptrendDay + 12 * 3600 + 10;
    const DWORD quoteDay = TradingDayStart(quoteTime);
    SetMarketClock(quoteTime, GetTickCount());
    const auto page = UptrendDayPage(quoteDay, 50.0f, {});
    ASSERT_TRUE(Store().SaveUptrendPage(kUptrendCode, quoteDay, page.get()));
    wire::FeedQuote q = MakeQuote(kUptrendCode, quoteTime, 51.0f, 1.0f);
    Store().UpdateFromQuote(kUptrendCode, &q);
    CData::GetInstance()->SaveCodeTime(kUptrendCode, 60);
    q = MakeQuote(kUptrendCode, quoteTime + 5, 52.0f, 1.0f);
    Store().UpdateFromQuote(kUptrendCode, &q);
    TimeShareDay out;
    out.rows.resize(kUptrendDaySlots);
    ASSERT_TRUE(Store().GetOneDay(kUptrendCode, quoteDay, &out));
    // The day reads up to the clock's minute, which now ends at slot 660 + 1 from 01:00.
    ASSERT_GE(out.nCount, 662);
    EXPECT_FLOAT_EQ(out.rows[661].fPrice, 52.0f);
}

TEST_F(UptrendDataTest, DaysAreReadForwardOrBackwardIntoTheWindow) {
    CData::GetInstance()->SaveCodeTime(kUptrendCode, 0);
    SetMarketClock(kUptrendDay + 10 * 86400, GetTickCount());
    for (int d = 0; d < 3; ++d) {
        const DWORD day = kUptrendDay + static_cast<DWORD>(d) * 86400;
        const auto page = UptrendDayPage(day, 10.0f + static_cast<float>(d), {});
        ASSERT_TRUE(Store().SaveUptrendPage(kUptrendCode, day, page.get()));
    }
    TimeShareWindow w;
    for (TimeShareDay& d : w.days)
        d.rows.resize(kUptrendDaySlots);
    ASSERT_TRUE(Store().GetUptrend(kUptrendCode, kUptrendDay + 86400, -5, &w, nullptr, false, false));
    EXPECT_EQ(w.summary.nDays, 2);
    EXPECT_EQ(w.days[0].dwDay, kUptrendDay + 86400); // newest first
    EXPECT_EQ(w.days[1].dwDay, kUptrendDay);
    ASSERT_TRUE(Store().GetUptrend(kUptrendCode, kUptrendDay, 2, &w, nullptr, false, false));
    EXPECT_EQ(w.summary.nDays, 2);
    EXPECT_EQ(w.days[1].dwDay, kUptrendDay + 86400);
    // n = 0 reads one day, backward; a day that is not stored is refused when it was given.
    ASSERT_TRUE(Store().GetUptrend(kUptrendCode, kUptrendDay + 2 * 86400, 0, &w, nullptr, false, false));
    EXPECT_EQ(w.summary.nDays, 1);
    EXPECT_FALSE(Store().GetUptrend(kUptrendCode, kUptrendDay + 5 * 86400, 1, &w, nullptr, false, false));
    // Day 0 without a stored current day starts from the newest stored day.
    ASSERT_TRUE(Store().GetUptrend(kUptrendCode, 0, 0, &w, nullptr, false, false));
    EXPECT_EQ(w.days[0].dwDay, kUptrendDay + 2 * 86400);
    // With the request flag, day 0 reads the day before the current trading day.
    SetMarketClock(kUptrendDay + 2 * 86400 + 3600, GetTickCount());
    ASSERT_TRUE(Store().GetUptrend(kUptrendCode, 0, 0, &w, nullptr, true, false));
    EXPECT_EQ(w.days[0].dwDay, TradingDayStart(kUptrendDay + 2 * 86400 + 3600) - 86400);
}
