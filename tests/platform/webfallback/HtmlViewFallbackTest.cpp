// The HTML view where the browser engine cannot start: the process goes on, a page of the program folder is shown
// as text, any other address with the reason, and the log names the reason. Each suite runs in a process of its own
// that starts no engine before.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/HtmlView.h"
#include "platform/Wnd.h"
#include "platform/wnd/SyntheticInput.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/LogCapture.h"
#include "support/Pump.h"
#include "support/Snapshot.h"

namespace {

std::string U8(const CString& s) {
    return CStringToUtf8(s);
}

TEST(BrowserEngineRootRule, AsRootTheEngineNeedsItsSandboxSwitch) {
    struct Case {
        bool root;
        const char* disableSandbox;
        const char* flags;
        std::vector<std::string> args;
        bool refused;
    };
    const Case cases[] = {
        {false, nullptr, nullptr, {}, false},                              // an ordinary user
        {true, nullptr, nullptr, {"tessera"}, true},                       // root, nothing set
        {true, "", nullptr, {}, true},                                     // set but empty
        {true, "1", nullptr, {}, false},                                   // the variable
        {true, nullptr, "--disable-gpu --no-sandbox", {}, false},          // among the engine's flags
        {true, nullptr, "--no-sandboxes", {}, true},                       // a longer switch is another one
        {true, nullptr, nullptr, {"tessera", "--no-sandbox"}, false},      // an argument of the program
    };
    for (const Case& c : cases) {
        const CString problem = BrowserEngineRootProblem(c.root, c.disableSandbox, c.flags, c.args);
        EXPECT_EQ(!problem.IsEmpty(), c.refused)
            << "root " << c.root << " variable " << (c.disableSandbox ? c.disableSandbox : "(unset)") << " flags "
            << (c.flags ? c.flags : "(unset)");
        if (c.refused) {
            EXPECT_NE(U8(problem).find("QTWEBENGINE_DISABLE_SANDBOX"), std::string::npos) << U8(problem);
        }
    }
}

class TextView : public CHtmlView {
public:
    std::vector<std::string> completed, links, navigations;
    bool cancelNavigations = false;
    void OnDocumentComplete(const CString& url) override { completed.push_back(U8(url)); }
    void OnClickLink(const CString& link) override { links.push_back(U8(link)); }
    void OnBeforeNavigate2(const CString& url, BOOL, BOOL* cancel) override {
        navigations.push_back(U8(url));
        *cancel = cancelNavigations;
    }
};

class HtmlViewWithoutEngineTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        // The engine's helper program is missing: the engine would end the process at its start.
        setenv("QTWEBENGINE_PROCESS_PATH", "/nonexistent/QtWebEngineProcess", 1);
        ASSERT_TRUE(host.CreateEx(0, u"HtmlViewHost", nullptr, WS_POPUP, CRect(40, 40, 440, 340), nullptr, 0));
        ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &host, 100));
    }
    void TearDown() override {
        view.DestroyWindow();
        host.DestroyWindow();
        unsetenv("QTWEBENGINE_PROCESS_PATH");
        ProgramFolderFixture::TearDown();
    }
    void Show(const CString& url) {
        const std::size_t before = view.completed.size();
        view.Navigate2(url);
        host.ShowWindow(SW_SHOW);
        ASSERT_TRUE(PumpUntil([&] { return view.completed.size() > before && view.IsDocumentComplete(); }, 10000));
        PumpFor(100);
    }
    // The share of the box's pixels that are not the page's white.
    double InkIn(const CRect& box, const std::string& picture) {
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        EXPECT_TRUE(CaptureWindowPixels(host.m_hWnd, pixels, width, height));
        SaveSnapshot(picture, width, height, pixels.data(), width * 4);
        int ink = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                ink += (pixels[y * width + x] & 0xFFFFFF) != 0xFFFFFFu;
        return double(ink) / (box.Width() * box.Height());
    }
    std::uint32_t ColourAt(int x, int y) {
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        EXPECT_TRUE(CaptureWindowPixels(host.m_hWnd, pixels, width, height));
        return pixels[y * width + x] & 0xFFFFFF;
    }
    CWnd host;
    TextView view;
};

