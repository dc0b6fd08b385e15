// Mini mode and a dropped trade connection as a trader meets them, with the X server's own pointer and keyboard
// (xdotool) on an X server of the test's own, against a tessera-server of the test's own holding gold at 2650.00:
// a new account's mini window lists the products of the main quote list; F4 in the mini window opens the ticket,
// and after the result page's Enter the keys are the mini window's again (F4 opens the ticket again), the floating
// trade list that the order brought up lying below it; a ticket being typed into when the trade connection drops
// closes with a box that says why, and the keys go to the window that shows (the main window, the mini window).
// Each order is checked against the platform's records. The suite runs on a desktop of 1920 x 1080.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/ColorManager.h"
#include "core/UserUsageHabit.h"
#include "frame/MainFrame.h"
#include "frame/TitlBar.h"
#include "frame/TopLogoWnd.h"
#include "marketdata/Data.h"
#include "platform/Encoding.h"
#include "prefs/DLGKeyAngel.h"
#include "support/Contrast.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/SkinnedBoxClicker.h"
#include "support/TraderOnX.h"
#include "support/XDisplay.h"
#include "support/XKeys.h"
#include "textres/TextRes.h"
#include "trade/panes/DlgAccount.h"
#include "trade/panes/DlgMiniMode.h"
#include "trade/panes/DlgMiniProduct.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeModule.h"
#include "ui/pane/DragWnd.h"

