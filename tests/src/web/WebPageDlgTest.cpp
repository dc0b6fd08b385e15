// The version reply of the message service and the update information page; the latest-notice dialog.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/AppDir.h"
#include "core/Config.h"
#include "platform/Encoding.h"
#include "platform/HtmlView.h"
#include "platform/Profile.h"
#include "platform/desk/ShellOpener.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/DemoServer.h"
#include "support/Pump.h"
#include "textres/TextRes.h"
#include "web/WebPageDlg.h"

namespace {

// Checks CWebPageDlg from two sides, each through its own fixture over a program folder. The first
// writes a reply into config/MsgVersion.txt, lets ParseVersionReply consume it, and compares the
// returned fields and the page it generates. The second creates a real dialog against a local demo
// server and replaces the shell opener with a recorder, so links are logged instead of launched.
// State travels between test and dialog mostly as files in the program folder, so each step writes
// its file before the call that reads it.
class WebPageDlgTest : public ProgramFolderFixture {
protected:
    void TearDown() override {
        // A successful parse leaves updateInfo.html in the program folder, so it is removed before
        // the base fixture cleans up. The error_code overload keeps a failing removal from
        // throwing.
        std::error_code ec;
        std::filesystem::remove(Path("updateInfo.html"), ec);
        ProgramFolderFixture::TearDown();
    }
    struct Parsed {
        BOOL ok = FALSE;
        std::string version, comment, url;
        // Starts at a value no case expects. The rejected replies expect 0, so ParseVersionReply
        // has to write this output even when it returns FALSE.
        int force = -1;
    };
    // Reading consumes the reply file, so each call needs a freshly written one. The strings are
    // converted to UTF-8 to compare with plain literals.
    Parsed Parse(int type) {
        Parsed p;
        CString version, comment, url;
        p.ok = CWebPageDlg::ParseVersionReply(type, &version, &comment, &url, &p.force);
        p.version = CStringToUtf8(version);
        p.comment = CStringToUtf8(comment);
        p.url = CStringToUtf8(url);
        return p;
    }
};

} // namespace

TEST_F(WebPageDlgTest, ReplyTable) {
    const struct {
        const char* reply;
        BOOL ok;
        int force;
        const char* version;
    } cases[] = {
        {R"({"code":"success","data":{"isForce":"1","version":"3.1.2","comment":"c","url":"http://u"}})", TRUE, 1,
         "3.1.2"},
        {R"({"code":"success","data":{"isForce":"","version":"3.1.2"}})", TRUE, 0, "3.1.2"},
        {R"({"code":"success","data":{"isForce":2,"version":7}})", TRUE, 0, ""}, // wrong types read as absent
        {R"({"code":"success","data":[]})", FALSE, 0, ""},
        {R"({ "code":"success","data":{}})", FALSE, 0, ""}, // the first 17 characters are compared
        {R"({"code":"fail","data":{}})", FALSE, 0, ""},
        {"{\"code\":\"success\",\"data\":{", FALSE, 0, ""},
    };
    // The prefix {"code":"success" is exactly 17 characters. A space after the brace shifts it, so
    // that reply fails although it is valid JSON. The reply with an array as data and the cut-off
    // one both pass the prefix and are rejected later.
    for (const auto& c : cases) {
        WriteFile("config/MsgVersion.txt", c.reply);
        const Parsed p = Parse(WEB_REQUEST_VERSION);
        EXPECT_EQ(p.ok, c.ok) << c.reply;
        EXPECT_EQ(p.force, c.force) << c.reply;
        EXPECT_EQ(p.version, c.version) << c.reply;
        if (p.ok) {
            // The comment output carries the name of the generated page, not the reply's text: the
            // first case sends "c" and still gets updateInfo.html.
            EXPECT_EQ(p.comment, "updateInfo.html");
        }
        // The file is gone after every reading, so a second reading has nothing.
        EXPECT_FALSE(Exists("config/MsgVersion.txt")) << c.reply;
        EXPECT_FALSE(Parse(WEB_REQUEST_VERSION).ok);
    }
    // A reply of another request type is ignored and stays.
    WriteFile("config/MsgVersion.txt", R"({"code":"success","data":{}})");
    EXPECT_FALSE(Parse(101).ok);
    EXPECT_TRUE(Exists("config/MsgVersion.txt"));
}

