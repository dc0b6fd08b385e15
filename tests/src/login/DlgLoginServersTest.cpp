// The login window's server lists of the account server and the feed's server-list record.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/Config.h"
#include "core/IniFile.h"
#include "feed/KDataInterface.h"
#include "login/DlgLogin.h"
#include "login/LoginWndManager.h"
#include "platform/Encoding.h"
#include "platform/Resources.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/DemoServer.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"

namespace {

// Wraps the server elements in a Result root whose Code attribute carries the account server's
// answer. Both arguments go in as they are, with no XML escaping, so a caller must pass text that
// may stand there unescaped.
std::string Reply(const std::string& code, const std::string& servers) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><Result Code=\"" + code + "\">" + servers + "</Result>";
}

// An empty type leaves the Type attribute out altogether instead of writing Type="", which is how
// a test makes an untyped server.
std::string Server(const std::string& ip, const std::string& port, const std::string& type) {
    std::string s = "<Server Ip=\"" + ip + "\" Port=\"" + port + "\"";
    if (!type.empty())
        s += " Type=\"" + type + "\"";
    return s + "/>";
}

// QDGAMESVR is the type the tests expect in the trade list, QUOTE one they expect in the market
// list. A reply needs one usable server of each kind to be accepted, so most tests build on this
// pair.
const std::string kTrade = Server("10.0.0.1", "7001", "QDGAMESVR");
const std::string kMarket = Server("10.0.0.2", "8001", "QUOTE");

// Gives each test a program folder, the demo environment and a login account, then feeds replies
// to the login window's parser. The outcome is read back from the ini files, so the tests check
// what was written and not what the window remembers.
class DlgLoginServersTest : public ProgramFolderFixture {
protected:
    // The base set-up runs first because Path and the shared folders depend on it. The window is
    // fetched last, when images, language files and configuration are in place.
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        RegisterResourceImages();
        ShareProgramFolder("lang");
        ShareProgramFolder("img");
        CConfig* config = CConfig::GetInstance();
        // True chooses the demo environment, whose market list is then expected in
        // config/demo/barfeed.ini.
        config->SetEnvironment(true);
        // This account names the folder of the per-account list, config/30012345, even when a
        // request asks the server about another account.
        config->m_strLoginAccount = u"30012345";
        std::filesystem::create_directories(Path("config/demo"));
        m_dlg = CLoginWndManager::GetInstance()->GetLoginDlg();
        // A fatal failure in SetUp keeps the test body from running, so the tests may use m_dlg
        // without checking it.
        ASSERT_NE(m_dlg, nullptr);
    }

    // Reads one key of the market list from the file. A key that is not there comes back as an
    // empty string, which the test for stale entries relies on.
    CString Market(const char16_t* key) const {
        return IniReadString(CConfig::GetInstance()->GetEnvConfigDir() + u"/barfeed.ini", u"stocksvr", key);
    }
    // Reads the environment's trade list, whose file CConfig names. The per-account list is a
    // separate file and is read directly where it is needed.
    CString EnvTrade(const char16_t* key) const {
        return IniReadString(CConfig::GetInstance()->GetServerIniPath(), u"QDGAMESVR", key);
    }

    // Borrowed from the window manager; the fixture never deletes it.
    CDlgLogin* m_dlg = nullptr;
};

} // namespace

// The rows also fix the order of the checks. The code comes before the lists: AMS_BUSY with both
// kinds present is still refused. A missing trade list is reported before a missing market list,
// so an empty reply gives SERVER_LIST_NO_TRADE. In the last row the literal is split after \x01
// because a hex escape takes in every hex digit that follows, and the b would become part of it.
TEST_F(DlgLoginServersTest, TheFiveResultsAndNothingWrittenUnlessTheListsAreWhole) {
    struct Case {
        const char* what;
        std::string reply;
        int result;
    } cases[] = {
        {"both kinds", Reply("AMS_OK", kTrade + kMarket), SERVER_LIST_OK},
        {"unknown account", Reply("AMS_NOT_FOUND_USER", kTrade + kMarket), SERVER_LIST_UNKNOWN_USER},
        {"another code", Reply("AMS_BUSY", kTrade + kMarket), SERVER_LIST_REFUSED},
        {"market servers only", Reply("AMS_OK", kMarket), SERVER_LIST_NO_TRADE},
        {"trade servers only", Reply("AMS_OK", kTrade), SERVER_LIST_NO_MARKET},
        {"not XML", "<html><body>502 Bad Gateway", SERVER_LIST_NO_TRADE},
        {"empty", "", SERVER_LIST_NO_TRADE},
        {"only hostile hosts",
         Reply("AMS_OK", Server("", "1", "QDGAMESVR") +
                             Server("a\x01"
                                    "b",
                                    "2", "QDGAMESVR") +
                             kMarket),
         SERVER_LIST_NO_TRADE},
    };
    for (const Case& c : cases) {
        // The first row succeeds and leaves a barfeed.ini behind. Without a fresh folder for each
        // row, the failing rows would find that file and look as if they had written it.
        Clean();
        std::filesystem::create_directories(Path("config/demo"));
        // The second argument selects the target: 0 writes the environment's lists, 1 the list of
        // the login account.
        EXPECT_EQ(m_dlg->ParseServerList(c.reply, 0), c.result) << c.what;
        const bool written = std::filesystem::exists(Path("config/demo/barfeed.ini"));
        EXPECT_EQ(written, c.result == SERVER_LIST_OK) << c.what;
    }
}

