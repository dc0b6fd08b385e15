// The table generator run on small reading lists made here: which readings of a character count, and when it
// refuses to write tables.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Encoding.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGenerator = fs::path(TESSERA_TEST_OUTPUT_DIR) / ".." / "tools" / "tessera_pinyin_gen";

// Every GB2312 hanzi in table order, as its UTF-16 code unit.
std::vector<char16_t> GbHanzi() {
    std::vector<char16_t> out;
    for (int lead = 0xB0; lead <= 0xF7; ++lead)
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            if (lead == 0xD7 && trail >= 0xFA)
                continue;
            const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const std::u16string wide = AnsiToUtf16(std::string_view(bytes, 2));
            out.push_back(wide.size() == 1 ? wide[0] : u'?');
        }
    return out;
}

class PinyinTableGenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per test: the tests may run at the same time.
        m_dir = fs::path(TESSERA_TEST_OUTPUT_DIR) / "pinyin-gen" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(m_dir);
        m_hanzi = GbHanzi();
    }

    // The full list: every hanzi read "mā" unless given, and one hanzi near the end of the table for each
    // letter a hanzi reading can begin with (the generator needs every single-letter set).
    void WriteFullList(std::map<char16_t, std::string> readings, char16_t skip = 0) {
        std::size_t last = m_hanzi.size() - 1;
        for (char c = 'a'; c <= 'z'; ++c)
            if (c != 'i' && c != 'u' && c != 'v')
                readings.emplace(m_hanzi[last--], std::string(1, c) + "a");
        std::ofstream out(m_dir / "full.go");
        out << "var PinyinDict = map[int]string{\n";
        for (char16_t ch : m_hanzi) {
            if (ch == skip)
                continue;
            const auto it = readings.find(ch);
            char code[16];
            std::snprintf(code, sizeof(code), "0x%X", static_cast<unsigned>(ch));
            out << "\t" << code << ": \"" << (it == readings.end() ? "mā" : it->second) << "\",\n";
        }
        out << "}\n";
    }

    void WriteCommonList(const std::string& body) {
        std::ofstream out(m_dir / "common.dict.yaml");
        out << "# counted readings\n---\nname: test\n...\n\n" << body;
    }

    // Runs the generator; true when it wrote tables.
    bool Generate() {
        fs::remove(m_dir / "tables.cpp");
        const std::string cmd = "\"" + kGenerator.string() + "\" \"" + (m_dir / "common.dict.yaml").string() + "\" \"" +
                                (m_dir / "full.go").string() + "\" \"" + (m_dir / "tables.cpp").string() +
                                "\" > /dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0)
            return false;
        std::ifstream in(m_dir / "tables.cpp");
        std::stringstream text;
        text << in.rdbuf();
        const std::string src = text.str();
        m_sets.clear();
        m_index.clear();
        std::size_t pos = src.find("kSets[] = {");
        const std::size_t setsEnd = src.find("};", pos);
        while ((pos = src.find('"', pos)) != std::string::npos && pos < setsEnd) {
            const std::size_t end = src.find('"', pos + 1);
            m_sets.push_back(src.substr(pos + 1, end - pos - 1));
            pos = end + 1;
        }
        pos = src.find('{', src.find("kHanziSets["));
        std::stringstream numbers(src.substr(pos + 1, src.find("};", pos) - pos - 1));
        std::string n;
        while (std::getline(numbers, n, ','))
            if (n.find_first_of("0123456789") != std::string::npos)
                m_index.push_back(std::stoi(n));
        return true;
    }

    std::string SetOf(char16_t ch) const {
        for (std::size_t i = 0; i < m_hanzi.size() && i < m_index.size(); ++i)
            if (m_hanzi[i] == ch)
                return m_sets.at(static_cast<std::size_t>(m_index[i]));
        return "<none>";
    }

    fs::path m_dir;
    std::vector<char16_t> m_hanzi;
    std::vector<std::string> m_sets;
    std::vector<int> m_index;
};

} // namespace

TEST_F(PinyinTableGenTest, KeepsTheReadingsTheCorpusSawOften) {
    ASSERT_TRUE(fs::exists(kGenerator));
    WriteFullList({{u'长', "cháng,zhǎng"}, {u'单', "dān,chán,shàn"}, {u'欧', "ōu,qū"}, {u'啊', "a,á,à"}});
    WriteCommonList("长\tzhang\t9175\n长\tchang\t13911\n长城\tchang cheng\t500\n"
                    "单\tdan\t12374\n单\tchan\t13\n单\tshan\t3\n" // shan seen too rarely
                    "阽\tdian\t1\n阽\tyan\t1\n"                   // a tie keeps both
                    "啊\ta\t0\n啊\te\t0\n"                        // never seen: all readings
                    "座\tzuo\t88\n");
    ASSERT_TRUE(Generate());
    EXPECT_EQ(SetOf(u'长'), "cz");
    EXPECT_EQ(SetOf(u'单'), "cd");
    EXPECT_EQ(SetOf(u'阽'), "dy");
    EXPECT_EQ(SetOf(u'啊'), "ae");
    EXPECT_EQ(SetOf(u'座'), "z");
    EXPECT_EQ(SetOf(u'欧'), "oq"); // not in the counted list: all readings of the full list, tone marks off
    EXPECT_EQ(SetOf(u'金'), "m");
    // Sorted sets, then the digits, '*', ' ', 'i', 'u', 'v'.
    const std::vector<std::string> expected = {"a", "ae", "b", "c", "cd", "cz", "d", "dy", "e", "f", "g",
                                               "h", "j",  "k", "l", "m",  "n",  "o", "oq", "p", "q", "r",
                                               "s", "t",  "w", "x", "y",  "z",  "0", "1",  "2", "3", "4",
                                               "5", "6",  "7", "8", "9",  "*",  " ", "i",  "u", "v"};
    EXPECT_EQ(m_sets, expected);
    EXPECT_EQ(m_index.size(), m_hanzi.size());
}

TEST_F(PinyinTableGenTest, RefusesListsItCannotTurnIntoByteTables) {
    // A hanzi missing from both lists.
    WriteFullList({}, u'金');
    WriteCommonList("长\tchang\t5\n");
    EXPECT_FALSE(Generate());
    // A reading that does not begin with a pinyin letter.
    WriteFullList({{u'金', "9in"}});
    EXPECT_FALSE(Generate());
    // More distinct sets than a byte can index: 325 two-letter sets.
    std::map<char16_t, std::string> pairs;
    std::size_t next = 0;
    for (char a = 'a'; a <= 'z'; ++a)
        for (char b = static_cast<char>(a + 1); b <= 'z'; ++b)
            pairs[m_hanzi[next++]] = std::string(1, a) + "a," + std::string(1, b) + "a";
    WriteFullList(pairs);
    EXPECT_FALSE(Generate());
    // Unreadable files.
    fs::remove(m_dir / "common.dict.yaml");
    EXPECT_FALSE(Generate());
}
