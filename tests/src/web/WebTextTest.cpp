// The words a web view shows when the browser engine cannot start, in each interface language. And an address the
// menus open (the home page, the questions page, the customer centre) on a machine where no program
// can open it: the desktop's opener finds no browser on an empty PATH, and the user is told in a message box that
// names the address, in the interface's language; the log says so.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "platform/Encoding.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/Contrast.h"
#include "support/NoBrowser.h"
#include "support/Picture.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "support/SkinnedBoxClicker.h"
#include "support/WebLogFile.h"
#include "textres/TextRes.h"
#include "ui/skin/DlgMessage.h"
#include "web/QDHtmlView.h"
#include "web/WebText.h"

namespace {


// While it lives: each skinned box that comes is pictured (as NAME.png), its text kept, and answered with a click
// on its button.
class BoxLooker : public SkinnedBoxClicker {
public:
    explicit BoxLooker(std::string name) : m_name(std::move(name)) {}
    Picture picture;
    CRect message; // where the box writes its message

protected:
    void Look(CDlgMessage& box) override {
        PumpFor(100);
        picture.Take(box.m_hWnd, m_name);
        CRect button;
        box.m_btnFirst.GetWindowRect(&button);
        box.ScreenToClient(&button);
        message = CRect(0, 40, picture.width, button.top);
    }

private:
    std::string m_name;
};

class WebTextTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        ShareProgramFolder("lang");
    }
    void TearDown() override {
        CTextRes::GetInstance()->SetLangType(0);
        ProgramFolderFixture::TearDown();
    }
};

} // namespace

TEST_F(WebTextTest, WithoutABrowserTheUserIsToldTheAddressInTheInterfaceLanguage) {
    // Nothing the desktop's opener looks for can be found: no browser named, no opener or browser on the PATH.
    const NoBrowser noBrowser(Path("no-programs"));
    const struct {
        int language;
        const char* words;
    } cases[] = {
        {0, "无法打开以下地址，请确认本机已安装网页浏览器："},
        {1, "無法開啟以下地址，請確認本機已安裝網頁瀏覽器："},
        {2, "The address below could not be opened. Please check that a web browser is installed."},
    };
    const std::string address = "https://help.example.invalid/faq?lang=zh_TW";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        CTextRes::GetInstance()->SetLangType(c.language);
        WebLogFile log;
        BoxLooker looker("address-not-opened-" + std::to_string(c.language));
        EXPECT_FALSE(OpenAddressOrTell(nullptr, Utf8ToCString(address)));
        ASSERT_EQ(looker.texts.size(), 1u) << "no box came";
        // The address as far as its query (which may carry a sign-on ticket).
        EXPECT_EQ(CStringToUtf8(looker.texts.front()), std::string(c.words) + "\nhttps://help.example.invalid/faq");
        EXPECT_GE(Contrast::OfText(looker.picture, looker.message), Contrast::kText) << "the box's words on screen";
        // The log names the address without its query.
        const std::string text = log.Text();
        EXPECT_NE(text.find("address not opened"), std::string::npos) << text;
        EXPECT_NE(text.find("https://help.example.invalid/faq"), std::string::npos) << text;
        EXPECT_EQ(text.find("lang=zh_TW"), std::string::npos) << text;
    }
}

// A web link (the news F9 opens, a page's link) without a browser tells the user too; a link of another scheme is
// dropped with a log line and no box.
TEST_F(WebTextTest, AWebLinkWithoutABrowserTellsTheUser) {
    const NoBrowser noBrowser(Path("no-programs"));
    CTextRes::GetInstance()->SetLangType(0);
    {
        BoxLooker looker("web-link-not-opened");
        EXPECT_FALSE(OpenWebLink(nullptr, u"http://127.0.0.1:9/web/demo/newsinstant?lang=zh_CN"));
        ASSERT_EQ(looker.texts.size(), 1u) << "no box came";
        EXPECT_NE(CStringToUtf8(looker.texts.front()).find("http://127.0.0.1:9/web/demo/newsinstant"),
                  std::string::npos);
    }
    BoxLooker none("web-link-other-scheme");
    EXPECT_FALSE(OpenWebLink(nullptr, u"ftp://127.0.0.1/file"));
    EXPECT_TRUE(none.texts.empty());
}

