/*
 * Checks how CClientConfig turns numbered items into ini keys, and what it answers when a key or
 * the whole file is absent. The tests write or copy ini files into the program folder, ask the
 * shared instance and compare the answers. The language type held by CTextRes picks among the
 * plain, "w" and "e" keys, while the environment held by CConfig picks the server file. Some
 * values are cached in the instance, so the fixture drops the singletons around every test.
 */
#include <gtest/gtest.h>

#include "ProgramFolderFixture.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "server/DefaultPorts.h"
#include "textres/TextRes.h"

namespace {

class ClientConfigTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        CClientConfig::DeleteInstance();
        CConfig::DeleteInstance();
        // This object is reset rather than deleted, so a language left over from another test
        // would otherwise make GetText read the "w" or "e" keys.
        CTextRes::GetInstance()->SetLangType(0);
    }
    void TearDown() override {
        CTextRes::GetInstance()->SetLangType(0);
        CClientConfig::DeleteInstance();
        CConfig::DeleteInstance();
        ProgramFolderFixture::TearDown();
    }
    CClientConfig* cc() { return CClientConfig::GetInstance(); }
};

} // namespace

TEST_F(ClientConfigTest, WithoutTheFileEveryGetterGivesItsDefault) {
    EXPECT_TRUE(cc()->GetFuncCtl(4));
    EXPECT_FALSE(cc()->IsUSpreadFloat());
    EXPECT_FALSE(cc()->GetFuncCtl(10));
    EXPECT_TRUE(cc()->GetFuncCtl(99)); // outside the table
    // Items 2 and 99 have no integer behind them and give 0; item 2 is read as a string in the
    // next test.
    struct IntCase {
        int item;
        int value;
    } ints[] = {{1, 1}, {4, 5}, {5, 1}, {6, 21600}, {7, 3223601}, {9, 2}, {11, 0}, {15, 0}, {2, 0}, {99, 0}};
    for (const IntCase& k : ints)
        EXPECT_EQ(cc()->GetConfigInt(k.item), k.value) << k.item;
    EXPECT_EQ(cc()->GetConfigString(10), CString(u"ZEP4-help.pdf"));
    EXPECT_EQ(cc()->GetConfigString(13), CString(u"wkst"));
    EXPECT_EQ(cc()->GetConfigString(4), CString());
    EXPECT_EQ(cc()->GetPicture(1), CString());
    EXPECT_EQ(cc()->GetText(3), CString());
    EXPECT_EQ(cc()->GetSkinDir(), CString(u"."));
    EXPECT_EQ(cc()->FindToolbarSlot(), -1);
}

TEST_F(ClientConfigTest, ItemsMapToTheirKeys) {
    WriteFile("config/qdclt.ini",
              "[PIC]\nlogin-bk=a.png\n[TEXT]\nmain-title=T0\nmain-titlew=T1\nmain-titlee=T2\nwndclass-name=W\n"
              "about-tipw=A1\n"
              "[CONFIGVALUE]\nlevel-margin=7\ncode-xauusd=X1\ncompany-mode=0\nsymbolparam-ndigits=3\n"
              "[BLOCK]\nblockid1=11\nblockname1=B1\nblocknamew1=B1w\nblockid2=12\nblockname2=B2\nblocknamew2=B2w\n"
              "blocknamee2=B2e\n"
              "blockid3=0\nblockid4=14\nblockname4=B4\n"
              "[skin]\nskin-1-filename=light.ini\n");
    // The result is the program folder, img/ and the value from the file. Without a key it is
    // empty, not the bare folder.
    EXPECT_EQ(cc()->GetPicture(1), GetAppDir() + u"img/a.png");
    EXPECT_EQ(cc()->GetPicture(2), CString());
    EXPECT_EQ(cc()->GetText(3), CString(u"T0"));
    EXPECT_EQ(cc()->GetConfigInt(15), 0); // named but never read
    EXPECT_EQ(cc()->GetConfigInt(1), 0);  // 0 in the file: read again at every call
    EXPECT_EQ(cc()->GetConfigInt(4), 3);
    EXPECT_EQ(cc()->GetConfigString(2), CString(u"X1"));
    // GetBlockNameById searches by the stored id, while GetBlockName takes the slot number: id 12
    // sits in slot 2, so both lead to the B2 names.
    EXPECT_EQ(cc()->GetBlockNameById(12), CString(u"B2"));
    EXPECT_EQ(cc()->GetBlockNameById(14), CString()); // behind an entry whose id is 0
    CString display, file, ini;
    cc()->GetSkinEntry(1, display, file, ini);
    EXPECT_EQ(file, CString(u"light.ini"));

    // Languages other than simplified Chinese read the "w" keys, except the window class name.
    CTextRes::GetInstance()->SetLangType(1);
    // T0 was already read under type 0, so a text read in one language must not answer for
    // another.
    EXPECT_EQ(cc()->GetText(3), CString(u"T1"));
    EXPECT_EQ(cc()->GetText(4), CString(u"W"));
    EXPECT_EQ(cc()->GetBlockName(2), CString(u"B2w"));
    // English reads the "e" key where there is one, else the "w" key.
    CTextRes::GetInstance()->SetLangType(2);
    EXPECT_EQ(cc()->GetBlockName(2), CString(u"B2e"));
    EXPECT_EQ(cc()->GetBlockName(1), CString(u"B1w"));
    EXPECT_EQ(cc()->GetText(3), CString(u"T2"));
    // Item 1 has only about-tipw in the file, so English falls back to A1.
    EXPECT_EQ(cc()->GetText(1), CString(u"A1"));
    EXPECT_EQ(cc()->GetText(4), CString(u"W"));

    // Cached values stay once read; the company mode is cached once non-zero.
    WriteFile("config/qdclt.ini", "[CONFIGVALUE]\ncode-xauusd=X2\ncompany-mode=4\n");
    EXPECT_EQ(cc()->GetConfigString(2), CString(u"X1"));
    EXPECT_EQ(cc()->GetConfigInt(1), 4);
    WriteFile("config/qdclt.ini", "[CONFIGVALUE]\ncompany-mode=8\n");
    EXPECT_EQ(cc()->GetConfigInt(1), 4);
}

