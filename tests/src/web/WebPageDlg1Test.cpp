// The message centre against the demo platform: the web login, the user's messages and the notices, the detail
// pane, clicks, session expiry, the navigation filter and the page's picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/CoreMessages.h"
#include "platform/Encoding.h"
#include "platform/HtmlView.h"
#include "platform/desk/ShellOpener.h"
#include "platform/wnd/SyntheticInput.h"
#include "support/DemoWebFixture.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "support/Contrast.h"
#include "support/Picture.h"
#include "support/Snapshot.h"
#include "textres/TextRes.h"
#include "web/WebMsgManager.h"
#include "web/WebPageDlg1.h"

namespace {

std::string Page1U8(const CString& text) {
    return CStringToUtf8(text);
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::vector<std::string> g_page1Opened;
bool RecordPage1Open(const char* url) {
    g_page1Opened.push_back(url);
    return true;
}

class WebPageDlg1Test : public DemoWebFixture {
protected:
    WebPageDlg1Test() : DemoWebFixture(RealClock()) {}
    // The session expiry the platform gives is compared with this machine's clock.
    static DemoServer::Options RealClock() {
        DemoServer::Options options;
        options.virtualClock = false;
        return options;
    }
    void SetUp() override {
        DemoWebFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartWebService());
        UseDemoAccount();
        // The pages: a copy of the program's (the detail pane writes there), the busy pages shared.
        std::filesystem::copy(std::string(TESSERA_APP_DIR) + "/webdlg", Path("webdlg"),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        ShareProgramFolder("htmlpage");
        ShareProgramFolder("lang");
        CConfig::GetInstance()->m_strLoginAccount = u"31000001";
        CTextRes::GetInstance()->SetLangType(0);
        g_page1Opened.clear();
        m_previousOpener = desk::SetShellOpener(&RecordPage1Open);
        ASSERT_TRUE(dlg.Create(CWebPageDlg1::IDD, nullptr));
    }
    void TearDown() override {
        dlg.DestroyWindow();
        desk::SetShellOpener(m_previousOpener);
        CConfig* config = CConfig::GetInstance();
        config->m_nStyle = 0;
        config->m_strLoginAccount.Empty();
        std::error_code ec;
        std::filesystem::remove_all(Path("webdlg"), ec);
        DemoWebFixture::TearDown();
    }
    // What the session controller's opener does.
    void Open(int nMsgId) {
        dlg.ShowWindow(SW_SHOW);
        dlg.LoadReadIds();
        dlg.m_bOpenedFromOutside = 1;
        dlg.WebLogin(nMsgId);
    }
    std::string List() const { return Page1U8(dlg.GetElementHtml(u"content-i3")); }
    std::string Right() const { return Page1U8(dlg.GetElementHtml(u"qd_right")); }
    bool WaitForNotices() {
        return PumpUntil([&] { return dlg.m_notices.count > 0; }, 15000);
    }

    CWebPageDlg1 dlg;
    desk::ShellOpener m_previousOpener = nullptr;
};

} // namespace

TEST_F(WebPageDlg1Test, OpeningFillsListsAndDetail) {
    EXPECT_NE(List().find("ButtonList1"), std::string::npos); // the loading row
    Open(0);
    EXPECT_NE(Right().find("htmlpage/busy.html"), std::string::npos) << Right();
    ASSERT_TRUE(WaitForNotices()) << List();
    EXPECT_FALSE(CConfig::GetInstance()->GetWebSid().IsEmpty());
    EXPECT_FALSE(CConfig::GetInstance()->m_strWebToken.IsEmpty());
    // Two private messages of the account, then the notices of zh_CN numbered after them.
    ASSERT_EQ(dlg.m_myMessages.count, 2);
    EXPECT_EQ(dlg.m_nNoticeSkip, 2);
    const std::string list = List();
    EXPECT_NE(list.find("id=ButtonList1 "), std::string::npos);
    EXPECT_NE(list.find("id=ButtonList3 "), std::string::npos);
    EXPECT_NE(list.find("模拟账户已开通"), std::string::npos);
    EXPECT_NE(list.find("平台维护通知"), std::string::npos);
    EXPECT_EQ(list.find("已撤回的通知"), std::string::npos);         // withdrawn
    EXPECT_EQ(list.find("Platform maintenance"), std::string::npos); // other language
    // The first message's detail, written from the template: the message shown is read, every other one is new.
    ASSERT_TRUE(PumpUntil([&] { return Right().find("webdlg/right.html") != std::string::npos; }, 10000)) << Right();
    EXPECT_NE(Right().find("sandbox"), std::string::npos);
    EXPECT_NE(ReadFile("webdlg/right.html").find(dlg.m_myMessages.records[0].title), std::string::npos);
    EXPECT_EQ(dlg.m_myMessages.records[0].unread, 0);
    EXPECT_EQ(dlg.m_myMessages.records[1].unread, 1);
    EXPECT_EQ(Count(List(), "new.png"), dlg.m_myMessages.count + dlg.m_notices.count - 1) << List();
    // The shown message's id alone is stored, in the account's section.
    const std::string firstId = CStringToUtf8(ReadIdText(dlg.m_myMessages.records[0].dataid));
    const std::string secondId = CStringToUtf8(ReadIdText(dlg.m_myMessages.records[1].dataid));
    {
        const std::string stored = ReadFile("config/webmsg_account.ini");
        EXPECT_NE(stored.find("[31000001]"), std::string::npos);
        EXPECT_NE(stored.find(firstId), std::string::npos) << stored;
        EXPECT_EQ(Count(stored, "|"), 2) << stored;
    }

    // A click on the second row marks it read and shows its detail.
    std::filesystem::remove(Path("webdlg/right.html"));
    // The click in the page itself: the listener reports the row's id through the view.
    dlg.GetHtmlView()->ExecScript(u"document.querySelector('#ButtonList2').click()");
    ASSERT_TRUE(PumpUntil([&] { return dlg.m_myMessages.records[1].unread == 0; }, 10000));
    EXPECT_EQ(Count(List(), "new.png"), dlg.m_myMessages.count + dlg.m_notices.count - 2);
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(Path("webdlg/right.html")); }, 10000));
    PumpFor(50);
    EXPECT_NE(ReadFile("webdlg/right.html").find(dlg.m_myMessages.records[1].title), std::string::npos);
    {
        const std::string stored = ReadFile("config/webmsg_account.ini");
        EXPECT_NE(stored.find(firstId), std::string::npos) << stored;
        EXPECT_NE(stored.find(secondId), std::string::npos) << stored;
        EXPECT_EQ(Count(stored, "|"), 4) << stored;
    }

    // A second opening as after a restart, the read ids taken from the file: the two messages read show no badge,
    // every notice keeps its own.
    dlg.m_strReadIds.Empty();
    Open(0);
    ASSERT_TRUE(WaitForNotices());
    ASSERT_TRUE(PumpUntil([&] { return Right().find("webdlg/right.html") != std::string::npos; }, 15000));
    ASSERT_TRUE(
        PumpUntil([&] { return Count(List(), "new.png") == dlg.m_myMessages.count + dlg.m_notices.count - 2; }, 5000))
        << List();
    EXPECT_EQ(dlg.m_myMessages.records[0].unread, 0);
    EXPECT_EQ(dlg.m_myMessages.records[1].unread, 0);

    // The picture of the filled centre.
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    // The dark page: light ink of the rows at the top left, none in the lower half.
    auto light = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += ((pixels[static_cast<std::size_t>(y) * width + x] >> 16) & 0xFF) > 0xA0 ? 1 : 0;
        return n;
    };
    // The detail page of the second opening is drawn once its view has loaded it.
    PumpUntil(
        [&] {
            dlg.Invalidate();
            PumpFor(80);
            return CaptureWindowPixels(dlg.m_hWnd, pixels, width, height) && light(width / 3 + 20, 0, width, 100) > 50;
        },
        10000);
    ASSERT_FALSE(pixels.empty());
    SaveSnapshot("message-centre", width, height, pixels.data(), width * 4);
    EXPECT_GT(light(0, 0, width / 3, 100), 50);
    EXPECT_GT(light(width / 3 + 20, 0, width, 100), 50); // the detail, inside its frame
    EXPECT_EQ(light(0, height / 2, width, height), 0);
    const std::uint32_t p = pixels[static_cast<std::size_t>(height - 5) * width + width / 2];
    EXPECT_LT((p >> 16) & 0xFF, 0x40u);
}

