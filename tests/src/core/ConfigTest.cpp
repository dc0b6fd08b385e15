/*
 * Exercises the configuration singleton against small ini files written into a test program
 * folder: server lists, version, login account, name mode, image folders and system switches. Most
 * tests write a file, call the loader or getter that reads it, and compare the result, including
 * the defaults for missing keys. The environment flag and the account are state inside the
 * singleton, so they have to be set before the calls that depend on them.
 */
#include <gtest/gtest.h>

#include "ProgramFolderFixture.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "login/Logic.h"

namespace {

class ConfigTest : public ProgramFolderFixture {
protected:
    // The singleton is deleted on both sides of a test so that no setting carries over from one
    // test to the next; GetInstance then builds a new one with its initial values.
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        CConfig::DeleteInstance();
        CopyShipped("config/cipher.ini");
    }
    void TearDown() override {
        CConfig::DeleteInstance();
        ProgramFolderFixture::TearDown();
    }
};

} // namespace

TEST_F(ConfigTest, SingletonIsCreatedOnceWithItsInitialValues) {
    CConfig* c = CConfig::GetInstance();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(CConfig::GetInstance(), c);
    EXPECT_EQ(c->m_strCompanyId, CString(u"1"));
    EXPECT_EQ(c->m_nPeriodN16, 8);
    EXPECT_EQ(c->m_nIntSettings[15], 16);
    EXPECT_EQ(c->m_nIntSettings[6], 1);
    EXPECT_EQ(c->m_nIntSettings[7], 0);
    EXPECT_EQ(c->m_lfFonts[9].lfHeight, -12);
    EXPECT_EQ(c->m_lfFonts[9].lfCharSet, 134);
    EXPECT_EQ(c->m_strTextSlots[3], CString(u"MA"));
    EXPECT_EQ(c->m_clrScheme[32], static_cast<COLORREF>(0xCDCDCDCD));
    EXPECT_EQ(c->m_clrScheme[59], 0u);
}

// No account is set and m_bMainWindowEntered is not raised here, so even a filled m_strLastEnv
// leads to no UserData folder. ExitRecordsTheChosenEnvironment sets these up and gets its entry
// written.
TEST_F(ConfigTest, ClearBeforeAnyLoginWritesNothingButDeletesTheBackupServerFile) {
    WriteFile("config/qdsvrback.ini", "[QDGAMESVR]\ncount=1\n");
    CConfig* c = CConfig::GetInstance();
    c->m_strLastEnv = u"demo";
    c->Clear();
    EXPECT_FALSE(Exists("config/qdsvrback.ini"));
    EXPECT_FALSE(Exists("UserData"));
}

TEST_F(ConfigTest, TradeServersTakeDefaultsForMissingHosts) {
    struct Case {
        const char* file;
        std::vector<CString> hosts;
        WORD port;
    } cases[] = {
        {"[QDTRADESVR]\ncount=3\nhost1=127.0.0.1\nport=18101\n", {u"127.0.0.1", u"0.0.0.0", u"0.0.0.0"}, 18101},
        {"[QDTRADESVR]\ncount=0\nport=70000\n", {}, 4464},
        {"", {u"0.0.0.0"}, 0},
    };
    for (const Case& k : cases) {
        WriteFile("config/real/qdsvr.ini", k.file);
        CConfig* c = CConfig::GetInstance();
        // The same object loads all three files in turn, so the host list has to be replaced and
        // not appended to: it goes from three entries to none to one.
        c->LoadTradeServers();
        EXPECT_EQ(c->m_vecTradeServerHosts, k.hosts) << k.file;
        EXPECT_EQ(c->m_nTradeServerPort, k.port) << k.file;
    }
    // The environment flag picks the demo file.
    WriteFile("config/demo/qdsvr.ini", "[QDTRADESVR]\ncount=1\nhost1=demo-host\n[REPORT]\nURL=http://127.0.0.1/r\n");
    CConfig* c = CConfig::GetInstance();
    c->SetEnvironment(true);
    c->LoadTradeServers();
    ASSERT_EQ(c->m_vecTradeServerHosts.size(), 1u);
    EXPECT_EQ(c->m_vecTradeServerHosts[0], CString(u"demo-host"));
    EXPECT_EQ(c->m_strReportUrl, CString(u"http://127.0.0.1/r"));
}

