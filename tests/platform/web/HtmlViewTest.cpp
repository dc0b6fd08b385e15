// The HTML view in the browser engine: start on first showing, link and element clicks, page messages, the
// window.external methods, the origin filter, navigation cancelling, printing and the picture of a page.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/Dialog.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/HtmlView.h"
#include "platform/PlatformLog.h"
#include "platform/Wnd.h"
#include "platform/wnd/SyntheticInput.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/Pump.h"
#include "support/Snapshot.h"

namespace {

std::string U8(const CString& s) {
    return CStringToUtf8(s);
}

std::vector<std::string> g_logLines;
void RecordLog(int, const char* line) {
    g_logLines.push_back(line);
}

class RecordingView : public CHtmlView {
public:
    std::vector<std::string> links, navigations, blocked, messages, calls, errors;
    std::vector<std::string> locationsAtCompletion; // GetLocationURL() as each page completes
    std::vector<std::vector<std::string>> clicks;
    int completed = 0;
    int answer = IDOK;
    bool cancelNavigations = false;

    void OnClickLink(const CString& link) override { links.push_back(U8(link)); }
    void OnBeforeNavigate2(const CString& url, BOOL, BOOL* cancel) override {
        navigations.push_back(U8(url));
        *cancel = cancelNavigations;
    }
    void OnDocumentComplete(const CString&) override {
        ++completed;
        locationsAtCompletion.push_back(U8(GetLocationURL()));
    }
    void OnNavigateError(const CString& url) override { errors.push_back(U8(url)); }
    int OnShowMessage(const CString& text, UINT type) override {
        messages.push_back(U8(text) + ((type & MB_OKCANCEL) ? " [ok/cancel]" : " [ok]"));
        return answer;
    }
    void OnExternalCall(const CString& name, const CString& arg) override {
        calls.push_back(U8(name) + "(" + U8(arg) + ")");
    }
    void OnElementClick(const std::vector<CString>& ids) override {
        std::vector<std::string> path;
        for (const CString& id : ids)
            path.push_back(U8(id));
        clicks.push_back(path);
    }
    void OnBlockedLink(const CString& url) override { blocked.push_back(U8(url)); }
};

// A small web server on a free loopback port, counting the requests it answers.
class LocalSite {
public:
    LocalSite() {
        server.Get("/page", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content("<html><body><p id=t>remote page</p></body></html>", "text/html");
        });
        server.Get("/pixel.png", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.status = 404;
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~LocalSite() {
        server.stop();
        thread.join();
    }
    std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port); }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::atomic<int> hits{0};
};

class HtmlViewTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        ASSERT_TRUE(host.CreateEx(0, u"HtmlViewHost", nullptr, WS_POPUP, CRect(40, 40, 440, 340), nullptr, 0));
    }
    void TearDown() override {
        view.DestroyWindow();
        host.DestroyWindow();
        ProgramFolderFixture::TearDown();
    }
    // Creates the view over the host's client area.
    void MakeView() { ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &host, 100)); }
    // Writes the page into the program folder and shows it in the view.
    void ShowPage(const std::string& name, const std::string& html) {
        WriteFile("pages/" + name, html);
        const int before = view.completed;
        host.ShowWindow(SW_SHOW);
        view.Navigate2(Utf8ToCString(Path("pages/" + name)));
        ASSERT_TRUE(PumpUntil([&] { return view.completed > before && view.IsDocumentComplete(); }, 60000));
    }
    // Runs a script and waits for its result.
    std::string Eval(const std::string& script) {
        bool done = false;
        CString result;
        view.ExecScript(Utf8ToCString(script), [&](const CString& r) {
            result = r;
            done = true;
        });
        EXPECT_TRUE(PumpUntil([&] { return done; }, 20000)) << script;
        return U8(result);
    }
    CWnd host;
    RecordingView view;
};

TEST_F(HtmlViewTest, RequestsWaitUntilTheViewIsShownAndRunInOrder) {
    MakeView();
    WriteFile("pages/wait.html", "<html><body><div id=a>first</div></body></html>");
    view.Navigate2(Utf8ToCString(Path("pages/wait.html")));
    view.SetElementHtml(u"a", u"second");
    view.SetElementHtml(u"a", u"third <b>bold</b>");
    PumpFor(300);
    EXPECT_FALSE(view.IsEngineStarted()); // never shown: no engine page
    EXPECT_EQ(view.GetPendingCount(), 3);
    EXPECT_EQ(view.completed, 0);

    host.ShowWindow(SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return view.IsDocumentComplete(); }, 60000));
    EXPECT_TRUE(view.IsEngineStarted());
    EXPECT_TRUE(IsBrowserEngineStarted());
    EXPECT_EQ(Eval("document.getElementById('a').innerHTML"), "third <b>bold</b>");
    // Element text is data: markup that would run a script does not.
    view.SetElementHtml(u"a", u"<img src=x onerror=\"document.title='ran'\">'); document.title=('ran");
    EXPECT_NE(Eval("document.title"), "ran");
    EXPECT_EQ(Eval("String(document.getElementById('a').childNodes.length)"), "2");
}

