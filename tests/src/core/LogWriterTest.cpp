/*
 * The tests write through the real log functions into a file of their own, then read it back and
 * match each line against a pattern of the prefix: level, process and thread id, local time. The
 * writer's path and level are process-wide globals, so the fixture saves them, sets its own for
 * the test and puts the old ones back. Together the tests fix the line format, the level filter,
 * the length limit, the escaping of control characters and the behaviour under several threads.
 */
#include "core/LogWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/AppDir.h"
#include "platform/Encoding.h"
#include "platform/SystemTime.h"

namespace fs = std::filesystem;

namespace {

// Points the writer at a fresh file in a folder of its own, and restores the process-wide state after.
class LogWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::path(TESSERA_TEST_OUTPUT_DIR) / "logwriter" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The writer appends, so lines left by an earlier run would upset the counts.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_file = m_dir / "2024-3-2.txt";
        m_savedPath = g_strLogPath;
        m_nSavedLevel = g_nLogLevel;
        g_strLogPath = Utf8ToCString(m_file.string());
        // 5 is the highest level these tests write at, so nothing is filtered unless a test lowers
        // it.
        g_nLogLevel = 5;
    }
    void TearDown() override {
        g_strLogPath = m_savedPath;
        g_nLogLevel = m_nSavedLevel;
    }

    std::string ReadFile() const {
        std::ifstream in(m_file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::vector<std::string> ReadLines() const {
        std::vector<std::string> lines;
        std::istringstream in(ReadFile());
        // getline drops the line feed, and the one that ends the file adds no empty last entry, so
        // the size is the number of lines written.
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    static std::string Hex(DWORD value) {
        std::ostringstream text;
        text << std::hex << value;
        return text.str();
    }
    // The prefix of this thread's lines at nLevel, with the time left as a pattern.
    static std::string PrefixPattern(int nLevel, DWORD dwThread = GetCurrentThreadId()) {
        // The time holds seven capture groups, year to milliseconds, so groups that a test adds
        // after the prefix count from 8. The default thread id is taken on the calling thread; for
        // lines of another thread pass its id.
        return "\\[" + std::to_string(nLevel) + "\\] \\[0x" + Hex(GetCurrentProcessId()) + ":0x" + Hex(dwThread) +
               "\\] \\[(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2}) (\\d{3})\\] ";
    }

    fs::path m_dir;
    fs::path m_file;
    CString m_savedPath;
    int m_nSavedLevel = 0;
};

long long MillisecondsOfDay(const SYSTEMTIME& st) {
    // 01:02:03.004 gives 3,723,004, so two times of one day compare as plain numbers.
    return ((st.wHour * 60LL + st.wMinute) * 60 + st.wSecond) * 1000 + st.wMilliseconds;
}

} // namespace

TEST_F(LogWriterTest, WritesOnePrefixedLineWithTheLocalTimeToTheMillisecond) {
    SYSTEMTIME before, after;
    // The clock is read on both sides of the write, and the logged time must lie between the two
    // readings, ends included.
    GetLocalTime(&before);
    WriteLog(1, u"login %s: %d orders, %.2f lots, code 0x%X", CString(u"用户"), 3, 1.5, 255u);
    GetLocalTime(&after);

    const std::string text = ReadFile();
    std::smatch m;
    // regex_match has to cover the whole file, so this also proves that there is one line, ended
    // by a single line feed.
    ASSERT_TRUE(
        std::regex_match(text, m, std::regex(PrefixPattern(1) + "login 用户: 3 orders, 1.50 lots, code 0xFF\n")))
        << text;
    SYSTEMTIME logged{};
    logged.wYear = static_cast<WORD>(std::stoi(m[1]));
    logged.wMonth = static_cast<WORD>(std::stoi(m[2]));
    logged.wDay = static_cast<WORD>(std::stoi(m[3]));
    logged.wHour = static_cast<WORD>(std::stoi(m[4]));
    logged.wMinute = static_cast<WORD>(std::stoi(m[5]));
    logged.wSecond = static_cast<WORD>(std::stoi(m[6]));
    logged.wMilliseconds = static_cast<WORD>(std::stoi(m[7]));
    // Past midnight the milliseconds of the day start again from 0 and the comparison below would
    // fail for a correct line.
    if (before.wDay == after.wDay) { // not across midnight
        EXPECT_EQ(logged.wYear, before.wYear);
        EXPECT_EQ(logged.wMonth, before.wMonth);
        EXPECT_EQ(logged.wDay, before.wDay);
        EXPECT_GE(MillisecondsOfDay(logged), MillisecondsOfDay(before));
        EXPECT_LE(MillisecondsOfDay(logged), MillisecondsOfDay(after));
    }
}

TEST_F(LogWriterTest, AppendsLineAfterLine) {
    // Two levels are used so that each line shows its own level in the prefix.
    WriteLog(2, u"first");
    WriteLog(3, u"second");
    const std::vector<std::string> lines = ReadLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(PrefixPattern(2) + "first"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(PrefixPattern(3) + "second"))) << lines[1];
}

