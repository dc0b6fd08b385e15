// The server's log under what peers can make it write (control characters, floods of one line, days of lines), and
// the hooks' journal as a ring that keeps nothing without the hooks.

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Hooks.h"
#include "ServerLog.h"
#include "support/DemoServer.h"

namespace {

std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class ServerLogTest : public ::testing::Test {
protected:
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::filesystem::path m_dir = MakeTempFolder("tessera-serverlog");
};

} // namespace

TEST_F(ServerLogTest, PeerTextNeverMakesALineOfItsOwn) {
    ServerLog log;
    log.Open(m_dir, 5);
    log.Printf(3, "login of %s", "eve\n2026-03-02 08:00:00.000 [1] forged\r\x1b[2J\x7f\ttab");
    log.Write(3, "plain 用户 text");
    const std::vector<std::string> lines = Lines(log.CurrentFile());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].ends_with("login of eve\\n2026-03-02 08:00:00.000 [1] forged\\r\\x1B[2J\\x7F\\ttab"))
        << lines[0];
    EXPECT_TRUE(lines[1].ends_with("plain 用户 text")) << lines[1];
}

// Characters that end or turn a line for other readers (NEL, the line and paragraph separators, a right-to-left
// override, a NUL inside a name) are written escaped, and the text around them stays whole.
TEST_F(ServerLogTest, CharactersThatBreakOrTurnLinesElsewhereAreEscaped) {
    const struct {
        std::string text, written;
    } kCases[] = {
        {"a\u2028b", "a\\u2028b"},
        {"a\u2029b", "a\\u2029b"},
        {"a\u0085b", "a\\u0085b"},
        {"a\u202Eb", "a\\u202Eb"},
        {"a\u2067b", "a\\u2067b"},
        {std::string("31000001\0-not-this-one", 22), "31000001\\x00-not-this-one"},
        {"\u2027 \u2030 \u00A0 用户", "\u2027 \u2030 \u00A0 用户"}, // neighbours left as they are
        {"cut \xE2\x80", "cut \xE2\x80"},
    };
    ServerLog log;
    log.Open(m_dir, 5);
    for (const auto& c : kCases)
        log.Printf(3, "name %s", ServerLog::Escaped(c.text).c_str());
    const std::vector<std::string> lines = Lines(log.CurrentFile());
    ASSERT_EQ(lines.size(), std::size(kCases));
    for (size_t i = 0; i < std::size(kCases); ++i)
        EXPECT_TRUE(lines[i].ends_with("name " + kCases[i].written)) << lines[i];
}

// Lines limited by their kind: 200 lines of one format with a different value in each are written 20 times and the
// rest counted. A flood of new kinds that overflows the table of kinds does not lose the count held back so far.
TEST_F(ServerLogTest, LinesAreLimitedByKindAndNoFloodLosesTheCount) {
    ServerLog log;
    log.Open(m_dir, 5);
    for (int i = 0; i < 200; ++i)
        log.Printf(2, "hello of version %u from 127.0.0.1:%d", 9u, 40000 + i);
    for (int i = 0; i < 5000; ++i)
        log.Write(3, "distinct " + std::to_string(i));
    const std::filesystem::path file = log.CurrentFile();
    log.Close();
    int hellos = 0;
    std::string counts;
    for (const std::string& line : Lines(file)) {
        hellos += line.find("hello of version") != std::string::npos;
        if (line.find("left out") != std::string::npos)
            counts += line + "\n";
    }
    EXPECT_EQ(hellos, ServerLog::kLinesPerKindPerMinute);
    EXPECT_NE(counts.find(std::to_string(200 - ServerLog::kLinesPerKindPerMinute) + " more lines"), std::string::npos)
        << counts;
}