namespace mini_mode_on_x {

using namespace demo_login;
using xdisplay::Xdotool;
using xkeys::Keys;
using xkeys::PointerClick;
using xkeys::PointerClickMiddle;
using xkeys::Text;
using xkeys::TypeKeys;

constexpr UINT kTextTradeWindowsClosed = 65303;

// Every skinned box that comes is answered with the X server's Enter; its words are kept.
class BoxClosedWithEnter : public SkinnedBoxClicker {
protected:
    void Answer(CDlgMessage&) override { Xdotool("key Return"); }
};

class DesktopMiniModeOnX : public trader_on_x::TraderOnXFixture {
protected:
    CDlgMiniMode* EnterMiniMode() {
        auto* mini = dynamic_cast<CDlgMiniMode*>(TradeModule::GetInstance()->m_pMiniModeWnd);
        EXPECT_NE(mini, nullptr);
        if (!mini)
            return nullptr;
        PointerClickMiddle(&m_frame->GetTitleBar().m_wndTopLogo.m_buttons[CTopLogoWnd::kMiniMode]);
        EXPECT_TRUE(PumpUntil([&] { return mini->IsWindowVisible() && CWnd::GetActiveWindow() == mini; }, 5000))
            << "no mini window came with the keys";
        PumpFor(300);
        return mini->IsWindowVisible() ? mini : nullptr;
    }
    // F4 in the mini window: the ticket comes with the keys in its lots box.
    CDlgOdd* TicketFromF4() {
        Keys("F4");
        CDlgOdd* ticket = nullptr;
        EXPECT_TRUE(PumpUntil([&] { return (ticket = controller->m_pDlgOdd) && ticket->IsWindowVisible(); }, 5000))
            << "F4 opened no ticket";
        if (!ticket || !ticket->IsWindowVisible())
            return nullptr;
        PumpFor(300);
        EXPECT_EQ(CWnd::GetFocus(), &ticket->m_editLots) << "the ticket came without the keys in its lots box";
        return ticket;
    }
    // F4 opens the ticket again, Esc closes it, and the mini window's restore button leads back to the main window.
    void F4OpensTheTicketAndRestoreLeavesMiniMode(CDlgMiniMode* mini) {
        CDlgOdd* ticket = TicketFromF4();
        ASSERT_NE(ticket, nullptr);
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
        PointerClickMiddle(&mini->m_buttonRestore);
        ASSERT_TRUE(PumpUntil([&] { return m_frame->IsWindowVisible() != FALSE; }, 5000));
    }
    // The lots box showing what was typed, Enter: a position of those lots on the platform; then Enter on the
    // result page.
    void BuyAndLeaveTheResultWithEnter(CDlgOdd* ticket, const std::string& lots, double volume) {
        const std::size_t before = Record().OpenPositions().size();
        EXPECT_EQ(Text(ticket->m_editLots), lots);
        Keys("Return");
        ASSERT_TRUE(PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 20000)) << "no answer came";
        ASSERT_TRUE(ticket->m_bSuccess) << "refused with " << ticket->m_nResult;
        ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == before + 1; }, 10000));
        EXPECT_NEAR(Record().OpenPositions().back().volume, volume, 1e-9);
        PumpFor(300);
        Keys("Return");
        ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000)) << "Enter left the result page";
        PumpFor(500);
    }
    // The mini window has the keys and no floating trade list lies over it, on the X server's screen.
    void ExpectTheMiniWindowOnTopWithTheKeys(CDlgMiniMode* mini, const char* after) {
        EXPECT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == mini; }, 3000))
            << "after " << after << " the keys went elsewhere than the mini window";
        const CDragWnd& floating = m_frame->GetDragWnd();
        if (floating.IsWindowVisible()) {
            xdisplay::XConnection x;
            ASSERT_TRUE(x.Ok());
            EXPECT_TRUE(x.Above(mini->m_hWnd, floating.m_hWnd))
                << "after " << after << " the floating trade list lies over the mini window";
        }
    }
    // A trade drop while "0.0" stands in a ticket: the ticket closes, a box says why in the interface's words, and
    // once it is closed with Enter the keys are the shown window's; the session comes back and nothing was sent.
    void DropTheConnectionWhileTyping(CDlgOdd* ticket, CWnd* shown) {
        const std::size_t positions = Record().OpenPositions().size();
        const std::size_t orders = Record().PendingOrders().size();
        TypeKeys("0.0");
        ASSERT_EQ(Text(ticket->m_editLots), "0.0");
        BoxClosedWithEnter boxes;
        ASSERT_TRUE(m_server.Hook("trade_drop", Json::Value(Json::objectValue))["ok"].asBool());
        ASSERT_TRUE(PumpUntil([&] { return !boxes.texts.empty(); }, 15000)) << "the trader was told nothing";
        EXPECT_FALSE(ticket->IsWindowVisible());
        EXPECT_EQ(boxes.texts.front(), CTextRes::GetInstance()->LoadStringW(kTextTradeWindowsClosed))
            << CStringToUtf8(boxes.texts.front());
        ASSERT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == shown; }, 5000))
            << "the keys did not come to the window that shows";
        EXPECT_TRUE(shown->IsWindowVisible());
        EXPECT_EQ(boxes.texts.size(), 1u);
        ASSERT_TRUE(PumpUntil([&] { return controller->IsTradeLoggedIn(); }, 60000)) << "the session did not come back";
        EXPECT_EQ(Record().OpenPositions().size(), positions);
        EXPECT_EQ(Record().PendingOrders().size(), orders);
        PumpFor(500);
    }
};

