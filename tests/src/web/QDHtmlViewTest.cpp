// The program's HTML views: creation in place, the three link handlers, page message boxes, the calendar page's
// script interface.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Config.h"
#include "platform/Encoding.h"
#include "platform/WinApp.h"
#include "platform/desk/ShellOpener.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "ui/skin/DlgMessage.h"
#include "web/QDHtmlView.h"

namespace {

// Creates the program's HTML views in a bare host window and checks how they treat links,
// right-clicks, script boxes and calls from a page. SetUp swaps the shell opener for
// RecordViewOpen, so a clicked link shows up as an entry in g_viewOpened, a message kept in
// host.links or a changed GetLocationURL. Loads and scripts finish later, so the tests start one
// and then pump messages until a condition holds or a set time has passed. CreateInPlace uses up
// the placeholder control, so a further view needs a new placeholder first.
std::string ViewU8(const CString& s) {
    return CStringToUtf8(s);
}

// Global because RecordViewOpen is a free function with no object to keep the list in. Tests clear
// it to look at one click alone.
std::vector<std::string> g_viewOpened;
// Reports success without starting a browser.
bool RecordViewOpen(const char* url) {
    g_viewOpened.push_back(url);
    return true;
}

// The host of a view: a window with a placeholder control, recording the links a view hands to it.
class HostWnd : public CWnd {
public:
    std::vector<std::string> links;
    // The message's wParam is a heap CString that the receiver owns; the unique_ptr frees it once
    // the text is copied.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_HTMLVIEW_CLICKLINK) {
            std::unique_ptr<CString> link(reinterpret_cast<CString*>(wParam));
            links.push_back(ViewU8(*link));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Answers the program's message boxes as they appear, keeping their caption and text.
struct BoxAnswerer : public CWnd {
    std::vector<std::string> seen;
    int button = MSGBOX_FIRST;
    // A tick that finds no message box as the active window does nothing, so one timer can serve a
    // whole series of boxes.
    void OnTimer(UINT_PTR) override {
        if (auto* box = dynamic_cast<CDlgMessage*>(CWnd::GetActiveWindow())) {
            // Caption and text are read while the box is still up, before EndDialog closes it.
            seen.push_back(ViewU8(box->m_strCaption) + ": " + ViewU8(box->m_strMessage));
            box->EndDialog(button);
        }
    }
};

class QDHtmlViewTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        ShareProgramFolder("htmlpage");
        // This address and the "site" link share only their origin, /report here against /deals
        // there. CReportHtmlView must still follow that link inside the view.
        CConfig::GetInstance()->m_strReportUrl = Utf8ToCString(kReportSite + "/report");
        ASSERT_TRUE(host.CreateEx(0, nullptr, u"host", WS_POPUP | WS_VISIBLE, CRect(30, 30, 530, 430), nullptr, 0));
        // The rectangle is in the host's client coordinates, and a view created in place has to
        // take it over exactly.
        ASSERT_TRUE(placeholder.CreateEx(0, u"STATIC", nullptr, WS_CHILD, CRect(10, 20, 410, 320), &host, kViewId));
        g_viewOpened.clear();
        m_previousOpener = desk::SetShellOpener(&RecordViewOpen);
    }
    void TearDown() override {
        // The opener and the configuration are shared beyond this fixture, so both are put back
        // for the tests that follow.
        desk::SetShellOpener(m_previousOpener);
        CConfig::GetInstance()->m_strReportUrl.Empty();
        // Destroying the host also destroys its child windows, including a view or placeholder
        // that a test left in it.
        host.DestroyWindow();
        ProgramFolderFixture::TearDown();
    }
    // Shows a page of links in the view and clicks each link by its id.
    void ShowLinks(CQDHtmlView& view) {
        WriteFile("pages/links.html", "<html><body>"
                                      "<a id=secure href='https://example.com/x'>1</a>"
                                      "<a id=caps href='HTTP://EXAMPLE.COM/'>2</a>"
                                      "<a id=eight href='http://a'>3</a>"
                                      "<a id=seven href='http://'>4</a>"
                                      "<a id=site href='" +
                                          kReportSite +
                                          "/deals'>5</a>"
                                          "</body></html>");
        view.Navigate2(Utf8ToCString(Path("pages/links.html")));
        ASSERT_TRUE(PumpUntil([&] { return view.IsDocumentComplete(); }, 60000));
    }
    // Some clicks are expected to do nothing, which gives no event to wait for, so a fixed time is
    // pumped instead. The id is pasted between single quotes in the script and must not contain
    // one.
    void Click(CQDHtmlView& view, const char* id) {
        view.ExecScript(Utf8ToCString(std::string("document.getElementById('") + id + "').click()"));
        PumpFor(400);
    }