// Five servers go in and four are kept, two of each kind. A bad port costs a server only its port,
// while an overlong host costs the whole entry; neither makes the reply fail.
TEST_F(DlgLoginServersTest, EntriesAreReadAsTheListSaysAndHostileOnesAreLeftOut) {
    const std::string reply =
        Reply("AMS_OK", kTrade + Server("10.0.0.3", "abc", "") + Server("10.0.0.4", "70000", "QUOTE") +
                            Server(std::string(1024, 'h'), "1", "QUOTE") + Server("10.0.0.5", "9001 ", "QDGAMESVR"));
    ASSERT_EQ(m_dlg->ParseServerList(reply, 0), SERVER_LIST_OK);
    // A server without a type is a market server; "abc" and a port past 65535 are 0; the long host is skipped.
    EXPECT_EQ(Market(u"count"), u"2");
    // Entries are numbered from 1 within their own kind and without gaps. The market list uses the
    // keys IP and port, the trade list host and port.
    EXPECT_EQ(Market(u"IP1"), u"10.0.0.3");
    EXPECT_EQ(Market(u"port1"), u"0");
    EXPECT_EQ(Market(u"IP2"), u"10.0.0.4");
    EXPECT_EQ(Market(u"port2"), u"0");
    EXPECT_EQ(EnvTrade(u"count"), u"2");
    // The fifth server of the reply is the second trade server, hence host2.
    EXPECT_EQ(EnvTrade(u"host2"), u"10.0.0.5");
    // The blank after the digits in "9001 " does not spoil the number, unlike the letters of
    // "abc".
    EXPECT_EQ(EnvTrade(u"port2"), u"9001");
}

// The limit counts both kinds together. The trade server stands first and takes one of the 64
// places, so 63 of the 80 market servers fit. Placed after them it would fall past the limit.
TEST_F(DlgLoginServersTest, AtMostSixtyFourServersAreTaken) {
    std::string servers = kTrade;
    for (int i = 0; i < 80; ++i)
        servers += Server("10.1.0." + std::to_string(i), "8000", "QUOTE");
    ASSERT_EQ(m_dlg->ParseServerList(Reply("AMS_OK", servers), 0), SERVER_LIST_OK);
    EXPECT_EQ(Market(u"count"), u"63");
    EXPECT_EQ(EnvTrade(u"count"), u"1");
}

TEST_F(DlgLoginServersTest, TheMarketSectionIsReplacedAndTheRestOfTheFileKept) {
    // The old section has three entries and the new list only one, so IP2 and IP3 would survive if
    // the keys were merely overwritten. The log section stands for settings that other code keeps
    // in the same file.
    WriteFile("config/demo/barfeed.ini", "[log]\nclient_loglevel=3\n[stocksvr]\ncount=3\nIP1=a\nIP2=b\nIP3=c\n");
    ASSERT_EQ(m_dlg->ParseServerList(Reply("AMS_OK", kTrade + kMarket), 0), SERVER_LIST_OK);
    EXPECT_EQ(IniReadString(CConfig::GetInstance()->GetEnvConfigDir() + u"/barfeed.ini", u"log", u"client_loglevel"),
              u"3");
    EXPECT_EQ(Market(u"count"), u"1");
    EXPECT_EQ(Market(u"IP1"), u"10.0.0.2");
    EXPECT_TRUE(Market(u"IP3").IsEmpty());
}

