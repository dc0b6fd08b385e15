// A message pushed by the platform's message server, read as a trader reads it, with the browser engine and where
// the engine cannot start (the page is shown as text): the notice pop-up's "查看详情" opens the message centre at the
// message, whose title and body then stand in the right pane; a click on another listed message shows that one; the
// list's times and the pane's texts read against their background; Esc closes the centre after a click in its page.
// Pointer and keys are the X server's own (xdotool, on an X server of the test's own), as a person's arrive; the
// engine's run speaks English, the other simplified Chinese.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <json/json.h>

#include "core/Config.h"
#include "frame/MainFrame.h"
#include "platform/Encoding.h"
#include "platform/HtmlView.h"
#include "support/Contrast.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/XDisplay.h"
#include "textres/TextRes.h"
#include "trading/BullionTraderDlg.h"
#include "web/NewPopDlg.h"
#include "web/WebMsgList.h"
#include "web/WebMsgManager.h"
#include "web/WebPageDlg1.h"

namespace {

using namespace demo_login;
using xdisplay::Xdotool;

constexpr const char* kMessageServiceLanguages[] = {"zh_CN", "zh_TW", "en"};
constexpr UINT kMenuLanguageItem = 32860; // the main menu's simplified Chinese, traditional Chinese, English

// A message of the demo account: its title and the words of its body.
struct PushedText {
    std::string title;
    std::string body;
};
const PushedText kMarginMessage{"Margin change notice 保证金比例变动", "请留意持仓风险 keep an eye on your positions"};
// A "<" that opens no tag is text, shown whole with the engine and without it.
const PushedText kDepositMessage{"Deposit credited 入金已到账", "已到账金额 10000 USD，金价 < 2000，请留意"};
// Pushed while the centre is open, and to open it again.
const PushedText kGoldMessage{"Gold delivery 黄金交收提醒", "交收日前请备足保证金 margin before delivery"};
const PushedText kHoursMessage{"Trading hours 交易时间调整", "周一起夜盘提前收市 the night session ends earlier"};
// Pushed without a sub-column: no category.
const PushedText kUpgradeMessage{"系统升级提醒 System upgrade", "周六 22:00 起停机两小时 two hours off"};
// The empty list's sentence in the three languages.
constexpr const char* kNoMessageSentences[] = {"目前没有公告或消息", "目前沒有公告或消息",
                                               "No notices or messages at present"};

// The pop-up's "查看详情" button (client coordinates).
constexpr CPoint kPopupDetailsButton(249, 121);

class DesktopMessageDetail : public DemoLoginFixture {
protected:
    // The message centre's pages, copied: its detail pane writes into their folder.
    void SetUp() override {
        DemoLoginFixture::SetUp();
        for (const char* folder : {"webdlg", "htmlpage"})
            std::filesystem::copy(std::string(TESSERA_APP_DIR) + "/" + folder, Path(folder),
                                  std::filesystem::copy_options::recursive);
    }
    void TearDown() override {
        unsetenv("QTWEBENGINE_PROCESS_PATH");
        DemoLoginFixture::TearDown();
    }