// | step                                              | expected                                             |
// |---------------------------------------------------|------------------------------------------------------|
// | a new account (no watch list) enters mini mode    | the quote list's products, gold among them, named    |
// | F4, "0.02", Enter, Enter on the result page       | 0.02 on the platform; the keys the mini window's,    |
// |                                                   | no floating list over it                             |
// | F4, "0.0", a notice, "3", Enter, Enter            | 0.03 on the platform; the keys the mini window's     |
// | F4                                                | the ticket, the keys in its lots                     |
TEST_F(DesktopMiniModeOnX, ANewAccountsMiniListShowsTheQuoteListAndF4WorksAfterEveryResultPage) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    std::vector<int> watch;
    CData::GetInstance()->m_zixuan.GetBlockCodes(CString(u"自选板块"), watch);
    ASSERT_TRUE(watch.empty()) << "the account is not new: its watch list holds products";
    std::set<int> quoted;
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (int r = grid->GetFixedRowCount(); r < grid->GetRowCount(); ++r)
                if (const int code = report->m_gridManager.CodeOfRow(r); code > 0)
                    quoted.insert(code);
            return quoted.count(kGoldCode) > 0;
        },
        10000))
        << "the main quote list shows no gold";

    CDlgMiniMode* mini = EnterMiniMode();
    ASSERT_NE(mini, nullptr);
    CGridCtrl& list = mini->m_gridQuote;
    ASSERT_TRUE(PumpUntil([&] { return list.GetRowCount() > 1; }, 5000)) << "the new account's mini list is empty";
    PumpFor(500);
    const Picture shown = Capture(mini->m_hWnd, "mini-mode-new-account-list");
    std::set<int> listed;
    for (int r = 1; r < list.GetRowCount(); ++r) {
        const int code = static_cast<int>(list.GetItemData(r, 0));
        listed.insert(code);
        EXPECT_EQ(quoted.count(code), 1u) << "the mini list shows " << code << ", which the quote list does not";
        EXPECT_FALSE(list.GetItemText(r, 0).IsEmpty()) << "row " << r << " has no name";
        CRect cell;
        ASSERT_TRUE(list.GetCellRect(r, 0, &cell));
        CRect inWindow = cell;
        list.ClientToScreen(&inWindow);
        mini->ScreenToClient(&inWindow);
        EXPECT_GT(shown.ColoursIn(inWindow), 1) << "no name drawn in row " << r;
    }
    EXPECT_EQ(listed.count(kGoldCode), 1u) << "gold is not in the mini list";
    EXPECT_EQ(listed.size(), std::min<std::size_t>(quoted.size(), CDlgMiniProduct::kMaxChosen));

    CDlgOdd* ticket = TicketFromF4();
    ASSERT_NE(ticket, nullptr);
    TypeKeys("0.02");
    ASSERT_NO_FATAL_FAILURE(BuyAndLeaveTheResultWithEnter(ticket, "0.02", 0.02));
    ExpectTheMiniWindowOnTopWithTheKeys(mini, "the first result page");

    // A notice pushed between two keys: it takes none of them.
    ticket = TicketFromF4();
    ASSERT_NE(ticket, nullptr);
    TypeKeys("0.0");
    EXPECT_TRUE(PushNotice("mini mode typing")) << "no notice showed";
    EXPECT_EQ(CWnd::GetActiveWindow(), ticket) << "the notice took the keys";
    TypeKeys("3");
    ASSERT_NO_FATAL_FAILURE(BuyAndLeaveTheResultWithEnter(ticket, "0.03", 0.03));
    CloseAllNoticePopups();
    ExpectTheMiniWindowOnTopWithTheKeys(mini, "the second result page");

    ASSERT_NO_FATAL_FAILURE(F4OpensTheTicketAndRestoreLeavesMiniMode(mini));
}

// | step                                              | expected                                             |
// |---------------------------------------------------|------------------------------------------------------|
// | a ticket from the quote list, "0.0", a trade drop | the ticket closes; a box says why; after its Enter   |
// |                                                   | the main window has the keys; nothing sent           |
// | mini mode, F4, "0.0", a trade drop                | the same, the keys the mini window's; F4 works again |
TEST_F(DesktopMiniModeOnX, ATradeDropClosesTheTicketWithAWordAndTheKeysGoToTheShownWindow) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());

    CDlgOdd* ticket = OpenTicketFromQuoteList();
    ASSERT_NE(ticket, nullptr);
    ASSERT_EQ(CWnd::GetFocus(), &ticket->m_editLots);
    ASSERT_NO_FATAL_FAILURE(DropTheConnectionWhileTyping(ticket, m_frame));

    CDlgMiniMode* mini = EnterMiniMode();
    ASSERT_NE(mini, nullptr);
    ticket = TicketFromF4();
    ASSERT_NE(ticket, nullptr);
    ASSERT_NO_FATAL_FAILURE(DropTheConnectionWhileTyping(ticket, mini));
    ASSERT_NO_FATAL_FAILURE(F4OpensTheTicketAndRestoreLeavesMiniMode(mini));
}

