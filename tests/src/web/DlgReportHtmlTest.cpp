// The report window against the demo platform: the sign-on chain to the account's trade report, the visitor,
// the news and calendar page types, the reset after an account switch, and what reaches the log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Config.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "platform/Image.h"
#include "platform/Resources.h"
#include "platform/desk/ShellOpener.h"
#include "platform/wnd/SyntheticInput.h"
#include "support/DemoWebFixture.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "support/WebLogFile.h"
#include "textres/TextRes.h"
#include "ui/skin/BaseSkinDialog.h"
#include "web/DlgReportHtml.h"

namespace {

std::string U8(const CString& s) {
    return CStringToUtf8(s);
}

std::vector<std::string> g_opened;
bool RecordOpen(const char* url) {
    g_opened.push_back(url);
    return true;
}

class DlgReportHtmlTest : public DemoWebFixture {
protected:
    void SetUp() override {
        DemoWebFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartWebService("[CONFIGVALUE]\ncalendar-shellopen=1\n"));
        UseDemoAccount();
        WriteFile("config/qdsvrdemo.ini", "[URL]\nNewsInstant=" + kPages + "/instant\nNewsSsjp=" + kPages +
                                              "/ssjp\nNewsCjrl=" + kPages + "/cjrl\nNewsComment=" + kPages +
                                              "/comment\nNewsVideo=" + kPages + "/video\n");
        ShareProgramFolder("htmlpage");
        ShareProgramFolder("lang");
        CTextRes::GetInstance()->SetLangType(0);
        g_opened.clear();
        m_previousOpener = desk::SetShellOpener(&RecordOpen);
        RegisterResourceImages(); // the close box's pictures, as the program's start and its session controller load
                                  // them
        InitSkinGdiObjects();
        ASSERT_TRUE(dlg.Create(CDlgReportHtml::IDD, nullptr));
    }
    void TearDown() override {
        dlg.DestroyWindow();
        FreeSkinGdiObjects();
        SetImageResourceSource(nullptr);
        desk::SetShellOpener(m_previousOpener);
        CState::GetInstance()->m_bVisitorLogin = 0;
        DemoWebFixture::TearDown();
    }
    std::string PageText() {
        CString text = u"?";
        dlg.m_htmlView.ExecScript(u"document.body ? document.body.innerText : ''", [&](const CString& t) { text = t; });
        EXPECT_TRUE(PumpUntil([&] { return text != u"?"; }, 20000));
        return U8(text);
    }
    // The report as shown: the page's ink inside the view, the window's whole client area covered by it.
    void CheckPicture() {
        PumpFor(500);
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        ASSERT_TRUE(CaptureWindowPixels(dlg.m_hWnd, pixels, width, height));
        SaveSnapshot("report-window", width, height, pixels.data(), width * 4);
        int dark = 0;
        for (int y = 0; y < height / 3; ++y)
            for (int x = 0; x < width / 2; ++x)
                dark += (pixels[static_cast<std::size_t>(y) * width + x] & 0xFF) < 0x60 ? 1 : 0;
        EXPECT_GT(dark, 100); // the report's text
        // The skin's caption bar above the page, with its close box: the window's way to be closed.
        const std::uint32_t captionFill = 0xFF3249A5; // COLORREF 0xA54932
        EXPECT_EQ(pixels[static_cast<std::size_t>(10) * width + width / 2] | 0xFF000000u, captionFill);
        const CRect box = dlg.m_rcClose;
        int boxInk = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                boxInk += (pixels[static_cast<std::size_t>(y) * width + x] | 0xFF000000u) != captionFill ? 1 : 0;
        EXPECT_GT(boxInk, 20) << "no close box on the caption bar";
    }
    CSize WindowSize() {
        CRect r;
        dlg.GetWindowRect(&r);
        return r.Size();
    }

    // Pages of the news items: a site the environment names (nothing listens there).
    const std::string kPages = "http://127.0.0.1:9/news";
    CDlgReportHtml dlg;
    desk::ShellOpener m_previousOpener = nullptr;
};

} // namespace