    // Logs in and chooses the interface language (0 simplified Chinese, 2 English); without the engine its helper
    // program is missing, so no view can start it.
    void LogInWith(bool engine, int lang) {
        if (!engine)
            setenv("QTWEBENGINE_PROCESS_PATH", "/nonexistent/QtWebEngineProcess", 1);
        LogInAndWaitForDictionary();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kMenuLanguageItem + lang));
        ASSERT_TRUE(PumpUntil([&] { return CTextRes::GetInstance()->GetLangType() == lang; }, 5000));
        CBullionTraderDlg* controller = GetBullionTraderDlg();
        ASSERT_NE(controller, nullptr);
        ASSERT_TRUE(PumpUntil(
            [&] { return controller->GetChannelState(1) == CBullionTraderDlg::CHANNEL_LOGGED_IN; }, 30000))
            << "the message session did not log in";
        m_centre = g_pWebPageDlg1;
        ASSERT_NE(m_centre, nullptr);
    }

    // Pushes a message of the demo account to its message session, of a column other than the private one (9).
    void Push(const PushedText& m, bool withSubcolumn = true) {
        Json::Value push(Json::objectValue);
        push["kind"] = 1;
        push["account"] = kAccount;
        push["column"] = "1";
        if (withSubcolumn)
            push["subcolumn"] = "99";
        push["title"] = m.title;
        push["lang"] = kMessageServiceLanguages[CTextRes::GetInstance()->GetLangType()];
        // Stray closing tags, as a message's HTML may hold: they must not break the page around it.
        push["description"] = "<p>" + m.body + "</p></div></td>";
        const Json::Value answer = m_server.Hook("push", push);
        ASSERT_TRUE(answer["ok"].asBool()) << answer.toStyledString();
        ASSERT_EQ(answer["sent"].asInt(), 1) << "the terminal's message session did not get it";
    }

    // The words the centre's page shows: the page's text and the text of the frame in its right pane, as far as
    // they are laid out on screen (the page shown as text: what the text view shows).
    std::string ShownWords() {
        CHtmlView* view = m_centre->GetHtmlView();
        if (!view->IsEngineStarted())
            return CStringToUtf8(view->GetShownText());
        CString text;
        view->ExecScript(u"(function () {"
                         u"  var t = document.body.innerText, f = document.getElementById('mainiframe');"
                         u"  var r = f && f.getBoundingClientRect();"
                         u"  if (r && r.width > 0 && r.height > 0 && f.contentDocument && f.contentDocument.body)"
                         u"    t += '\\n' + f.contentDocument.body.innerText;"
                         u"  return t + ' ';"
                         u"})()",
                         [&](const CString& r) { text = r; });
        PumpUntil([&] { return !text.IsEmpty(); }, 5000);
        return CStringToUtf8(text);
    }

    // Waits until the centre shows the message's title and body.
    void ExpectShown(const PushedText& m, const std::string& picture) {
        ASSERT_TRUE(PumpUntil([&] { return m_centre->IsWindowVisible(); }, 5000)) << "the message centre did not open";
        std::string words;
        const bool shown = PumpUntil(
            [&] {
                words = ShownWords();
                return words.find(m.body) != std::string::npos &&
                       words.find(m.title) != words.rfind(m.title); // in the list and in the pane
            },
            20000);
        Capture(m_centre->m_hWnd, picture);
        ASSERT_TRUE(shown) << words;
    }

    // The boxes of the page's elements that the script names (a JSON array of [left, top, right, bottom] in the
    // page), in the centre's client coordinates.
    std::vector<CRect> Boxes(const CString& script) {
        CString json;
        m_centre->GetHtmlView()->ExecScript(script, [&](const CString& r) { json = r.IsEmpty() ? u"[]" : r; });
        PumpUntil([&] { return !json.IsEmpty(); }, 5000);
        Json::Value v;
        std::vector<CRect> boxes;
        if (!Json::Reader().parse(CStringToUtf8(json), v))
            return boxes;
        for (const Json::Value& b : v)
            boxes.emplace_back(b[0].asInt(), b[1].asInt() + CWebPageDlg1::kCaptionHeight, b[2].asInt(),
                               b[3].asInt() + CWebPageDlg1::kCaptionHeight);
        return boxes;
    }

    CPoint OnScreen(CPoint client) {
        m_centre->ClientToScreen(&client);
        return client;
    }

    void OpenFromThePopup() {
        CNewPopDlg* pop = nullptr;
        ASSERT_TRUE(PumpUntil([&] { return (pop = FindOldestNoticePopup()) && pop->IsWindowVisible(); }, 10000))
            << "no notice pop-up";
        PumpFor(300);
        // The pop-up leaves the main window's status bar (its clock) in sight.
        CRect popup, bar, overlap;
        pop->GetWindowRect(&popup);
        m_frame->GetStatusBar().GetWindowRect(&bar);
        EXPECT_FALSE(overlap.IntersectRect(&popup, &bar))
            << "the pop-up " << popup.left << "," << popup.top << " covers the status bar from " << bar.left << ","
            << bar.top;
        CPoint button = kPopupDetailsButton;
        pop->ClientToScreen(&button);
        ASSERT_TRUE(xdisplay::ClickWithThePointer(button));
    }

    // The list's row of the message carries no NEW badge (it was opened).
    void ExpectReadRow(const PushedText& m) {
        const std::string list = CStringToUtf8(m_centre->GetElementHtml(u"content-i3"));
        const std::size_t title = list.find(m.title);
        ASSERT_NE(title, std::string::npos) << list;
        const std::string row = list.substr(title, list.find("ButtonList", title) - title);
        EXPECT_EQ(row.find("new.png"), std::string::npos) << "the opened message keeps its NEW mark: " << row;
    }

    // A click with the pointer on the message's row of the list (the page's engine running): the centre shows it.
    // *pRow gets the row's box.
    void ClickTheRowOf(const PushedText& m, const std::string& picture, CRect* pRow = nullptr) {
        const std::vector<CRect> rows = Boxes(
            u"JSON.stringify(Array.prototype.filter.call(document.querySelectorAll('#content-i3 .biaot'), function (e) {"
            u"  return e.innerText.indexOf(" +
            Utf8ToCString(Json::valueToQuotedString(m.title.c_str())) +
            u") >= 0; }).map(function (e) {"
            u"  var r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; }))");
        ASSERT_EQ(rows.size(), 1u) << m.title;
        if (pRow)
            *pRow = rows[0];
        ASSERT_TRUE(xdisplay::ClickWithThePointer(OnScreen(rows[0].CenterPoint())));
        ASSERT_NO_FATAL_FAILURE(ExpectShown(m, picture));
    }

    // Whether the list's row of the message carries the NEW badge.
    bool HasNewMark(const PushedText& m) {
        const std::string list = CStringToUtf8(m_centre->GetElementHtml(u"content-i3"));
        const std::size_t title = list.find(m.title);
        if (title == std::string::npos)
            return false;
        return list.substr(title, list.find("ButtonList", title) - title).find("new.png") != std::string::npos;
    }

    // The 32-bit id the read-id text holds for the listed message.
    CString ReadIdOf(const PushedText& m) {
        for (const WebMsgItem& item : m_centre->m_myMessages.records)
            if (item.title == m.title)
                return ReadIdText(item.dataid);
        ADD_FAILURE() << m.title << " is not listed";
        return u"?";
    }

    void EscapeCloses(CPoint clickAt, const char* where) {
        ASSERT_TRUE(xdisplay::ClickWithThePointer(OnScreen(clickAt)));
        ASSERT_TRUE(m_centre->IsWindowVisible()) << where;
        ASSERT_TRUE(Xdotool("key Escape"));
        EXPECT_TRUE(PumpUntil([&] { return !m_centre->IsWindowVisible(); }, 5000))
            << "Esc after a click " << where << " left the centre open";
    }

    CWebPageDlg1* m_centre = nullptr;
};

