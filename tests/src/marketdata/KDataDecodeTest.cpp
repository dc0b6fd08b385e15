/*
 * Writes small KData cache files with bars of chosen ages into a temporary folder, runs
 * KDataDecode over them and checks which files are left and what the log says. CacheFile makes the
 * bytes, the fixture puts them below Real and Demo, and Clean gives a new KDataDecode the folder
 * before it calls ClearOldFiles. Ages count back from one clock reading taken in SetUp. The log
 * path and level are globals, so the fixture saves them before changing them and puts them back
 * afterwards.
 */
#include "marketdata/KDataDecode.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/LogWriter.h"
#include "platform/Encoding.h"

namespace fs = std::filesystem;

namespace {

constexpr long long kDay = 86400;

// A cache file: a header with the section count, then each section's header and bars (only bar times matter).
std::vector<unsigned char> CacheFile(const std::vector<std::vector<long long>>& sections) {
    // The layout is a 52-byte header with a 16-bit little-endian section count at 40, then 20
    // bytes per section with the bar count at 16, then 36 bytes per bar with the time first. Two
    // sections of one bar each give 52 + 2 * (20 + 36) = 164 bytes.
    std::vector<unsigned char> out(52, 0xAB);
    out[40] = static_cast<unsigned char>(sections.size() & 0xFF);
    out[41] = static_cast<unsigned char>(sections.size() >> 8);
    auto put32 = [&out](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    for (const std::vector<long long>& bars : sections) {
        // The old size is the offset of the new record; offsets stay valid when resize moves the
        // buffer, pointers would not.
        const std::size_t head = out.size();
        out.resize(out.size() + 20, 0);
        put32(head + 16, static_cast<std::uint32_t>(bars.size()));
        for (long long t : bars) {
            const std::size_t bar = out.size();
            out.resize(out.size() + 36, 0x11);
            put32(bar, static_cast<std::uint32_t>(t));
        }
    }
    return out;
}

// A KData folder of the test's own with Real and Demo, a place outside it, and the log in a file.
class KDataDecodeTest : public testing::Test {
protected:
    void SetUp() override {
        m_root = fs::temp_directory_path() / ("tessera-kdata-" + std::to_string(::getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        m_kdata = m_root / "KData";
        fs::create_directories(m_kdata / "Real");
        fs::create_directories(m_kdata / "Demo");
        fs::create_directories(m_root / "outside");
        m_savedLogPath = g_strLogPath;
        m_savedLogLevel = g_nLogLevel;
        // The log lies beside KData, not in it, so cleaning does not meet it and removing KData
        // leaves it alone.
        g_strLogPath = Utf8ToCString((m_root / "log.txt").string());
        g_nLogLevel = 5;
        m_now = static_cast<long long>(std::time(nullptr));
    }
    void TearDown() override {
        g_strLogPath = m_savedLogPath;
        g_nLogLevel = m_savedLogLevel;
        // With an error code a failed removal does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    static void Write(const fs::path& p, const std::vector<unsigned char>& bytes) {
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A log that was never written reads as an empty string, which the test of missing folders
    // relies on.
    std::string LogText() const {
        std::ifstream in(m_root / "log.txt", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void Clean() {
        KDataDecode cache;
        cache.SetDirectory(Utf8ToCString(m_kdata.string()));
        cache.ClearOldFiles();
    }
    long long Ago(long long seconds) const { return m_now - seconds; }

    fs::path m_root;
    fs::path m_kdata;
    long long m_now = 0;
    CString m_savedLogPath;
    int m_savedLogLevel = 0;
};

} // namespace

TEST_F(KDataDecodeTest, DeletesFilesHoldingStaleBarsAndKeepsTheRest) {
    const fs::path real = m_kdata / "Real";
    const fs::path demo = m_kdata / "Demo";
    struct Case {
        fs::path file;
        std::vector<unsigned char> bytes;
        bool deleted;
    };
    // 164 bytes become 163, so the second section's bar lacks its last byte and its 200 days must
    // not count.
    std::vector<unsigned char> cut = CacheFile({{Ago(kDay)}, {Ago(200 * kDay)}});
    cut.resize(cut.size() - 1); // the stale bar is not whole
    std::vector<unsigned char> overCount = CacheFile({{Ago(kDay)}});
    // Byte 68 is the low byte of the first section's bar count: 1 becomes 255, while one bar
    // follows.
    overCount[52 + 16] = 0xFF; // claims more bars than the file holds
    // In K_stale.dat the old bar stands between two fresh ones in the second section, so a look at
    // the first or last bar would miss it. K_edge.dat is exactly at the limit when cleaning runs
    // within the same second, so the limit itself counts as stale.
    const std::vector<Case> cases = {
        {real / "K_fresh.dat", CacheFile({{Ago(kDay), Ago(179 * kDay)}, {Ago(0)}}), false},
        {real / "K_stale.dat", CacheFile({{Ago(kDay)}, {Ago(kDay), Ago(181 * kDay), Ago(2 * kDay)}}), true},
        {real / "K_edge.dat", CacheFile({{Ago(KDATA_MAX_AGE)}}), true},
        {demo / "k_lower", CacheFile({{Ago(365 * kDay)}}), true},
        {demo / "K_headeronly.dat", CacheFile({}), false},
        {demo / "K_cut.dat", cut, false},
        {demo / "K_overcount.dat", overCount, false},
        {demo / "K_damaged.dat", std::vector<unsigned char>(30, 0), false},
        {demo / "K_empty.dat", {}, false},
        {real / "other.dat", CacheFile({{Ago(365 * kDay)}}), false}, // not a cache file name
    };
    for (const Case& c : cases)
        Write(c.file, c.bytes);
    // A directory with a matching name must survive: the name alone does not make it a cache file.
    fs::create_directories(real / "K_folder.dat");

    Clean();

    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(c.file), !c.deleted) << c.file.filename();
    EXPECT_TRUE(fs::is_directory(real / "K_folder.dat"));
    const std::string log = LogText();
    EXPECT_NE(log.find("KDataDecode: clear real file OK. filename=K_stale.dat"), std::string::npos) << log;
    EXPECT_NE(log.find("KDataDecode: clear demo file OK. filename=k_lower"), std::string::npos) << log;
    EXPECT_NE(log.find("damaged header, size=30"), std::string::npos) << log;
    EXPECT_NE(log.find("damaged header, size=0"), std::string::npos) << log;
    // The 1 is no count of deleted files, as Real loses two here, K_stale.dat and K_edge.dat.
    EXPECT_NE(log.find("KDataDecode: find old data, real=1"), std::string::npos) << log;
}

TEST_F(KDataDecodeTest, NeverFollowsLinksOutOfTheCacheFolder) {
    const fs::path outsideFile = m_root / "outside" / "K_target.dat";
    Write(outsideFile, CacheFile({{Ago(365 * kDay)}}));
    fs::create_symlink(outsideFile, m_kdata / "Real" / "K_link.dat");

    // A Demo folder that is a link to a folder elsewhere is not cleaned at all.
    const fs::path outsideFolder = m_root / "outside" / "demo";
    fs::create_directories(outsideFolder);
    Write(outsideFolder / "K_old.dat", CacheFile({{Ago(365 * kDay)}}));
    // Demo is still empty, so a plain remove works; it has to go before the link can take its
    // name.
    fs::remove(m_kdata / "Demo");
    fs::create_directory_symlink(outsideFolder, m_kdata / "Demo");

    Clean();

    EXPECT_TRUE(fs::exists(outsideFile));
    // is_symlink looks at the link itself, whereas exists would follow it and report on the
    // target.
    EXPECT_TRUE(fs::is_symlink(m_kdata / "Real" / "K_link.dat"));
    EXPECT_TRUE(fs::exists(outsideFolder / "K_old.dat"));
    EXPECT_NE(LogText().find("skip K_link.dat"), std::string::npos) << LogText();
}

TEST_F(KDataDecodeTest, MissingFoldersYieldNoFiles) {
    fs::remove_all(m_kdata);
    KDataDecode cache;
    cache.SetDirectory(Utf8ToCString(m_kdata.string()));
    std::list<CString> names;
    cache.ListFiles(true, &names);
    cache.ListFiles(false, &names);
    EXPECT_TRUE(names.empty());
    cache.ClearOldFiles();
    EXPECT_EQ(LogText(), "");
}