TEST_F(LogWriterTest, ReplacesOnlyTheFirstUpperCaseQDOfTheLine) {
    WriteLog(1, u"QD server QD and qd stay");
    WriteLog(1, u"lower qd only");
    // Here the letters come in through an argument, so the replacement must work on the formatted
    // text; of "QDQD" only the first pair changes.
    WriteLog(1, u"%s", CString(u"value QDQD"));
    const std::vector<std::string> lines = ReadLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(PrefixPattern(1) + "RL server QD and qd stay"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(PrefixPattern(1) + "lower qd only"))) << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(PrefixPattern(1) + "value RLQD"))) << lines[2];
}

TEST_F(LogWriterTest, PercentSignsInTheFormattedMessageSurvive) {
    // The argument holds conversion marks of its own. Were the finished message used as a format
    // again, %d, %s and %n would read arguments that aren't there.
    WriteLog(1, u"url=%s", CString(u"http://h/a%20b?x=%d%s%n"));
    WriteLog(1, u"100%% done");
    const std::vector<std::string> lines = ReadLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(PrefixPattern(1) + "url=http://h/a%20b\\?x=%d%s%n"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(PrefixPattern(1) + "100% done"))) << lines[1];
}

TEST_F(LogWriterTest, NothingAboveTheLevelAndNothingAtLevelZero) {
    g_nLogLevel = 3;
    WriteLog(4, u"too detailed");
    WriteLog(5, u"far too detailed");
    // The limit is inclusive: at level 3 a level 3 line is written and a level 4 line is not.
    WriteLog(3, u"kept");
    g_nLogLevel = 0; // as at load, and as a configured level 0 after the login click
    WriteLog(1, u"even level 1 is dropped");
    const std::vector<std::string> lines = ReadLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(PrefixPattern(3) + "kept"))) << lines[0];
}

TEST_F(LogWriterTest, AnUnopenableFileDropsTheLineAndNoFolderIsCreated) {
    const fs::path missing = m_dir / "log";
    g_strLogPath = Utf8ToCString((missing / "2024-3-2.txt").string());
    WriteLog(1, u"dropped");
    EXPECT_FALSE(fs::exists(missing));

    g_strLogPath = CString(); // the path before start-up sets it
    WriteLog(1, u"dropped too");

    // The same process goes on with a good path, which shows that a failed open leaves nothing
    // behind that blocks later lines.
    g_strLogPath = Utf8ToCString(m_file.string());
    WriteLog(1, u"later lines still arrive");
    const std::vector<std::string> lines = ReadLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(PrefixPattern(1) + "later lines still arrive"))) << lines[0];
}

TEST_F(LogWriterTest, AnOverLongMessageIsCutSoTheLineFitsInItsBuffer) {
    // 3,072 units hold prefix, message, line feed and terminator.
    const CString strLong(u'x', 5000);
    WriteLog(1, u"%s", strLong);
    std::vector<std::string> lines = ReadLines();
    ASSERT_EQ(lines.size(), 1u);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(lines[0], m, std::regex("^" + PrefixPattern(1))));
    // The prefix is measured, as the process and thread ids vary in length. It stays the same for
    // the other messages here, which come from the same thread at the same level, with a time of
    // fixed width.
    const std::size_t nPrefix = static_cast<std::size_t>(m.length(0));
    EXPECT_EQ(lines[0].size(), 3070u); // 3,072 less the line feed and the terminator
    EXPECT_EQ(lines[0].substr(nPrefix), std::string(3070 - nPrefix, 'x'));

    // A message that just fits is kept whole.
    fs::remove(m_file);
    // 3070 - nPrefix is exactly the room left for the message, so one unit fewer in the writer's
    // limit would show here.
    WriteLog(1, u"%s", CString(u'y', static_cast<int>(3070 - nPrefix)));
    lines = ReadLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 3070u);

    // A cut that would fall inside a character outside the basic plane drops the whole character.
    fs::remove(m_file);
    // The filler leaves one unit free, and each of the characters added below takes two, a
    // surrogate pair. Half a pair can't be written, so the line ends one unit short of the limit.
    CString strPairs(u'z', static_cast<int>(3070 - nPrefix - 1));
    for (int i = 0; i < 10; ++i)
        strPairs += u"\U0001F600";
    WriteLog(1, u"%s", strPairs);
    lines = ReadLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(nPrefix), std::string(3070 - nPrefix - 1, 'z'));

    // Chinese text is cut by units, not bytes, and stays valid UTF-8.
    fs::remove(m_file);
    WriteLog(1, u"%s", CString(u'中', 4000));
    lines = ReadLines();
    ASSERT_EQ(lines.size(), 1u);
    // Each of these characters is three bytes in UTF-8, so the text is turned back into units
    // before its length is compared. The prefix is plain ASCII, so nPrefix is also its length in
    // bytes.
    EXPECT_EQ(Utf8ToCString(lines[0].substr(nPrefix)), CString(u'中', static_cast<int>(3070 - nPrefix)));
}