TEST_F(ServerLogTest, ALineRepeatedBeyondTheMinutesShareIsCountedNotWritten) {
    ServerLog log;
    log.Open(m_dir, 5);
    for (int i = 0; i < 500; ++i)
        log.Printf(2, "Market: bars for unknown code %d from %s", i, "127.0.0.1:5");
    for (int i = 0; i < 3; ++i)
        log.Printf(2, "another kind %d", i);
    const std::filesystem::path file = log.CurrentFile();
    log.Close();
    const std::vector<std::string> lines = Lines(file);
    int unknown = 0, other = 0;
    std::string summary;
    for (const std::string& line : lines) {
        unknown +=
            line.find("bars for unknown code") != std::string::npos && line.find("left out") == std::string::npos;
        other += line.find("another kind") != std::string::npos;
        if (line.find("left out") != std::string::npos)
            summary = line;
    }
    EXPECT_EQ(unknown, ServerLog::kLinesPerKindPerMinute);
    EXPECT_EQ(other, 3);
    EXPECT_NE(summary.find(std::to_string(500 - ServerLog::kLinesPerKindPerMinute) + " more lines like this"),
              std::string::npos)
        << summary;
}

TEST_F(ServerLogTest, AFullFileMovesAsideAndTheOldestPartGoes) {
    ServerLog log;
    log.Open(m_dir, 5);
    log.SetFileBytes(4096);
    // Distinct lines (no kind is repeated past its share): about 60 bytes each, 40 files' worth.
    for (int i = 0; i < 40 * 4096 / 60; ++i)
        log.Write(3, "line " + std::to_string(i) + std::string(20, 'x'));
    const std::filesystem::path current = log.CurrentFile();
    log.Close();
    std::uintmax_t total = 0;
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(m_dir)) {
        ++files;
        total += e.file_size();
        EXPECT_LE(e.file_size(), 4096u) << e.path();
    }
    EXPECT_EQ(files, 1 + ServerLog::kPartsKept);
    EXPECT_LE(total, static_cast<std::uintmax_t>(1 + ServerLog::kPartsKept) * 4096);
    EXPECT_TRUE(std::filesystem::exists(current.string() + "." + std::to_string(ServerLog::kPartsKept)));
    // The newest line is in the current file, the one before its first line in part 1.
    const std::vector<std::string> now = Lines(current);
    ASSERT_FALSE(now.empty());
    EXPECT_NE(now.back().find("line " + std::to_string(40 * 4096 / 60 - 1)), std::string::npos);
}

TEST(HookJournalTest, KeepsTheNewestEntriesInARingAndNothingWithoutHooks) {
    HookJournal off;
    off.Append(Json::Value("dropped"));
    EXPECT_EQ(off.Mark(), 0u);
    EXPECT_EQ(off.Since(0).size(), 0u);

    HookJournal journal;
    journal.Enable();
    const std::uint64_t total = HookJournal::kKept + 25;
    for (std::uint64_t i = 0; i < total; ++i)
        journal.Append(Json::Value(Json::UInt64(i)));
    EXPECT_EQ(journal.Mark(), total);
    const Json::Value all = journal.Since(0);
    ASSERT_EQ(all.size(), HookJournal::kKept);
    EXPECT_EQ(all[0].asUInt64(), 25u);
    EXPECT_EQ(all[static_cast<Json::ArrayIndex>(HookJournal::kKept - 1)].asUInt64(), total - 1);
    const Json::Value last = journal.Since(total - 2);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0].asUInt64(), total - 2);
    journal.Clear();
    EXPECT_EQ(journal.Since(0).size(), 0u);
    journal.Append(Json::Value("next"));
    ASSERT_EQ(journal.Since(0).size(), 1u);
    EXPECT_EQ(journal.Since(0)[0].asString(), "next");
}

