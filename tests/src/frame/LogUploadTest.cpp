// The log upload: which daily logs go, the secrets taken out of the copies, the in-process archive and the post to
// the demo platform's log service.

#include <zlib.h>

#include <ctime>
#include <fstream>
#include <sstream>

#include "core/ZipWriter.h"
#include "src/login/LoginWebTestSupport.h"
#include "frame/LogUpload.h"

using namespace logintest;

namespace {

// 2031-05-10 12:00 local time: far from any day the test machine writes logs for.
std::time_t Noon() {
    // tm counts years from 1900 and months from 0, so 131 and 4 mean May 2031; tm_isdst = -1 lets
    // mktime work out whether summer time applies.
    std::tm tm{};
    tm.tm_year = 131;
    tm.tm_mon = 4;
    tm.tm_mday = 10;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Month and day are not padded: zero days back gives log/2031-5-10.txt, and ten days back with the
// companion flag gives log/2031-4-30_con.txt.
std::string DayName(int daysBack, bool companion) {
    // Counting back from noon keeps each step of 86400 seconds on the intended calendar day even
    // if summer time shifts the clock by an hour in between.
    const std::time_t t = Noon() - daysBack * 86400;
    std::tm tm{};
    localtime_r(&t, &tm);
    return "log/" + std::to_string(tm.tm_year + 1900) + "-" + std::to_string(tm.tm_mon + 1) + "-" +
           std::to_string(tm.tm_mday) + (companion ? "_con" : "") + ".txt";
}

// The entries of a zip archive: name -> content (inflated), read through the local headers.
std::map<std::string, std::string> ReadZip(const std::string& zip) {
    std::map<std::string, std::string> out;
    size_t at = 0;
    auto u16 = [&](size_t p) {
        return static_cast<unsigned>(static_cast<unsigned char>(zip[p])) |
               static_cast<unsigned>(static_cast<unsigned char>(zip[p + 1])) << 8;
    };
    auto u32 = [&](size_t p) { return u16(p) | u16(p + 2) << 16; };
    // The first signature that is not a local header's, normally the central directory's, ends the
    // walk. Data that does not start with a local header gives an empty map.
    while (at + 30 <= zip.size() && u32(at) == 0x04034b50) {
        // The sizes come from the local header itself, so an archive that records them only after
        // the data cannot be read by this helper.
        const unsigned compressed = u32(at + 18), size = u32(at + 22), nameLen = u16(at + 26), extra = u16(at + 28);
        const std::string name = zip.substr(at + 30, nameLen);
        std::string data(size, '\0');
        z_stream z{};
        // Negative window bits select raw deflate, the form zip entries hold, without zlib's own
        // header and checksum. The method field is not read, so entries must be deflated.
        inflateInit2(&z, -MAX_WBITS);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.data() + at + 30 + nameLen + extra));
        z.avail_in = compressed;
        z.next_out = reinterpret_cast<Bytef*>(data.data());
        z.avail_out = size;
        const int rc = inflate(&z, Z_FINISH);
        inflateEnd(&z);
        // A bad stream or a CRC mismatch keeps the entry under its name with a marker as content,
        // so the entry count still holds and the content comparison fails.
        if (rc != Z_STREAM_END || crc32(0, reinterpret_cast<const Bytef*>(data.data()), size) != u32(at + 14))
            data = "<corrupt>";
        out[name] = data;
        at += 30 + nameLen + extra + compressed;
    }
    return out;
}

Json::Value ParseOne(const std::string& text) {
    Json::Value v;
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    std::string errors;
    r->parse(text.data(), text.data() + text.size(), &v, &errors);
    return v;
}

// Takes a full path, as needed for files in the service's data folder; a missing file reads as an
// empty string.
std::string ReadAllBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class LogUploadTest : public LoginWebTest {
protected:
    // Zero to eleven days back covers the oldest log a case writes, ten days. The error_code
    // overload keeps names that were never written from throwing, and the base class is torn down
    // last because Path belongs to the fixture.
    void TearDown() override {
        std::error_code ec;
        for (int d = 0; d < 12; ++d)
            for (bool c : {false, true})
                std::filesystem::remove(Path(DayName(d, c)), ec);
        std::filesystem::remove(Path("log/log.zip"), ec);
        LoginWebTest::TearDown();
    }
    void Write(int daysBack, bool companion, const std::string& text = "line\n") {
        WriteFile(DayName(daysBack, companion), text);
    }
};

} // namespace

