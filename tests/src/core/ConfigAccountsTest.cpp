/*
 * Exercises the login account list that CConfig keeps in UserData/User.ini, and the default
 * servers kept per account. The tests write an ini file or record logins, then read back parsed
 * entries and raw keys, so order, numbering and leftovers on disk are checked as well as the state
 * in memory. Entries are numbered from 1 under a count, and a password is kept, encrypted, only
 * for a remembered login. Saving a login needs a login account set on the CConfig instance first.
 */
#include <gtest/gtest.h>

#include "ProgramFolderFixture.h"
#include "core/Cipher.h"
#include "core/Config.h"
#include "login/Logic.h"
#include "platform/Profile.h"

namespace {

class ConfigAccountsTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        // The login account and loaded settings live in the instance, so each test begins with a
        // new one.
        CConfig::DeleteInstance();
        CopyShipped("config/cipher.ini");
    }
    void TearDown() override {
        CConfig::DeleteInstance();
        ProgramFolderFixture::TearDown();
    }

    CString UserIni() const { return GetAppDir() + u"UserData/User.ini"; }
    CString Value(const char16_t* section, const char16_t* key) const {
        return GetPrivateProfileString(section, key, u"<none>", UserIni());
    }

    // Keeps the order in which LoadAccountList yields the entries, since that order is part of
    // what is compared.
    std::vector<CString> Names() const {
        std::list<AccountEntry> list;
        CConfig::GetInstance()->LoadAccountList(list);
        std::vector<CString> names;
        for (const AccountEntry& e : list)
            names.push_back(e.strName);
        return names;
    }

    // Logs in as the login window does and records the account.
    void RecordLogin(const char* name, const char16_t* password, int remember) {
        CConfig* c = CConfig::GetInstance();
        // SaveLoginAccount takes no arguments, so the state in CConfig and in the login logic is
        // filled first. SetLoginAccount gets the encrypted password, SetLoginInfo the plain one. A
        // failed ASSERT leaves only this helper, not the calling test.
        ASSERT_EQ(c->SetLoginAccount(CString(name), EncryptString(password), remember), LOGIN_ACCOUNT_SET);
        logic::GetInstance()->m_strEnteredName = name;
        logic::GetInstance()->SetLoginInfo(u"", CString(name), password, 1, 0);
        EXPECT_EQ(c->SaveLoginAccount(), 1);
    }
};

} // namespace

TEST_F(ConfigAccountsTest, OldListsMigrateIntoOneSectionMostRecentFirst) {
    // Times decide the order across both old sections: 300 (1002), 200 (2001) and 100 (1001)
    // become slots 1, 2 and 3. The password moves with its entry, so Encrypt1 of [Real] ends up as
    // encrypt3.
    WriteFile("UserData/User.ini", "[Real]\ncount=2\nname1=1001\nLastTime1=100\nnCheck1=1\nEncrypt1=399EC2F878777973\n"
                                   "name2=1002\nLastTime2=300\n[Demo]\ncount=1\nname1=2001\nLastTime1=200\n");
    EXPECT_TRUE(CConfig::GetInstance()->Init());
    EXPECT_EQ(Value(u"account", u"count"), CString(u"3"));
    EXPECT_EQ(Value(u"account", u"name1"), CString(u"1002"));
    EXPECT_EQ(Value(u"account", u"name2"), CString(u"2001"));
    EXPECT_EQ(Value(u"account", u"name3"), CString(u"1001"));
    EXPECT_EQ(Value(u"account", u"encrypt3"), CString(u"399EC2F878777973"));
    EXPECT_EQ(Value(u"account", u"encrypt1"), CString(u"")); // not remembered: no password kept
    EXPECT_EQ(Value(u"Real", u"name2"), CString(u"1002"));   // the old sections stay
    EXPECT_EQ(Value(u"Demo", u"name1"), CString(u"2001"));
    // A second start does nothing more.
    const std::string before = ReadFile("UserData/User.ini");
    // The old sections are still in the file, so a repeated Init must not merge them in again;
    // equal bytes before and after show that it does not.
    EXPECT_TRUE(CConfig::GetInstance()->Init());
    EXPECT_EQ(ReadFile("UserData/User.ini"), before);
}

TEST_F(ConfigAccountsTest, MissingUserIniGetsAnEmptyAccountSection) {
    EXPECT_TRUE(CConfig::GetInstance()->Init());
    EXPECT_EQ(Value(u"account", u"count"), CString(u"0"));
    EXPECT_TRUE(Names().empty());
}

TEST_F(ConfigAccountsTest, ListSkipsEmptyNamesAndKeepsFileOrderForEqualTimes) {
    // The count includes the empty slot 2, so slot 4 is still reached. Entries a and b tie on 5
    // and stay in file order, and check4=7 is read as 1.
    WriteFile("UserData/User.ini", "[account]\ncount=4\nname1=a\nlasttime1=5\nname2=\nname3=b\nlasttime3=5\n"
                                   "name4=c\nlasttime4=x9\ncheck4=7\n");
    EXPECT_EQ(Names(), (std::vector<CString>{u"a", u"b", u"c"}));
    std::list<AccountEntry> list;
    CConfig::GetInstance()->LoadAccountList(list);
    EXPECT_EQ(list.back().nLastTime, 0u); // not a number: 0, sorted last
    EXPECT_EQ(list.back().nCheck, 1);
}