TEST_F(DesktopMessageDetail, WithTheEngineThePopupAndTheListShowTheBodyAndEscCloses) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(240000);
    ASSERT_NO_FATAL_FAILURE(LogInWith(true, 2));
    Push(kDepositMessage);
    Push(kMarginMessage);
    ASSERT_NO_FATAL_FAILURE(OpenFromThePopup());
    ASSERT_NO_FATAL_FAILURE(ExpectShown(kMarginMessage, "message-detail-engine"));
    ASSERT_TRUE(m_centre->GetHtmlView()->IsEngineStarted());
    ExpectReadRow(kMarginMessage);

    // The list's times and titles, the pane's title and time: figures 4.5:1, words 3:1.
    const Picture shown = Capture(m_centre->m_hWnd, "message-detail-engine");
    const std::vector<CRect> figures = Boxes(
        u"(function () {"
        u"  var out = [], box = function (r, dx, dy) { return [r.left + dx, r.top + dy, r.right + dx, r.bottom + dy]; };"
        u"  document.querySelectorAll('#content-i3 .time').forEach(function (e) {"
        u"    out.push(box(e.getBoundingClientRect(), 0, 0)); });"
        u"  var f = document.getElementById('mainiframe'), fr = f.getBoundingClientRect();"
        u"  out.push(box(f.contentDocument.querySelector('.time').getBoundingClientRect(), fr.left, fr.top));"
        u"  return JSON.stringify(out);"
        u"})()");
    ASSERT_GE(figures.size(), 3u);
    for (const CRect& box : figures)
        EXPECT_GE(Contrast::OfText(shown, box), Contrast::kFigure)
            << "a time at " << box.left << "," << box.top;
    const std::vector<CRect> words = Boxes(
        u"(function () {"
        u"  var out = [], box = function (r, dx, dy) { return [r.left + dx, r.top + dy, r.right + dx, r.bottom + dy]; };"
        u"  document.querySelectorAll('#content-i3 .title').forEach(function (e) {"
        u"    out.push(box(e.getBoundingClientRect(), 0, 0)); });"
        u"  var f = document.getElementById('mainiframe'), fr = f.getBoundingClientRect(), d = f.contentDocument;"
        u"  out.push(box(d.querySelector('h3').getBoundingClientRect(), fr.left, fr.top));"
        u"  out.push(box(d.querySelector('.content').getBoundingClientRect(), fr.left, fr.top));"
        u"  return JSON.stringify(out);"
        u"})()");
    ASSERT_GE(words.size(), 4u);
    for (const CRect& box : words)
        EXPECT_GE(Contrast::OfText(shown, box), Contrast::kText) << "words at " << box.left << "," << box.top;

    // The long title takes the row's width: it is not cut while the row has room for it.
    CString whole;
    m_centre->GetHtmlView()->ExecScript(
        u"(function () { var t = document.querySelector('#content-i3 .title');"
        u"  return String(t.scrollWidth <= t.clientWidth); })()",
        [&](const CString& r) { whole = r; });
    PumpUntil([&] { return !whole.IsEmpty(); }, 5000);
    EXPECT_EQ(whole, u"true") << "the newest title is cut";

    // A click on the other message's row shows it.
    CRect row;
    ASSERT_NO_FATAL_FAILURE(ClickTheRowOf(kDepositMessage, "message-detail-engine-clicked", &row));

    // Esc closes the centre after a click in the list, and after one in the message itself.
    ASSERT_NO_FATAL_FAILURE(EscapeCloses(row.CenterPoint(), "in the list"));
    Push(kMarginMessage);
    ASSERT_NO_FATAL_FAILURE(OpenFromThePopup());
    ASSERT_NO_FATAL_FAILURE(ExpectShown(kMarginMessage, "message-detail-engine-again"));
    const std::vector<CRect> body = Boxes(
        u"(function () { var f = document.getElementById('mainiframe'), fr = f.getBoundingClientRect();"
        u"  var r = f.contentDocument.querySelector('.content').getBoundingClientRect();"
        u"  return JSON.stringify([[r.left + fr.left, r.top + fr.top, r.right + fr.left, r.bottom + fr.top]]); })()");
    ASSERT_EQ(body.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(EscapeCloses(body[0].CenterPoint(), "in the message"));
    StopSpeedTests();
}