TEST_F(WebPageDlg1Test, ExpiredSessionLogsInAgainOnClick) {
    Open(0);
    ASSERT_TRUE(WaitForNotices());
    ASSERT_TRUE(PumpUntil([&] { return Right().find("webdlg/right.html") != std::string::npos; }, 10000));
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    const struct {
        std::int64_t expire;
        bool login;
    } cases[] = {{(now + 1) * 1000, true}, {(now + 30) * 1000, false}};
    for (const auto& c : cases) {
        dlg.m_llExpireTime = c.expire;
        dlg.m_nSelected = -1; // a web login sets it to 0, a detail request leaves it
        std::filesystem::remove(Path("webdlg/right.html"));
        dlg.ClickElement(u"ButtonList1");
        EXPECT_EQ(dlg.m_nSelected == 0, c.login) << c.expire;
        if (c.login) {
            EXPECT_NE(Right().find("busy.html"), std::string::npos) << Right();
        }
        // Either way the clicked message's body follows (after the new login's answer).
        const std::string title = dlg.m_myMessages.records[0].title;
        EXPECT_TRUE(PumpUntil([&] { return ReadFile("webdlg/right.html").find(title) != std::string::npos; }, 10000))
            << c.expire;
        EXPECT_NE(Right().find("webdlg/right.html"), std::string::npos) << c.expire << ": " << Right();
    }
}