// The second reply has one trade server fewer than the first, so a host2 found afterwards could
// only be left over from the first writing.
TEST_F(DlgLoginServersTest, APerAccountListIsMadeAgainWholeWithItsTime) {
    const CString file = GetAppDir() + u"config/30012345/qdsvr.ini";
    ASSERT_EQ(m_dlg->ParseServerList(Reply("AMS_OK", kTrade + Server("10.0.0.9", "7002", "QDGAMESVR") + kMarket), 1),
              SERVER_LIST_OK);
    EXPECT_EQ(IniReadString(file, u"QDGAMESVR", u"host2"), u"10.0.0.9");
    // The time depends on the clock, so the test asks only that one was written.
    EXPECT_FALSE(IniReadString(file, u"LastDownTime", u"Time").IsEmpty());
    // Both environment folders are made under the account, although only the demo environment is
    // selected.
    EXPECT_TRUE(std::filesystem::is_directory(Path("config/30012345/demo")));
    EXPECT_TRUE(std::filesystem::is_directory(Path("config/30012345/real")));
    ASSERT_EQ(m_dlg->ParseServerList(Reply("AMS_OK", kTrade + kMarket), 1), SERVER_LIST_OK);
    EXPECT_EQ(IniReadString(file, u"QDGAMESVR", u"count"), u"1");
    EXPECT_TRUE(IniReadString(file, u"QDGAMESVR", u"host2").IsEmpty()) << "a stale key was left";
}

// The record starts with three 32-bit numbers, 12 bytes, the third being the count of entries.
// Each entry then takes 2056 bytes: a 32-bit number, 2048 bytes of UTF-16 host and a 32-bit port.
// The offsets below are worked out from these sizes, so a change to the layout must be followed
// here.
TEST(FeedServerRecordTest, EntriesAreLaidOutFieldByField) {
    // The second host has 1,024 characters, which would fill its field and leave no room for a
    // closing zero.
    const std::vector<FeedSource> sources = {
        {1, u"127.0.0.1", 28101}, {1, CString(std::u16string(1024, u'x').c_str()), 28102}, {1, u"行情", 7}};
    const FeedServerRecord record = BuildFeedServerRecord(sources, 1);
    ASSERT_EQ(record.ByteSize(), 12u + 3u * 2056u);
    ASSERT_EQ(record.ByteSize(), FeedServerList::BytesFor(3));
    const auto* bytes = reinterpret_cast<const unsigned char*>(record.words.data());
    // Copying the four bytes out reads a number at a byte offset without treating the buffer as
    // another type.
    auto int32At = [&](std::size_t at) {
        std::int32_t v = 0;
        std::memcpy(&v, bytes + at, 4);
        return v;
    };
    EXPECT_EQ(int32At(0), 2);
    EXPECT_EQ(int32At(4), 1);
    EXPECT_EQ(int32At(8), 3);
    EXPECT_EQ(int32At(12), 1);
    EXPECT_EQ(bytes[16], '1');
    EXPECT_EQ(bytes[17], 0);
    // The first port lies behind the header, the entry's number and the host: 12 + 4 + 2048 =
    // 2064. Each later port is 2056 bytes further on.
    EXPECT_EQ(int32At(2064), 28101);
    // The host of 1,024 characters is left empty; its port is kept.
    EXPECT_EQ(bytes[12 + 2056 + 4], 0);
    EXPECT_EQ(int32At(2064 + 2056), 28102);
    // UTF-16LE hosts: 行 is U+884C.
    EXPECT_EQ(bytes[12 + 2 * 2056 + 4], 0x4C);
    EXPECT_EQ(bytes[12 + 2 * 2056 + 5], 0x88);
    // The same bytes are read through the typed view, so the structure and the offsets above must
    // agree.
    const FeedServerList& list = record.List();
    EXPECT_EQ(list.nCount, 3);
    EXPECT_EQ(list.Entries()[2].nPort, 7);
}

// Two sources are the same only if host and port both match. Picking b:2 moves that entry to the
// front and keeps b:3, while picking a:5 adds a new entry beside a:1. The others keep their order.
TEST(FeedServerRecordTest, APickedQuoteServerGoesFirstWithoutARepeat) {
    const std::vector<FeedSource> listed = {{1, u"a", 1}, {1, u"b", 2}, {1, u"b", 3}};
    struct Case {
        const char16_t* host;
        int port;
        std::vector<std::pair<std::u16string, int>> expected;
    } cases[] = {
        {u"b", 2, {{u"b", 2}, {u"a", 1}, {u"b", 3}}},
        {u"c", 9, {{u"c", 9}, {u"a", 1}, {u"b", 2}, {u"b", 3}}},
        {u"a", 5, {{u"a", 5}, {u"a", 1}, {u"b", 2}, {u"b", 3}}},
    };
    for (const Case& c : cases) {
        const std::vector<FeedSource> ordered = PickedQuoteSourceFirst(listed, c.host, c.port);
        // Fatal, because the loop below uses the same index for both lists.
        ASSERT_EQ(ordered.size(), c.expected.size()) << CStringToUtf8(c.host);
        for (std::size_t i = 0; i < ordered.size(); ++i) {
            EXPECT_EQ(std::u16string(ordered[i].strHost.GetString()), c.expected[i].first);
            EXPECT_EQ(ordered[i].nPort, c.expected[i].second);
        }
    }
}