TEST_F(WebTextTest, TheEnginesReasonsInEachLanguage) {
    const struct {
        int language;
        BrowserEngineProblem problem;
        const char* words;
    } cases[] = {
        {0, BrowserEngineProblem::RootWithoutSandbox,
         "网页引擎不能以 root 身份在没有沙盒开关时运行（请设置 QTWEBENGINE_DISABLE_SANDBOX=1 或使用 --no-sandbox）"},
        {0, BrowserEngineProblem::HelperMissing, "网页引擎的辅助程序 /x/QtWebEngineProcess 不存在"},
        {0, BrowserEngineProblem::LibraryNotLoaded, "无法加载网页引擎库（/x/QtWebEngineProcess）"},
        {0, BrowserEngineProblem::LibraryWithoutEntry, "网页引擎库缺少入口 /x/QtWebEngineProcess"},
        {1, BrowserEngineProblem::RootWithoutSandbox,
         "網頁引擎不能以 root 身份在沒有沙盒開關時執行（請設定 QTWEBENGINE_DISABLE_SANDBOX=1 或使用 --no-sandbox）"},
        {1, BrowserEngineProblem::HelperMissing, "網頁引擎的輔助程式 /x/QtWebEngineProcess 不存在"},
        {1, BrowserEngineProblem::LibraryNotLoaded, "無法載入網頁引擎庫（/x/QtWebEngineProcess）"},
        {1, BrowserEngineProblem::LibraryWithoutEntry, "網頁引擎庫缺少入口 /x/QtWebEngineProcess"},
        {2, BrowserEngineProblem::RootWithoutSandbox,
         "The web engine does not run as root without its sandbox switch (set QTWEBENGINE_DISABLE_SANDBOX=1 or use "
         "--no-sandbox)"},
        {2, BrowserEngineProblem::HelperMissing, "The web engine's helper program /x/QtWebEngineProcess is missing"},
        {2, BrowserEngineProblem::LibraryNotLoaded, "The web engine library could not be loaded (/x/QtWebEngineProcess)"},
        {2, BrowserEngineProblem::LibraryWithoutEntry, "The web engine library has no entry /x/QtWebEngineProcess"},
    };
    for (const auto& c : cases) {
        CTextRes::GetInstance()->SetLangType(c.language);
        EXPECT_EQ(CStringToUtf8(BrowserProblemText(c.problem, u"/x/QtWebEngineProcess")), c.words)
            << "language " << c.language << " problem " << static_cast<int>(c.problem);
    }
}

// The page each language gets (page x language x skin -> file): the language's own page where the program ships
// one, the simplified page with a log line naming the missing file where it does not.
TEST_F(WebTextTest, PagesOfEachLanguage) {
    ShareProgramFolder("htmlpage");
    ShareProgramFolder("webdlg");
    WriteFile("pages/only.html", "<p>只有简体</p>");
    WriteFile("pages/only_tr.html", "<p>只有繁體</p>");
    const struct {
        const char16_t* stem;
        int language;
        bool white;
        const char* file;
        bool logged;
    } cases[] = {
        {u"htmlpage/busy", 0, false, "htmlpage/busy.html", false},
        {u"htmlpage/busy", 1, false, "htmlpage/busy_tr.html", false},
        {u"htmlpage/busy", 2, false, "htmlpage/busy_en.html", false},
        {u"htmlpage/busy", 0, true, "htmlpage/busy_white.html", false},
        {u"htmlpage/busy", 1, true, "htmlpage/busy_tr_white.html", false},
        {u"htmlpage/busy", 2, true, "htmlpage/busy_en_white.html", false},
        {u"htmlpage/cjrl", 0, false, "htmlpage/cjrl.html", false},
        {u"htmlpage/cjrl", 1, false, "htmlpage/cjrl_tr.html", false},
        {u"htmlpage/cjrl", 2, false, "htmlpage/cjrl_en.html", false},
        {u"htmlpage/hotkeyhelppage", 2, false, "htmlpage/hotkeyhelppage_en.html", false},
        {u"htmlpage/Disclaimer_meg", 2, true, "htmlpage/Disclaimer_meg_en_white.html", false},
        {u"webdlg/right_noNews", 1, false, "webdlg/right_noNews_tr.html", false},
        {u"webdlg/right_noNews", 2, false, "webdlg/right_noNews_en.html", false},
        {u"webdlg/right_noNews", 2, true, "webdlg/right_noNews_en_white.html", false},
        {u"pages/only", 1, false, "pages/only_tr.html", false},
        {u"pages/only", 2, false, "pages/only.html", true}, // no English page: the simplified one, and the log says so
        {u"pages/only", 9, false, "pages/only.html", false}, // no interface language: the simplified page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.stem)) + " " + std::to_string(c.language) + (c.white ? " white" : ""));
        WebLogFile log;
        const std::string path = CStringToUtf8(LangPagePath(c.stem, c.language, c.white));
        EXPECT_EQ(path, Path(c.file));
        EXPECT_TRUE(std::filesystem::exists(path));
        const std::string text = log.Text();
        EXPECT_EQ(text.find("missing") != std::string::npos, c.logged) << text;
        if (c.logged) {
            EXPECT_NE(text.find("only_en.html"), std::string::npos) << text;
        }
    }
    std::filesystem::remove(Path("webdlg")); // the shared folder's link, not the folder
    std::filesystem::remove_all(Path("pages"));
    // The calendar page follows the interface's language.
    for (const auto& [language, file] : {std::pair{0, "htmlpage/cjrl.html"}, std::pair{1, "htmlpage/cjrl_tr.html"},
                                         std::pair{2, "htmlpage/cjrl_en.html"}}) {
        CTextRes::GetInstance()->SetLangType(language);
        EXPECT_EQ(CStringToUtf8(GetCalendarPagePath()), Path(file)) << language;
    }
}