// The busy and no-message pages speak the interface's language, also after a change while the window was hidden.
TEST_F(WebPageDlg1Test, TheWaitingPagesFollowTheInterfaceLanguage) {
    for (int lang : {1, 2, 0}) {
        CTextRes::GetInstance()->SetLangType(lang);
        Open(0);
        const std::string busy = lang == 1 ? "htmlpage/busy_tr.html" : lang == 2 ? "htmlpage/busy_en.html"
                                                                                  : "htmlpage/busy.html";
        EXPECT_NE(Right().find(busy), std::string::npos) << Right();
        ASSERT_TRUE(std::filesystem::exists(std::string(TESSERA_APP_DIR) + "/" + busy));
        ASSERT_TRUE(PumpUntil([&] { return Right().find("webdlg/right.html") != std::string::npos; }, 10000));
        dlg.ShowWindow(SW_HIDE);
    }
    EXPECT_NE(ReadFile("webdlg/right_noNews_tr.html").find("目前沒有公告或消息"), std::string::npos);
    // With nothing to show, English gets its own page.
    CTextRes::GetInstance()->SetLangType(2);
    dlg.RefreshLanguage();
    dlg.m_myMessages.Clear();
    dlg.ClickElement(u"ButtonList1");
    EXPECT_NE(Right().find("webdlg/right_noNews_en.html"), std::string::npos) << Right();
    EXPECT_NE(ReadFile("webdlg/right_noNews_en.html").find("No notices or messages"), std::string::npos);
    CTextRes::GetInstance()->SetLangType(0);
}

