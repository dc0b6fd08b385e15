// The pushed-notice pop-up: text conversion, categories, placement, picture, the button and closing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "platform/Encoding.h"
#include "platform/WindowDC.h"
#include "platform/desk/ShellOpener.h"
#include "platform/wnd/SyntheticInput.h"
#include "platform/wnd/SystemInfo.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/Contrast.h"
#include "support/DrawnWord.h"
#include "support/Picture.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "support/WebLogFile.h"
#include "textres/TextRes.h"
#include "trading/MessagePushRecord.h"
#include "trading/TradeMessages.h"
#include "ui/skin/SongFont.h"
#include "web/NewPopDlg.h"
#include "web/WebMsgManager.h"

namespace {

std::string PopU8(const CString& text) {
    return CStringToUtf8(text);
}

std::vector<std::string> g_popOpened;
bool RecordPopOpen(const char* url) {
    g_popOpened.push_back(url);
    return true;
}

std::vector<int> g_centreOpened;
void RecordCentre(int id) {
    g_centreOpened.push_back(id);
}

// The owner the pop-ups post their close request to, as the session controller handles it.
class PopupOwner : public CWnd {
public:
    int closes = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PUSH_CLOSE) {
            ++closes;
            CloseNoticePopup(reinterpret_cast<HWND>(wParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

MessagePushRecord Notice(int id, int subcolumn, const CString& description, const CString& url = u"") {
    MessagePushRecord n;
    n.dataid = id;
    n.subcolumn = subcolumn;
    n.title = u"演示平台维护通知";
    n.description = description;
    n.updatetime = u"2026-03-02 08:00:00";
    n.url = url;
    return n;
}

class NewPopDlgTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        ShareProgramFolder("lang");
        g_popOpened.clear();
        g_centreOpened.clear();
        m_previousOpener = desk::SetShellOpener(&RecordPopOpen);
        ASSERT_TRUE(m_owner.CreateEx(0, nullptr, u"owner", WS_POPUP, CRect(0, 0, 20, 20), nullptr, 0));
    }
    void TearDown() override {
        CTextRes::GetInstance()->SetLangType(0);
        CloseAllNoticePopups();
        SetMessageCentreOpener(nullptr);
        desk::SetShellOpener(m_previousOpener);
        m_owner.DestroyWindow();
        ProgramFolderFixture::TearDown();
    }
    // As the session controller does it: the oldest open pop-up, else a new one.
    CNewPopDlg* Push(const MessagePushRecord& notice) {
        CNewPopDlg* dlg = FindOldestNoticePopup();
        if (!dlg) {
            dlg = new CNewPopDlg;
            EXPECT_TRUE(dlg->Create(CNewPopDlg::IDD, &m_owner));
        }
        dlg->ShowNotice(u"unused", notice);
        return dlg;
    }
    Picture Capture(CNewPopDlg* dlg, const std::string& name) {
        dlg->Invalidate();
        PumpFor(60);
        Picture p;
        p.Take(dlg->m_hWnd, name);
        return p;
    }
    PopupOwner m_owner;
    desk::ShellOpener m_previousOpener = nullptr;
};

} // namespace

// The text of the description, and the button's label in the notice's language.
TEST_F(NewPopDlgTest, HtmlToTextTable) {
    const struct {
        const char16_t* html;
        int lang;
        const char* text;
        const char* label;
    } cases[] = {
        {u"one<br/>two", 0, "one\ntwo", "查看详情"},
        {u"one<br>two<br />three<BR>four", 0, "one\ntwo\nthree\nfour", "查看详情"}, // every way a break is written
        {u"<p>a&nbsp;b<img src=\"x.png\"/></p>", 1, "a b", "檢視詳情"},
        {u"<a href=\"http://x\">first</a> and <a href=\"http://y\">second</a>", 2,
         "first and <a href=\"http://y\">second", "Details"},
        {u"text <img src=x.png> tail", 0, "text <img src=x.png> tail", "查看详情"}, // no "/>": left as it is
        {u"<a href=x no close", 0, "<a href=x no close", "查看详情"},
        {u"<b>bold</b>", 0, "<b>bold</b>", "查看详情"}, // other tags stay
        {u"", 0, "", "查看详情"},
    };
    for (const auto& c : cases) {
        CNewPopDlg dlg;
        dlg.m_nLang = c.lang;
        CString text, label;
        dlg.HtmlToText(c.html, text, label);
        EXPECT_EQ(PopU8(text), c.text) << PopU8(c.html);
        EXPECT_EQ(PopU8(label), c.label) << PopU8(c.html);
    }
}

TEST(NewPopDlgTextTest, ThirdLineTable) {
    const struct {
        const char16_t* line;
        const char* shown;
    } cases[] = {
        {u"abcdefghijklmno pqrstuvwxyz", "abcdefghijklmno..."},      // last blank at index 15
        {u"abcde fghijklmnopqrstuvwxyz", "abcde fghijklmnopqrs..."}, // blank at 5: all 20
        {u"short", "short..."},                                      // always the dots
        {u"abcdefghijk lmnopqrs tuvw", "abcdefghijk..."}, // the blank at 20 lies past the first 20 characters
    };
    for (const auto& c : cases)
        EXPECT_EQ(PopU8(CNewPopDlg::ThirdLineText(c.line)), c.shown) << PopU8(c.line);
}

// The caption: the notice's category in the notice's language.
TEST(NewPopDlgTextTest, CategoryTable) {
    const struct {
        int subcolumn;
        int lang;
        const char* caption;
    } cases[] = {{1, 0, "重要公告"},        {2, 0, "交易时间安排"},  {8, 0, "服务提示"},       {9, 0, "直播间快讯"},
                 {99, 0, "我的消息"},       {0, 0, "最新公告"},      {100, 0, "最新公告"},     {-3, 0, "最新公告"},
                 {2, 1, "交易時間安排"},    {9, 1, "直播間快訊"},    {0, 1, "最新公告"},       {1, 2, "Important Notice"},
                 {2, 2, "Trading Hours"},   {99, 2, "My Messages"},  {0, 2, "Latest Notice"}, {2, 7, "交易时间安排"}};
    for (const auto& c : cases) {
        MessagePushRecord n;
        n.subcolumn = c.subcolumn;
        n.lang = c.lang;
        EXPECT_EQ(PopU8(GetNoticeCategoryTitle(n)), c.caption) << c.subcolumn << "/" << c.lang;
    }
}

TEST_F(NewPopDlgTest, ShowsAtTheWorkAreaCornerAndIsReused) {
    CNewPopDlg* dlg = Push(Notice(7, 8, u"第一行<br/>第二行", u"https://example.com/n/7"));
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    CRect rc;
    dlg->GetWindowRect(&rc);
    EXPECT_EQ(rc.right, work.right);
    EXPECT_EQ(rc.bottom, work.bottom);
    EXPECT_EQ(rc.Width(), CNewPopDlg::kWidth);
    EXPECT_EQ(rc.Height(), CNewPopDlg::kHeight);
    CString caption;
    dlg->GetWindowText(caption);
    EXPECT_EQ(PopU8(caption), "服务提示");
    EXPECT_TRUE(dlg->IsWindowVisible());
    // The template's push button stays hidden: the window draws its own.
    ASSERT_NE(dlg->GetDlgItem(1), nullptr);
    EXPECT_FALSE(dlg->GetDlgItem(1)->IsWindowVisible());
    EXPECT_EQ(PopU8(dlg->m_strTime), "2026-03-02");
    EXPECT_EQ(dlg->m_nIndex, 0);

    CNewPopDlg* again = Push(Notice(8, 9, u"x"));
    EXPECT_EQ(again, dlg);
    dlg->GetWindowText(caption);
    EXPECT_EQ(PopU8(caption), "直播间快讯");
    EXPECT_EQ(dlg->m_nMsgId, 8);
}

TEST_F(NewPopDlgTest, Picture) {
    CNewPopDlg* dlg =
        Push(Notice(7, 1, u"<p>第一行文字</p><br/>第二行文字<br/>第三行文字很长很长很长很长很长很长很长很长很长"));
    const Picture p = Capture(dlg, "notice-popup");
    ASSERT_GE(p.width, CNewPopDlg::kWidth);
    ASSERT_GE(p.height, CNewPopDlg::kHeight);
    const COLORREF background = RGB(26, 26, 26);
    EXPECT_EQ(p.At(3, 3), background);
    EXPECT_EQ(p.At(150, 150), background);
    // The button: its colour at the corners' inside, the label's light ink in its middle.
    EXPECT_EQ(p.At(216, 112), RGB(73, 71, 73));
    EXPECT_EQ(p.At(283, 130), RGB(73, 71, 73));
    int labelInk = 0, other = 0;
    for (int y = 110; y < 132; ++y)
        for (int x = 214; x < 285; ++x) {
            const COLORREF c = p.At(x, y);
            labelInk += GetRValue(c) > 150 ? 1 : 0;
            other += c != RGB(73, 71, 73) && GetRValue(c) <= 150 && c != background ? 1 : 0;
        }
    EXPECT_GT(labelInk, 10);
    EXPECT_LT(labelInk, 71 * 22 / 3); // ink of a label, not a light control over the button
    // Title ink inside its rectangle, nothing between the title and the first line.
    EXPECT_GT(p.InkIn(CRect(10, 13, 285, 32), background), 20);
    EXPECT_EQ(p.InkIn(CRect(0, 34, 300, 52), background), 0);
    // Three text lines, and nothing under them left of the button.
    for (const CRect& line : {CRect(13, 54, 285, 72), CRect(13, 72, 285, 90), CRect(13, 90, 285, 110)})
        EXPECT_GT(p.InkIn(line, background), 10) << line.top;
    EXPECT_EQ(p.InkIn(CRect(0, 112, 210, 165), background), 0);
}

// In the light skin the pop-up is light, its words legible on it (as the skinned message box); lines broken by
// "<br>" show on lines of their own, and no "<br>" shows as text.
TEST_F(NewPopDlgTest, FollowsTheLightSkinAndBreaksLinesAtEachBr) {
    CColorManager* colours = CColorManager::GetInstance();
    const int theme = colours->m_nTheme;
    colours->m_nTheme = 1;
    CNewPopDlg* dlg = Push(Notice(7, 1, u"第一行文字<br>第二行文字<br />第三行文字"));
    const Picture p = Capture(dlg, "notice-popup-light");
    colours->m_nTheme = theme;
    ASSERT_GE(p.width, CNewPopDlg::kWidth);
    const COLORREF background = RGB(251, 251, 251);
    EXPECT_EQ(p.At(3, 3), background);
    EXPECT_EQ(p.At(150, 150), background);
    EXPECT_EQ(p.At(216, 112), RGB(226, 226, 226));
    for (const CRect& line : {CRect(13, 54, 285, 72), CRect(13, 72, 285, 90), CRect(13, 90, 285, 110)}) {
        EXPECT_GT(p.InkIn(line, background), 10) << "line at " << line.top << " is empty";
        EXPECT_GE(Contrast::OfText(p, line), Contrast::kFigure) << "line at " << line.top;
    }
    EXPECT_GE(Contrast::OfText(p, CRect(10, 13, 285, 32)), Contrast::kFigure);
    EXPECT_GE(Contrast::OfText(p, CRect(216, 112, 283, 130)), Contrast::kFigure);
    EXPECT_EQ(PopU8(dlg->m_strText).find("<br"), std::string::npos);
    // The first line holds the first sentence only: the break ends it.
    CFont font;
    CreateSongFont(font, 12, FW_NORMAL);
    EXPECT_EQ(PixelsUnlikeWord(p, CRect(13, 54, 285, 72), u"第一行文字", &font, RGB(85, 85, 85),
                               DT_WORDBREAK | DT_EXTERNALLEADING | DT_NOPREFIX | DT_EDITCONTROL),
              0);
}

// A notice arriving while the trader types in a window of the program takes neither the activation nor the keys,
// nor does a click on it.
TEST_F(NewPopDlgTest, ShowsWithoutTakingTheActivationOrTheKeys) {
    CWnd typing;
    ASSERT_TRUE(typing.CreateEx(0, nullptr, u"ticket", WS_POPUP | WS_VISIBLE, CRect(100, 100, 300, 200), nullptr, 0));
    CEdit lots;
    ASSERT_TRUE(lots.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 150, 34), &typing, 1));
    typing.SetActiveWindow();
    lots.SetFocus();
    CNewPopDlg* dlg = Push(Notice(7, 1, u"x"));
    PumpFor(60);
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_EQ(CWnd::GetActiveWindow(), &typing);
    EXPECT_EQ(CWnd::GetFocus(), &lots);
    CPoint face(150, 60);
    dlg->ClientToScreen(&face);
    EXPECT_TRUE(SimulateMouseInput(WM_LBUTTONDOWN, face));
    EXPECT_TRUE(SimulateMouseInput(WM_LBUTTONUP, face));
    PumpFor(60);
    EXPECT_EQ(CWnd::GetActiveWindow(), &typing) << "a click on the notice took the activation";
    EXPECT_EQ(CWnd::GetFocus(), &lots);
    CloseAllNoticePopups();
    typing.DestroyWindow();
}