// | step                                              | expected                                             |
// |---------------------------------------------------|------------------------------------------------------|
// | mini mode, no row chosen, F4                      | the ticket of the main window's product              |
// | a click on another product's name (its row lit)   | the row lit                                          |
// | F4, "0.02", Enter                                 | the ticket of the lit row's product; the platform    |
// |                                                   | holds 0.02 of that product, none of the other        |
TEST_F(DesktopMiniModeOnX, F4OpensTheTicketOfTheRowTheTraderChose) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    CDlgMiniMode* mini = EnterMiniMode();
    ASSERT_NE(mini, nullptr);
    CGridCtrl& list = mini->m_gridQuote;
    ASSERT_TRUE(PumpUntil([&] { return list.GetRowCount() > 2; }, 5000)) << "the mini list has fewer than two rows";

    CDlgOdd* ticket = TicketFromF4();
    ASSERT_NE(ticket, nullptr);
    const std::string mainProduct = ticket->m_strSymbol;
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
    ASSERT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == mini; }, 5000));

    // Gold's row, or the first other row when the main window's product is gold.
    int row = -1;
    for (int r = 1; r < list.GetRowCount(); ++r)
        if (static_cast<int>(list.GetItemData(r, 0)) == kGoldCode)
            row = r;
    ASSERT_GT(row, 0) << "gold is not in the mini list";
    CRect name;
    ASSERT_TRUE(list.GetCellRect(row, 0, &name));
    PointerClick(&list, name.CenterPoint());
    ASSERT_TRUE(list.IsCellSelected(row, 0)) << "the click did not light gold's row";
    ASSERT_EQ(CWnd::GetActiveWindow(), mini);

    ticket = TicketFromF4();
    ASSERT_NE(ticket, nullptr);
    const std::string chosen = ticket->m_strSymbol;
    EXPECT_NE(chosen, mainProduct) << "F4 opened the main window's product, not the row chosen";
    TypeKeys("0.02");
    const std::size_t before = Record().OpenPositions().size();
    Keys("Return");
    ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == before + 1; }, 20000)) << "nothing bought";
    std::vector<std::string> symbols;
    Record().Query("SELECT symbol FROM positions WHERE status = 0 ORDER BY id", [&](sqlite3_stmt* st) {
        symbols.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    });
    ASSERT_FALSE(symbols.empty());
    EXPECT_NE(symbols.back().find(chosen), std::string::npos)
        << "the platform bought " << symbols.back() << ", the chosen row is " << chosen;
    EXPECT_EQ(symbols.back().find(mainProduct), std::string::npos) << "the platform bought the main window's product";
    EXPECT_NEAR(Record().OpenPositions().back().volume, 0.02, 1e-9);
    PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 5000);
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
    PointerClickMiddle(&mini->m_buttonRestore);
    ASSERT_TRUE(PumpUntil([&] { return m_frame->IsWindowVisible() != FALSE; }, 5000));
}

// F2 in the mini window, the main window hidden: the account panel shows, above the mini window. It opened nothing.
TEST_F(DesktopMiniModeOnX, F2ShowsTheAccountPanelAboveTheMiniWindow) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(200000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    CDlgMiniMode* mini = EnterMiniMode();
    ASSERT_NE(mini, nullptr);
    ASSERT_FALSE(m_frame->IsWindowVisible());
    CDlgAccount* panel = controller->m_pDlgAccount;
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->IsWindowVisible());
    Keys("F2");
    EXPECT_TRUE(PumpUntil([&] { return panel->IsWindowVisible() != FALSE; }, 5000)) << "F2 showed no account panel";
    EXPECT_FALSE(m_frame->IsWindowVisible()) << "F2 left mini mode";
    EXPECT_TRUE(mini->IsWindowVisible());
    // Above the mini window: its middle is the panel's on the screen.
    CRect rc;
    panel->GetWindowRect(&rc);
    CWnd* top = CWnd::WindowFromPoint(rc.CenterPoint());
    EXPECT_TRUE(top && top->GetTopLevelParent() == panel) << "the panel is under another window";
    Capture(panel->m_hWnd, "mini-mode-on-x-f2-account-panel");
}

} // namespace mini_mode_on_x