// The page loaded afresh (a change of skin), before anything is asked: its list says that the messages load, in the
// interface's words (the shipped page holds none of its own).
TEST_F(WebPageDlg1Test, TheFreshPageSaysItLoadsInTheInterfaceLanguage) {
    const struct {
        int lang;
        const char* words;
    } cases[] = {{1, "正在載入訊息，請稍候..."}, {2, "Loading messages, please wait..."}, {0, "正在加载消息，请稍后..."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        CTextRes::GetInstance()->SetLangType(c.lang);
        dlg.RefreshLanguage();
        dlg.ApplyTheme();
        EXPECT_NE(List().find(c.words), std::string::npos) << List();
        if (c.lang == 2) {
            const std::string list = List();
            EXPECT_TRUE(std::all_of(list.begin(), list.end(), [](char ch) { return (ch & 0x80) == 0; }))
                << "other words in the English list: " << list;
        }
    }
}

// The list's category labels in the interface's language, in both skins: the words the page shows (the messages'
// own titles as the platform sent them), and each label legible on the list.
TEST_F(WebPageDlg1Test, CategoryLabelsInEachLanguageAndSkin) {
    const struct {
        int lang;
        const char* name;
        std::vector<std::string> rows; // rows' words: the two messages of the account (and a notice)
        const char* foreign;           // a label of another language, which must not show
    } cases[] = {
        {0, "simplified", {"【重要公告】模拟账户已开通", "【交易时间安排】入金到账", "【重要公告】平台维护通知"}, "【交易時間安排】"},
        {1, "traditional", {"【重要公告】模拟账户已开通", "【交易時間安排】入金到账"}, "【交易时间安排】"},
        {2, "english", {"[Important Notice] 模拟账户已开通", "[Trading Hours] 入金到账"}, "【"},
    };
    // The rows' titles as laid out: their words, their place in the view, their ink and the list's ground.
    const CString script =
        u"(function () {"
        u"  var out = [];"
        u"  document.querySelectorAll('#content-i3 .title').forEach(function (t) {"
        u"    var r = t.getBoundingClientRect(), g = t, back = 'rgba(0, 0, 0, 0)';"
        u"    while (g && (back = getComputedStyle(g).backgroundColor) === 'rgba(0, 0, 0, 0)') g = g.parentElement;"
        u"    out.push([t.innerText, Math.round(r.left), Math.round(r.top), Math.round(r.right), Math.round(r.bottom),"
        u"              getComputedStyle(t).color, back].join('|'));"
        u"  });"
        u"  return out.join('\\n');"
        u"})()";
    auto colour = [](const std::string& css) { // "rgb(r, g, b)" or "rgba(r, g, b, a)"
        unsigned r = 0, g = 0, b = 0;
        const std::size_t open = css.find('(');
        if (open != std::string::npos)
            std::sscanf(css.c_str() + open + 1, "%u, %u, %u", &r, &g, &b);
        return RGB(r, g, b);
    };
    for (const int theme : {0, 1}) {
        CConfig::GetInstance()->m_nStyle = theme;
        dlg.ApplyTheme();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (theme ? " light" : " dark"));
            CTextRes::GetInstance()->SetLangType(c.lang);
            dlg.RefreshLanguage();
            dlg.m_notices.Clear();
            Open(0);
            // The notices asked for after the account's two messages: the demo platform has one notice in
            // traditional Chinese, which that request skips, and English asks for the traditional ones.
            ASSERT_TRUE(PumpUntil([&] { return List().find(c.rows.back()) != std::string::npos; }, 15000)) << List();
            const std::string list = List();
            EXPECT_EQ(list.find(c.foreign), std::string::npos) << list;
            CString shown;
            PumpUntil(
                [&] {
                    shown.Empty();
                    dlg.GetHtmlView()->ExecScript(script, [&](const CString& r) { shown = r.IsEmpty() ? u"-" : r; });
                    PumpUntil([&] { return !shown.IsEmpty(); }, 5000);
                    return Page1U8(shown).find(c.rows.back()) != std::string::npos;
                },
                10000);
            std::vector<std::string> lines;
            const std::string text = Page1U8(shown);
            for (std::size_t at = 0; at <= text.size();) {
                const std::size_t end = std::min(text.find('\n', at), text.size());
                lines.push_back(text.substr(at, end - at));
                at = end + 1;
            }
            ASSERT_GE(lines.size(), c.rows.size()) << text;
            PumpFor(300);
            Picture picture;
            ASSERT_TRUE(picture.Take(dlg.GetHtmlView()->m_hWnd,
                                     std::string("message-labels-") + c.name + (theme ? "-light" : "-dark")));
            for (const std::string& row : c.rows) {
                const auto line = std::find_if(lines.begin(), lines.end(),
                                               [&](const std::string& l) { return l.rfind(row + "|", 0) == 0; });
                ASSERT_NE(line, lines.end()) << row << " not among\n" << text;
                std::vector<std::string> f;
                for (std::size_t at = 0; at <= line->size();) {
                    const std::size_t end = std::min(line->find('|', at), line->size());
                    f.push_back(line->substr(at, end - at));
                    at = end + 1;
                }
                ASSERT_EQ(f.size(), 7u) << *line;
                EXPECT_GE(Contrast::Ratio(colour(f[5]), colour(f[6])), Contrast::kText) << *line;
                // The row's words on screen against the list.
                const CRect box(std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]), std::stoi(f[4]));
                EXPECT_GE(Contrast::OfText(picture, box), Contrast::kText) << *line;
            }
            dlg.ShowWindow(SW_HIDE);
        }
    }
    CTextRes::GetInstance()->SetLangType(0);
    CConfig::GetInstance()->m_nStyle = 0;
}