TEST_F(DesktopMessageDetail, WithoutTheEngineThePopupAndTheListShowTheBodyAndEscCloses) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(240000);
    ASSERT_NO_FATAL_FAILURE(LogInWith(false, 0));
    Push(kDepositMessage);
    Push(kMarginMessage);
    ASSERT_NO_FATAL_FAILURE(OpenFromThePopup());
    ASSERT_NO_FATAL_FAILURE(ExpectShown(kMarginMessage, "message-detail-text"));
    ASSERT_FALSE(m_centre->GetHtmlView()->IsEngineStarted());
    ExpectReadRow(kMarginMessage);

    // The list reads on a plain background: no row bullet's gold spread over it (beside the rows, where only the
    // page's margin is), and its words stand out.
    const Picture shown = Capture(m_centre->m_hWnd, "message-detail-text");
    const CRect list(4, CWebPageDlg1::kCaptionHeight + 2, shown.width * 35 / 100, shown.height - 4);
    EXPECT_EQ(shown.Count(CRect(list.left, list.top, list.left + 40, list.bottom),
                          [](COLORREF p) { return p == RGB(0xC8, 0xA0, 0x40); }),
              0)
        << "gold spread over the list";
    EXPECT_GE(Contrast::OfText(shown, list), Contrast::kFigure);
    const CRect pane(shown.width * 40 / 100, CWebPageDlg1::kCaptionHeight + 2, shown.width - 4, shown.height - 4);
    EXPECT_GE(Contrast::OfText(shown, pane), Contrast::kFigure);

    // A click on the other message's row shows it: the third line of the list's text (newest first, the one pushed
    // later above it).
    std::vector<int> lines; // the text lines of the list, their middle rows
    bool inLine = false;
    int top = 0;
    const COLORREF background = Contrast::BackgroundIn(shown, list);
    for (int y = list.top; y < list.bottom; ++y) {
        const bool ink = shown.Count(CRect(list.left, y, list.right, y + 1), [&](COLORREF p) {
            return Contrast::Ratio(p, background) > 2.0;
        }) > 0;
        if (ink && !inLine)
            top = y;
        if (!ink && inLine)
            lines.push_back((top + y) / 2);
        inLine = ink;
    }
    ASSERT_GE(lines.size(), 3u);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(OnScreen(CPoint(list.left + 100, lines[2]))));
    ASSERT_NO_FATAL_FAILURE(ExpectShown(kDepositMessage, "message-detail-text-clicked"));

    ASSERT_NO_FATAL_FAILURE(EscapeCloses(CPoint(list.left + 100, lines[0]), "in the list"));
    StopSpeedTests();
}