namespace mini_mode_on_x {

class DesktopFloatingListSkin : public DemoLoginFixture {
protected:
    // The floating window in the skin (0 dark, 1 light): its caption strip in the skin's caption colour, the
    // caption's words at 4.5:1 or more, the list's own caption row in the skin too. The picture is left under the
    // name.
    void ExpectTheCaptionInTheSkin(CDragWnd& floating, CDlgIndent* pane, int theme, const char* picture) {
        PumpFor(300);
        const Picture shown = Capture(floating.m_hWnd, picture);
        ASSERT_GT(shown.width, 0);
        const COLORREF back = CColorManager::GetInstance()->GetColor(87);
        const CRect strip(100, 2, 160, CDragWnd::kCaptionHeight - 2);
        EXPECT_EQ(shown.At(strip.left + 10, strip.top + 5), back);
        EXPECT_EQ(Contrast::BackgroundIn(shown, strip), back);
        EXPECT_EQ(Contrast::Luminance(back) < 0.2, theme == 0) << "the caption strip is not in the skin";
        EXPECT_GE(Contrast::OfText(shown, CRect(10, 5, 90, 25)), Contrast::kFigure) << "the caption's words";
        CRect paneBox;
        pane->GetWindowRect(&paneBox);
        floating.ScreenToClient(&paneBox);
        const CRect row(paneBox.left + 2, paneBox.top + 2, paneBox.right - 40, paneBox.top + 20);
        EXPECT_EQ(Contrast::Luminance(Contrast::BackgroundIn(shown, row)) < 0.2, theme == 0)
            << "the list's caption row is not in the skin";
        // The account column's figures, the coloured ones (net value, floating profit) among them.
        for (int k = 1; k <= 7; ++k) {
            CRect value = pane->StripValueRect(k);
            pane->ClientToScreen(&value);
            floating.ScreenToClient(&value);
            EXPECT_GE(Contrast::OfText(shown, value), Contrast::kFigure) << "the account column's figure " << k;
        }
    }
    void SwitchSkin(int theme) {
        CUserUsageHabit::GetInstance()->m_nTheme = theme;
        m_frame->ApplyUserTheme();
        ASSERT_TRUE(PumpUntil([&] { return CColorManager::GetInstance()->m_nTheme == theme; }, 3000));
    }
};

// | step                                   | the floating window                        |
// |----------------------------------------|--------------------------------------------|
// | logged in in the light skin, △         | the light caption colour, words at 4.5:1   |
// | the dark skin, the list left floating  | at once the dark caption colour, words at 4.5:1 |
// | the light skin again                   | the light caption colour                   |
TEST_F(DesktopFloatingListSkin, TheFloatingCaptionStripFollowsTheSkinWhileItFloats) {
    ASSERT_NO_FATAL_FAILURE(LogInInTheme(1));
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    ASSERT_NE(controller, nullptr);
    CDlgIndent* pane = controller->m_pDlgIndent;
    CDragWnd& floating = m_frame->GetDragWnd();
    ASSERT_TRUE(PumpUntil([&] { return pane->m_dlgTop.m_buttonFloat.IsWindowVisible() != FALSE; }, 10000));
    Click(&pane->m_dlgTop.m_buttonFloat);
    ASSERT_TRUE(PumpUntil([&] { return floating.IsWindowVisible() && pane->GetParent() == &floating; }, 5000))
        << "△ did not float the list";
    ExpectTheCaptionInTheSkin(floating, pane, 1, "floating-list-caption-light");
    ASSERT_NO_FATAL_FAILURE(SwitchSkin(0));
    ExpectTheCaptionInTheSkin(floating, pane, 0, "floating-list-caption-dark");
    ASSERT_NO_FATAL_FAILURE(SwitchSkin(1));
    ExpectTheCaptionInTheSkin(floating, pane, 1, "floating-list-caption-light-again");
}

} // namespace mini_mode_on_x