TEST_F(WebPageDlg1Test, WantedMessageAndEmptyLists) {
    // The wanted id is selected: the detail asked for is the second message's.
    Open(0);
    ASSERT_TRUE(WaitForNotices());
    const std::int64_t second = dlg.m_myMessages.records[1].dataid;
    PumpFor(300);
    dlg.m_notices.Clear();
    Open(static_cast<int>(second));
    ASSERT_TRUE(WaitForNotices());
    ASSERT_TRUE(PumpUntil(
        [&] { return ReadFile("webdlg/right.html").find(dlg.m_myMessages.records[1].title) != std::string::npos; },
        10000));
}

// A message pushed while the trader reads another: the lists reload with it and the message being read stays in the
// pane; with nothing in the pane the pushed message is shown.
TEST_F(WebPageDlg1Test, APushedMessageLeavesTheOneBeingReadInThePane) {
    Open(0);
    ASSERT_TRUE(WaitForNotices());
    const std::string first = dlg.m_myMessages.records[0].title;
    const std::string second = dlg.m_myMessages.records[1].title;
    const std::int64_t firstId = dlg.m_myMessages.records[0].dataid;
    ASSERT_TRUE(PumpUntil([&] { return ReadFile("webdlg/right.html").find(first) != std::string::npos; }, 10000));
    dlg.ClickElement(u"ButtonList2");
    ASSERT_TRUE(PumpUntil([&] { return ReadFile("webdlg/right.html").find(second) != std::string::npos; }, 10000));

    // The controller's call for a push of the first message while the second is read.
    dlg.m_notices.Clear();
    dlg.ListPushed(WebMsgId32(firstId));
    ASSERT_TRUE(WaitForNotices()) << "the lists did not come back";
    PumpFor(1500); // a detail asked for with the lists would have arrived by now
    EXPECT_NE(ReadFile("webdlg/right.html").find(second), std::string::npos) << "the pane left the message being read";
    EXPECT_EQ(dlg.m_llShownId, dlg.m_myMessages.records[1].dataid);
    EXPECT_NE(List().find(first), std::string::npos);

    // Nothing in the pane: the pushed message is shown.
    dlg.ShowRightPane(nullptr, FALSE);
    dlg.m_notices.Clear();
    dlg.ListPushed(WebMsgId32(firstId));
    ASSERT_TRUE(WaitForNotices());
    EXPECT_TRUE(PumpUntil([&] { return ReadFile("webdlg/right.html").find(first) != std::string::npos; }, 10000));
}