// The centre the trader reads stays open through a drop of the trade session and the sessions' login back, and
// still lists the message.
TEST_F(DesktopMessageDetail, TheOpenCentreStaysOpenThroughATradeDropAndTheLoginBack) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(240000);
    ASSERT_NO_FATAL_FAILURE(LogInWith(false, 0));
    Push(kMarginMessage);
    ASSERT_NO_FATAL_FAILURE(OpenFromThePopup());
    ASSERT_NO_FATAL_FAILURE(ExpectShown(kMarginMessage, "message-centre-before-the-drop"));
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    Json::Value drop(Json::objectValue);
    drop["env"] = "demo";
    ASSERT_TRUE(m_server.Hook("trade_drop", drop)["ok"].asBool());
    ASSERT_TRUE(PumpUntil([&] { return !controller->IsTradeLoggedIn(); }, 20000)) << "the drop was not noticed";
    ASSERT_TRUE(PumpUntil(
        [&] {
            return controller->IsTradeLoggedIn() &&
                   controller->GetChannelState(1) == CBullionTraderDlg::CHANNEL_LOGGED_IN;
        },
        60000))
        << "the sessions did not log in again";
    PumpFor(3000);
    EXPECT_TRUE(m_centre->IsWindowVisible()) << "the login back closed the message centre";
    std::string words;
    EXPECT_TRUE(
        PumpUntil([&] { return (words = ShownWords()).find(kMarginMessage.title) != std::string::npos; }, 10000))
        << "the open centre no longer lists the message: " << words;
    Capture(m_centre->m_hWnd, "message-centre-after-the-drop");
    StopSpeedTests();
}