TEST_F(WebPageDlgTest, UpdatePageSplitsLinesAndEscapesMarkup) {
    WriteFile("config/MsgVersion.txt", "{\"code\":\"success\",\"data\":{\"isForce\":\"0\",\"version\":\"3.1.2<b>\","
                                       "\"comment\":\"one\\r\\ntwo <script>x</script> & \\\"q\\\"\",\"url\":\"\"}}");
    ASSERT_TRUE(Parse(WEB_REQUEST_VERSION).ok);
    const std::string page = ReadFile("updateInfo.html");
    // Searching backwards from position 0 can match only at the very start, so a byte order mark
    // before the tag would fail here.
    EXPECT_EQ(page.rfind("<html xmlns:v=\"urn:schemas-microsoft-com:vml\"\r\n", 0), 0u); // UTF-8, no mark
    EXPECT_NE(page.find("<title>无标题文档</title>\r\n"), std::string::npos);
    EXPECT_NE(page.find("<p>版本号：<span lang=EN-US>\r\n3.1.2&lt;b&gt;</span></p>\r\n"), std::string::npos);
    // The JSON escapes decode to one CR LF pair, which becomes a single <p/>. That inserted tag
    // stays markup while the reply's own <, >, & and quotes are escaped.
    EXPECT_NE(page.find("<p>one<p/>two &lt;script&gt;x&lt;/script&gt; &amp; &quot;q&quot;<o:p></o:p></span></p>\r\n"
                        "</div>\r\n</body>\r\n</html>\r\n"),
              std::string::npos)
        << page;
    EXPECT_EQ(page.find("<script>"), std::string::npos);
}

// ---- the latest-notice dialog ----

namespace {

// Lives outside the fixture because RecordPageOpen is a free function. It must be cleared before
// each check that counts entries.
std::vector<std::string> g_pageOpened;
bool RecordPageOpen(const char* url) {
    g_pageOpened.push_back(url);
    return true;
}

class LatestNoticeDlgTest : public ProgramFolderFixture {
protected:
    // The server starts first because its port goes into the news address, and the pages, settings
    // and opener are in place before the dialog is created.
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        // Without overwrite_existing, a page left by an interrupted run would make the copy throw.
        std::filesystem::copy(std::string(TESSERA_APP_DIR) + "/webdlg", Path("webdlg"),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        WriteFile("config/qdclt.ini", "[PhoneAccount]\n"); // the program folder's config/ exists
        CConfig* config = CConfig::GetInstance();
        config->m_strNewsRedirect =
            Utf8ToCString("http://127.0.0.1:" + std::to_string(server.Port("web")) + "/news/demo");
        config->m_strCompanyId = u"1";
        config->m_strLoginAccount = u"31000001";
        CTextRes::GetInstance()->SetLangType(0);
        g_pageOpened.clear();
        m_previousOpener = desk::SetShellOpener(&RecordPageOpen);
        ASSERT_TRUE(dlg.Create(CWebPageDlg::IDD, nullptr));
        g_pWebPageDlg = &dlg;
    }
    void TearDown() override {
        // The global pointer is cleared before the window goes, so nothing can reach a destroyed
        // dialog through it.
        g_pWebPageDlg = nullptr;
        dlg.DestroyWindow();
        desk::SetShellOpener(m_previousOpener);
        CConfig* config = CConfig::GetInstance();
        config->m_strNewsRedirect.Empty();
        config->m_strLoginAccount.Empty();
        CTextRes::GetInstance()->SetLangType(0);
        std::error_code ec;
        std::filesystem::remove_all(Path("webdlg"), ec);
        std::filesystem::remove_all(Path("webdlg-test"), ec);
        ProgramFolderFixture::TearDown();
    }
    // The default "-" tells a missing file or key apart from a stored "0". The section name is the
    // login account set in SetUp.
    std::string Setting() {
        return CStringToUtf8(
            GetPrivateProfileString(u"31000001", u"SkipOldMsg", u"-", GetAppDir() + u"config/webmsg_account.ini", 16));
    }
    // Runs a script in the shown page and waits for it.
    void RunInPage(const char16_t* script) {
        // The result arrives through a callback, so messages must be pumped until it sets the
        // flag. A failed ASSERT here leaves only this helper, not the calling test.
        bool done = false;
        dlg.GetHtmlView()->ExecScript(script, [&](const CString&) { done = true; });
        ASSERT_TRUE(PumpUntil([&] { return done; }, 60000));
    }

    // Members are destroyed in reverse order, so the dialog goes before the server it talks to.
    DemoServer server;
    CWebPageDlg dlg;
    desk::ShellOpener m_previousOpener = nullptr;
};

} // namespace