namespace mini_mode_on_x {

// How the main window goes and comes back while a trade window shows.
enum class Move { MiniMode, MinimiseAndRestore };
struct MoveCase {
    const char* what;
    Move move;
};
const MoveCase kMoves[] = {
    {"the mini-mode button clicked", Move::MiniMode},
    {"the minimise button clicked, the main window restored", Move::MinimiseAndRestore},
};

class DesktopComingBackOnX : public DesktopMiniModeOnX {
protected:
    CDlgMiniMode* Mini() const { return dynamic_cast<CDlgMiniMode*>(TradeModule::GetInstance()->m_pMiniModeWnd); }
    // The move made with the pointer on the main window's caption buttons; restored as the task bar does.
    void MakeTheMove(const MoveCase& c) {
        CTopLogoWnd& caption = m_frame->GetTitleBar().m_wndTopLogo;
        if (c.move == Move::MiniMode) {
            PointerClickMiddle(&caption.m_buttons[CTopLogoWnd::kMiniMode]);
            ASSERT_TRUE(PumpUntil([&] { return Mini()->IsWindowVisible() && !m_frame->IsWindowVisible(); }, 5000))
                << "no mini window came";
        } else {
            PointerClickMiddle(&caption.m_buttons[CTopLogoWnd::kMinimize]);
            ASSERT_TRUE(PumpUntil([&] { return m_frame->IsIconic() != FALSE; }, 5000)) << "not minimised";
            PumpFor(300);
            m_frame->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
            ASSERT_TRUE(PumpUntil([&] { return !m_frame->IsIconic(); }, 5000)) << "not restored";
        }
        PumpFor(500);
    }
    // The window has the keys in its box, which shows the half figure with the caret after it and nothing selected.
    static void ExpectTheBoxAsLeft(CWnd* window, CEdit& box, const std::string& figure) {
        EXPECT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == window; }, 3000)) << "the window lost the keys";
        EXPECT_EQ(CWnd::GetFocus(), &box) << "the keys are not in the box";
        EXPECT_EQ(Text(box), figure);
        int start = -1, end = -1;
        box.GetSel(start, end);
        const int after = static_cast<int>(figure.size());
        EXPECT_TRUE(start == after && end == after)
            << "the caret moved or text is selected: " << start << " to " << end;
    }
    // Over the mini window on the X server's screen, when that shows.
    void ExpectAboveTheMiniWindow(CWnd* window) {
        if (!Mini()->IsWindowVisible())
            return;
        xdisplay::XConnection x;
        ASSERT_TRUE(x.Ok());
        EXPECT_TRUE(x.Above(window->m_hWnd, Mini()->m_hWnd)) << "the window lies behind the mini window";
    }
    void LeaveMiniMode() {
        if (!Mini()->IsWindowVisible())
            return;
        PointerClickMiddle(&Mini()->m_buttonRestore);
        ASSERT_TRUE(PumpUntil([&] { return m_frame->IsWindowVisible() != FALSE; }, 5000));
        PumpFor(500);
    }
};

