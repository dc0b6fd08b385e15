#include "marketdata/TradeSessions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "StoreTestSupport.h"
#include "core/Config.h"
#include "marketdata/Data.h"

namespace {

TradeSession Session(int sh, int sm, int eh, int em) {
    TradeSession s;
    s.nStartHour = static_cast<BYTE>(sh);
    s.nStartMinute = static_cast<BYTE>(sm);
    s.nEndHour = static_cast<BYTE>(eh);
    s.nEndMinute = static_cast<BYTE>(em);
    return s;
}

// 2024-01-15 is a Monday (winter); 2024-07-15 a Monday (summer).
constexpr DWORD kWinterMonday = 1705276800u;
constexpr DWORD kSummerMonday = 1721001600u;

class TradeSessionsTest : public StoreTestBase {
protected:
    void SetUp() override {
        StoreTestBase::SetUp();
        AddSymbol(kCode, u"XAUUSD", u"现货黄金", 2, 2);
        CConfig* config = CConfig::GetInstance();
        m_summer = config->m_summerSessions;
        m_winter = config->m_winterSessions;
        m_history = config->m_nHistoryTime;
        config->m_summerSessions = TradingSessionSet{};
        config->m_winterSessions = TradingSessionSet{};
        config->m_nHistoryTime = 0;
    }
    void TearDown() override {
        CConfig* config = CConfig::GetInstance();
        config->m_summerSessions = m_summer;
        config->m_winterSessions = m_winter;
        config->m_nHistoryTime = m_history;
        StoreTestBase::TearDown();
    }
    TradeSession SessionAt(DWORD t) {
        TradeSessionRecord record;
        EXPECT_TRUE(CData::GetInstance()->GetTradeSessionsAt(kCode, &record, t));
        EXPECT_EQ(record.nCount, 1);
        return record.sessions[0];
    }
    static constexpr int kCode = 3223601;
    TradingSessionSet m_summer;
    TradingSessionSet m_winter;
    int m_history = 0;
};

} // namespace

TEST(TradeSessionArithmetic, SessionThatWrapsMidnightHoldsBothEnds) {
    const TradeSession s = Session(6, 0, 5, 0);
    ASSERT_TRUE(s.WrapsMidnight());
    const struct {
        int hour, minute;
        bool in;
    } cases[] = {{4, 59, true}, {5, 0, true}, {5, 1, false}, {5, 59, false}, {6, 0, true}, {23, 59, true}};
    for (const auto& c : cases)
        EXPECT_EQ(IsInSession(kWinterMonday + c.hour * 3600u + c.minute * 60u, s), c.in) << c.hour << ":" << c.minute;
    // A plain day session holds its start and end minute and nothing outside.
    const TradeSession day = Session(9, 0, 17, 0);
    EXPECT_TRUE(IsInSession(kWinterMonday + 9 * 3600u, day));
    EXPECT_TRUE(IsInSession(kWinterMonday + 17 * 3600u, day));
    EXPECT_FALSE(IsInSession(kWinterMonday + 17 * 3600u + 60u, day));
    EXPECT_FALSE(IsInSession(kWinterMonday + 8 * 3600u + 59 * 60u, day));
}

TEST(TradeSessionArithmetic, MinutePointsOfSessions) {
    EXPECT_EQ(SessionMinutes(Session(4, 0, 4, 0)), 1441); // full day: 1,440 minutes and the end point
    EXPECT_EQ(SessionMinutes(Session(9, 0, 17, 0)), 481);
    EXPECT_EQ(SessionMinutes(Session(22, 0, 2, 0)), 241);
    TradeSessionRecord two;
    two.nCount = 2;
    two.sessions[0] = Session(9, 0, 11, 30);
    two.sessions[1] = Session(11, 30, 15, 0);
    EXPECT_EQ(CountSessionMinutesOf(two), 151 + 211 - 1); // the joining point is shared
    // Slots run on across the join; the time of a slot comes back from its index.
    EXPECT_EQ(MinuteIndexIn(two, kWinterMonday + 9 * 3600u), 0);
    EXPECT_EQ(MinuteIndexIn(two, kWinterMonday + 11 * 3600u + 30 * 60u), 150);
    EXPECT_EQ(MinuteIndexIn(two, kWinterMonday + 12 * 3600u), 180);
    EXPECT_EQ(MinuteIndexIn(two, kWinterMonday + 16 * 3600u), -1);
    EXPECT_EQ(TimeOfMinuteIndexIn(two, kWinterMonday, 180), kWinterMonday + 12 * 3600u);
    EXPECT_EQ(TimeOfMinuteIndexIn(two, kWinterMonday, 360), kWinterMonday + 15 * 3600u);
}

TEST_F(TradeSessionsTest, FullDayFromTheOpenTimeHasItsStartAsTheLastPoint) {
    CData* data = CData::GetInstance();
    data->SaveCodeTime(kCode, 4 * 60);
    const DWORD open = kWinterMonday + 4 * 3600u;
    EXPECT_EQ(data->CountSessionMinutes(kCode, open), 1441);
    EXPECT_EQ(MinuteIndexOf(kCode, open, open), 1440);
    EXPECT_EQ(MinuteIndexOf(kCode, open + 60u, open), 1);
    EXPECT_EQ(MinuteIndexOf(kCode, open - 60u, open), 1439);
    // A later record of the code replaces the earlier one.
    data->SaveCodeTime(kCode, 6 * 60 + 30);
    int hour = -1, minute = -1;
    ASSERT_TRUE(data->GetCodeOpenTime(kCode, &hour, &minute));
    EXPECT_EQ(hour, 6);
    EXPECT_EQ(minute, 30);
    EXPECT_FALSE(data->GetCodeOpenTime(kCode + 1, &hour, &minute));
    EXPECT_EQ(hour, 6); // untouched
}