// The version is (major * 65536 + minor) * 100 + third. For 2, 10, 3 that is (131072 + 10) * 100 +
// 3 = 13108203.
TEST_F(ConfigTest, VersionIsComposedWithoutOverflow) {
    struct Case {
        int major, minor, third;
        std::int64_t version;
    } cases[] = {
        {2, 10, 3, 13108203},
        {327, 65535, 99, (327LL * 65536 + 65535) * 100 + 99},
        {328, 0, 0, 328LL * 65536 * 100},    // beyond 32 bits
        {70000, 0, 0, 4464LL * 65536 * 100}, // Major keeps its low 16 bits
        {65535, 65535, 99, (65535LL * 65536 + 65535) * 100 + 99},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ComposeVersion(k.major, k.minor, k.third), k.version) << k.major;
    // Larger versions compare larger, also across the old 32-bit limit.
    EXPECT_GT(ComposeVersion(328, 0, 0), ComposeVersion(327, 65535, 99));

    WriteFile("config/qdsvr.ini", "[Version]\nMajor=70000\nMinor=1\nThirdVer=2\n");
    CConfig* c = CConfig::GetInstance();
    c->LoadTradeServers();
    EXPECT_EQ(c->m_nVersion, (4464LL * 65536 + 1) * 100 + 2);
    // The digits are the three file values written one after another, 70000, 1 and 2, so Major
    // appears in full here although m_nVersion uses only 4464 of it.
    EXPECT_EQ(c->GetVersionDigits(), CString(u"7000012"));
}

TEST_F(ConfigTest, SetLoginAccountChecksTheNameAndReadsTheEnvironmentAddresses) {
    WriteFile("config/qdsvrReal.ini", "[NEWS]\nredirect=http://127.0.0.1:18080/news/real\n");
    WriteFile("config/qdsvrdemo.ini",
              "[NEWS]\nredirect=http://127.0.0.1:18080/news/demo\nredirectReport=http://127.0.0.1:18080/report/demo\n");
    CConfig* c = CConfig::GetInstance();
    // The environment has to be chosen before SetLoginAccount, which reads the redirect addresses
    // from the file of the current environment.
    c->SetEnvironment(true);
    EXPECT_EQ(c->SetLoginAccount(u"1001", u"ABCDEF", 1), LOGIN_ACCOUNT_SET);
    EXPECT_EQ(c->GetUserName(), CString(u"1001"));
    EXPECT_EQ(c->GetNewsRedirectUrl(), CString(u"http://127.0.0.1:18080/news/demo"));
    EXPECT_EQ(c->GetReportRedirectUrl(), CString(u"http://127.0.0.1:18080/report/demo"));
    EXPECT_EQ(c->GetCompanyId(), CString(u"1")); // no qdclt.ini: login-companyid defaults to 1
    CString url, company;
    c->GetNewsRedirect(url, company);
    EXPECT_EQ(url, CString(u"http://127.0.0.1:18080/news/real")); // the real file, whatever the environment

    // An accepted name becomes a folder under UserData, as in UserData/3001/OrderInfo.ini, so
    // empty names, dot names, separators and control characters are refused. A refusal leaves the
    // previous account in place.
    for (const char16_t* bad : {u"", u"..", u".", u"a/b", u"a\\b", u"x\ty"}) {
        EXPECT_EQ(c->SetLoginAccount(bad, u"PW", 0), LOGIN_ACCOUNT_REFUSED);
        EXPECT_EQ(c->GetUserName(), CString(u"1001"));
    }
}

TEST_F(ConfigTest, ExitRecordsTheChosenEnvironment) {
    CConfig* c = CConfig::GetInstance();
    c->SetEnvironment(true);
    ASSERT_EQ(c->SetLoginAccount(u"2001", u"", 0), LOGIN_ACCOUNT_SET);
    logic::GetInstance()->m_strEnteredName = "2001";
    c->m_bMainWindowEntered = 1;
    c->Clear();
    EXPECT_NE(ReadFile("UserData/User.ini").find("LastEnv=demo"), std::string::npos) << ReadFile("UserData/User.ini");
}