// The server-list poster against the demo platform's /ams/servers, its replies posted to the login window and
// handled there: the trade list (WM_USER+2000), the market list (+2001), the account's own list (+2002), an unknown
// account and an unreachable account server.
TEST_F(DlgLoginServersTest, ThePosterAsksTheAccountServerAndTheWindowTakesEachList) {
    DemoServer server;
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port("web")) + "/ams";
    CConfig* config = CConfig::GetInstance();
    // The return value says only that the request was taken. The reply arrives later as a message
    // to the login window, so each check pumps messages until a flag or a file changes.
    const auto posted = [&](int kind, UINT message, const char* account) {
        return RequestServerList(base, account, true, kind, m_dlg->m_hWnd, message);
    };

    // The flag is set to the opposite of the expected value before waiting; otherwise the wait
    // could end on an old value before any reply was handled.
    config->m_bAccountServerList = 0;
    ASSERT_TRUE(posted(SERVER_LIST_KIND_TRADE, WM_LOGIN_TRADE_LIST, "31000001"));
    EXPECT_TRUE(PumpUntil([&] { return config->m_bAccountServerList == 1; }, 10000));
    EXPECT_EQ(config->m_bUseBackupTradeList, 1);
    EXPECT_EQ(EnvTrade(u"host1"), u"127.0.0.1");
    EXPECT_EQ(EnvTrade(u"port1"), Utf8ToCString(std::to_string(server.Port("trade_demo"))));

    // A name the account server finds no servers for (it answers every well-formed number alike, so that the answer
    // tells nobody which accounts exist; a name of seven digits is none): the flag goes down and nothing is written.
    ASSERT_TRUE(posted(SERVER_LIST_KIND_TRADE, WM_LOGIN_TRADE_LIST, "3999999"));
    EXPECT_TRUE(PumpUntil([&] { return config->m_bAccountServerList == 0; }, 10000));

    // The market list: written, and the market-data start posted to the window itself.
    ASSERT_TRUE(posted(SERVER_LIST_KIND_MARKET, WM_LOGIN_MARKET_LIST, "31000001"));
    EXPECT_TRUE(PumpUntil([&] { return Market(u"port1") == Utf8ToCString(std::to_string(server.Port("market_demo"))); },
                          10000));
    EXPECT_EQ(Market(u"IP1"), u"127.0.0.1");

    // The account's own list: config/<account>/qdsvr.ini with its time, and the per-account flag.
    config->m_bLoginFromBackup = 0;
    // The request names account 31000001, but the file belongs to the configured login account.
    const CString own = GetAppDir() + u"config/30012345/qdsvr.ini";
    ASSERT_TRUE(posted(SERVER_LIST_KIND_ACCOUNT, WM_LOGIN_ACCOUNT_TRADE_LIST, "31000001"));
    EXPECT_TRUE(PumpUntil([&] { return config->m_bLoginFromBackup == 1; }, 10000));
    EXPECT_EQ(IniReadString(own, u"QDGAMESVR", u"host1"), u"127.0.0.1");
    EXPECT_FALSE(IniReadString(own, u"LastDownTime", u"Time").IsEmpty());

    // The account server gone: an empty reply keeps the existing per-account file, and the flag says so.
    server.Stop();
    config->m_bLoginFromBackup = 0;
    ASSERT_TRUE(posted(SERVER_LIST_KIND_ACCOUNT, WM_LOGIN_ACCOUNT_TRADE_LIST, "31000001"));
    EXPECT_TRUE(PumpUntil([&] { return config->m_bLoginFromBackup == 1; }, 15000));
    EXPECT_EQ(IniReadString(own, u"QDGAMESVR", u"host1"), u"127.0.0.1");
    // A trade list that does not come: the flag stays down.
    config->m_bAccountServerList = 1;
    // The request is still taken with the server stopped, so the failure shows only in the flag.
    ASSERT_TRUE(posted(SERVER_LIST_KIND_TRADE, WM_LOGIN_TRADE_LIST, "31000001"));
    EXPECT_TRUE(PumpUntil([&] { return config->m_bAccountServerList == 0; }, 15000));
    // An address that is not a web address is not asked.
    EXPECT_FALSE(RequestServerList("file:///etc/passwd", "31000001", true, SERVER_LIST_KIND_TRADE, m_dlg->m_hWnd,
                                   WM_LOGIN_TRADE_LIST));
}
