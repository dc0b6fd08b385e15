// A message pushed by the platform's message server, as a trader meets it: it is listed on the trade-list pane's
// real-time page (newest on top, with its time and title), a click on its row opens the message centre at its detail,
// and Esc or the centre's own close box closes the centre again and does nothing else (the main window stays with
// the windows it held). Input comes only as the desktop delivers it.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <typeinfo>
#include <vector>

#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "platform/Encoding.h"
#include "platform/wnd/SyntheticInput.h"
#include "support/Contrast.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "trade/panes/DlgIndent.h"
#include "trading/BullionTraderDlg.h"
#include "ui/grid/GridCtrl.h"
#include "textres/TextRes.h"
#include "web/NewPopDlg.h"
#include "web/WebMsgManager.h"
#include "web/WebPageDlg1.h"

namespace {

using namespace demo_login;

// The message service's language of each interface language, and the real-time page's word for a message.
constexpr const char* kPushLanguages[] = {"zh_CN", "zh_TW", "en"};
constexpr const char* kMessageWord[] = {"消息提醒", "訊息提醒", "Message"};

class PushedMessage : public DemoLoginFixture {
protected:
    // The message centre's pages, copied: its detail pane writes into their folder.
    void SetUp() override {
        DemoLoginFixture::SetUp();
        for (const char* folder : {"webdlg", "htmlpage"})
            std::filesystem::copy(std::string(TESSERA_APP_DIR) + "/" + folder, Path(folder),
                                  std::filesystem::copy_options::recursive);
    }

    // Logs in and waits for the message session; the trade-list pane whose real-time page lists the pushes (null,
    // with a failure, when either did not come).
    CDlgIndent* LogInWithTheMessageSession() {
        LogInAndWaitForDictionary();
        CBullionTraderDlg* controller = GetBullionTraderDlg();
        if (HasFatalFailure() || !controller || !controller->m_pDlgIndent) {
            ADD_FAILURE() << "no trade-list pane";
            return nullptr;
        }
        if (!PumpUntil([&] { return controller->GetChannelState(1) == CBullionTraderDlg::CHANNEL_LOGGED_IN; }, 30000)) {
            ADD_FAILURE() << "the message session did not log in";
            return nullptr;
        }
        return controller->m_pDlgIndent;
    }

    // Pushes a private message of the demo account to its message session.
    void Push(const std::string& title) {
        Json::Value push(Json::objectValue);
        push["kind"] = 1;
        push["account"] = kAccount;
        push["column"] = "9";
        push["subcolumn"] = "99"; // the user's own messages
        push["title"] = title;
        push["lang"] = kPushLanguages[CTextRes::GetInstance()->GetLangType()];
        push["description"] = "<p>" + title + " body</p>";
        const Json::Value answer = m_server.Hook("push", push);
        EXPECT_TRUE(answer["ok"].asBool()) << answer.toStyledString();
        EXPECT_EQ(answer["sent"].asInt(), 1) << "the terminal's message session did not get it";
    }

    // The business windows of the main view, by kind, as a fingerprint of what the main window shows.
    std::vector<IBusinessWnd*> Panes() {
        std::vector<IBusinessWnd*> all;
        for (int kind = 0; kind < 16; ++kind)
            CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), kind, all);
        return all;
    }

    // A click on row `row` of the real-time page's grid.
    void ClickRow(CDlgIndent* pane, int row) {
        CRect cell;
        ASSERT_TRUE(pane->m_gridRealInfo.GetCellRect(row, 2, &cell));
        CPoint at = cell.CenterPoint();
        pane->m_gridRealInfo.ClientToScreen(&at);
        // The notice that popped up over the pane's corner is closed first, as with the desktop's close box.
        CWnd* under = CWnd::WindowFromPoint(at);
        for (int i = 0; i < 5 && dynamic_cast<CNewPopDlg*>(under); ++i) {
            under->SendMessage(WM_CLOSE, 0, 0);
            PumpFor(100);
            under = CWnd::WindowFromPoint(at);
        }
        ASSERT_EQ(under, &pane->m_gridRealInfo) << (under ? typeid(*under).name() : "none");
        ClickAt(&pane->m_gridRealInfo, cell.CenterPoint());
    }

    // The centre opened at a message shows its detail (the pane's page written with its title).
    void ExpectDetailOf(CWebPageDlg1* centre, const std::string& title) {
        ASSERT_TRUE(PumpUntil([&] { return centre->IsWindowVisible(); }, 5000)) << "the message centre did not open";
        // The detail page of either theme.
        const auto detail = [&] { return ReadFile("webdlg/right.html") + ReadFile("webdlg/right_white.html"); };
        ASSERT_TRUE(PumpUntil(
            [&] {
                return CStringToUtf8(centre->GetElementHtml(u"qd_right")).find("right") != std::string::npos &&
                       detail().find(title) != std::string::npos;
            },
            20000))
            << CStringToUtf8(centre->GetElementHtml(u"qd_right"));
        EXPECT_NE(CStringToUtf8(centre->GetElementHtml(u"content-i3")).find(title), std::string::npos);
    }
};