// Every message never opened keeps its NEW mark until it is read: when another is read, when one is pushed while the
// centre is open, and when the centre is opened again; only opened messages are stored as read.
TEST_F(DesktopMessageDetail, AMessageNeverOpenedKeepsItsNewMarkThroughPushesAndReopening) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(240000);
    ASSERT_NO_FATAL_FAILURE(LogInWith(true, 0));
    Push(kUpgradeMessage);
    Push(kDepositMessage);
    Push(kMarginMessage);
    ASSERT_NO_FATAL_FAILURE(OpenFromThePopup());
    ASSERT_NO_FATAL_FAILURE(ExpectShown(kMarginMessage, "message-new-marks-opened"));
    ExpectReadRow(kMarginMessage);
    EXPECT_TRUE(HasNewMark(kUpgradeMessage));
    EXPECT_TRUE(HasNewMark(kDepositMessage));

    // Another message read with a click on its row.
    ASSERT_NO_FATAL_FAILURE(ClickTheRowOf(kDepositMessage, "message-new-marks-clicked"));
    ExpectReadRow(kDepositMessage);

    // One pushed while the centre is open: listed with its mark; the never-opened one keeps its own.
    Push(kGoldMessage);
    ASSERT_TRUE(PumpUntil([&] { return HasNewMark(kGoldMessage); }, 20000))
        << CStringToUtf8(m_centre->GetElementHtml(u"content-i3"));
    Capture(m_centre->m_hWnd, "message-new-marks-pushed-open");
    EXPECT_TRUE(HasNewMark(kUpgradeMessage)) << "a message never opened lost its NEW mark at a push";
    ExpectReadRow(kMarginMessage);
    ExpectReadRow(kDepositMessage);

    // Closed and opened again from a later notice: the marks stand as they were.
    ASSERT_TRUE(Xdotool("key Escape"));
    ASSERT_TRUE(PumpUntil([&] { return !m_centre->IsWindowVisible(); }, 5000));
    Push(kHoursMessage);
    ASSERT_NO_FATAL_FAILURE(OpenFromThePopup());
    ASSERT_NO_FATAL_FAILURE(ExpectShown(kHoursMessage, "message-new-marks-reopened"));
    EXPECT_TRUE(HasNewMark(kUpgradeMessage)) << "a message never opened lost its NEW mark at the reopening";
    EXPECT_TRUE(HasNewMark(kGoldMessage)) << "a message never opened lost its NEW mark at the reopening";
    ExpectReadRow(kDepositMessage);
    ExpectReadRow(kMarginMessage);
    ExpectReadRow(kHoursMessage);

    // The account's store holds the opened messages alone.
    const CString stored = LoadReadIdText(CConfig::GetInstance()->GetUserName());
    for (const PushedText* opened : {&kMarginMessage, &kDepositMessage, &kHoursMessage})
        EXPECT_GE(stored.Find(ReadIdOf(*opened)), 0) << opened->title << " not stored: " << CStringToUtf8(stored);
    for (const PushedText* never : {&kUpgradeMessage, &kGoldMessage})
        EXPECT_LT(stored.Find(ReadIdOf(*never)), 0) << never->title << " stored unopened: " << CStringToUtf8(stored);
    StopSpeedTests();
}

// A message without a category shows its title alone, in every language: never the empty list's sentence before it.
TEST_F(DesktopMessageDetail, AMessageWithoutACategoryShowsItsTitleAloneInEveryLanguage) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(240000);
    ASSERT_NO_FATAL_FAILURE(LogInWith(false, 0));
    for (const int lang : {0, 1, 2}) {
        SCOPED_TRACE(lang);
        ASSERT_TRUE(ChooseFromSystemMenu(m_frame, kMenuLanguageItem + lang));
        ASSERT_TRUE(PumpUntil([&] { return CTextRes::GetInstance()->GetLangType() == lang; }, 5000));
        Push(kUpgradeMessage, false);
        ASSERT_NO_FATAL_FAILURE(OpenFromThePopup());
        ASSERT_NO_FATAL_FAILURE(ExpectShown(kUpgradeMessage, "message-no-category-" + std::to_string(lang)));
        const std::string words = ShownWords();
        for (const char* sentence : kNoMessageSentences)
            EXPECT_EQ(words.find(sentence), std::string::npos) << words;
        ExpectReadRow(kUpgradeMessage);
        m_centre->SendMessage(WM_CLOSE, 0, 0);
        ASSERT_TRUE(PumpUntil([&] { return !m_centre->IsWindowVisible(); }, 5000));
    }
    StopSpeedTests();
}

} // namespace