TEST_F(DlgReportHtmlTest, SignOnShowsTheAccountsTradeReportAndSignsOnAgainAfterAReset) {
    WebLogFile log;
    EXPECT_FALSE(dlg.IsWindowVisible()); // hidden until a page is asked for
    EXPECT_EQ(dlg.m_htmlView.GetLocationURL(), CDlgReportHtml::BusyPageUrl());
    dlg.ShowPage(0);
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(WindowSize(), CSize(1242, 538));
    CString caption;
    dlg.GetWindowText(caption);
    EXPECT_EQ(U8(caption), "交易报表");
    EXPECT_EQ(dlg.m_htmlView.GetLocationURL(), CDlgReportHtml::BusyPageUrl()); // while signing on
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(PumpUntil([&] { return dlg.m_bReportShown == 1; }, 20000)) << round;
        const std::string location = U8(dlg.m_htmlView.GetLocationURL());
        EXPECT_EQ(location.rfind(web + "/report/demo/rgsLogin.rgs?token=", 0), 0u) << location;
        EXPECT_FALSE(CConfig::GetInstance()->GetWebSid().IsEmpty());
        EXPECT_FALSE(CConfig::GetInstance()->GetWebToken2().IsEmpty());
        ASSERT_TRUE(PumpUntil([&] { return dlg.m_htmlView.IsDocumentComplete(); }, 20000));
        EXPECT_NE(PageText().find("31000001"), std::string::npos); // the account's deals
        if (round == 0)
            CheckPicture();
        // The session controller's reset after an account switch: the busy page, and the next showing signs on.
        dlg.ResetReport();
        EXPECT_EQ(dlg.m_bReportShown, 0);
        EXPECT_EQ(dlg.m_htmlView.GetLocationURL(), CDlgReportHtml::BusyPageUrl());
        dlg.ShowPage(0);
    }
    ASSERT_TRUE(PumpUntil([&] { return dlg.m_bReportShown == 1; }, 20000));
    // Enter does not hide the trade report; a click on the caption bar's close box does.
    dlg.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(dlg.IsWindowVisible());
    CPoint close = dlg.m_rcClose.CenterPoint();
    dlg.ClientToScreen(&close);
    for (const UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP})
        EXPECT_TRUE(SimulateMouseInput(message, close, message == WM_LBUTTONUP ? 0 : MK_LBUTTON));
    EXPECT_TRUE(PumpUntil([&] { return !dlg.IsWindowVisible(); }, 2000)) << "the close box did not close the report";
    // No secret of the run reaches the log.
    const std::string text = log.Text();
    EXPECT_NE(text.find("report page"), std::string::npos);
    for (const CString& secret : {CString(u"demo0001"), CConfig::GetInstance()->GetWebSid(),
                                  CConfig::GetInstance()->m_strWebToken, CConfig::GetInstance()->GetWebToken2()})
        EXPECT_EQ(text.find(U8(secret)), std::string::npos) << U8(secret);
}

// The busy page speaks the interface's language: the theme's page while a page loads, the plain one when the window
// closes; the page files hold the language's words.
TEST_F(DlgReportHtmlTest, TheBusyPageFollowsTheInterfaceLanguage) {
    const struct {
        int language;
        int style;
        const char* opened;
        const char* closed;
        const char* words;
    } cases[] = {
        {0, 0, "htmlpage/busy.html", "htmlpage/busy.html", "正在加载"},
        {1, 0, "htmlpage/busy_tr.html", "htmlpage/busy_tr.html", "正在載入"},
        {2, 0, "htmlpage/busy_en.html", "htmlpage/busy_en.html", "Loading, please wait"},
        {2, 1, "htmlpage/busy_en_white.html", "htmlpage/busy_en.html", "Loading, please wait"},
        {1, 1, "htmlpage/busy_tr_white.html", "htmlpage/busy_tr.html", "正在載入"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + "/" + std::to_string(c.style));
        CTextRes::GetInstance()->SetLangType(c.language);
        CConfig::GetInstance()->m_nStyle = c.style;
        EXPECT_EQ(U8(CDlgReportHtml::BusyPageUrl()), "file://" + Path(c.opened));
        dlg.ShowWindow(SW_SHOW);
        dlg.m_htmlView.NavigateUrl(Utf8ToCString(kPages + "/comment")); // a news page shown
        dlg.SendMessage(WM_CLOSE, 0, 0);
        EXPECT_FALSE(dlg.IsWindowVisible());
        ASSERT_TRUE(PumpUntil([&] { return U8(dlg.m_htmlView.GetLocationURL()).find(c.closed) != std::string::npos; },
                              20000))
            << U8(dlg.m_htmlView.GetLocationURL());
        EXPECT_NE(ReadFile(c.closed).find(c.words), std::string::npos);
        EXPECT_NE(ReadFile(c.opened).find(c.words), std::string::npos);
    }
    CConfig::GetInstance()->m_nStyle = 0;
    CTextRes::GetInstance()->SetLangType(0);
}