TEST_F(TradeSessionsTest, CalendarDefaultsAndWeekdayIndex) {
    // Nothing from the feed and no calendar entry: 03:00 in summer, 04:00 in winter.
    EXPECT_EQ(SessionAt(kSummerMonday + 12 * 3600u).nStartHour, 3);
    EXPECT_EQ(SessionAt(kWinterMonday + 12 * 3600u).nStartHour, 4);
    EXPECT_EQ(SessionAt(kWinterMonday + 12 * 3600u).nEndHour, 4);

    // Calendar entries for weekday indices 0 to 6, starting at 10 + index o'clock.
    CConfig* config = CConfig::GetInstance();
    for (TradingSessionSet* set : {&config->m_summerSessions, &config->m_winterSessions}) {
        set->codes[TG_BULLION] = u"XAUUSD,XAGUSD";
        for (int w = 0; w <= 6; ++w) {
            TradingSessionRecord r;
            r.nWeek = static_cast<BYTE>(w);
            r.nUptrendHour = static_cast<BYTE>(10 + w);
            r.nUptrend2Hour = static_cast<BYTE>(9 + w);
            set->lists[TG_BULLION].push_back(r);
        }
    }
    EXPECT_EQ(SessionAt(kWinterMonday).nStartHour, 10);              // Monday is index 0
    EXPECT_EQ(SessionAt(kWinterMonday + 5 * 86400u).nStartHour, 15); // Saturday 5
    EXPECT_EQ(SessionAt(kWinterMonday + 6 * 86400u).nStartHour, 4);  // Sunday -1: no entry, the default
    EXPECT_EQ(SessionAt(kSummerMonday + 6 * 86400u).nStartHour, 3);  // the same in summer
    config->m_winterSessions.lists[TG_BULLION].front().nUptrendHour = 20;
    EXPECT_EQ(SessionAt(0).nStartHour, 10); // t = 0: index 0 of the summer table
}

TEST_F(TradeSessionsTest, HistoryDateAndEarlyDaysChooseFixedSessions) {
    CData* data = CData::GetInstance();
    CConfig* config = CConfig::GetInstance();
    config->m_nHistoryTime = static_cast<int>(kWinterMonday);
    // Before the history date: 21:00 to 21:00.
    EXPECT_EQ(SessionAt(kWinterMonday - 86400u).nStartHour, 21);
    EXPECT_EQ(SessionAt(kWinterMonday + 86400u).nStartHour, 4);
    // The feed's open time wins over both.
    data->SaveCodeTime(kCode, 7 * 60);
    EXPECT_EQ(SessionAt(kWinterMonday - 86400u).nStartHour, 7);
    // Before 2011-07-16 16:00 UTC: the open-time rule with type 2, whatever the calendar.
    TradeSessionRecord record;
    data->GetTradeSessionsAt(kCode, &record, kSingleOpenSessionBefore - 1u);
    EXPECT_EQ(record.nType, 2);
    EXPECT_EQ(record.sessions[0].nStartHour, 7);
    data->GetTradeSessionsAt(kCode, &record, kSingleOpenSessionBefore);
    EXPECT_EQ(record.nType, 2 /* the code's digits */);
    data->GetTradeSessionsAt(kCode + 5, &record, kSingleOpenSessionBefore - 1u);
    EXPECT_EQ(record.sessions[0].nStartHour, 0); // no open time: 00:00 to 00:00
}

TEST_F(TradeSessionsTest, SessionStartAndLastEndAreUtcWhateverTheMachineZone) {
    CData* data = CData::GetInstance();
    data->SaveCodeTime(kCode, 22 * 60); // a full day from 22:00 UTC
    for (const char* zone : {"UTC", "Asia/Shanghai", "America/New_York"}) {
        ScopedTimeZone tz(zone);
        const DWORD t = kWinterMonday + 23 * 3600u;
        EXPECT_EQ(SessionStartOf(kCode, t, t), kWinterMonday + 22 * 3600u) << zone;
        EXPECT_EQ(SessionStartOf(kCode, kWinterMonday + 21 * 3600u, t), 0u) << zone; // before the first start
        // Wraps midnight but starts after noon: no extra day.
        EXPECT_EQ(data->GetLastSessionEnd(kCode, kWinterMonday, t), kWinterMonday + 22 * 3600u) << zone;
    }
    data->SaveCodeTime(kCode, 6 * 60);
    EXPECT_EQ(data->GetLastSessionEnd(kCode, kWinterMonday, kWinterMonday), kWinterMonday + 86400u + 6 * 3600u);
}

TEST_F(TradeSessionsTest, TimeOfSlotFollowsTheOneDaySwitch) {
    CData::GetInstance()->SaveCodeTime(kCode, 4 * 60);
    const DWORD day = kWinterMonday;
    // The shipped switch is on: the base moves one day back.
    const DWORD shift = IsUptrendOneDayShift() ? 86400u : 0u;
    EXPECT_EQ(TimeOfMinuteIndex(day, kCode, 0, day), day - shift + 4 * 3600u);
    EXPECT_EQ(TimeOfMinuteIndex(day, kCode, 1440, day), day - shift + 4 * 3600u + 86400u);
    EXPECT_EQ(TimeOfMinuteIndex(day, kCode, 1441, day), 0u);
}