TEST_F(LogUploadTest, DaysAndCompanionsChosenAsTheMenuCommandTakesThem) {
    struct Case {
        std::vector<std::pair<int, bool>> present;
        std::vector<std::pair<int, bool>> chosen;
    };
    // Each pair is days back and companion flag. The expectations need days taken whole, newest
    // first: three names still let another day in, four do not, so five is the most.
    const Case cases[] = {
        // Today and yesterday with companions: those four, nothing older.
        {{{0, false}, {0, true}, {1, false}, {1, true}, {2, false}}, {{0, false}, {0, true}, {1, false}, {1, true}}},
        // One log in the last ten days.
        {{{5, false}}, {{5, false}}},
        // Three single days make three names, so a fourth day with its companion makes five.
        {{{0, false}, {1, false}, {2, false}, {3, false}, {3, true}, {4, false}},
         {{0, false}, {1, false}, {2, false}, {3, false}, {3, true}}},
        // Ten days back is out of reach.
        {{{10, false}}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // The cases share one test, so the fixture is cycled by hand to give each an empty log
        // folder. The first TearDown matches gtest's own SetUp, and gtest's final TearDown matches
        // the last SetUp here.
        TearDown();
        server.Stop(); // one platform at a time on its data folder: SetUp starts it again
        SetUp();
        for (const auto& [d, companion] : c.present)
            Write(d, companion);
        std::vector<std::string> expected;
        for (const auto& [d, companion] : c.chosen)
            expected.push_back(DayName(d, companion));
        // The vectors are compared in order: newest day first, and a companion directly after its
        // day's log.
        EXPECT_EQ(CollectLogNames(Noon()), expected);
    }
}

TEST(LogScrubTest, SecretsBecomeStars) {
    // A value ends at an ampersand, a quote or a space, while key, separator and spacing stay as
    // they were. Upper-case PWD counts as a key too; code, account and phone are left readable.
    const struct {
        std::string in, out;
    } cases[] = {
        {"apiUser=a&param=QUJD%2B&x=1", "apiUser=a&param=***&x=1"},
        {"GET /q?_sid=abc123&_limit=10", "GET /q?_sid=***&_limit=10"},
        {"{\"token\":\"t0k\",\"sid\" : \"s1d\",\"code\":\"0\"}",
         "{\"token\":\"***\",\"sid\" : \"***\",\"code\":\"0\"}"},
        {"login password : hunter2 done", "login password : *** done"},
        {"PWD=x ticket=y AccountSessionID=z", "PWD=*** ticket=*** AccountSessionID=***"},
        {"account=31000001 phone=13800000001", "account=31000001 phone=13800000001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScrubSecrets(c.in), c.out) << c.in;
}

TEST_F(LogUploadTest, ArchiveHoldsScrubbedCopiesAndThePostSucceedsOnlyOnCodeZero) {
    // The most the command takes: five files (three single days, then a day with its companion).
    Write(0, false, "[1] login password=secret1&x=1\n");
    Write(1, false, "{\"token\":\"abc\"}\n");
    Write(2, false);
    Write(3, false);
    Write(3, true);
    const std::vector<std::string> names = CollectLogNames(Noon());
    // Stops the test before names is indexed: 0 and 1 are the two logs with secrets, 4 is the
    // companion of three days back.
    ASSERT_EQ(names.size(), 5u);
    const std::string archive = Path("log/log.zip");
    ASSERT_TRUE(PackLogArchive(names, archive));
    const std::map<std::string, std::string> entries = ReadZip(ReadFile("log/log.zip"));
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries.at(names[0]), "[1] login password=***&x=1\n");
    EXPECT_EQ(entries.at(names[1]), "{\"token\":\"***\"}\n");
    EXPECT_EQ(entries.at(names[4]), "line\n");

    // The service keeps the archive; the archive is deleted after "code":"0".
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port("web")) + "/log/public/app/uploadLog";
    // The duration is only recorded as a test property; no limit is asserted on it.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(PostLogArchive(url, archive, "13800000001", "2013"));
    RecordProperty(
        "upload_ms",
        std::to_string(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()));
    EXPECT_FALSE(Exists("log/log.zip"));
    // The journal is read from its start and may hold other requests, so the loop picks out the
    // uploads by path.
    const Json::Value entriesSince = server.Hook("journal", ParseOne("{\"since\":0}"))["entries"];
    int uploads = 0;
    for (const Json::Value& e : entriesSince)
        if (e["path"] == "uploadLog") {
            ++uploads;
            EXPECT_EQ(e["customerNo"].asString(), "13800000001");
            EXPECT_EQ(e["deviceType"].asString(), "wkstglobal");
            EXPECT_EQ(e["appVerCode"].asString(), "2013");
            // Compares the unpacked contents of the stored upload with those of the local archive,
            // read before the post because success deletes the file.
            EXPECT_EQ(ReadZip(ReadAllBytes(server.DataDir() / "uploads" / e["stored"].asString())), entries);
        }
    EXPECT_EQ(uploads, 1);

    // Any other reply leaves the archive; a reply split over pieces is matched whole.
    ASSERT_TRUE(PackLogArchive(names, archive));
    // The fault makes the service answer this path with an error code, so the post must report
    // failure and keep the archive for another try.
    ASSERT_TRUE(Fault("/log/public/app/uploadLog", "code_error")["ok"].asBool());
    EXPECT_FALSE(PostLogArchive(url, archive, "", "2013"));
    EXPECT_TRUE(Exists("log/log.zip"));
    // These replies go straight into the reply handler, without a server. The match is on literal
    // text: "01" must not pass as "0", and a space after the colon is already a different reply.
    const struct {
        std::vector<std::string> pieces;
        bool success;
    } replies[] = {
        {{"{\"co", "de\":\"", "0\"}"}, true}, {{"{\"code\":\"01\"}"}, false}, {{"{\"code\": \"0\"}"}, false}};
    for (const auto& r : replies) {
        // A successful reply deletes the archive, so it is packed anew for each case; the fresh
        // UploadReply keeps pieces of one case out of the next.
        ASSERT_TRUE(PackLogArchive(names, archive));
        UploadReply reply;
        reply.archivePath = archive;
        // The piece is a copy because the handler takes a writable pointer. It must answer the
        // full length of the piece, whether or not the match is complete yet.
        for (std::string piece : r.pieces)
            EXPECT_EQ(UploadLogReply(piece.data(), 1, piece.size(), &reply), piece.size());
        EXPECT_EQ(reply.succeeded, r.success);
        EXPECT_EQ(Exists("log/log.zip"), !r.success);
    }
}

TEST_F(LogUploadTest, TheCommandRunsOnAWorkerAndIgnoresASecondOne) {
    // Today's log of the real clock, which the command takes first.
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    const std::string today = "log/" + std::to_string(tm.tm_year + 1900) + "-" + std::to_string(tm.tm_mon + 1) + "-" +
                              std::to_string(tm.tm_mday) + ".txt";
    // A log the program really wrote today is neither overwritten nor removed, and its content is
    // not checked below.
    const bool existed = Exists(today);
    if (!existed)
        WriteFile(today, "today token=abc\n");
    // The mark is taken before the command starts, so the later journal query returns only what
    // came after it.
    const std::uint64_t mark = server.Hook("journal")["mark"].asUInt64();
    ASSERT_TRUE(UploadLogs());
    EXPECT_FALSE(UploadLogs()); // ignored while the first runs
    // The worker must be done before the journal is read and before today's file is removed.
    ASSERT_TRUE(PumpUntil([] { return !IsLogUploadRunning(); }, 60000));
    if (!existed)
        std::filesystem::remove(Path(today));
    const Json::Value entries = server.Hook("journal", ParseOne("{\"since\":" + std::to_string(mark) + "}"))["entries"];
    ASSERT_EQ(entries.size(), 1u);
    const auto files = ReadZip(ReadAllBytes(server.DataDir() / "uploads" / entries[0]["stored"].asString()));
    // Real logs of earlier days may be in the archive as well, so only today's entry is required.
    ASSERT_TRUE(files.count(today));
    if (!existed) {
        EXPECT_EQ(files.at(today), "today token=***\n");
    }
    EXPECT_FALSE(Exists("log/log.zip")); // deleted after the service's "code":"0"
}
