// The session table that the feed serves against the terminal's shipped trading calendar (config/gamename*.xml,
// Beijing time, winter and summer), the instrument list against the calendar's products, and the terminal's day
// boundary ([CONFIGVALUE] timespan-foreign of config/qdclt.ini) against the sessions.

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "Fixture.h"

namespace {

const std::filesystem::path kRuntime = std::filesystem::path(TESSERA_SOURCE_DIR) / "runtime" / "files";

struct CalendarDay {
    int week = 0;
    int open = 0, close = 0; // minutes of the Beijing day
};

struct CalendarGroup {
    std::vector<std::string> codes;
    std::vector<CalendarDay> days;
};

// season (0 winter, 1 summer) -> group element -> entry, read straight from the file.
std::map<int, std::map<std::string, CalendarGroup>> ReadCalendar(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::map<int, std::map<std::string, CalendarGroup>> out;
    const std::regex group(R"re(<(\w+) code="([^"]*)">)re");
    const std::regex day(R"re(<day week="(\d)" [^>]*open="(\d\d):(\d\d):\d\d" close="(\d\d):(\d\d):\d\d"/>)re");
    std::string line, current;
    int season = -1;
    while (std::getline(in, line)) {
        std::smatch m;
        if (line.find("<WINTER>") != std::string::npos)
            season = 0;
        else if (line.find("<SUMMER>") != std::string::npos)
            season = 1;
        else if (std::regex_search(line, m, group)) {
            current = m[1];
            std::stringstream codes(m[2].str());
            std::string c;
            while (std::getline(codes, c, ','))
                out[season][current].codes.push_back(c);
        } else if (std::regex_search(line, m, day)) {
            out[season][current].days.push_back(
                {std::stoi(m[1]), std::stoi(m[2]) * 60 + std::stoi(m[3]), std::stoi(m[4]) * 60 + std::stoi(m[5])});
        }
    }
    return out;
}

FixtureData Shipped() {
    FixtureData data;
    FixtureError error;
    EXPECT_TRUE(LoadFixture(kRuntime / "server", kRuntime / "config" / "visitor.ini", data, error)) << error.Text();
    data.calendar.instruments = data.instruments;
    return data;
}

// A Monday in winter and one in summer time (United States daylight saving).
constexpr std::int64_t kWinterMonday = 1772409600; // 2026-03-02
constexpr std::int64_t kSummerMonday = 1781481600; // 2026-06-15

int BeijingWeekday(std::int64_t t) {
    return static_cast<int>((((t + 8 * 3600) / 86400) % 7 + 4) % 7); // 0 = Sunday
}

} // namespace

TEST(CalendarReconciliationTest, SessionsMatchEveryCalendarFileInWinterAndSummer) {
    const FixtureData data = Shipped();
    ASSERT_EQ(MarketCatalog::SeasonOf(kWinterMonday), 0);
    ASSERT_EQ(MarketCatalog::SeasonOf(kSummerMonday), 1);
    for (const char* name : {"gamename.xml", "gamename1.xml", "gamename2.xml"}) {
        const auto calendar = ReadCalendar(kRuntime / "config" / name);
        ASSERT_EQ(calendar.size(), 2u) << name;
        for (const auto& [season, groups] : calendar) {
            EXPECT_EQ(groups.size(), data.calendar.sessions.size()) << name;
            for (const auto& [group, entry] : groups) {
                ASSERT_EQ(entry.days.size(), 5u) << name << " " << group;
                ASSERT_FALSE(entry.codes.empty()) << group;
                // Any served product of the group gives the group's sessions.
                const Instrument* inst = data.calendar.FindByName(entry.codes.front());
                ASSERT_NE(inst, nullptr) << group << " " << entry.codes.front();
                ASSERT_EQ(inst->calendarGroup, group);
                for (const CalendarDay& d : entry.days) {
                    const std::int64_t day = (season ? kSummerMonday : kWinterMonday) + (d.week - 1) * 86400LL;
                    const auto span = data.calendar.SessionOn(*inst, day);
                    ASSERT_TRUE(span) << name << " " << group << " week " << d.week;
                    const int open = static_cast<int>(((span->start + 8 * 3600) % 86400) / 60);
                    const int close = static_cast<int>(((span->end + 8 * 3600) % 86400) / 60);
                    EXPECT_EQ(open, d.open) << name << " " << group << " season " << season << " week " << d.week;
                    EXPECT_EQ(close, d.close) << name << " " << group << " season " << season << " week " << d.week;
                    // The calendar's weekday is the Beijing weekday of the open.
                    EXPECT_EQ(BeijingWeekday(span->start), d.week) << name << " " << group;
                }
                // No session on the weekend.
                EXPECT_FALSE(data.calendar.SessionOn(*inst, (season ? kSummerMonday : kWinterMonday) - 86400));
            }
        }
    }
}

TEST(CalendarReconciliationTest, EveryCalendarProductIsServedUnderItsCodeTextAndNothingElse) {
    const FixtureData data = Shipped();
    const auto calendar = ReadCalendar(kRuntime / "config" / "gamename.xml");
    std::set<std::string> named;
    for (const auto& [season, groups] : calendar)
        for (const auto& [group, entry] : groups)
            for (const std::string& code : entry.codes) {
                named.insert(code);
                const Instrument* inst = data.calendar.FindByName(code);
                ASSERT_NE(inst, nullptr) << code << " of " << group << " is not served";
                EXPECT_EQ(inst->calendarGroup, group) << code;
            }
    std::set<std::string> served;
    for (const Instrument& i : data.instruments)
        served.insert(i.name);
    EXPECT_EQ(named, served);

    // Code "121" is USDCNY; list 0x080303 holds exactly one code; every list is used.
    const Instrument* cny = data.calendar.Find(PackCodeText("121"));
    ASSERT_NE(cny, nullptr);
    EXPECT_EQ(cny->name, "USDCNY");
    EXPECT_EQ(cny->codeId, 3224113u);
    std::map<std::uint32_t, int> perList;
    for (const Instrument& i : data.instruments)
        ++perList[i.listKey];
    EXPECT_EQ(perList[0x080303], 1);
    for (std::uint32_t key = 0x080301; key <= 0x080307; ++key)
        EXPECT_GT(perList[key], 0) << std::hex << key;
}

TEST(CalendarReconciliationTest, TheTerminalsDayBoundaryFallsOutsideTheSessions) {
    std::ifstream in(kRuntime / "config" / "qdclt.ini");
    std::string line;
    int span = -1;
    while (std::getline(in, line))
        if (line.rfind("timespan-foreign=", 0) == 0)
            span = std::stoi(line.substr(17));
    ASSERT_EQ(span, 7200);
    auto terminalDay = [span](std::int64_t t) { return (t + span) / 86400 * 86400; };

    // Minutes of each session that the terminal would count to another day than the session's: none, but for the
    // first summer hour of the currency pairs, which open at 21:00 UTC then.
    const std::map<std::pair<std::string, int>, int> expected = {{{"FX", 1}, 60}, {{"CNH", 1}, 60}};
    const FixtureData data = Shipped();
    for (const auto& [group, seasons] : data.calendar.sessions) {
        const Instrument* inst = nullptr;
        for (const Instrument& i : data.instruments)
            if (i.calendarGroup == group)
                inst = &i;
        ASSERT_NE(inst, nullptr) << group;
        for (int season : {0, 1}) {
            const std::int64_t monday = season ? kSummerMonday : kWinterMonday;
            for (int w = 0; w < 5; ++w) {
                const auto s = data.calendar.SessionOn(*inst, monday + w * 86400LL);
                ASSERT_TRUE(s);
                int outside = 0;
                for (std::int64_t t = s->start; t < s->end; t += 60)
                    outside += terminalDay(t) != s->day;
                const auto it = expected.find({group, season});
                EXPECT_EQ(outside, it == expected.end() ? 0 : it->second) << group << " season " << season;
            }
        }
    }
}

// Daylight saving starts at 07:00 UTC of the second Sunday of March and ends at 06:00 UTC of the first Sunday of
// November, to the second, in years where those Sundays fall early and late in their weeks; the next change after
// any instant is the next of those seconds.
TEST(CalendarReconciliationTest, SeasonChangesOnTheSecondOfTheDaylightSavingSwitch) {
    struct Case {
        std::int64_t start;
        std::int64_t end;
    };
    for (const Case& c : {Case{1710054000, 1730613600},    // 2024: 10 March, 3 November
                          Case{1772953200, 1793512800},    // 2026: 8 March, 1 November
                          Case{1962860400, 1983420000}}) { // 2032: 14 March, 7 November
        EXPECT_EQ(MarketCatalog::SeasonOf(c.start - 1), 0) << c.start;
        EXPECT_EQ(MarketCatalog::SeasonOf(c.start), 1) << c.start;
        EXPECT_EQ(MarketCatalog::SeasonOf(c.end - 1), 1) << c.end;
        EXPECT_EQ(MarketCatalog::SeasonOf(c.end), 0) << c.end;
        EXPECT_EQ(MarketCatalog::NextSeasonChange(c.start - 86400 * 60), c.start);
        EXPECT_EQ(MarketCatalog::NextSeasonChange(c.start - 1), c.start);
        EXPECT_EQ(MarketCatalog::NextSeasonChange(c.start), c.end);
        EXPECT_EQ(MarketCatalog::NextSeasonChange(c.end - 1), c.end);
        // After November's change: March of the next year, in winter.
        const std::int64_t next = MarketCatalog::NextSeasonChange(c.end);
        EXPECT_GT(next, c.end + 86400 * 120);
        EXPECT_EQ(MarketCatalog::SeasonOf(next - 1), 0);
        EXPECT_EQ(MarketCatalog::SeasonOf(next), 1);
    }
}