TEST_F(ClientConfigTest, UrlsFollowTheLanguageAndTheEnvironment) {
    WriteFile("config/qdsvrreal.ini", "[URL]\nRegReal=r-cn\n[URL2]\nRegReal=r-tw\n[URL3]\nRegReal=r-en\n"
                                      "[COMMONTOOLBAR]\nbuttonid3=51056\nbuttonimage_black3=b.png\n");
    WriteFile("config/qdsvrdemo.ini", "[URL]\nRegReal=d-cn\n");
    // m_nUrlLang has its own numbering, apart from the CTextRes type: 2 reads [URL], 3 reads
    // [URL2], 1 reads [URL3] and 0 falls back to [URL]. One instance serves all four cases, so an
    // earlier answer must not stick.
    struct Case {
        int urlLang;
        const char16_t* url;
    } cases[] = {{2, u"r-cn"}, {3, u"r-tw"}, {1, u"r-en"}, {0, u"r-cn"}};
    for (const Case& k : cases) {
        cc()->m_nUrlLang = k.urlLang;
        EXPECT_EQ(cc()->GetUrl(1), CString(k.url));
    }
    EXPECT_EQ(cc()->GetUrl(22), CString());
    // Slots 1 and 2 are absent from the file, and the search still reaches slot 3.
    EXPECT_EQ(cc()->FindToolbarSlot(), 3);
    EXPECT_EQ(cc()->GetToolbarImageBlack(3), GetAppDir() + u"img/b.png");
    cc()->m_nUrlLang = 2;
    // Item 1 has already given r-cn from qdsvrreal.ini for this language; after the switch it must
    // come from qdsvrdemo.ini.
    CConfig::GetInstance()->SetEnvironment(true);
    EXPECT_EQ(cc()->GetUrl(1), CString(u"d-cn"));
}

TEST_F(ClientConfigTest, ShippedFilesPointOnlyAtLoopback) {
    // Every address of the shipped configuration is on the demo platform's loopback address.
    for (const char* rel : {"config/qdclt.ini", "config/qdsvrdemo.ini", "config/qdsvrreal.ini", "config/demo/qdsvr.ini",
                            "config/real/qdsvr.ini", "config/demo/barfeed.ini", "config/real/barfeed.ini"}) {
        CopyShipped(rel);
        const std::string text = ReadFile(rel);
        // The compared prefix has 13 characters: 3 for "://", 9 for the address and 1 for the
        // colon, so a port separator has to follow. Adding 3 to pos moves past the match just
        // tested.
        for (std::size_t pos = text.find("://"); pos != std::string::npos; pos = text.find("://", pos + 3))
            EXPECT_EQ(text.compare(pos, 13, "://127.0.0.1:"), 0) << rel << " at " << pos;
    }
    CConfig* c = CConfig::GetInstance();
    c->LoadTradeServers();
    // Fatal when the count is wrong, because element 0 is read next.
    ASSERT_EQ(c->m_vecTradeServerHosts.size(), 1u);
    EXPECT_EQ(c->m_vecTradeServerHosts[0], CString(u"127.0.0.1"));
    EXPECT_EQ(c->m_nTradeServerPort, DefaultPort("trade_real"));
    c->SetEnvironment(true);
    // The port is a stored member, so the servers are loaded again after the switch before it is
    // compared.
    c->LoadTradeServers();
    EXPECT_EQ(c->m_nTradeServerPort, DefaultPort("trade_demo"));
}

TEST_F(ClientConfigTest, AdvertisementStoreStartsEmpty) {
    CString text = u"t", link = u"l", path = u"p";
    // With no picture stored, path keeps what the caller put in it, so a caller cannot take a
    // non-empty path as a sign of success.
    AdPictureStore::GetInstance().GetLocalPicturePath(1000, 0, text, link, path);
    EXPECT_EQ(path, CString(u"p"));
    EXPECT_TRUE(Exists("ad"));
}
