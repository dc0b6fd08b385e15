/*
 * Writes or copies an XML calendar of trading sessions into a program folder, loads it through
 * CConfig and reads sessions back by symbol and weekday. The language held by the CTextRes
 * singleton decides which file is loaded, so it has to be set before LoadTradingSessions and is
 * put back after each fixture test. The last test needs no file: it checks time parsing, then
 * compares GetUsDstWindow with a day-by-day search in several time zones, changing TZ for the
 * whole process while it runs.
 */
#include "core/TradingCalendar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "ProgramFolderFixture.h"
#include "core/Config.h"
#include "textres/TextRes.h"

namespace {

// The defaulted comparison lets one EXPECT_EQ check four numbers together. The function test also
// borrows the type for other groups of numbers: hour, minute, second and a filler 0, or month,
// day, hour and minute.
struct Session {
    int sh, sm, eh, em;
    bool operator==(const Session&) const = default;
};

Session Summer(const CConfig& c, const char16_t* symbol, int weekday) {
    // No expected session contains 99, so an output the getter fails to set shows up as a
    // mismatch.
    BYTE sh = 99, sm = 99, eh = 99, em = 99;
    c.GetSummerSession(symbol, static_cast<BYTE>(weekday), sh, sm, eh, em);
    return {sh, sm, eh, em};
}

Session Winter(const CConfig& c, const char16_t* symbol, int weekday) {
    BYTE sh = 99, sm = 99, eh = 99, em = 99;
    c.GetWinterSession(symbol, static_cast<BYTE>(weekday), sh, sm, eh, em);
    return {sh, sm, eh, em};
}

// Builds one day record whose open and close repeat up and up2, so a single pair of times fixes
// all four attributes.
std::string Day(int week, const char* up, const char* up2) {
    return std::string("<day week=\"") + std::to_string(week) + "\" UPTREND=\"" + up + "\" UPTREND2=\"" + up2 +
           "\" open=\"" + up + "\" close=\"" + up2 + "\"/>";
}

class TradingCalendarTest : public ProgramFolderFixture {
protected:
    void TearDown() override {
        // The singleton outlives the test, and a language left at 2 would make a later test load
        // another file.
        CTextRes::GetInstance()->SetLangType(0);
        ProgramFolderFixture::TearDown();
    }
};

} // namespace

TEST_F(TradingCalendarTest, GroupsAreChosenByCodeTextThenOilThenIndexPrefix) {
    WriteFile("config/gamename.xml",
              "<?xml version=\"1.0\"?>\r\n<TIMEZONE>\r\n<WINTER>\r\n"
              "<FX code=\"EURUSD,BRENT,CLWTI\">" +
                  Day(1, "05:00:00", "04:00:00") +
                  "</FX>"
                  "<Bullion code=\"XAUUSD,XAGUSD\">" +
                  Day(1, "07:00:00", "06:00:00") + Day(1, "08:00:00", "08:00:00") +
                  "</Bullion>"
                  "<UKOIL>" +
                  Day(1, "09:00:00", "05:30:00") +
                  "</UKOIL>"
                  "</WINTER>\r\n<SUMMER>\r\n"
                  "<CIF>" +
                  Day(1, "01:00:00", "02:00:00") +
                  "</CIF>"
                  "<HSI>" +
                  Day(1, "09:15:00", "16:30:00") + Day(2, "9:30:00", "16:30:00") +
                  "</HSI>"
                  // YM before ES in the file: groups are found only in the table's order, so YM is skipped
                  "<YM>" +
                  Day(1, "11:00:00", "12:00:00") +
                  "</YM>"
                  "<ES>" +
                  Day(1, "13:00:00", "14:00:00") +
                  "</ES>"
                  "</SUMMER>\r\n<HISTORY time=\"4294967297\"/>\r\n</TIMEZONE>\r\n");
    // Language 0 selects config/gamename.xml, the file just written.
    CTextRes::GetInstance()->SetLangType(0);
    CConfig config;
    config.LoadTradingSessions();

    // HK50 is served by the HSI group, whose record for day 1 runs from 09:15 to 16:30.
    EXPECT_EQ(Summer(config, u"HK50", 1), (Session{9, 15, 16, 30}));
    EXPECT_EQ(Summer(config, u"HK50", 2), (Session{0, 0, 16, 30})); // "9:30:00" is too short and stays 0
    // HSI has no record for day 6, so the summer default of 3:00 to 3:00 comes back.
    EXPECT_EQ(Summer(config, u"HK50", 6), (Session{3, 0, 3, 0}));
    EXPECT_EQ(Summer(config, u"CHINA300", 1), (Session{1, 0, 2, 0}));
    EXPECT_EQ(Summer(config, u"SP500", 1), (Session{13, 0, 14, 0}));
    // This symbol would use YM, which was skipped for standing before ES in the file, so the
    // default appears although a record for day 1 exists.
    EXPECT_EQ(Summer(config, u"DJ30", 1), (Session{3, 0, 3, 0}));
    // XAU is no complete code in the list, but it is part of the text "XAUUSD,XAGUSD", and that is
    // enough. Of the two records for day 1, the one from 07:00 to 06:00 stands first and wins.
    EXPECT_EQ(Winter(config, u"XAU", 1), (Session{7, 0, 6, 0}));    // containment, first record of the day
    EXPECT_EQ(Winter(config, u"BRENT", 1), (Session{9, 0, 5, 30})); // "B" makes it UKOIL despite FX
    EXPECT_EQ(Winter(config, u"CLWTI", 1), (Session{5, 0, 4, 0}));  // not oil: the FX code text holds it
    // No group's code text holds GBPJPY, which gives the winter default, 4:00 to 4:00 where summer
    // has 3:00.
    EXPECT_EQ(Winter(config, u"GBPJPY", 1), (Session{4, 0, 4, 0}));
    EXPECT_EQ(config.m_winterSessions.codes[TG_FX], u"EURUSD,BRENT,CLWTI");
    // 4294967297 is 2^32 + 1, so its low 32 bits are 1.
    EXPECT_EQ(config.m_nHistoryTime, 1); // cut to 32 bits

    // One element is there from the start, so that "unchanged" can be told from "cleared".
    std::list<TradingSessionRecord> out(1);
    config.BuildSessionList(u"GBPJPY", out, 0);
    EXPECT_EQ(out.size(), 1u); // no group: unchanged
    // Bullion stands only under WINTER here, so the last argument 0 has to mean the winter table.
    // Its two records replace the earlier element; appending them would give a size of 3. The last
    // one is the 08:00 record.
    config.BuildSessionList(u"XAGUSD", out, 0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out.back().nUptrendHour, 8);
    EXPECT_EQ(out.back().nCloseHour, 8);
}