    static constexpr UINT kViewId = 1200;
    // An origin the environment names; nothing listens there.
    const std::string kReportSite = "http://127.0.0.1:9";
    HostWnd host;
    CWnd placeholder;
    desk::ShellOpener m_previousOpener = nullptr;
};

TEST_F(QDHtmlViewTest, CreatedInPlaceOfThePlaceholder) {
    CQDHtmlView view;
    // A failed call must leave the existing placeholder alive, because the second call still needs
    // it.
    EXPECT_FALSE(view.CreateInPlace(kViewId + 1, &host)); // no such control: nothing changes
    EXPECT_TRUE(::IsWindow(placeholder.m_hWnd));
    ASSERT_TRUE(view.CreateInPlace(kViewId, &host));
    EXPECT_FALSE(::IsWindow(placeholder.m_hWnd));
    // The view takes over the control id as well as the place, so code that looks the control up
    // by id now gets the view object.
    EXPECT_EQ(host.GetDlgItem(kViewId), &view);
    CRect rect;
    view.GetWindowRect(&rect);
    // GetWindowRect answers in screen coordinates; the placeholder was placed in the host's client
    // area.
    host.ScreenToClient(&rect);
    EXPECT_EQ(rect, CRect(10, 20, 410, 320));
    EXPECT_EQ(view.m_nContextMenuMode, 1);
    EXPECT_EQ(ViewU8(GetCalendarPagePath()), ViewU8(GetHtmlPageDir()) + "/cjrl.html");
    EXPECT_NE(ViewU8(GetHtmlPageDir()).back(), '/');
}

// What a right-click shows under each policy, and the policies the program's views carry: the plain view offers the
// engine's menu everywhere, the calendar views none at all (not even over an edit field).
TEST_F(QDHtmlViewTest, ContextMenuPolicies) {
    using M = HtmlContextMenu;
    // Mode 0 shows nothing and mode 1 the engine's menu. Mode 2 shows the engine's menu over a
    // selection or an edit field and otherwise nothing. Mode 3 gives the engine's menu over a
    // selection and the custom one elsewhere, even in an edit field. The unlisted mode 7 behaves
    // like mode 1.
    const struct {
        int mode;
        BOOL selection, editable;
        M shown;
    } cases[] = {
        {0, FALSE, FALSE, M::None},   {0, TRUE, FALSE, M::None},   {0, FALSE, TRUE, M::None},
        {1, FALSE, FALSE, M::Engine}, {1, TRUE, TRUE, M::Engine},  {2, FALSE, FALSE, M::None},
        {2, TRUE, FALSE, M::Engine},  {2, FALSE, TRUE, M::Engine}, {3, FALSE, FALSE, M::Custom},
        {3, FALSE, TRUE, M::Custom},  {3, TRUE, FALSE, M::Engine}, {7, FALSE, FALSE, M::Engine},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseHtmlContextMenu(c.mode, c.selection, c.editable), c.shown)
            << c.mode << " " << c.selection << " " << c.editable;

    CQDHtmlView plain;
    CCjrlView calendar;
    ASSERT_TRUE(plain.CreateInPlace(kViewId, &host));
    // The first view now holds kViewId, so the second placeholder gets the next id.
    ASSERT_TRUE(placeholder.CreateEx(0, u"STATIC", nullptr, WS_CHILD, CRect(10, 20, 410, 320), &host, kViewId + 1));
    ASSERT_TRUE(calendar.CreateInPlace(kViewId + 1, &host));
    EXPECT_EQ(ChooseHtmlContextMenu(plain.m_nContextMenuMode, FALSE, TRUE), M::Engine);
    EXPECT_EQ(ChooseHtmlContextMenu(calendar.m_nContextMenuMode, FALSE, TRUE), M::None);
    EXPECT_EQ(ChooseHtmlContextMenu(calendar.m_nContextMenuMode, TRUE, FALSE), M::None);
}

