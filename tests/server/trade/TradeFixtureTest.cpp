// What the shipped fixture gives the trade side (groups, symbols, tiers, trading times), and the result-code table
// against the terminal's text tables.

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "Fixture.h"
#include "ResultCodes.h"
#include "ServerLog.h"
#include "Store.h"
#include "support/DemoServer.h"

namespace {

const std::filesystem::path kRuntimeFiles = std::filesystem::path(TESSERA_SOURCE_DIR) / "runtime" / "files";

std::map<int, std::string> ReadTexts(const char* file) {
    std::map<int, std::string> texts;
    std::ifstream in(kRuntimeFiles / "lang" / file);
    std::string line;
    bool strings = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[')
            strings = line.rfind("[strings]", 0) == 0;
        const size_t tab = line.find('\t');
        if (strings && tab != std::string::npos && tab > 0 && std::isdigit(static_cast<unsigned char>(line[0])))
            texts[std::stoi(line.substr(0, tab))] = line.substr(tab + 1);
    }
    return texts;
}

} // namespace

TEST(TradeFixtureTest, EveryCodeTheServersSendHasItsOwnWordingInTheThreeTables) {
    // The numbers the terminal reads for a code (first and second text of the pair).
    auto numbers = [](std::uint32_t code) -> std::pair<int, int> {
        switch (code) {
        case 1:
            return {10012, 10013};
        case 13:
            return {10003, 10004};
        case 14:
            return {10015, 10016};
        case 102:
            return {26186, 26187};
        case 108:
            return {26318, 26319};
        default:
            return {26000 + 3 * static_cast<int>(code), 26001 + 3 * static_cast<int>(code)};
        }
    };
    std::set<std::uint32_t> codes;
    for (int i = 0; i < kResultCodeCount; ++i)
        codes.insert(Code(kResultCodes[i].code));
    for (const std::uint32_t forbidden : {2u, 3u, 4u, 19u, 20u, 88u})
        EXPECT_EQ(codes.count(forbidden), 0u) << forbidden << " belongs to another message";
    for (const char* file : {"langGB.txt", "langBig5.txt", "langEn.txt"}) {
        const auto texts = ReadTexts(file);
        const std::string generic = texts.count(26006) ? texts.at(26006) : "";
        ASSERT_FALSE(generic.empty()) << file;
        for (const std::uint32_t code : codes) {
            if (code == 0 || code == 101) // success, and the internal error the terminal shows as a number
                continue;
            const auto [first, second] = numbers(code);
            ASSERT_TRUE(texts.count(first) && texts.count(second)) << file << ": code " << code;
            EXPECT_NE(texts.at(first), generic) << file << ": code " << code << " has only the generic wording";
            EXPECT_EQ(texts.at(first), texts.at(second)) << file << ": code " << code;
        }
    }
}

TEST(TradeFixtureTest, TheShippedFixtureGivesTheTradeSideWhatItNeeds) {
    const std::filesystem::path dir = MakeTempFolder("tessera-tradefixture");
    ServerLog log;
    {
        Store store(log);
        std::string error;
        ASSERT_TRUE(store.Open(dir / "p.db", error)) << error;
        FixtureData data;
        FixtureError fe;
        ASSERT_TRUE(LoadFixture(kRuntimeFiles / "server", kRuntimeFiles / "config" / "visitor.ini", data, fe))
            << fe.Text();
        WriteFixture(store, data);
        sqlite3* db = store.Handle();
        auto count = [&](const char* sql) {
            Statement st(db, sql);
            return st.Step() ? st.Int(0) : -1;
        };
        // Groups of both environments with the mapping mode of "FX" names, one of them by volume tiers.
        EXPECT_EQ(count("SELECT COUNT(*) FROM trade_groups WHERE name = 'DEMO_FX_USD' AND env = 'demo'"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM trade_groups WHERE name = 'REAL_FX_USD' AND env = 'real'"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM trade_groups WHERE level_margin = 1"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM trade_groups WHERE name LIKE '%PM%' OR name LIKE '%TRMQ%' OR "
                        "name NOT LIKE '%FX%'"),
                  0);
        // Every instrument is a symbol of every group with the dictionary's digits.
        EXPECT_EQ(count("SELECT COUNT(*) FROM symbols s JOIN instruments i ON s.source = CAST(i.code_id AS TEXT) "
                        "WHERE s.digits <> i.digits"),
                  0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM symbols WHERE type = 0"),
                  count("SELECT COUNT(*) FROM instruments") * count("SELECT COUNT(*) FROM trade_groups"));
        EXPECT_GT(count("SELECT COUNT(*) FROM symbols WHERE trade_state = 3"), 0);
        EXPECT_GT(count("SELECT COUNT(*) FROM symbols WHERE spread > 0 AND spread_offset > 0"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM symbols WHERE type = 2 AND end_time > start_time"),
                  count("SELECT COUNT(*) FROM trade_groups"));
        // Tiers only in the level-margin group, two per symbol.
        EXPECT_EQ(count("SELECT COUNT(*) FROM margin_levels m JOIN symbols s ON m.symbol_id = s.id JOIN trade_groups "
                        "g ON s.group_id = g.id WHERE g.level_margin = 0"),
                  0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM margin_levels"),
                  2 * count("SELECT COUNT(*) FROM symbols s JOIN trade_groups g ON s.group_id = g.id WHERE "
                            "g.level_margin = 1"));
        // Every symbol has trading times; the metals: Sunday evening, then each weekday's morning and evening, each
        // time in the season that trades it (0 winter, 1 summer, -1 both).
        EXPECT_EQ(count("SELECT COUNT(*) FROM symbols WHERE id NOT IN (SELECT symbol_id FROM trade_times)"), 0);
        std::vector<std::tuple<int, int, int, int>> gold;
        Statement st(db, "SELECT t.day_of_week, t.start_minute, t.end_minute, t.season FROM trade_times t JOIN symbols "
                         "s ON t.symbol_id = s.id WHERE s.name = 'XAUUSD' AND s.group_id = 1 ORDER BY 1, 2, 3");
        while (st.Step())
            gold.emplace_back(static_cast<int>(st.Int(0)), static_cast<int>(st.Int(1)), static_cast<int>(st.Int(2)),
                              static_cast<int>(st.Int(3)));
        ASSERT_FALSE(gold.empty());
        EXPECT_EQ(gold.front(), std::make_tuple(0, 22 * 60, 1439, 1)); // summer's Sunday open, 22:00
        EXPECT_EQ(gold.back(), std::make_tuple(5, 0, 22 * 60 - 1, 0)); // winter's Friday close, 22:00
        // A Tuesday of each season: traded all day but the hour of its break, which no time of that season holds.
        const struct {
            int season;
            int breakStart; // minutes of the UTC day, one hour long
        } seasons[] = {{0, 22 * 60}, {1, 21 * 60}};
        for (const auto& c : seasons) {
            SCOPED_TRACE(c.season);
            std::vector<bool> open(1440, false);
            for (const auto& [day, start, end, season] : gold)
                if (day == 2 && (season < 0 || season == c.season))
                    for (int m = start; m <= end; ++m)
                        open[static_cast<std::size_t>(m)] = true;
            for (int m = 0; m < 1440; ++m)
                EXPECT_EQ(open[static_cast<std::size_t>(m)], m < c.breakStart || m >= c.breakStart + 60) << m;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