// A notice of each interface language: the caption and the button read in that language, and the button shows
// exactly its label, whole and legible on the button's face.
TEST_F(NewPopDlgTest, ButtonAndCaptionInEachLanguage) {
    const struct {
        int lang;
        const char* name;
        const char* caption;
        const char* label;
    } cases[] = {{0, "simplified", "交易时间安排", "查看详情"},
                 {1, "traditional", "交易時間安排", "檢視詳情"},
                 {2, "english", "Trading Hours", "Details"}};
    CFont font; // the pop-up's text font
    CreateSongFont(font, 12, FW_NORMAL);
    const CRect face(216, 112, 283, 130); // the button inside its rounded corners
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTextRes::GetInstance()->SetLangType(c.lang);
        MessagePushRecord notice = Notice(7, 2, u"<p>Gold and silver trade until 05:00</p>");
        notice.lang = c.lang;
        CNewPopDlg* dlg = Push(notice);
        CString caption;
        dlg->GetWindowText(caption);
        EXPECT_EQ(PopU8(caption), c.caption);
        EXPECT_EQ(PopU8(dlg->m_strLinkLabel), c.label);
        const Picture p = Capture(dlg, std::string("notice-popup-") + c.name);
        ASSERT_GE(p.width, CNewPopDlg::kWidth);
        EXPECT_EQ(PixelsUnlikeWord(p, face, dlg->m_strLinkLabel, &font, RGB(215, 215, 215),
                                   DT_CENTER | DT_VCENTER | DT_SINGLELINE),
                  0);
        EXPECT_GT(p.InkIn(face, RGB(73, 71, 73)), 10);
        EXPECT_GE(Contrast::OfText(p, face), Contrast::kText);
        CClientDC dc(dlg);
        CFont* old = dc.SelectObject(&font);
        EXPECT_LT(dc.GetTextExtent(dlg->m_strLinkLabel).cx, face.Width()) << "the label does not fit";
        dc.SelectObject(old);
        CloseAllNoticePopups();
    }
}