// Each block destroys its view before the next one creates a placeholder under the same id.
TEST_F(QDHtmlViewTest, LinkHandlersOfTheThreeViews) {
    struct Case {
        const char* link;
        std::vector<std::string> opened; // by the default browser
        bool followed;                   // loaded in the view
        bool toParent;                   // handed to the parent window
    };
    const std::string secure = "https://example.com/x";
    const std::string site = kReportSite + "/deals";
    {
        SCOPED_TRACE("CQDHtmlView opening links outside");
        CQDHtmlView view;
        view.m_bOpenLinksInBrowser = TRUE;
        ASSERT_TRUE(view.CreateInPlace(kViewId, &host));
        ShowLinks(view);
        const Case cases[] = {{"secure", {secure}, false, false},
                              {"caps", {}, false, false},
                              {"eight", {"http://a"}, false, false},
                              {"seven", {}, false, false},
                              {"site", {site}, false, false}};
        for (const Case& c : cases) {
            g_viewOpened.clear();
            Click(view, c.link);
            EXPECT_EQ(g_viewOpened, c.opened) << c.link;
            // The view must stay on the page, as the next click looks up its id there.
            EXPECT_NE(ViewU8(view.GetLocationURL()).find("links.html"), std::string::npos) << c.link;
        }
        // With the flag off a click may leave the page, so this check comes after those that need
        // the links.
        view.m_bOpenLinksInBrowser = FALSE;
        g_viewOpened.clear();
        Click(view, "secure");
        EXPECT_TRUE(g_viewOpened.empty());
        view.DestroyWindow();
    }
    {
        SCOPED_TRACE("CReportHtmlView following links");
        ASSERT_TRUE(placeholder.CreateEx(0, u"STATIC", nullptr, WS_CHILD, CRect(10, 20, 410, 320), &host, kViewId));
        CReportHtmlView view;
        ASSERT_TRUE(view.CreateInPlace(kViewId, &host));
        EXPECT_EQ(view.m_nContextMenuMode, 0);
        EXPECT_EQ(view.GetLocationURL(), u"file://" + GetCalendarPagePath()); // its own start page
        ShowLinks(view);
        // "site" comes last because it is the one link that leaves the page, and with it the other
        // ids.
        const Case cases[] = {
            {"caps", {}, false, false}, {"secure", {secure}, false, false}, {"site", {}, true, false}};
        for (const Case& c : cases) {
            g_viewOpened.clear();
            Click(view, c.link);
            EXPECT_EQ(g_viewOpened, c.opened) << c.link;
            // Nothing has to answer at the address: the location alone shows that the view tried
            // to load it.
            EXPECT_EQ(ViewU8(view.GetLocationURL()) == site, c.followed) << c.link;
        }
        view.DestroyWindow();
    }
    {
        SCOPED_TRACE("CCjrlView passing links to its parent");
        ASSERT_TRUE(placeholder.CreateEx(0, u"STATIC", nullptr, WS_CHILD, CRect(10, 20, 410, 320), &host, kViewId));
        CCjrlView view;
        ASSERT_TRUE(view.CreateInPlace(kViewId, &host));
        EXPECT_EQ(view.GetLocationURL(), u""); // no start page of its own
        ShowLinks(view);
        const Case cases[] = {{"caps", {}, false, false}, {"secure", {}, false, true}, {"seven", {}, false, true}};
        for (const Case& c : cases) {
            host.links.clear();
            Click(view, c.link);
            EXPECT_EQ(host.links.size(), c.toParent ? 1u : 0u) << c.link;
            // The list is not cleared in this block; it is empty because the last click of the
            // block before opened nothing.
            EXPECT_TRUE(g_viewOpened.empty()) << c.link;
        }
        view.DestroyWindow();
    }
}