// | step                                                   | expected                                          |
// |--------------------------------------------------------|---------------------------------------------------|
// | F4, "0.0"; mini mode (or minimise and restore)         | the ticket active over the mini window, "0.0"     |
// |                                                        | with the caret after it, nothing selected         |
// | "6", Enter                                             | 0.06 on the platform (it bought 6 lots)           |
// | mini mode: F4 in it, "0.0", its restore button, "7"    | the ticket's 0.07, not the keyboard wizard; 0.07  |
TEST_F(DesktopComingBackOnX, ATicketKeepsItsHalfTypedFigureAndTheKeysWhileTheMainWindowGoesAndComesBack) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    int digit = 5;
    for (const MoveCase& c : kMoves) {
        SCOPED_TRACE(c.what);
        const std::size_t before = Record().OpenPositions().size();
        ASSERT_NO_FATAL_FAILURE(LookAtTheChart());
        Keys("F4");
        CDlgOdd* ticket = controller->m_pDlgOdd;
        ASSERT_TRUE(
            PumpUntil([&] { return ticket && ticket->IsWindowVisible() && CWnd::GetActiveWindow() == ticket; }, 5000))
            << "F4 opened no ticket";
        PumpFor(200);
        TypeKeys("0.0");
        ASSERT_NO_FATAL_FAILURE(MakeTheMove(c));
        ExpectTheBoxAsLeft(ticket, ticket->m_editLots, "0.0");
        ExpectAboveTheMiniWindow(ticket);
        ++digit;
        TypeKeys(std::to_string(digit));
        ASSERT_EQ(Text(ticket->m_editLots), "0.0" + std::to_string(digit)) << "the figure was replaced";
        Capture(ticket->m_hWnd, "coming-back-ticket-" + std::to_string(&c - kMoves));
        Keys("Return");
        ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == before + 1; }, 20000)) << "no position";
        EXPECT_NEAR(Record().OpenPositions().back().volume, digit / 100.0, 1e-9);
        PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 5000);
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
        if (c.move != Move::MiniMode)
            continue;
        // Back from the mini window with a figure half typed in its ticket.
        CDlgOdd* fromMini = TicketFromF4();
        ASSERT_NE(fromMini, nullptr);
        TypeKeys("0.0");
        ASSERT_NO_FATAL_FAILURE(LeaveMiniMode());
        ExpectTheBoxAsLeft(fromMini, fromMini->m_editLots, "0.0");
        TypeKeys("7");
        CDLGKeyAngel* wizard = CDLGKeyAngel::GetHost();
        EXPECT_FALSE(wizard && wizard->IsWindowVisible()) << "the keys went into the keyboard wizard";
        ASSERT_EQ(Text(fromMini->m_editLots), "0.07");
        Keys("Return");
        ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == before + 2; }, 20000)) << "no position";
        EXPECT_NEAR(Record().OpenPositions().back().volume, 0.07, 1e-9);
        PumpUntil([&] { return fromMini->m_nState == TICKET_STATE_RESULT; }, 5000);
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !fromMini->IsWindowVisible(); }, 5000));
    }
}