TEST_F(PushedMessage, ListedOnTheRealTimePageOpensItsDetailAndTheCentreClosesByEscAndItsCloseBox) {
    CDlgIndent* pane = LogInWithTheMessageSession();
    ASSERT_NE(pane, nullptr);

    // Two messages, in order: the newer on top, each with its time and its title.
    Push("第一条推送消息");
    Push("第二条推送消息");
    ASSERT_TRUE(PumpUntil([&] { return pane->m_gridRealInfo.GetRowCount() >= 3; }, 10000));
    ClickAt(pane, pane->m_rcTabs[INDENT_PAGE_REALINFO].CenterPoint());
    ASSERT_EQ(pane->m_nCurTab, INDENT_PAGE_REALINFO);
    EXPECT_EQ(CStringToUtf8(pane->m_gridRealInfo.GetItemText(1, 2)), "第二条推送消息");
    EXPECT_EQ(CStringToUtf8(pane->m_gridRealInfo.GetItemText(2, 2)), "第一条推送消息");
    for (int row : {1, 2}) {
        EXPECT_EQ(CStringToUtf8(pane->m_gridRealInfo.GetItemText(row, 1)),
                  kMessageWord[CTextRes::GetInstance()->GetLangType()]);
        EXPECT_TRUE(std::regex_match(CStringToUtf8(pane->m_gridRealInfo.GetItemText(row, 0)),
                                     std::regex(R"(2026-03-0[23] \d\d:\d\d:\d\d)")))
            << CStringToUtf8(pane->m_gridRealInfo.GetItemText(row, 0));
    }
    Capture(pane->m_hWnd, "pushed-message-real-time-page");

    // A click on the older message's row: the centre opens at its detail.
    CWebPageDlg1* centre = g_pWebPageDlg1;
    ASSERT_NE(centre, nullptr);
    const std::vector<IBusinessWnd*> before = Panes();
    ClickRow(pane, 2);
    ASSERT_NO_FATAL_FAILURE(ExpectDetailOf(centre, "第一条推送消息"));

    // The centre's caption strip: its title and the close box stand out on its face.
    const Picture shown = Capture(centre->m_hWnd, "pushed-message-centre");
    CRect strip(0, 0, shown.width, CWebPageDlg1::kCaptionHeight);
    CRect box = centre->GetCloseBoxRect();
    strip.right = box.left;
    EXPECT_GE(Contrast::OfText(shown, strip), Contrast::kText) << "the caption's title";
    EXPECT_GE(Contrast::OfText(shown, box), Contrast::kText) << "the close box";

    // Esc closes the centre and nothing else: the main window keeps its windows.
    ASSERT_EQ(CWnd::GetActiveWindow(), centre);
    SimulateKeyInput(VK_ESCAPE, TRUE);
    SimulateKeyInput(VK_ESCAPE, FALSE);
    EXPECT_TRUE(PumpUntil([&] { return !centre->IsWindowVisible(); }, 5000)) << "Esc left the centre open";
    PumpFor(300);
    EXPECT_TRUE(m_frame->IsWindowVisible());
    EXPECT_EQ(Panes(), before) << "Esc changed the main window's windows";

    // Again from the row; then a click on the centre's close box.
    ClickRow(pane, 1);
    ASSERT_NO_FATAL_FAILURE(ExpectDetailOf(centre, "第二条推送消息"));
    CPoint close = centre->GetCloseBoxRect().CenterPoint();
    centre->ClientToScreen(&close);
    SimulateMouseInput(WM_MOUSEMOVE, POINT{close.x, close.y});
    PumpFor(100);
    const Picture hot = Capture(centre->m_hWnd, "pushed-message-centre-close-hot");
    const CPoint corner = centre->GetCloseBoxRect().TopLeft() + CPoint(2, 2);
    EXPECT_EQ(hot.At(corner.x, corner.y), RGB(232, 17, 35)) << "the close box under the pointer";
    SimulateMouseInput(WM_LBUTTONDOWN, POINT{close.x, close.y});
    SimulateMouseInput(WM_LBUTTONUP, POINT{close.x, close.y});
    EXPECT_TRUE(PumpUntil([&] { return !centre->IsWindowVisible(); }, 5000)) << "the close box left the centre open";
    PumpFor(300);
    EXPECT_TRUE(m_frame->IsWindowVisible());
    EXPECT_EQ(Panes(), before) << "the close box changed the main window's windows";
}

// A message pushed while the centre is open shows in its list at once, with no notice over it and no reopening.
TEST_F(PushedMessage, PushedWhileTheCentreIsOpenItIsListedAtOnce) {
    CDlgIndent* pane = LogInWithTheMessageSession();
    ASSERT_NE(pane, nullptr);
    Push("先到的消息");
    ASSERT_TRUE(PumpUntil([&] { return pane->m_gridRealInfo.GetRowCount() >= 2; }, 10000));
    ClickAt(pane, pane->m_rcTabs[INDENT_PAGE_REALINFO].CenterPoint());
    ASSERT_EQ(CStringToUtf8(pane->m_gridRealInfo.GetItemText(1, 2)), "先到的消息");
    CWebPageDlg1* centre = g_pWebPageDlg1;
    ASSERT_NE(centre, nullptr);
    const auto listed = [&](const std::string& title) {
        for (const WebMsgItem& item : centre->m_myMessages.records)
            if (item.title == title)
                return true;
        return false;
    };
    ClickRow(pane, 1);
    ASSERT_TRUE(PumpUntil([&] { return centre->IsWindowVisible() && listed("先到的消息"); }, 20000))
        << "the centre did not open with the first message";
    ASSERT_FALSE(listed("开着时推送的消息"));

    Push("开着时推送的消息");
    EXPECT_TRUE(PumpUntil([&] { return listed("开着时推送的消息"); }, 20000)) << "the open centre did not list it";
    EXPECT_TRUE(centre->IsWindowVisible());
    EXPECT_TRUE(PumpUntil(
        [&] {
            return CStringToUtf8(centre->GetElementHtml(u"content-i3")).find("开着时推送的消息") != std::string::npos;
        },
        10000))
        << "the list on the page does not show it";
    EXPECT_EQ(dynamic_cast<CNewPopDlg*>(CWnd::GetActiveWindow()), nullptr) << "a notice came over the open centre";
    Capture(centre->m_hWnd, "pushed-message-centre-open-push");
}

} // namespace
