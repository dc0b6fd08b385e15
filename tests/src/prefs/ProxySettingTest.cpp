/*
 * Exercises how proxy settings are read from the server ini and how the password in it is encoded.
 * The table test writes one ini per row, loads a new ProxySetting from it and compares the fields,
 * so each row shows which values fall back to a default. The second test sends passwords through
 * EncodePassword and DecodePassword. Both depend on the cipher file in the preferences folder:
 * after Clean() alone, EncodePassword gives an empty string.
 */
#include "prefs/ProxySetting.h"

#include <gtest/gtest.h>

#include "PrefsTestSupport.h"
#include "platform/Encoding.h"

using ProxySettingTest = PrefsFolderTest;

TEST_F(ProxySettingTest, LoadReadsTheSectionWithItsDefaults) {
    // The "all keys" row reads back s3cret only if the key used here matches the one in the
    // cipher.ini copied inside the loop.
    const std::string encrypted = CStringToUtf8(ProxySetting::EncodePassword(u"s3cret"));
    const struct Case {
        const char* name;
        std::string file; // empty: no server file at all
        int type, port;
        const char16_t *addr, *user, *password;
    } cases[] = {
        {"no file", "", 0, 8080, u"", u"", u""},
        {"no section", "[QDGAMESVR]\ncount=1\n", 0, 8080, u"", u"", u""},
        {"all keys", "[SetWeb]\nnType=2\nAddr=10.1.2.3\nPort=1080\nName=bob\nPassword=" + encrypted + "\n", 2, 1080,
         u"10.1.2.3", u"bob", u"s3cret"},
        {"port not a number", "[SetWeb]\nnType=1\nPort=abc\n", 1, 8080, u"", u"", u""},
        {"port with trailing text", "[SetWeb]\nPort=3128x\n", 0, 3128, u"", u"", u""},
        {"type the list lacks", "[setweb]\nntype=3\n", 3, 8080, u"", u"", u""},
        {"clear password of an older file", "[SetWeb]\nPassword=plain pw\n", 0, 8080, u"", u"", u"plain pw"},
        {"marked password that does not decrypt", "[SetWeb]\nPassword={DES}XYZ1\n", 0, 8080, u"", u"", u""},
        {"address cut at 259 characters", "[SetWeb]\nAddr=" + std::string(300, 'a') + "\n", 0, 8080, nullptr, u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clean();
        // Clean() leaves no usable key, so the cipher file must be back before Load() can decrypt
        // a password.
        CopyShipped("config/cipher.ini");
        if (!c.file.empty())
            WriteFile(ServerIni(), c.file);
        ProxySetting proxy;
        proxy.Load();
        EXPECT_EQ(proxy.loaded, 1);
        EXPECT_EQ(proxy.nType, c.type);
        EXPECT_EQ(proxy.Port, c.port);
        // A null addr marks the row that checks only the length: 300 letters go in, 259 come out.
        if (c.addr)
            EXPECT_EQ(proxy.Addr, CString(c.addr));
        else
            EXPECT_EQ(proxy.Addr.GetLength(), 259);
        EXPECT_EQ(proxy.Name, CString(c.user));
        EXPECT_EQ(proxy.Password, CString(c.password));
    }
}

TEST_F(ProxySettingTest, PasswordIsStoredEncryptedAndReadBack) {
    for (const char16_t* password : {u"s3cret", u"a b c", u"密码123", u"x"}) {
        SCOPED_TRACE(CStringToUtf8(CString(password)));
        const CString stored = ProxySetting::EncodePassword(password);
        EXPECT_EQ(stored.Left(5), CString(u"{DES}"));
        EXPECT_EQ(stored.Find(password), -1);
        EXPECT_EQ(ProxySetting::DecodePassword(stored), CString(password));
    }
    EXPECT_TRUE(ProxySetting::EncodePassword(u"").IsEmpty());
    EXPECT_TRUE(ProxySetting::DecodePassword(u"").IsEmpty());

    // Without a usable key nothing is stored rather than the clear text.
    Clean();
    EXPECT_TRUE(ProxySetting::EncodePassword(u"s3cret").IsEmpty());
}