TEST_F(WebPageDlg1Test, ClicksAndNavigationTable) {
    // With the first list empty a row click shows the no-message page and requests nothing.
    dlg.ClickElement(u"ButtonList1");
    EXPECT_NE(Right().find("right_noNews.html"), std::string::npos) << Right();
    const std::string before = List();
    for (const char16_t* id : {u"ButtonType1", u"ButtonType2", u"ButtonType3", u"ButtonList121", u"ButtonList01",
                               u"ButtonListx", u"somethingElse"})
        dlg.ClickElement(id);
    EXPECT_EQ(List(), before);

    const struct {
        CString url;
        bool hidden;
        const char* opened;
    } cases[] = {
        {CString(CloseLinkPrefix), true, ""},
        {u"http://example.com/?x=" + CString(CloseLinkPrefix), false,
         "http://example.com/?x=http://tessera.invalid/close"},
        {CString(CommandLinkPrefix) + u"refresh", false, ""},
        {u"https://example.com/a", false, "https://example.com/a"},
        {u"HTTPS://example.com/b", false, "https://example.com/b"},
        {u"ftp://example.com/c", false, ""},
        {u"file:///etc/passwd?http://x", false, ""},
    };
    for (const auto& c : cases) {
        g_page1Opened.clear();
        dlg.ShowWindow(SW_SHOW);
        const CString page = dlg.GetCurrentUrl();
        dlg.NavigateFromPage(c.url);
        EXPECT_EQ(!dlg.IsWindowVisible(), c.hidden) << Page1U8(c.url);
        EXPECT_EQ(g_page1Opened.empty() ? std::string() : g_page1Opened[0], c.opened) << Page1U8(c.url);
        EXPECT_EQ(dlg.GetCurrentUrl(), page) << Page1U8(c.url); // the page stays
    }
}

TEST_F(WebPageDlg1Test, BadRepliesThroughTheFaultHook) {
    // An oversized reply (over 1 MiB, under the 4 MiB a reply may have) holds no message: the no-message page.
    const struct {
        const char* fault;
        const char* pane;
    } cases[] = {{"not_json", "busy.html"},
                 {"code_error", "busy.html"},
                 {"oversized", "right_noNews.html"},
                 {"http_500", "busy.html"}};
    for (const auto& c : cases) {
        Json::Value v(Json::objectValue);
        v["path"] = "/news/demo/queryPrivateMsg/queryAll";
        v["fault"] = c.fault;
        ASSERT_TRUE(server.Hook("web_fault", v)["ok"].asBool()) << c.fault;
        dlg.m_myMessages.Clear();
        Open(0);
        // The list stays empty; the right pane keeps its busy page unless a reply came.
        EXPECT_TRUE(PumpUntil([&] { return Right().find(c.pane) != std::string::npos; }, 10000)) << c.fault;
        PumpFor(500);
        EXPECT_EQ(dlg.m_myMessages.count, 0) << c.fault;
        EXPECT_NE(Right().find(c.pane), std::string::npos) << c.fault;
        v["fault"] = "none";
        server.Hook("web_fault", v);
    }
}