TEST_F(LatestNoticeDlgTest, CheckBoxFollowsTheAccountsSettingAndLanguage) {
    const std::string box = CStringToUtf8(dlg.GetElementHtml(u"qd_text1"));
    EXPECT_EQ(box.find("checked"), std::string::npos); // first run: no settings file
    EXPECT_NE(box.find("没有新消息时不再提示"), std::string::npos);
    // Clicks in the page itself flip the setting.
    dlg.ShowWindow(SW_SHOW);
    for (const char* expected : {"1", "0"}) {
        RunInPage(u"document.getElementById('qd_chk1').click()");
        // The script's completion does not mean the setting is stored yet, so the file is polled:
        // the first click gives 1, the second 0.
        ASSERT_TRUE(PumpUntil([&] { return Setting() == expected; }, 5000)) << expected << " " << Setting();
    }
    // Languages 1 and 2 both expect the traditional Chinese words.
    for (int lang : {1, 2}) {
        CTextRes::GetInstance()->SetLangType(lang);
        dlg.RefreshLanguage();
        EXPECT_NE(CStringToUtf8(dlg.GetElementHtml(u"qd_text1")).find("沒有新消息時不再提示"), std::string::npos);
    }
    WriteFile("config/webmsg_account.ini", "[31000001]\nSkipOldMsg=1\n");
    dlg.LoadSettings();
    EXPECT_NE(CStringToUtf8(dlg.GetElementHtml(u"qd_text1")).find("checked"), std::string::npos);
    // The close link of the page hides the dialog.
    RunInPage(u"document.getElementById('qd_text2').click()");
    ASSERT_TRUE(PumpUntil([&] { return !dlg.IsWindowVisible(); }, 5000));
    EXPECT_TRUE(g_pageOpened.empty());
}

TEST_F(LatestNoticeDlgTest, FetchesTheNoticesAndTheNewestOnesDetail) {
    CWebPageDlg::RequestLatestNotices();
    // A filled detail marks the end of the whole chain: the list is fetched first, then the detail
    // of its first record.
    ASSERT_TRUE(PumpUntil([&] { return !dlg.m_strLastDetail.empty(); }, 15000));
    ASSERT_GT(dlg.m_notices.count, 0);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_NE(dlg.m_strLastDetail.find(dlg.m_notices.records[0].title), std::string::npos);

    // A list whose entries are all invalid holds nothing and asks no detail.
    dlg.m_strLastDetail.clear();
    WriteFile("config/webmsgN.txt", R"({"code":"success","data":[{"isvalid":false,"dataid":5,"title":"t"}]})");
    dlg.OnDownloadDone(1, 2);
    EXPECT_EQ(dlg.m_notices.count, 0);
    // An absence cannot be waited for, so a second of pumping gives an unwanted detail request
    // time to show itself.
    PumpFor(1000);
    EXPECT_TRUE(dlg.m_strLastDetail.empty());
    // A failed download changes nothing.
    WriteFile("config/webmsgN.txt", R"({"code":"success","data":[{"isvalid":true,"dataid":5,"title":"t"}]})");
    // The file now holds a valid entry, so a count still at 0 shows that the failed result kept it
    // from being read.
    dlg.OnDownloadDone(0, 2);
    EXPECT_EQ(dlg.m_notices.count, 0);
}

TEST_F(LatestNoticeDlgTest, NavigationFilter) {
    dlg.ShowWindow(SW_SHOW);
    WriteFile("webdlg-test/local.html", "<html><body>local</body></html>");
    const std::string local = "file://" + Path("webdlg-test/local.html");
    const struct {
        std::string url;
        bool hides;
        const char* opened;
        bool loads;
    } cases[] = {
        {"http://tessera.invalid/close", true, nullptr, false},
        {"http://tessera.invalid/command/1", true, nullptr, false},
        {"file:///tmp/x.html?http://tessera.invalid/close", false, nullptr, false}, // not at the start
        {"https://example.com/news", false, "https://example.com/news", false},
        {"HTTP://EXAMPLE.COM/", false, "http://example.com/", false}, // the shell gets it normalised
        {"ftp://example.com/x", false, nullptr, false},
        {local, false, nullptr, true},
    };
    for (const auto& c : cases) {
        dlg.ShowWindow(SW_SHOW);
        // Returning to the dialog's own page keeps an address loaded by an earlier case from
        // counting for this one. Showing the window again likewise undoes an earlier hide.
        dlg.Navigate(GetAppDir() + u"webdlg/WebPageDlg.htm");
        g_pageOpened.clear();
        dlg.NavigateFromPage(Utf8ToCString(c.url));
        EXPECT_EQ(!dlg.IsWindowVisible(), c.hides) << c.url;
        EXPECT_EQ(g_pageOpened.size(), c.opened ? 1u : 0u) << c.url;
        if (c.opened && !g_pageOpened.empty()) {
            EXPECT_EQ(g_pageOpened[0], c.opened);
        }
        EXPECT_EQ(CStringToUtf8(dlg.GetCurrentUrl()).find("local.html") != std::string::npos, c.loads) << c.url;
    }
}