TEST_F(NewPopDlgTest, ButtonTable) {
    SetMessageCentreOpener(&RecordCentre);
    const struct {
        const char16_t* url;
        CPoint at;
        const char* opened;
        int centre;
        bool closed;
        bool logged;
    } cases[] = {
        {u"https://example.com/n/1", CPoint(250, 120), "https://example.com/n/1", 0, true, false},
        {u"file:///etc/passwd", CPoint(250, 120), "", 0, true, true},        // dropped and logged, closed all the same
        {u"", CPoint(250, 120), "", 42, true, false},                        // the centre at the notice
        {u"https://example.com/n/1", CPoint(100, 120), "", 0, false, false}, // outside the button
    };
    for (const auto& c : cases) {
        g_popOpened.clear();
        g_centreOpened.clear();
        const int closes = m_owner.closes;
        WebLogFile log;
        CNewPopDlg* dlg = Push(Notice(42, 1, u"x", c.url));
        const HWND hWnd = dlg->m_hWnd;
        SendMessage(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(c.at.x, c.at.y));
        PumpFor(30);
        EXPECT_EQ(g_popOpened.empty() ? std::string() : g_popOpened[0], c.opened) << PopU8(c.url);
        EXPECT_EQ(g_centreOpened.empty() ? 0 : g_centreOpened[0], c.centre) << PopU8(c.url);
        EXPECT_EQ(m_owner.closes - closes, c.closed ? 1 : 0) << PopU8(c.url);
        EXPECT_EQ(IsWindow(hWnd) == FALSE, c.closed) << PopU8(c.url);
        EXPECT_EQ(FindOldestNoticePopup() == nullptr, c.closed) << PopU8(c.url);
        EXPECT_EQ(log.Text().find("link not opened") != std::string::npos, c.logged) << log.Text();
        CloseAllNoticePopups();
    }
}