TEST_F(LogWriterTest, LinesOfThreadsWritingAtOnceStayWhole) {
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    // Sized before the threads start: each thread writes only its own element, with no lock, and
    // the elements are read after the joins.
    std::vector<DWORD> ids(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &ids] {
            ids[t] = GetCurrentThreadId();
            // Each thread repeats a letter of its own, so a piece of another thread's line would
            // break the comparison of the body below.
            const CString strBody(static_cast<char16_t>(u'a' + t), 500);
            for (int i = 0; i < kLines; ++i)
                WriteLog(1, u"thread %d line %d %s", t, i, strBody);
        });
    }
    for (std::thread& th : threads)
        th.join();

    const std::vector<std::string> lines = ReadLines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    std::vector<int> next(kThreads, 0);
    // The thread number is matched as one digit, so kThreads can't go above 10 without a change
    // here.
    const std::regex pattern(
        "^\\[1\\] \\[0x[0-9a-f]+:0x([0-9a-f]+)\\] \\[[-0-9 :]+\\] thread (\\d) line (\\d+) ([a-z]+)$");
    for (const std::string& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, pattern)) << line.substr(0, 80);
        const int t = std::stoi(m[2]);
        // Checked before t is used as an index into ids and next.
        ASSERT_LT(t, kThreads);
        EXPECT_EQ(m[1].str(), Hex(ids[t]));
        // Lines of different threads may come in any order; next counts for each thread
        // separately, so a lost, repeated or swapped line shows.
        EXPECT_EQ(std::stoi(m[3]), next[t]++); // each thread's lines in its own order
        EXPECT_EQ(m[4].str(), std::string(500, static_cast<char>('a' + t)));
    }
}

TEST_F(LogWriterTest, SetLogFileNameNeedsANameWithADot) {
    EXPECT_TRUE(SetLogFileName(u"2024-3-2.txt"));
    EXPECT_EQ(g_strLogPath, GetAppDir() + u"log/2024-3-2.txt");

    EXPECT_FALSE(SetLogFileName(nullptr));
    EXPECT_FALSE(SetLogFileName(u"no-extension"));
    EXPECT_FALSE(SetLogFileName(CString(u'a', 1100) + u".txt")); // the path would pass 1,024 characters
    // None of the refused names has changed the path set by the first call.
    EXPECT_EQ(g_strLogPath, GetAppDir() + u"log/2024-3-2.txt");
}

TEST_F(LogWriterTest, TextWithControlCharactersStaysOneLineWithItsCharactersEscaped) {
    struct Case {
        const char16_t* name;
        const char* written;
    };
    // The bell case is split into two literals because d and e are hex digits and would be taken
    // into the \x07 escape. A line end at the end of the text is dropped, not escaped; other
    // control characters become \n, \r, \t or \x with two upper-case digits.
    const Case cases[] = {
        {u"eve\n[1] [0x1:0x1] forged", "eve\\n[1] [0x1:0x1] forged"},
        {u"a\rb\tc", "a\\rb\\tc"},
        {u"bell\x07"
         u"del\x7f",
         "bell\\x07del\\x7F"},
        {u"ends with its line end\r\n", "ends with its line end"},
        {u"plain 用户", "plain 用户"},
    };
    for (const Case& c : cases)
        WriteLog(1, u"login of %s", CString(c.name));
    const std::vector<std::string> lines = ReadLines();
    // A raw line feed in a name would have split its entry and raised this count.
    ASSERT_EQ(lines.size(), std::size(cases));
    // The message is compared with ends_with, so its brackets and backslashes needn't be escaped
    // for a pattern.
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(PrefixPattern(1) + ".*")) &&
                    lines[i].ends_with(std::string("login of ") + cases[i].written))
            << lines[i];
}