TEST_F(ConfigAccountsTest, RemovingRewritesTheSectionAndAnUnknownNameChangesNothing) {
    WriteFile("UserData/User.ini", "[account]\ncount=3\nname1=a\nlasttime1=1\nname2=\nname3=b\nlasttime3=2\n");
    const std::string before = ReadFile("UserData/User.ini");
    // Removal returns 1 even when no entry matched, so the result does not tell whether the name
    // existed. Nothing is rewritten in that case, and the gap at slot 2 survives.
    EXPECT_EQ(CConfig::GetInstance()->RemoveAccount(u"", u"zzz"), 1);
    EXPECT_EQ(ReadFile("UserData/User.ini"), before);

    EXPECT_EQ(CConfig::GetInstance()->RemoveAccount(u"", u"b"), 1);
    // Rewriting closes the gaps: of three slots one was empty and one is removed, which leaves a
    // count of 1 and no stale name3 key.
    EXPECT_EQ(Value(u"account", u"count"), CString(u"1"));
    EXPECT_EQ(Value(u"account", u"name1"), CString(u"a"));
    EXPECT_EQ(Value(u"account", u"name3"), CString(u"<none>"));
}

TEST_F(ConfigAccountsTest, SavingALoginOverwritesItsEntryOrAppends) {
    RecordLogin("1001", u"pw1", 1);
    RecordLogin("1002", u"pw2", 1);
    EXPECT_EQ(Value(u"account", u"count"), CString(u"2"));
    // The name 1002 is found in slot 2 and updated there, so the count stays 2 and pw3 replaces
    // pw2.
    RecordLogin("1002", u"pw3", 1);
    EXPECT_EQ(Value(u"account", u"count"), CString(u"2"));
    EXPECT_EQ(Value(u"account", u"name2"), CString(u"1002"));
    EXPECT_EQ(DecryptString(Value(u"account", u"encrypt2")), CString(u"pw3"));
    EXPECT_EQ(Value(u"account", u"check2"), CString(u"1"));

    // No login account: nothing is recorded.
    CConfig::DeleteInstance();
    EXPECT_EQ(CConfig::GetInstance()->SaveLoginAccount(), 0);
}

TEST_F(ConfigAccountsTest, PasswordIsStoredOnlyWhenRemembered) {
    RecordLogin("1001", u"secret", 1);
    EXPECT_FALSE(Value(u"account", u"encrypt1").IsEmpty());
    // Logging in again without remembering must erase the password stored just before; the key
    // stays, with an empty value. The final check searches the whole file, so a copy under another
    // key would show too.
    RecordLogin("1001", u"secret", 0);
    EXPECT_EQ(Value(u"account", u"check1"), CString(u"0"));
    EXPECT_EQ(Value(u"account", u"encrypt1"), CString(u""));
    EXPECT_EQ(ReadFile("UserData/User.ini").find(CStringToUtf8(EncryptString(u"secret"))), std::string::npos);
}

TEST_F(ConfigAccountsTest, OlderLayoutValuesAndTheme) {
    struct Case {
        const char* info;
        int style;
    } cases[] = {{"nStyle=5", 1}, {"nStyle=0", 0}, {"", 0}, {"nStyle=1", 1}, {"nStyle=-1", 1}};
    // A non-zero nStyle, -1 included, loads as 1; zero or a missing key gives 0. One CConfig
    // serves all the cases, so the 0 of the second case has to overwrite the 1 left by the first.
    for (const Case& k : cases) {
        WriteFile("UserData/User.ini", std::string("[REAL]\nname=r1\nnCheck=1\n[DEMO]\nname=d1\n[INFO]\n") + k.info);
        CConfig* c = CConfig::GetInstance();
        EXPECT_EQ(c->LoadUserIniInfo(), 1);
        EXPECT_EQ(c->m_nStyle, k.style) << k.info;
        EXPECT_EQ(c->m_strRealName, CString(u"r1"));
        EXPECT_EQ(c->m_strDemoName, CString(u"d1"));
        EXPECT_EQ(c->m_nRealCheck, 1);
        // [DEMO] has no nCheck key, which counts as unchecked.
        EXPECT_EQ(c->m_nDemoCheck, 0);
    }
}

TEST_F(ConfigAccountsTest, DefaultServersRoundTripWithSixteenBitPorts) {
    CConfig* c = CConfig::GetInstance();
    // The account name is part of the path UserData/1001, so it is set before the servers are
    // loaded.
    ASSERT_EQ(c->SetLoginAccount(u"1001", u"", 0), LOGIN_ACCOUNT_SET);
    WriteFile("UserData/1001/UserDataInfo.ini", "[DefaultMarket]\nIp=127.0.0.1\nPort=70000\n");
    EXPECT_EQ(c->LoadDefaultServers(), 1);
    EXPECT_EQ(c->m_strDefaultMarketIp, CString(u"127.0.0.1"));
    // The port is cut to 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(c->m_nDefaultMarketPort, 4464);
    c->m_strDefaultTradeIp = u"127.0.0.2";
    c->m_nDefaultTradePort = 18101;
    EXPECT_TRUE(c->SaveDefaultServers());
    // Zeroed so that 18101 can come back only from the file.
    c->m_nDefaultTradePort = 0;
    c->LoadDefaultServers();
    EXPECT_EQ(c->m_nDefaultTradePort, 18101);
    EXPECT_EQ(c->m_strDefaultTradeIp, CString(u"127.0.0.2"));
}