TEST_F(HtmlViewWithoutEngineTest, APageOfTheProgramFolderIsShownAsTextAndTheLogSaysWhy) {
    LogCapture log;
    WriteFile("pages/message.html", "<html><body><table width=100% bgcolor=#FAC800><tr><td id=box>"
                                    "&nbsp;</td></tr></table><p id=body>loading</p></body></html>");
    Show(Utf8ToCString(Path("pages/message.html")));
    EXPECT_FALSE(IsBrowserEngineStarted());
    EXPECT_FALSE(view.IsEngineStarted());
    EXPECT_EQ(ColourAt(200, 12), 0xFAC800u); // the page's own colours
    const double before = InkIn(CRect(0, 25, 400, 300), "html-view-without-engine-before");

    // What the host sets into the page still reaches it; scripts answer empty.
    view.SetElementHtml(u"body", u"<b>The message's whole text, shown at last.</b><br>Line two<br>Line three");
    bool answered = false;
    CString answer = u"unset";
    view.ExecScript(u"document.title", [&](const CString& r) {
        answer = r;
        answered = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return answered; }, 5000));
    EXPECT_TRUE(answer.IsEmpty());
    PumpFor(100);
    EXPECT_GT(InkIn(CRect(0, 25, 400, 300), "html-view-without-engine"), before * 2);

    bool named = false;
    for (const std::string& line : log.lines)
        named = named || (line.find("engine did not start") != std::string::npos &&
                          line.find("/nonexistent/QtWebEngineProcess") != std::string::npos);
    EXPECT_TRUE(named) << "no log line names the cause";
}

TEST_F(HtmlViewWithoutEngineTest, AnyOtherAddressShowsTheReasonAndNavigationsStillAskTheOwner) {
    view.SetAllowedOrigins({u"http://127.0.0.1:9"});
    Show(u"http://127.0.0.1:9/news?sid=secret");
    EXPECT_GT(InkIn(CRect(0, 0, 400, 120), "html-view-without-engine-remote"), 0.005);
    ASSERT_FALSE(view.navigations.empty());
    EXPECT_EQ(view.navigations.back(), "http://127.0.0.1:9/news?sid=secret");

    // A cancelled navigation leaves the page as it was and completes nothing new.
    view.cancelNavigations = true;
    const std::size_t completed = view.completed.size();
    view.Navigate2(u"http://127.0.0.1:9/other");
    PumpFor(200);
    EXPECT_EQ(view.completed.size(), completed);
    EXPECT_TRUE(view.IsDocumentComplete());
}

// The reason comes in the words the program gives for it (its language tables'); the log keeps the English words.
CString WordsForTest(BrowserEngineProblem problem, const CString& detail) {
    CString words;
    words.Format(u"问题%d：%s", static_cast<int>(problem), detail.GetString());
    return words;
}

TEST_F(HtmlViewWithoutEngineTest, TheReasonIsShownInTheProgramsWords) {
    LogCapture log;
    SetBrowserProblemWords(&WordsForTest);
    view.SetAllowedOrigins({u"http://127.0.0.1:9"});
    Show(u"http://127.0.0.1:9/news?sid=secret");
    SetBrowserProblemWords(nullptr);
    const std::string shown = U8(view.GetShownText());
    // Whichever check stopped the engine here (root without its switch, or the helper program missing), its words.
    const bool root = shown.find("问题0：") != std::string::npos;
    const bool helper = shown.find("问题1：/nonexistent/QtWebEngineProcess") != std::string::npos;
    EXPECT_TRUE(root || helper) << shown;
    EXPECT_NE(shown.find("http://127.0.0.1:9/news"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("secret"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("the engine"), std::string::npos) << "the English words are shown: " << shown;
    EXPECT_GT(InkIn(CRect(0, 0, 400, 120), "html-view-without-engine-words"), 0.005);
    bool english = false;
    for (const std::string& line : log.lines)
        english = english || line.find("engine did not start, pages are shown as text: the") != std::string::npos;
    EXPECT_TRUE(english) << "the log line is not in English";

    // Without the program's words (or with none for the problem), the English ones.
    Show(u"http://127.0.0.1:9/other");
    EXPECT_NE(U8(view.GetShownText()).find("the "), std::string::npos) << U8(view.GetShownText());
}

} // namespace
