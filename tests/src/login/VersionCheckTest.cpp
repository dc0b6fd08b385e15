// The login window's version check against the demo platform's version service, and the start report.

#include <sys/stat.h>

#include "LoginWebTestSupport.h"
#include "login/VersionCheck.h"
#include "platform/Profile.h"

using namespace logintest;

namespace {

struct Asked {
    int count = 0;
    UINT flags = 99;
    int answer = 2;
};
Asked g_asked;
int g_exits = 0;

int RecordAsk(const CString&, const CString&, UINT flags) {
    ++g_asked.count;
    g_asked.flags = flags;
    return g_asked.answer;
}
void RecordExit(int) {
    ++g_exits;
}

class VersionCheckTest : public LoginWebTest {
protected:
    void SetUp() override {
        LoginWebTest::SetUp();
        CConfig::GetInstance()->m_nVersion = ComposeVersion(2, 0, 13); // the shipped config/qdsvr.ini
        check.m_pfnAsk = &RecordAsk;
        check.m_pfnExit = &RecordExit;
        g_asked = {};
        g_exits = 0;
    }
    void TearDown() override {
        std::error_code ec;
        for (const char* f : {"Update", "update-args.txt", "updateInfo.html"})
            std::filesystem::remove(Path(f), ec);
        LoginWebTest::TearDown();
    }
    void SetVersion(const char* version, const char* force) {
        Json::Value v(Json::objectValue);
        v["version"] = version;
        v["isForce"] = force;
        v["comment"] = "notes";
        v["url"] = "http://127.0.0.1/update.bin";
        ASSERT_TRUE(server.Hook("version", v)["ok"].asBool());
    }
    // Runs one query to its reply and hands the reply to the check.
    void RunOnce() {
        const size_t before = wnd.posted.size();
        check.Start(wnd.GetSafeHwnd());
        ASSERT_TRUE(PumpUntil([&] { return wnd.posted.size() > before; }, 15000));
        check.OnUpdateCheck(&wnd, wnd.posted.back().lParam);
    }
    CVersionCheck check;
};

} // namespace

TEST(VersionNumberTest, ComposedIn64Bits) {
    EXPECT_EQ(VersionNumberOf(u"3.1.2"), 19660902);
    EXPECT_EQ(VersionNumberOf(u"3.1"), 19660900);
    EXPECT_EQ(VersionNumberOf(u"312"), 0);
    // Past 32 bits the newer version still compares greater.
    EXPECT_GT(VersionNumberOf(u"400.0.0"), VersionNumberOf(u"327.65535.99"));
}

TEST_F(VersionCheckTest, OffersForcesAndRetriesAsTheServiceSays) {
    // The installed version: no offer.
    RunOnce();
    EXPECT_EQ(g_asked.count, 0);
    EXPECT_EQ(CStringToUtf8(CConfig::GetInstance()->m_strNewestVersion), "2.0.13");

    // A newer one: offered (OK and Cancel); declined, the login goes on.
    SetVersion("3.1.2", "0");
    RunOnce();
    EXPECT_EQ(g_asked.count, 1);
    EXPECT_EQ(g_asked.flags, 1u);
    EXPECT_TRUE(check.m_updaterArgs.empty());
    EXPECT_EQ(g_exits, 0);

    // Forced: OK only; started even when the box is cancelled; without an updater it is logged and nothing ends.
    SetVersion("3.1.2", "2");
    RunOnce();
    EXPECT_EQ(g_asked.flags, 0u);
    ASSERT_EQ(check.m_updaterArgs.size(), 6u);
    EXPECT_EQ(g_exits, 0);

    // With an updater in the program folder: separate arguments, then the end of the program.
    WriteFile("Update",
              "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/update-args.txt\"\n");
    ::chmod(Path("Update").c_str(), 0755);
    RunOnce();
    EXPECT_EQ(g_exits, 1);
    ASSERT_TRUE(PumpUntil([&] { return ReadFile("update-args.txt").find("-comment") != std::string::npos; }, 5000));
    const std::string args = ReadFile("update-args.txt");
    EXPECT_EQ(args.rfind("-first\n-lang:", 0), 0u) << args;
    EXPECT_NE(args.find("\n-version:3.1.2\n-url:http://127.0.0.1/update.bin\n-restart_exe:"), std::string::npos)
        << args;
    EXPECT_NE(args.find("\n-comment:updateInfo.html\n"), std::string::npos) << args;

    // 99: one retry per run, no offer.
    g_asked = {};
    SetVersion("3.1.2", "99");
    RunOnce();
    EXPECT_TRUE(check.m_bRetried);
    EXPECT_EQ(g_asked.count, 0);
}

TEST_F(VersionCheckTest, AReplyWithoutContentLengthIsNoReply) {
    SetVersion("3.1.2", "2");
    ASSERT_TRUE(Fault("/news/real/queryVersion", "no_length")["ok"].asBool());
    RunOnce();
    EXPECT_EQ(g_asked.count, 0);
    ASSERT_TRUE(Fault("/news/real/queryVersion", "not_json")["ok"].asBool());
    RunOnce();
    EXPECT_EQ(g_asked.count, 0);
}

TEST_F(VersionCheckTest, StartReportBodyByteForByte) {
    WritePrivateProfileString(u"URL", u"RegReal",
                              u"http://127.0.0.1/web/real/regreal?lang=zh_CN&utm_source=s1&utm_medium=m2&"
                              u"utm_campaign=c3&utm_content=t4&utm_term=k5",
                              AnsiToCString(Path("config/qdsvrReal.ini")));
    const std::string expected = "{\"package_name\":\"zov.oz.eredez\",\"version\":\"2013\",\"source\" : \"s1\","
                                 "\"deviceType\" : \"Wkst\",\"media\" : \"m2\",\"brand_series\" : \"c3\","
                                 "\"brand_word\" : \"t4\",\"key_word\" : \"k5\",\"deviceModel\" : \"\"}";
    EXPECT_EQ(BuildStartReportBody(), expected);
    const std::uint64_t mark = server.Hook("journal")["mark"].asUInt64();
    check.PostStartReport();
    Json::Value since(Json::objectValue);
    since["since"] = Json::UInt64(mark);
    const Json::Value entries = server.Hook("journal", since)["entries"];
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["path"].asString(), "startLog");
    EXPECT_EQ(entries[0]["body"].asString(), expected);

    // No query part: every utm value empty; zero version parts give "000".
    WritePrivateProfileString(u"URL", u"RegReal", u"plain", AnsiToCString(Path("config/qdsvrReal.ini")));
    WriteFile("config/qdsvr.ini", "[Version]\nMajor=0\nMinor=0\nThirdVer=0\n");
    EXPECT_EQ(BuildStartReportBody(), "{\"package_name\":\"zov.oz.eredez\",\"version\":\"000\",\"source\" : \"\","
                                      "\"deviceType\" : \"Wkst\",\"media\" : \"\",\"brand_series\" : \"\","
                                      "\"brand_word\" : \"\",\"key_word\" : \"\",\"deviceModel\" : \"\"}");
}