TEST_F(WebPageDlg1Test, LightThemeShowsItsOwnPagesAndDetailFile) {
    CConfig::GetInstance()->m_nStyle = 1;
    dlg.ApplyTheme();
    EXPECT_NE(Page1U8(dlg.GetCurrentUrl()).find("WebPageDlg1_white.htm"), std::string::npos);
    std::filesystem::remove(Path("webdlg/right.html"));
    Open(0);
    ASSERT_TRUE(WaitForNotices());
    ASSERT_TRUE(PumpUntil([&] { return Right().find("webdlg/right_white.html") != std::string::npos; }, 10000))
        << Right();
    EXPECT_FALSE(std::filesystem::exists(Path("webdlg/right.html"))); // only the light theme's file is written
    EXPECT_NE(ReadFile("webdlg/right_white.html").find(dlg.m_myMessages.records[0].title), std::string::npos);
    // The page paints in the engine's own time (slower under load): take pictures until the light page shows.
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    auto background = [&] { return pixels[static_cast<std::size_t>(height - 5) * width + width / 2] & 0xFFFFFF; };
    auto darkInk = [&] {
        int dark = 0;
        for (int y = 0; y < std::min(100, height); ++y)
            for (int x = 0; x < width / 3; ++x)
                dark += (pixels[static_cast<std::size_t>(y) * width + x] & 0xFF) < 0x80 ? 1 : 0;
        return dark;
    };
    PumpUntil(
        [&] {
            return CaptureWindowPixels(dlg.m_hWnd, pixels, width, height) && height > 5 &&
                   background() == 0xF5F5F5u && darkInk() > 50;
        },
        10000);
    ASSERT_TRUE(CaptureWindowPixels(dlg.m_hWnd, pixels, width, height));
    SaveSnapshot("message-centre-light", width, height, pixels.data(), width * 4);
    // The light page: its background low in the window, dark ink of the rows at the top left.
    EXPECT_EQ(background(), 0xF5F5F5u);
    EXPECT_GT(darkInk(), 50);
}

// The rows' pictures in both themes: every badge of an unread row and the rows' bullet load from the page folder
// and show in the list.
TEST_F(WebPageDlg1Test, RowPicturesShowInBothThemes) {
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        CConfig::GetInstance()->m_nStyle = theme;
        dlg.ApplyTheme();
        // Every row new again but the first message, which the opening shows.
        std::filesystem::remove(Path("config/webmsg_account.ini"));
        dlg.m_strReadIds.Empty();
        Open(0);
        ASSERT_TRUE(WaitForNotices());
        ASSERT_TRUE(PumpUntil([&] { return Count(List(), "new.png") > 0; }, 10000)) << List();
        const CString script =
            u"(function () {"
            u"  var images = Array.prototype.slice.call(document.querySelectorAll('#content-i3 img'));"
            u"  var badges = images.filter(function (i) { return i.complete && i.naturalWidth === 30; });"
            u"  var bullet = getComputedStyle(document.querySelector('#content-i3 li'), '::before').backgroundImage;"
            u"  return images.length + '/' + badges.length + '/' + (bullet.indexOf('webdlg/images/list-bullet.png') >= "
            u"0);"
            u"})()";
        auto run = [&] {
            CString result;
            dlg.GetHtmlView()->ExecScript(script, [&](const CString& r) { result = r.IsEmpty() ? u"-" : r; });
            PumpUntil([&] { return !result.IsEmpty(); }, 5000);
            return result;
        };
        const int rows = dlg.m_myMessages.count + dlg.m_notices.count - 1;
        CString expected;
        expected.Format(u"%d/%d/true", rows, rows);
        CString loaded;
        PumpUntil([&] { return (loaded = run()) == expected; }, 10000);
        EXPECT_EQ(loaded, expected);

        PumpFor(300);
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        ASSERT_TRUE(CaptureWindowPixels(dlg.m_hWnd, pixels, width, height));
        SaveSnapshot(theme ? "message-centre-rows-light" : "message-centre-rows", width, height, pixels.data(),
                     width * 4);
        // The pictures' gold in the list's column, none in the lower half of the window, where no row is.
        auto gold = [&](int y0, int y1) {
            int n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < width * 35 / 100; ++x)
                    n += (pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF) == 0xC8A040u;
            return n;
        };
        EXPECT_GT(gold(0, 120), 3 * rows);
        EXPECT_EQ(gold(height / 2, height), 0);
    }
    CConfig::GetInstance()->m_nStyle = 0;
}