TEST_F(DlgReportHtmlTest, AVisitorGetsNoReport) {
    CState::GetInstance()->m_bVisitorLogin = 1;
    CString before;
    dlg.GetWindowText(before);
    dlg.ShowPage(0);
    PumpFor(1500);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.m_bReportShown, 0);
    EXPECT_TRUE(CConfig::GetInstance()->GetWebSid().IsEmpty()); // no login was asked
    CString after;
    dlg.GetWindowText(after);
    EXPECT_EQ(after, before);
}

TEST_F(DlgReportHtmlTest, NewsAndCalendarPageTypes) {
    const struct {
        int type;
        int shellOpen; // calendar-shellopen
        bool video;    // cjvideo-enable
        bool shown;
        CSize size;
        const char* caption; // empty: unchanged
        std::string page;    // the view's page afterwards; empty: unchanged
        std::string opened;  // by the default browser
    } cases[] = {
        {2, 1, true, false, {}, "", "", kPages + "/instant"},
        {3, 1, true, true, {1210, 628}, "实时解盘", kPages + "/ssjp", ""},
        {3, 1, false, false, {}, "实时解盘", "", ""},
        {4, 0, true, false, {}, "", "", kPages + "/cjrl"},
        {4, 1, true, true, {770, 628}, "财经日历", kPages + "/cjrl", ""},
        {4, 2, true, true, {770, 628}, "", "", ""},
        {5, 1, true, true, {1210, 628}, "评论", kPages + "/comment", ""},
        {6, 1, true, true, {1210, 628}, "视频", kPages + "/video", ""},
        {6, 1, false, false, {}, "视频", "", ""},
        {1, 1, true, true, {900, 320}, "", "", ""},
        {9, 1, true, true, {900, 320}, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " shellopen " << c.shellOpen << " video " << c.video);
        WriteFile("config/qdclt.ini", "[PhoneAccount]\nLoginName=tessera-demo\n[CONFIGVALUE]\ncalendar-shellopen=" +
                                          std::to_string(c.shellOpen) +
                                          "\n[FUNCCTL]\ncjvideo-enable=" + (c.video ? "1" : "0") + "\n");
        dlg.ShowWindow(SW_HIDE);
        dlg.SetWindowText(u"before");
        dlg.m_htmlView.NavigateUrl(u"about:blank");
        g_opened.clear();
        dlg.ShowPage(c.type);
        EXPECT_EQ(dlg.IsWindowVisible() != FALSE, c.shown);
        if (c.shown) {
            EXPECT_EQ(WindowSize(), c.size);
        }
        CString caption;
        dlg.GetWindowText(caption);
        EXPECT_EQ(U8(caption), *c.caption ? c.caption : "before");
        EXPECT_EQ(U8(dlg.m_htmlView.GetLocationURL()), c.page.empty() ? "about:blank" : c.page);
        EXPECT_EQ(g_opened, c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
        // Enter hides every page but the trade report.
        if (c.shown) {
            dlg.SendMessage(WM_COMMAND, IDOK, 0);
            EXPECT_FALSE(dlg.IsWindowVisible());
        }
    }
    // After a language switch the instant-news type loads its page into the hidden view.
    dlg.ShowPage(2);
    dlg.RefreshPage();
    CString caption;
    dlg.GetWindowText(caption);
    EXPECT_EQ(U8(caption), "即时新闻");
    EXPECT_EQ(U8(dlg.m_htmlView.GetLocationURL()), kPages + "/instant");
    EXPECT_FALSE(dlg.IsWindowVisible());
}

// Two report windows signing on at the same moment (the account centre's and the trade-list pane's after an
// account switch): each reads its own replies and shows its report.
TEST_F(DlgReportHtmlTest, TwoWindowsSigningOnAtOnceEachShowTheirReport) {
    CDlgReportHtml other;
    ASSERT_TRUE(other.Create(CDlgReportHtml::IDD, nullptr));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        dlg.ResetReport();
        other.ResetReport();
        dlg.ShowPage(0);
        other.ShowPage(0);
        EXPECT_TRUE(PumpUntil([&] { return dlg.m_bReportShown == 1 && other.m_bReportShown == 1; }, 20000))
            << dlg.m_bReportShown << " " << other.m_bReportShown;
    }
    other.DestroyWindow();
}