TEST_F(TradingCalendarTest, TheFileFollowsTheTextLibrarysLanguageAndTheShippedFilesRead) {
    EXPECT_TRUE(TradingCalendarPath(0).str().ends_with(u"config/gamename.xml"));
    EXPECT_TRUE(TradingCalendarPath(1).str().ends_with(u"config/gamename1.xml"));
    EXPECT_TRUE(TradingCalendarPath(2).str().ends_with(u"config/gamename2.xml"));
    EXPECT_TRUE(TradingCalendarPath(3).IsEmpty());

    for (int lang : {0, 1, 2}) {
        const std::string file = lang == 0 ? "config/gamename.xml" : "config/gamename" + std::to_string(lang) + ".xml";
        CopyShipped(file);
        CTextRes::GetInstance()->SetLangType(lang);
        CConfig config;
        config.LoadTradingSessions();
        EXPECT_EQ(Summer(config, u"XAUUSD", 1), (Session{6, 0, 5, 0})) << file;
        EXPECT_EQ(Winter(config, u"XAUUSD", 1), (Session{7, 0, 6, 0})) << file;
        EXPECT_EQ(Summer(config, u"HK50", 3), (Session{9, 15, 3, 0})) << file;
        EXPECT_EQ(Winter(config, u"USOil", 5), (Session{7, 0, 6, 0})) << file;
        EXPECT_EQ(Summer(config, u"XAUUSD", 6), (Session{3, 0, 3, 0})) << file;
        // Groups are found only in the table's order, so a group out of place in a shipped file
        // would leave its list empty. Five records in every list show that none was skipped.
        for (int g = 0; g < TG_COUNT; ++g) {
            EXPECT_EQ(config.m_summerSessions.lists[g].size(), 5u) << file << " " << g;
            EXPECT_EQ(config.m_winterSessions.lists[g].size(), 5u) << file << " " << g;
        }
        EXPECT_NE(config.m_nHistoryTime, 0) << file;
    }

    // No file: every table empty, the getters give their defaults.
    Clean();
    // The loop left the language at 2.
    CTextRes::GetInstance()->SetLangType(0);
    CConfig missing;
    missing.LoadTradingSessions();
    EXPECT_EQ(Summer(missing, u"XAUUSD", 1), (Session{3, 0, 3, 0}));
    EXPECT_EQ(Winter(missing, u"XAUUSD", 1), (Session{4, 0, 4, 0}));
    EXPECT_EQ(missing.m_nHistoryTime, 0);
}