// The location is the newest navigation asked for, also while an older one still loads and completes: an owner
// that navigates twice in a row reads the second page's address at once.
TEST_F(HtmlViewTest, TheLocationIsTheNewestNavigationWhileAnOlderOneCompletes) {
    MakeView();
    WriteFile("pages/first.html", "<html><body>first</body></html>");
    WriteFile("pages/second.html", "<html><body>second</body></html>");
    view.Navigate2(Utf8ToCString(Path("pages/first.html")));
    view.Navigate2(Utf8ToCString(Path("pages/second.html")));
    EXPECT_NE(U8(view.GetLocationURL()).find("second.html"), std::string::npos);
    host.ShowWindow(SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return view.completed == 2 && view.IsDocumentComplete(); }, 60000))
        << "pages completed: " << view.completed;
    ASSERT_EQ(view.locationsAtCompletion.size(), 2u);
    for (const std::string& location : view.locationsAtCompletion)
        EXPECT_NE(location.find("second.html"), std::string::npos) << location;
    EXPECT_NE(U8(view.GetLocationURL()).find("second.html"), std::string::npos);
}

TEST_F(HtmlViewTest, LinkClicksGoToTheViewAndOtherClicksKeepTheirDefault) {
    MakeView();
    ShowPage("links.html", R"(<html><body>
        <a id=l1 href="https://example.com/a"><img id=pic width=20 height=20></a>
        <a id=l2 href="">empty</a>
        <a id=l3>no href</a>
        <a id=l4 href="HTTP://EXAMPLE.COM/">caps</a>
        <a id=l5 href="other.html"><span id=inner>relative</span></a>
        <input type=checkbox id=box>
        </body></html>)");
    struct Case {
        const char* clicked;
        const char* link; // empty: nothing handed to the view
    };
    const std::string base = "file://" + Path("pages/");
    const Case cases[] = {
        {"pic", "https://example.com/a"}, // an image inside a link: the enclosing anchor
        {"l2", ""},                       // an empty href: cancelled, nothing handed over
        {"l3", ""},                       // no href at all
        {"l4", "HTTP://EXAMPLE.COM/"},    // handed over as written; the view decides
        {"inner", "other.html"},          // resolved against the page
        {"box", ""},                      // outside any anchor
    };
    for (const Case& c : cases) {
        view.links.clear();
        Eval(std::string("document.getElementById('") + c.clicked + "').click()");
        PumpFor(300);
        if (*c.link == 0) {
            EXPECT_TRUE(view.links.empty()) << c.clicked << ": " << view.links.front();
            continue;
        }
        ASSERT_EQ(view.links.size(), 1u) << c.clicked;
        const std::string expected = std::string(c.link).find(':') == std::string::npos ? base + c.link : c.link;
        EXPECT_EQ(view.links[0], expected) << c.clicked;
    }
    EXPECT_EQ(Eval("String(document.getElementById('box').checked)"), "true"); // its default kept
    EXPECT_EQ(view.completed, 1);                                              // no link was followed
    EXPECT_NE(view.GetLocationURL().Find(u"links.html"), -1);
}

TEST_F(HtmlViewTest, ElementClicksReportTheIdsAroundTheTargetAlsoForLaterElements) {
    view.SetClickRouting(FALSE, TRUE);
    MakeView();
    ShowPage("ids.html", "<html><body><div id=outer><a id=row href='#'><span>text</span></a></div>"
                         "<div id=later></div></body></html>");
    Eval("document.querySelector('span').click()");
    ASSERT_TRUE(PumpUntil([&] { return !view.clicks.empty(); }));
    EXPECT_EQ(view.clicks[0], (std::vector<std::string>{"row", "outer"}));
    view.SetElementHtml(u"later", u"<b id=added>new</b>");
    Eval("document.getElementById('added').click()");
    ASSERT_TRUE(PumpUntil([&] { return view.clicks.size() == 2; }));
    EXPECT_EQ(view.clicks[1], (std::vector<std::string>{"added", "later"}));
    EXPECT_TRUE(view.links.empty()); // links are not captured here
}

TEST_F(HtmlViewTest, AlertsAndConfirmationsGoToTheOwnerWithTheAnswerBack) {
    MakeView();
    ShowPage("boxes.html", "<html><body>boxes</body></html>");
    struct Case {
        int answer;
        const char* result;
    };
    for (const Case c : {Case{IDOK, "true"}, Case{IDCANCEL, "false"}}) {
        view.answer = c.answer;
        EXPECT_EQ(Eval("var w = window; String(w.eval('confirm(\"sure?\")'))"), c.result);
    }
    Eval("alert('hello')");
    EXPECT_EQ(view.messages, (std::vector<std::string>{"sure? [ok/cancel]", "sure? [ok/cancel]", "hello [ok]"}));
}