// | step                                                   | expected                                          |
// |--------------------------------------------------------|---------------------------------------------------|
// | the close window of a 0.10 position, "0.0"; the move   | active over the mini window, "0.0" as left        |
// | a click on the mini window's face, then on the close   | the close window stays above the mini window, and |
// | window's caption                                       | the caption click gives it the keys as left       |
// | "1", Enter                                             | 0.01 closed: the platform holds 0.09 (then 0.08)  |
TEST_F(DesktopComingBackOnX, TheCloseWindowKeepsItsHalfTypedFigureAndStaysAboveTheMiniWindow) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    const long long id = Buy("0.10");
    ASSERT_NE(id, 0);
    double held = 0.10;
    for (const MoveCase& c : kMoves) {
        SCOPED_TRACE(c.what);
        CDlgPingCang* close = OpenCloseWindow(id);
        ASSERT_NE(close, nullptr);
        TypeKeys("0.0");
        ASSERT_NO_FATAL_FAILURE(MakeTheMove(c));
        ExpectTheBoxAsLeft(close, close->m_editLots, "0.0");
        ExpectAboveTheMiniWindow(close);
        if (Mini()->IsWindowVisible()) {
            // A point of the mini window's quote list that the close window does not cover.
            CRect mini, over;
            Mini()->m_gridQuote.GetWindowRect(&mini);
            mini.DeflateRect(10, 10);
            close->GetWindowRect(&over);
            CPoint face(-1, -1);
            for (const CPoint at :
                 {mini.TopLeft(), CPoint(mini.right, mini.top), CPoint(mini.left, mini.bottom), mini.BottomRight()})
                if (!over.PtInRect(at))
                    face = at;
            ASSERT_NE(face.x, -1) << "the close window covers the mini window";
            Mini()->ScreenToClient(&face);
            PointerClick(Mini(), face);
            ASSERT_EQ(CWnd::GetActiveWindow(), Mini());
            ExpectAboveTheMiniWindow(close);
            CRect rc;
            close->GetClientRect(&rc);
            PointerClick(close, CPoint(rc.Width() / 2, 10));
            ExpectTheBoxAsLeft(close, close->m_editLots, "0.0");
        }
        TypeKeys("1");
        ASSERT_EQ(Text(close->m_editLots), "0.01") << "the figure was replaced";
        Keys("Return");
        held = std::round((held - 0.01) * 100) / 100;
        EXPECT_TRUE(PumpUntil([&] { return Holds({held}); }, 20000)) << "the platform holds " << Held();
        PumpUntil([&] { return close->m_nState == TICKET_STATE_RESULT; }, 5000);
        PumpFor(300);
        if (close->m_buttonCancel.IsWindowVisible())
            PointerClickMiddle(&close->m_buttonCancel);
        else
            Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !close->IsWindowVisible(); }, 5000));
        ASSERT_NO_FATAL_FAILURE(LeaveMiniMode());
    }
}

// | step                                                   | expected                                          |
// |--------------------------------------------------------|---------------------------------------------------|
// | the stop window from the stop-loss cell, "0.0"; the    | active, "0.0" with the caret after it, nothing    |
// | move                                                   | selected (the box's focus coming back emptied a   |
// |                                                        | figure that reads as zero)                        |
// | BackSpace three times, the level, Enter                | the platform holds that stop-loss                 |
TEST_F(DesktopComingBackOnX, TheStopWindowKeepsAHalfTypedFigureThatReadsAsZero) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    const long long id = Buy("0.01");
    ASSERT_NE(id, 0);
    int level = 2620;
    for (const MoveCase& c : kMoves) {
        SCOPED_TRACE(c.what);
        CDlgSettingStopLoseWin* stops = OpenStops(id, IndentColumns::POS_STOPLOSS);
        ASSERT_NE(stops, nullptr) << "the stop window did not come";
        ASSERT_EQ(CWnd::GetFocus(), &stops->m_editStopLoss);
        TypeKeys("0.0");
        ASSERT_EQ(Text(stops->m_editStopLoss), "0.0");
        ASSERT_NO_FATAL_FAILURE(MakeTheMove(c));
        ExpectTheBoxAsLeft(stops, stops->m_editStopLoss, "0.0");
        ExpectAboveTheMiniWindow(stops);
        Keys("BackSpace BackSpace BackSpace");
        level -= 10;
        TypeKeys(std::to_string(level));
        ASSERT_EQ(Text(stops->m_editStopLoss), std::to_string(level));
        Keys("Return");
        EXPECT_TRUE(PumpUntil(
            [&] {
                const std::vector<trader_on_x::StoredPosition> open = Record().OpenPositions();
                return open.size() == 1 && std::abs(open[0].stopLoss - level) < 1e-9;
            },
            20000))
            << "the platform's stop-loss is " << Record().OpenPositions()[0].stopLoss;
        PumpUntil([&] { return stops->m_nState == TICKET_STATE_RESULT; }, 5000);
        if (stops->IsWindowVisible())
            Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !stops->IsWindowVisible(); }, 5000));
        ASSERT_NO_FATAL_FAILURE(LeaveMiniMode());
    }
}

} // namespace mini_mode_on_x
