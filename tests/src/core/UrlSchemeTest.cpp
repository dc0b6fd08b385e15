/*
 * Registers a program as the handler of qdzep4 links and reads back the two files this leaves
 * below the fixture's folders: a desktop entry under the data folder and an association in
 * mimeapps.list under the config folder. The result depends on what is already there: the same
 * program again changes nothing, another program's entry is replaced, and a failure leaves no
 * association behind.
 */
#include "core/UrlScheme.h"

#include <gtest/gtest.h>

#include "XdgHomeFixture.h"
#include "core/DesktopEntry.h"
#include "platform/Encoding.h"

using UrlSchemeTest = XdgHomeFixture;

TEST_F(UrlSchemeTest, RegistersOnceThenReportsAlreadyRegistered) {
    // The space in the path is deliberate: the Exec line must put the program in quotes, or it
    // would be split into two words.
    const CString strExe = u"/opt/Tessera Terminal/bin/tessera";
    ASSERT_EQ(RegisterUrlScheme(strExe), URL_SCHEME_REGISTERED);

    const auto entry = Data() / "applications" / "qdzep4.desktop";
    std::map<std::string, std::string> keys;
    ASSERT_TRUE(ReadDesktopEntry(entry.string(), keys));
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Name"], "qdzep4Protocol");
    EXPECT_EQ(keys["MimeType"], "x-scheme-handler/qdzep4;");
    EXPECT_EQ(keys["Exec"], "\"/opt/Tessera Terminal/bin/tessera\" %u");
    EXPECT_NE(ReadText(Config() / "mimeapps.list").find("x-scheme-handler/qdzep4=qdzep4.desktop"), std::string::npos);

    // An unchanged write time shows that the second call left the file alone, and did not rewrite
    // it with equal content.
    const auto written = std::filesystem::last_write_time(entry);
    EXPECT_EQ(RegisterUrlScheme(strExe), URL_SCHEME_ALREADY_REGISTERED);
    EXPECT_EQ(std::filesystem::last_write_time(entry), written);
}

TEST_F(UrlSchemeTest, AnEntryOfAnotherProgramIsReplacedAndOtherAssociationsKept) {
    // An ofstream creates no folders, so this one has to exist first. The temporary stream closes
    // at the end of its statement, which puts the text on disk before the registration reads it.
    std::filesystem::create_directories(Config());
    std::ofstream(Config() / "mimeapps.list") << "[Default Applications]\ntext/html=browser.desktop\n";
    ASSERT_EQ(RegisterUrlScheme(u"/old/place/tessera"), URL_SCHEME_REGISTERED);
    ASSERT_EQ(RegisterUrlScheme(u"/new/place/tessera"), URL_SCHEME_REGISTERED);

    std::string strProgram;
    ASSERT_TRUE(ReadDesktopEntryProgram((Data() / "applications" / "qdzep4.desktop").string(), strProgram));
    EXPECT_EQ(strProgram, "/new/place/tessera");
    const std::string strMimeApps = ReadText(Config() / "mimeapps.list");
    EXPECT_NE(strMimeApps.find("text/html=browser.desktop"), std::string::npos);
    EXPECT_NE(strMimeApps.find("x-scheme-handler/qdzep4=qdzep4.desktop"), std::string::npos);
}

TEST_F(UrlSchemeTest, FailsWithoutAPathOrAWritableFolder) {
    EXPECT_EQ(RegisterUrlScheme(nullptr), URL_SCHEME_FAILED);
    EXPECT_EQ(RegisterUrlScheme(u""), URL_SCHEME_FAILED);
    // A file where the applications folder should be: nothing can be written below it.
    std::ofstream(Data() / "applications") << "not a folder";
    EXPECT_EQ(RegisterUrlScheme(u"/opt/tessera"), URL_SCHEME_FAILED);
    // An association without its desktop entry would point at nothing, so the list must not be
    // written when the entry fails.
    EXPECT_FALSE(std::filesystem::exists(Config() / "mimeapps.list"));
}