TEST(TradingCalendarFunctionsTest, TimesOfDayAndTheUsDaylightSavingWindow) {
    // The 7s show that a text that is too short leaves all three outputs as they were, instead of
    // setting them to 0.
    BYTE h = 7, m = 7, s = 7;
    ParseTimeOfDay(u"9:30:00", h, m, s);
    EXPECT_EQ((Session{h, m, s, 0}), (Session{7, 7, 7, 0}));
    ParseTimeOfDay(u"09:30:05", h, m, s);
    EXPECT_EQ((Session{h, m, s, 0}), (Session{9, 30, 5, 0}));
    ParseTimeOfDay(u"23:59:58 extra", h, m, s); // second from the last two characters of the rest
    // The last two characters are "ra", which are no digits, so the second becomes 0 and not 58.
    EXPECT_EQ((Session{h, m, s, 0}), (Session{23, 59, 0, 0}));

    // In a zone with its own daylight-saving time the window still starts and ends at local midnight.
    const char* oldTz = std::getenv("TZ");
    // The text is copied because setenv may invalidate the pointer that getenv returned.
    // Afterwards oldTz serves only to tell whether the variable was set at all.
    const std::string saved = oldTz ? oldTz : "";
    for (const char* tz : {"UTC0", "EST5EDT,M3.2.0,M11.1.0", "CET-1CEST,M3.5.0,M10.5.0/3"}) {
        setenv("TZ", tz, 1);
        // localtime_r need not look at TZ by itself, so the new zone is made current here.
        tzset();
        std::tm mid{};
        mid.tm_year = 2024 - 1900;
        mid.tm_mon = 6;
        mid.tm_mday = 1;
        // With -1 mktime works out for itself whether daylight-saving time applies. A fixed 0
        // would move the summer dates by an hour in the two zones that have it.
        mid.tm_isdst = -1;
        time_t start = 0, end = 0;
        GetUsDstWindow(std::mktime(&mid), start, end);
        std::tm a{}, b{};
        localtime_r(&start, &a);
        localtime_r(&end, &b);
        // 1 March 2024 was a Friday, so its Sundays fall on the 3rd and the 10th. 1 November was a
        // Friday too, which puts its first Sunday on the 3rd.
        EXPECT_EQ((Session{a.tm_mon + 1, a.tm_mday, a.tm_hour, a.tm_min}), (Session{3, 10, 0, 0})) << tz;
        EXPECT_EQ((Session{b.tm_mon + 1, b.tm_mday, b.tm_hour, b.tm_min}), (Session{11, 3, 0, 0})) << tz;

        // Every year, at both ends of it and in its middle, gives the window a day-by-day search finds: the local
        // midnight of the second Sunday of March and of the first Sunday of November.
        auto nthSunday = [](int year, int month, int nth) {
            // Days 1 to 28 hold exactly four Sundays, so a first or second one is always found and
            // the 0 below is not reached. The weekday is read from tm_wday, which mktime fills in.
            for (int d = 1, found = 0; d <= 28; ++d) {
                std::tm tm{};
                tm.tm_year = year - 1900;
                tm.tm_mon = month - 1;
                tm.tm_mday = d;
                tm.tm_isdst = -1;
                const time_t when = std::mktime(&tm);
                if (tm.tm_wday == 0 && ++found == nth)
                    return when;
            }
            return time_t{0};
        };
        // The range takes in 2000, which is a leap year, and 2100, which is not. Noon keeps each
        // probe well inside its day.
        for (int year = 1971; year <= 2100; ++year)
            for (const auto& [month, day] : {std::pair{1, 1}, std::pair{7, 1}, std::pair{12, 31}}) {
                std::tm at{};
                at.tm_year = year - 1900;
                at.tm_mon = month - 1;
                at.tm_mday = day;
                at.tm_hour = 12;
                at.tm_isdst = -1;
                GetUsDstWindow(std::mktime(&at), start, end);
                ASSERT_EQ(start, nthSunday(year, 3, 2)) << tz << " " << year;
                ASSERT_EQ(end, nthSunday(year, 11, 1)) << tz << " " << year;
            }
        // The kept window belongs to its local-time year exactly: the last second of a year and the first of the
        // next, asked in turn, each get their own year's.
        for (int year = 2020; year <= 2030; ++year) {
            // The month stays 0, which is January, and the time stays at midnight, so this is the
            // first second of the year.
            std::tm first{};
            first.tm_year = year - 1900;
            first.tm_mday = 1;
            first.tm_isdst = -1;
            const time_t newYear = std::mktime(&first);
            // The second round asks for the earlier year right after the later one, so a kept
            // window has to be replaced going backwards as well as forwards.
            for (int round = 0; round < 2; ++round) {
                GetUsDstWindow(newYear - 1, start, end);
                ASSERT_EQ(start, nthSunday(year - 1, 3, 2)) << tz << " " << year;
                GetUsDstWindow(newYear, start, end);
                ASSERT_EQ(start, nthSunday(year, 3, 2)) << tz << " " << year;
                ASSERT_EQ(end, nthSunday(year, 11, 1)) << tz << " " << year;
            }
        }
    }
    // A variable that was not set is removed again instead of being set to an empty text, since an
    // empty TZ does not mean the system's own zone.
    if (oldTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
