// The version reply of the message service and the update information page.

#include <gtest/gtest.h>

#include "platform/Encoding.h"
#include "src/core/ProgramFolderFixture.h"
#include "web/WebPageDlg.h"

namespace {

class WebPageDlgTest : public ProgramFolderFixture {
protected:
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove(Path("updateInfo.html"), ec);
        ProgramFolderFixture::TearDown();
    }
    struct Parsed {
        BOOL ok = FALSE;
        std::string version, comment, url;
        int force = -1;
    };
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
    for (const auto& c : cases) {
        WriteFile("config/MsgVersion.txt", c.reply);
        const Parsed p = Parse(WEB_REQUEST_VERSION);
        EXPECT_EQ(p.ok, c.ok) << c.reply;
        EXPECT_EQ(p.force, c.force) << c.reply;
        EXPECT_EQ(p.version, c.version) << c.reply;
        if (p.ok)
            EXPECT_EQ(p.comment, "updateInfo.html");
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
    EXPECT_EQ(page.rfind("<html xmlns:v=\"urn:schemas-microsoft-com:vml\"\r\n", 0), 0u); // UTF-8, no mark
    EXPECT_NE(page.find("<title>无标题文档</title>\r\n"), std::string::npos);
    EXPECT_NE(page.find("<p>版本号：<span lang=EN-US>\r\n3.1.2&lt;b&gt;</span></p>\r\n"), std::string::npos);
    EXPECT_NE(page.find("<p>one<p/>two &lt;script&gt;x&lt;/script&gt; &amp; &quot;q&quot;<o:p></o:p></span></p>\r\n"
                        "</div>\r\n</body>\r\n</html>\r\n"),
              std::string::npos)
        << page;
    EXPECT_EQ(page.find("<script>"), std::string::npos);
}