TEST_F(NewPopDlgTest, CloseBoxDestroysThroughTheOwner) {
    CNewPopDlg* first = Push(Notice(1, 1, u"a"));
    const HWND hWnd = first->m_hWnd;
    SendMessage(hWnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hWnd); }, 2000));
    EXPECT_EQ(FindOldestNoticePopup(), nullptr);
    // Unknown and null handles change nothing.
    CNewPopDlg* second = Push(Notice(2, 1, u"b"));
    CloseNoticePopup(nullptr);
    CloseNoticePopup(m_owner.m_hWnd);
    EXPECT_EQ(FindOldestNoticePopup(), second);
}

// A notice stays open over a switch of the language and of the skin: at once it reads in the new language (caption
// and button) and paints in the new skin, its button label drawn whole and legible.
TEST_F(NewPopDlgTest, AnOpenNoticeFollowsALanguageAndASkinSwitch) {
    CLangPublic* lang = CLangPublic::GetInstance();
    const int languageBefore = lang->m_nLangType;
    CColorManager* colours = CColorManager::GetInstance();
    const int themeBefore = colours->m_nTheme;
    ASSERT_TRUE(lang->SetLanguage(0));
    colours->m_nTheme = 0;
    MessagePushRecord notice = Notice(7, 2, u"<p>黄金白银交易至05:00</p>");
    CNewPopDlg* dlg = Push(notice);
    PumpFor(30);
    Picture p = Capture(dlg, "notice-popup-before-switch");
    ASSERT_GE(p.width, CNewPopDlg::kWidth);
    EXPECT_EQ(p.At(3, 3), RGB(26, 26, 26));
    EXPECT_EQ(PopU8(dlg->m_strLinkLabel), "查看详情");

    CFont font; // the pop-up's text font
    CreateSongFont(font, 12, FW_NORMAL);
    const CRect face(216, 112, 283, 130); // the button inside its rounded corners
    const struct {
        const char* name;
        int lang;
        int theme;
        const char* caption;
        const char* label;
        COLORREF ground, button, labelInk;
    } steps[] = {
        {"english, dark", 2, 0, "Trading Hours", "Details", RGB(26, 26, 26), RGB(73, 71, 73), RGB(215, 215, 215)},
        {"english, light", 2, 1, "Trading Hours", "Details", RGB(251, 251, 251), RGB(226, 226, 226), RGB(51, 51, 51)},
        {"traditional, light", 1, 1, "交易時間安排", "檢視詳情", RGB(251, 251, 251), RGB(226, 226, 226),
         RGB(51, 51, 51)},
        {"simplified, dark", 0, 0, "交易时间安排", "查看详情", RGB(26, 26, 26), RGB(73, 71, 73), RGB(215, 215, 215)},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.lang != lang->m_nLangType)
            ASSERT_TRUE(lang->SetLanguage(s.lang)); // posts code 23 to the registered windows
        if (s.theme != colours->m_nTheme) {
            colours->m_nTheme = s.theme; // as the main window's theme switch does, then its code 16
            CConfig::GetInstance()->NotifyWnds(CONFIG_CODE_SCHEME_CHANGED, 0);
        }
        PumpFor(30);
        CString caption;
        dlg->GetWindowText(caption);
        EXPECT_EQ(PopU8(caption), s.caption);
        EXPECT_EQ(PopU8(dlg->m_strLinkLabel), s.label);
        // What is on screen without asking the pop-up to paint again.
        p = Picture();
        p.Take(dlg->m_hWnd, std::string("notice-popup-after-") +
                                (s.lang == 2   ? "english"
                                 : s.lang == 1 ? "big5"
                                               : "gb") +
                                (s.theme ? "-light" : "-dark"));
        ASSERT_GE(p.width, CNewPopDlg::kWidth);
        EXPECT_EQ(p.At(3, 3), s.ground);
        EXPECT_EQ(p.At(150, 150), s.ground);
        EXPECT_EQ(p.At(216, 112), s.button);
        EXPECT_EQ(
            PixelsUnlikeWord(p, face, dlg->m_strLinkLabel, &font, s.labelInk, DT_CENTER | DT_VCENTER | DT_SINGLELINE),
            0);
        EXPECT_GE(Contrast::OfText(p, face), Contrast::kText);
        EXPECT_GE(Contrast::OfText(p, CRect(10, 13, 285, 32)), Contrast::kFigure); // the title
    }
    colours->m_nTheme = themeBefore;
    if (languageBefore >= 0 && languageBefore <= 2)
        lang->SetLanguage(languageBefore);
}