TEST_F(QDHtmlViewTest, PageBoxesAreCaptionedWithTheViewsName) {
    CQDHtmlView view;
    ASSERT_TRUE(view.CreateInPlace(kViewId, &host));
    // The name is set after the window exists, so the caption has to follow the current value.
    view.m_strName = u"交易报告";
    WriteFile("pages/boxes.html", "<html><body>boxes</body></html>");
    view.Navigate2(Utf8ToCString(Path("pages/boxes.html")));
    ASSERT_TRUE(PumpUntil([&] { return view.IsDocumentComplete(); }, 60000));
    BoxAnswerer answerer;
    ASSERT_TRUE(answerer.CreateEx(0, nullptr, u"answerer", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    answerer.SetTimer(1, 30);
    const struct {
        // String() turns the boolean of confirm into the text compared here. Only the first button
        // yields "true"; closing the box counts as a refusal.
        int button;
        const char* result;
    } cases[] = {{MSGBOX_FIRST, "true"}, {MSGBOX_SECOND, "false"}, {MSGBOX_CLOSED, "false"}};
    for (const auto& c : cases) {
        answerer.button = c.button;
        CString result;
        bool done = false;
        view.ExecScript(u"String(window.eval('confirm(\"sure?\")'))", [&](const CString& r) {
            result = r;
            done = true;
        });
        ASSERT_TRUE(PumpUntil([&] { return done; }, 20000));
        EXPECT_EQ(ViewU8(result), c.result) << c.button;
    }
    bool done = false;
    // The answerer still holds MSGBOX_CLOSED from the last case, which is enough to end an alert.
    view.ExecScript(u"alert('saved')", [&](const CString&) { done = true; });
    ASSERT_TRUE(PumpUntil([&] { return done; }, 20000));
    EXPECT_EQ(answerer.seen,
              (std::vector<std::string>{"交易报告: sure?", "交易报告: sure?", "交易报告: sure?", "交易报告: saved"}));
    view.DestroyWindow();
    answerer.DestroyWindow();
}

// The page reaches the program through window.external. GetMoreNews loads the calendar page only
// if the application has a main window; without one the view must not go there.
TEST_F(QDHtmlViewTest, MoreNewsLoadsTheCalendarPageWhileTheMainWindowExists) {
    CWinApp app;
    CReportHtmlView view;
    ASSERT_TRUE(view.CreateInPlace(kViewId, &host));
    ASSERT_TRUE(PumpUntil([&] { return view.IsDocumentComplete(); }, 60000));
    WriteFile("pages/other.html", "<html><body><a id=more href='#' onclick='window.external.GetMoreNews();"
                                  " window.external.ClickItem(3)'>more</a></body></html>");
    for (bool mainWindow : {false, true}) {
        app.m_pMainWnd = mainWindow ? &host : nullptr;
        // Both passes start from the same page, so the second result owes nothing to the first.
        view.Navigate2(Utf8ToCString(Path("pages/other.html")));
        ASSERT_TRUE(PumpUntil([&] { return view.IsDocumentComplete(); }, 20000));
        view.ExecScript(u"document.getElementById('more').click()");
        // The old document still counts as complete right after the click. Pumping first gives a
        // new load time to begin, so that the wait below is for the new page.
        PumpFor(600);
        ASSERT_TRUE(PumpUntil([&] { return view.IsDocumentComplete(); }, 20000));
        EXPECT_EQ(view.GetLocationURL() == u"file://" + GetCalendarPagePath(), mainWindow);
    }
    // The calendar page's own "more" loads it again: a mark left on the page is gone.
    view.ExecScript(u"document.body.setAttribute('data-mark', '1')");
    view.ExecScript(u"document.getElementById('more').click()");
    PumpFor(600);
    ASSERT_TRUE(PumpUntil([&] { return view.IsDocumentComplete(); }, 20000));
    // The "?" means that no answer has come yet. A missing attribute arrives as the text "null",
    // so the two can't be confused.
    CString mark = u"?";
    view.ExecScript(u"String(document.body.getAttribute('data-mark'))", [&](const CString& r) { mark = r; });
    ASSERT_TRUE(PumpUntil([&] { return mark != u"?"; }, 20000));
    EXPECT_EQ(ViewU8(mark), "null");
    app.m_pMainWnd = nullptr;
    view.DestroyWindow();
}

} // namespace