// The log writes only into a folder and a file of its own: the day's file as a link or as a second name of another
// file, or the folder as a link, leaves that file as it was and the folder it leads to empty (the lines go to
// standard error).
TEST_F(ServerLogTest, TheLogNeverWritesThroughALinkOrASecondName) {
    const std::filesystem::path victim = m_dir / "private.txt", elsewhere = m_dir / "elsewhere";
    const std::time_t now = std::time(nullptr);
    std::tm day{};
    gmtime_r(&now, &day);
    char dayLog[16];
    std::strftime(dayLog, sizeof dayLog, "%Y%m%d.log", &day);
    const struct {
        const char* what;
        void (*plant)(const std::filesystem::path& log, const std::filesystem::path& file,
                      const std::filesystem::path& victim, const std::filesystem::path& elsewhere);
    } kCases[] = {
        {"the day's file a link",
         [](const auto& log, const auto& file, const auto& victim, const auto&) {
             std::filesystem::create_directory(log);
             std::filesystem::create_symlink(victim, file);
         }},
        {"the day's file a second name",
         [](const auto& log, const auto& file, const auto& victim, const auto&) {
             std::filesystem::create_directory(log);
             std::filesystem::create_hard_link(victim, file);
         }},
        {"the folder a link",
         [](const auto& log, const auto&, const auto&, const auto& elsewhere) {
             std::filesystem::create_directory_symlink(elsewhere, log);
         }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path log = m_dir / "log";
        std::filesystem::remove_all(log);
        std::filesystem::remove_all(elsewhere);
        std::filesystem::create_directory(elsewhere);
        std::ofstream(victim, std::ios::trunc) << "kept\n";
        c.plant(log, log / dayLog, victim, elsewhere);
        {
            ServerLog serverLog;
            serverLog.Open(log, 5);
            serverLog.Write(1, "a peer's text");
        }
        EXPECT_EQ(Lines(victim), std::vector<std::string>{"kept"});
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    }
}

// The log folder is checked once, when the log opens, and every later file is reached through it: another user who
// swaps the folder for a link while the platform runs (its data folder opened to others after the start, as an owner's
// chmod 0777 does) leads neither the next day's file nor a part moved aside into the link's target. Before, the day's
// file and the parts were opened, renamed and removed by path: at the next UTC midnight the platform, as root, wrote
// the new day's log into the target.
TEST_F(ServerLogTest, ALogFolderSwappedForALinkWhileItRunsLeadsNoLineThere) {
    constexpr uid_t kNobody = 65534; // another user of the machine; the test makes none
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can act as another user here";
    const std::filesystem::path data = m_dir / "data", target = m_dir / "target";
    std::filesystem::create_directory(data);
    std::filesystem::create_directory(target);
    ASSERT_EQ(::chmod(data.c_str(), 0700), 0);
    const int dataFd = ::open(data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dataFd, 0);
    auto now =
        std::chrono::sys_days{std::chrono::year{2026} / 3 / 2} + std::chrono::hours(23) + std::chrono::minutes(59);
    {
        ServerLog log;
        log.SetClock([&] { return std::chrono::system_clock::time_point(now); });
        log.Open(dataFd, data / "log", 5);
        log.SetFileBytes(4096);
        log.Write(3, "before the swap");

        ASSERT_EQ(::chmod(data.c_str(), 0777), 0);
        const pid_t swapper = fork();
        if (swapper == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
                _exit(126);
            _exit(::renameat(dataFd, "log", dataFd, "log.moved") == 0 && ::symlinkat(target.c_str(), dataFd, "log") == 0
                      ? 0
                      : 1);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(swapper, &status, 0), swapper);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "nobody could not swap the folder";
        ASSERT_TRUE(std::filesystem::is_symlink(data / "log"));

        // The next UTC day, then enough lines for its file to move aside several times.
        now += std::chrono::minutes(2);
        for (int i = 0; i < 200; ++i)
            log.Write(3, "after the swap " + std::to_string(i) + std::string(40, 'x'));
    }
    ::chmod(data.c_str(), 0700);
    ::close(dataFd);
    EXPECT_TRUE(std::filesystem::is_empty(target));
    // The lines went on in the folder the log had checked, wherever it was moved.
    EXPECT_EQ(Lines(data / "log.moved" / "20260302.log").size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(data / "log.moved" / "20260303.log"));
    EXPECT_TRUE(std::filesystem::exists(data / "log.moved" / "20260303.log.1"));
}
