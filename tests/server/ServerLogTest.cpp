// The server's log under what peers can make it write (control characters, floods of one line, days of lines), and
// the hooks' journal as a ring that keeps nothing without the hooks.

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