TEST_F(ConfigTest, CycleNameModeAndChangeColors) {
    CConfig* c = CConfig::GetInstance();
    // Modes 0 and 1 both step to 2, and 2 steps back to the mode of the language: 1 for language
    // 1, otherwise 0. A value out of range such as 5 restarts at 0, even in language 1.
    struct Case {
        int from;
        int lang;
        int to;
    } cases[] = {{0, 0, 2}, {1, 1, 2}, {2, 1, 1}, {2, 0, 0}, {2, 2, 0}, {5, 1, 0}};
    for (const Case& k : cases) {
        CLangPublic::GetInstance()->m_nLangType = k.lang;
        c->m_nNameMode = k.from;
        c->CycleNameMode();
        EXPECT_EQ(c->m_nNameMode, k.to) << k.from << " " << k.lang;
    }
    EXPECT_EQ(c->GetChangeColor(0.5f), c->m_clrScheme[35]);
    EXPECT_EQ(c->GetChangeColor(-0.5f), c->m_clrScheme[37]);
    EXPECT_EQ(c->GetChangeColor(0.0f), c->m_clrScheme[36]);
}

TEST_F(ConfigTest, PathsAndSmallFiles) {
    // Style 7 resolves differently in the two functions: GetImageDir gives the plain img folder,
    // GetThemeImageDir the black one.
    EXPECT_EQ(GetImageDir(7), GetAppDir() + u"img/");
    EXPECT_EQ(GetImageDir(1), GetAppDir() + u"img/white/");
    CConfig* c = CConfig::GetInstance();
    c->m_nStyle = 1;
    EXPECT_EQ(c->GetThemeImageDir(), GetAppDir() + u"img/white/");
    c->m_nStyle = 7;
    EXPECT_EQ(c->GetThemeImageDir(), GetAppDir() + u"img/black/");
    EXPECT_FALSE(c->IsWhiteTheme());

    ASSERT_EQ(c->SetLoginAccount(u"3001", u"", 0), LOGIN_ACCOUNT_SET);
    // The start values of -1 differ from each default, so the checks show that GetOrderInfo fills
    // all three outputs even when there is no OrderInfo.ini.
    int band = -1, pips = -1;
    double hands = -1;
    GetOrderInfo(u"XAUUSD", band, hands, pips);
    EXPECT_EQ(band, 0);
    EXPECT_DOUBLE_EQ(hands, 0.01);
    EXPECT_EQ(pips, 0);
    WriteFile("UserData/3001/OrderInfo.ini", "[XAUUSD]\nBand=3\nHands=2.5\nnPips=7\n");
    GetOrderInfo(u"XAUUSD", band, hands, pips);
    EXPECT_EQ(band, 3);
    EXPECT_DOUBLE_EQ(hands, 2.5);
    EXPECT_EQ(pips, 7);

    // The first SetIndentExpand is what makes the default indent count as present. The value is
    // read back as a yes or no, so 5 reads as true.
    EXPECT_TRUE(IsDefaultIndentMissing());
    SetIndentExpand(5);
    EXPECT_FALSE(IsDefaultIndentMissing());
    EXPECT_TRUE(GetIndentExpand());
    SetIndentExpand(0);
    EXPECT_FALSE(GetIndentExpand());
}

TEST_F(ConfigTest, SystemSwitchesOfTheRootServerFile) {
    // The lock flag is returned as the number 2, while the tray flag is reduced to true. The empty
    // autorun_name falls back to main-title from qdclt.ini, and SetAutoRunFlag stores any nonzero
    // value, here 7, as 1.
    WriteFile("config/qdsvr.ini", "[system]\nlock=2\ntray=2\nautorun_name=\n");
    WriteFile("config/qdclt.ini", "[TEXT]\nmain-title=Tessera\n");
    EXPECT_EQ(GetLockFlag(), 2);
    EXPECT_TRUE(GetTrayFlag());
    EXPECT_FALSE(GetAutoRunFlag());
    EXPECT_EQ(GetAutoRunName(), CString(u"Tessera"));
    SetAutoRunFlag(7);
    EXPECT_NE(ReadFile("config/qdsvr.ini").find("autorun=1"), std::string::npos);
    SetTrayFlag(0);
    EXPECT_FALSE(GetTrayFlag());
}