TEST_F(HtmlViewTest, PagesReachOnlyTheNamedExternalMethods) {
    view.SetExternalMethods({u"GetMoreNews", u"ClickItem"});
    MakeView();
    ShowPage("external.html", "<html><body><script>"
                              "window.external.ClickItem(7); window.external.GetMoreNews();"
                              "document.title = typeof window.external.Other;</script></body></html>");
    ASSERT_TRUE(PumpUntil([&] { return view.calls.size() == 2; }));
    EXPECT_EQ(view.calls, (std::vector<std::string>{"ClickItem(7)", "GetMoreNews()"}));
    EXPECT_EQ(Eval("document.title"), "undefined");
    // A page that fakes the event for a name not offered reaches nothing.
    Eval("document.dispatchEvent(new CustomEvent('host-external', {detail: 'Other\\n1'}))");
    PumpFor(300);
    EXPECT_EQ(view.calls.size(), 2u);
}

TEST_F(HtmlViewTest, OnlyTheProgramFolderAndAllowedOriginsLoad) {
    LocalSite site;
    view.SetClickRouting(FALSE, FALSE);
    MakeView();
    // Not allowed yet: the picture is not fetched and a link there stays on the page and goes to the owner.
    ShowPage("origin.html", "<html><body><img id=p src='" + site.Origin() +
                                "/pixel.png'>"
                                "<a id=go href='" +
                                site.Origin() +
                                "/page'>go</a>"
                                "<a id=file href='file:///etc/hostname'>file</a></body></html>");
    EXPECT_EQ(site.hits.load(), 0);
    Eval("document.getElementById('go').click()");
    ASSERT_TRUE(PumpUntil([&] { return !view.blocked.empty(); }));
    EXPECT_EQ(view.blocked[0], site.Origin() + "/page");
    Eval("document.getElementById('file').click()");
    PumpFor(500);
    EXPECT_EQ(view.blocked.size(), 1u); // outside the program folder, and no web link
    EXPECT_NE(U8(view.GetLocationURL()).find("origin.html"), std::string::npos);
    EXPECT_EQ(site.hits.load(), 0);

    // Allowed: the same link loads, through OnBeforeNavigate2, and a cancel there keeps the page.
    view.SetAllowedOrigins({Utf8ToCString(site.Origin() + "/any/path")});
    view.cancelNavigations = true;
    view.navigations.clear();
    Eval("document.getElementById('go').click()");
    ASSERT_TRUE(PumpUntil([&] { return !view.navigations.empty(); }));
    PumpFor(300);
    EXPECT_EQ(site.hits.load(), 0);
    view.cancelNavigations = false;
    view.Navigate2(Utf8ToCString(site.Origin() + "/page"), navNoHistory | navNoReadFromCache | navNoWriteToCache);
    ASSERT_TRUE(PumpUntil([&] { return view.IsDocumentComplete() && site.hits.load() == 1; }, 20000));
    EXPECT_EQ(Eval("document.getElementById('t').textContent"), "remote page");
}

TEST_F(HtmlViewTest, APageThatDoesNotLoadIsLoggedWithoutItsQuery) {
    MakeView();
    ShowPage("start.html", "<html><body>start</body></html>");
    // An allowed site where nothing listens: the engine's error page, and the address without its session.
    const std::string site = "http://127.0.0.1:9";
    view.SetAllowedOrigins({Utf8ToCString(site)});
    g_logLines.clear();
    const PlatformLogSink previous = SetPlatformLogSink(&RecordLog);
    view.Navigate2(Utf8ToCString(site + "/report?sid=secret-sid&token=secret-token"));
    const bool failed = PumpUntil([&] { return !view.errors.empty(); }, 30000);
    SetPlatformLogSink(previous);
    ASSERT_TRUE(failed);
    bool logged = false;
    for (const std::string& line : g_logLines) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        logged = logged || line.find("page not loaded: " + site + "/report") != std::string::npos;
    }
    EXPECT_TRUE(logged);
    // The view goes on working.
    ShowPage("after.html", "<html><body>after</body></html>");
}

TEST_F(HtmlViewTest, PrintsToAPdfAndShowsThePage) {
    MakeView();
    ShowPage("picture.html", "<html><body style='margin:0;background:rgb(30,120,200)'>"
                             "<div style='position:absolute;left:0;top:0;width:100px;height:50px;"
                             "background:rgb(250,200,0)'></div></body></html>");
    const CString pdf = Utf8ToCString(Path("print/page.pdf"));
    CreateDirectory(Utf8ToCString(Path("print")));
    ASSERT_TRUE(view.PrintPage(pdf));
    ASSERT_TRUE(PumpUntil([&] { return ReadFile("print/page.pdf").rfind("%PDF", 0) == 0; }, 20000));
    PumpFor(500); // the first frame
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(CaptureWindowPixels(host.m_hWnd, pixels, width, height));
    SaveSnapshot("html-view", width, height, pixels.data(), width * 4);
    ASSERT_EQ(width, 400);
    auto at = [&](int x, int y) { return pixels[y * width + x] & 0xFFFFFF; };
    EXPECT_EQ(at(50, 25), 0xFAC800u);   // the box
    EXPECT_EQ(at(200, 150), 0x1E78C8u); // the page's background
}

} // namespace
