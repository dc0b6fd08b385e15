// The desktop's pop-up rules on the program's own windows, with the X server's own pointer and keyboard (xdotool) on
// an X server of the test's own, against a tessera-server of the test's own: an open drop-down list owns Esc, Enter
// and the arrows (the order ticket's product and validity lists, the login window's account list), and a window
// that is not shown never holds the keys nor sends. Every send is checked against the platform's own records.

#include <gtest/gtest.h>

#include <string>

#include "frame/MainFrame.h"
#include "frame/QDStatusBar.h"
#include "login/DlgLogin.h"
#include "platform/wnd/ShownPixels.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/SkinnedBoxClicker.h"
#include "support/TraderOnX.h"
#include "support/XDisplay.h"
#include "support/XKeys.h"
#include "trade/tickets/DlgOdd.h"
#include "trading/BullionTraderDlg.h"
#include "ui/skin/NewComboBox.h"

namespace popup_rules_on_x {

using xkeys::Keys;
using xkeys::PointerClick;
using xkeys::Text;
using xkeys::TypeKeys;

// A click of the pointer on a drop-down box's arrow; true once its list shows.
bool OpenList(CComboBox& box) {
    CRect rc;
    box.GetClientRect(&rc);
    PointerClick(&box, CPoint(rc.right - 6, rc.CenterPoint().y));
    return PumpUntil([&] { return box.GetDroppedState() != FALSE; }, 5000);
}

// Whether the focus is in the window (the window itself or one of its controls).
bool KeysIn(CWnd* top) {
    CWnd* focus = CWnd::GetFocus();
    return focus && focus->GetTopLevelParent() == top;
}

class DesktopPopupRulesOnX : public trader_on_x::TraderOnXFixture {
protected:
    // F4 opens the ticket without a click (the keys are with the main window); closed again by Esc.
    void ExpectF4OpensTheTicket() {
        Keys("F4");
        CDlgOdd* ticket = controller->m_pDlgOdd;
        ASSERT_TRUE(PumpUntil([&] { return ticket && ticket->IsWindowVisible(); }, 5000)) << "F4 opened no ticket";
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
    }
};

// A click on gold's price opens the ticket, "0.05" typed into its lots, a click on its product list, Esc: the list
// closes and nothing else does; the ticket stays shown and active with the keys, nothing was sent, and what is typed
// next goes into its boxes. Enter then is the ticket's own Enter: it sends what the ticket shows, the 0.05 the trader
// sees. On the pending page the validity list: Esc closes it alone, Up and Enter choose an entry and close it, and
// nothing is sent. A list open, Esc, Esc (the ticket closes) and a click on the main window: the keys typed then never
// reach the hidden ticket, and F4 opens a ticket.
TEST_F(DesktopPopupRulesOnX, EscOnAnOpenListOfTheTicketClosesTheListAloneAndTheHiddenTicketNeverSends) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());

    CDlgOdd* ticket = OpenTicketFromQuoteList();
    ASSERT_NE(ticket, nullptr);
    ASSERT_EQ(CWnd::GetFocus(), &ticket->m_editLots);
    TypeKeys("0.05");
    ASSERT_EQ(Text(ticket->m_editLots), "0.05");
    ASSERT_TRUE(OpenList(ticket->m_comboProduct)) << "the product list did not open";
    const int product = ticket->m_comboProduct.GetCurSel();
    Keys("Escape");
    PumpFor(500);
    EXPECT_FALSE(ticket->m_comboProduct.GetDroppedState()) << "the list stayed open";
    EXPECT_TRUE(ticket->IsWindowVisible()) << "Esc on the open list hid the ticket";
    EXPECT_EQ(CWnd::GetActiveWindow(), ticket);
    EXPECT_TRUE(KeysIn(ticket)) << "the keys left the ticket";
    EXPECT_EQ(ticket->m_comboProduct.GetCurSel(), product);
    EXPECT_TRUE(Record().OpenPositions().empty()) << "Esc on the list sent an order";
    EXPECT_EQ(Text(ticket->m_editLots), "0.05");
    // What is typed next goes into the ticket's boxes: a click at the end of the lots, "1", Backspace.
    CRect lotsBox;
    ticket->m_editLots.GetClientRect(&lotsBox);
    PointerClick(&ticket->m_editLots, CPoint(lotsBox.right - 4, lotsBox.CenterPoint().y));
    TypeKeys("1");
    EXPECT_EQ(Text(ticket->m_editLots), "0.051") << "the keys typed after the list closed went elsewhere";
    Keys("BackSpace");
    ASSERT_EQ(Text(ticket->m_editLots), "0.05");

    // Enter on the ticket shown: its own send of what it shows.
    Keys("Return");
    ASSERT_TRUE(PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 20000)) << "no answer came";
    ASSERT_TRUE(ticket->m_bSuccess) << "refused with " << ticket->m_nResult;
    ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == 1; }, 10000));
    EXPECT_NEAR(Record().OpenPositions()[0].volume, 0.05, 1e-9);
    EXPECT_TRUE(ticket->IsWindowVisible()) << "the result page does not show";
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));

    // The pending page's validity list.
    ticket = OpenTicketFromQuoteList();
    ASSERT_NE(ticket, nullptr);
    PointerClick(ticket, CPoint(130, 15));
    ASSERT_EQ(ticket->m_nOrderType, 1) << "the pending page did not open";
    ASSERT_TRUE(ticket->m_comboValidity.IsWindowVisible());
    const int validity = ticket->m_comboValidity.GetCurSel();
    ASSERT_GT(validity, 0);
    ASSERT_TRUE(OpenList(ticket->m_comboValidity)) << "the validity list did not open";
    Keys("Escape");
    PumpFor(500);
    EXPECT_FALSE(ticket->m_comboValidity.GetDroppedState());
    EXPECT_TRUE(ticket->IsWindowVisible()) << "Esc on the validity list hid the ticket";
    EXPECT_EQ(CWnd::GetActiveWindow(), ticket);
    EXPECT_TRUE(KeysIn(ticket));
    EXPECT_EQ(ticket->m_comboValidity.GetCurSel(), validity);
    ASSERT_TRUE(OpenList(ticket->m_comboValidity));
    Keys("Up");
    Keys("Return");
    PumpFor(500);
    EXPECT_FALSE(ticket->m_comboValidity.GetDroppedState()) << "Enter left the list open";
    EXPECT_EQ(ticket->m_comboValidity.GetCurSel(), validity - 1) << "Up and Enter chose no other entry";
    EXPECT_TRUE(ticket->IsWindowVisible());
    EXPECT_EQ(ticket->m_nState, TICKET_STATE_INPUT) << "Enter in the list asked the ticket to send";
    EXPECT_TRUE(Record().PendingOrders().empty()) << "Enter in the list sent an order";

    // A list open, Esc, Esc: the ticket closes; what is typed then stays out of it; a click on the main window, F4.
    ASSERT_TRUE(OpenList(ticket->m_comboValidity));
    Keys("Escape");
    PumpFor(300);
    ASSERT_TRUE(ticket->IsWindowVisible());
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000)) << "Esc did not close the ticket";
    EXPECT_FALSE(KeysIn(ticket)) << "the hidden ticket holds the keys";
    const std::string lots = Text(ticket->m_editLots);
    TypeKeys("7");
    Keys("Return");
    PumpFor(500);
    EXPECT_EQ(Text(ticket->m_editLots), lots) << "the keys went into the hidden ticket";
    EXPECT_EQ(Record().OpenPositions().size(), 1u) << "a key typed after the ticket closed sent an order";
    EXPECT_TRUE(Record().PendingOrders().empty());
    Keys("Escape"); // whatever the keys opened in the main window (its keyboard wizard)
    PumpFor(300);
    LookAtTheChart();
    ASSERT_NO_FATAL_FAILURE(ExpectF4OpensTheTicket());
    EXPECT_EQ(Record().OpenPositions().size(), 1u);
}

// The ticket's product list open, "0.05" in its lots, when the trade connection drops: the ticket closes with its
// list, a box says why, and once it is closed the hidden ticket holds no keys: what is typed then ("7", Enter) never
// reaches it and sends nothing; F4 opens a ticket without a click once the session is back.
TEST_F(DesktopPopupRulesOnX, ATicketClosedWithItsListOpenHoldsNoKeysAndSendsNothing) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    CDlgOdd* ticket = OpenTicketFromQuoteList();
    ASSERT_NE(ticket, nullptr);
    TypeKeys("0.05");
    ASSERT_EQ(Text(ticket->m_editLots), "0.05");
    ASSERT_TRUE(OpenList(ticket->m_comboProduct)) << "the product list did not open";
    {
        SkinnedBoxClicker boxes;
        ASSERT_TRUE(m_server.Hook("trade_drop", Json::Value(Json::objectValue))["ok"].asBool());
        ASSERT_TRUE(PumpUntil([&] { return !boxes.texts.empty(); }, 15000)) << "the trader was told nothing";
        PumpFor(500);
    }
    EXPECT_FALSE(ticket->IsWindowVisible());
    EXPECT_FALSE(ticket->m_comboProduct.GetDroppedState()) << "the hidden ticket's list stayed open";
    EXPECT_FALSE(KeysIn(ticket)) << "the hidden ticket holds the keys";
    TypeKeys("7");
    Keys("Return");
    PumpFor(500);
    EXPECT_EQ(Text(ticket->m_editLots), "0.05") << "the keys went into the hidden ticket";
    ASSERT_TRUE(PumpUntil([&] { return controller->IsTradeLoggedIn(); }, 60000)) << "the session did not come back";
    PumpFor(500);
    EXPECT_TRUE(Record().OpenPositions().empty()) << "the hidden ticket sent an order";
    Keys("Escape"); // whatever the keys opened in the main window (its keyboard wizard)
    ASSERT_NO_FATAL_FAILURE(ExpectF4OpensTheTicket());
    EXPECT_TRUE(Record().OpenPositions().empty());
}

// | the status bar's time-zone list (it opens over its own box) | then                                          |
// |--------------------------------------------------------------|-----------------------------------------------|
// | opened by a click on its arrow, closed by Esc or by a click  | the list closes alone: the zone as it was, the |
// | on the main window beside it                                 | main window active, the X server's keys on it  |
// | F4, "0.03", Enter                                            | the ticket active with the X server's keys; it |
// |                                                              | reads 0.03 and buys 0.03                       |
// The box keeps the keys once its list has closed, and F4 is the program's key: it opened the ticket, then went on to
// the box, which opened its list in the main window left behind, and the keys typed next went nowhere.
TEST_F(DesktopPopupRulesOnX, F4AfterTheTimeZoneListClosedOpensTheTicketWithTheKeys) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    xdisplay::XConnection x;
    ASSERT_TRUE(x.Ok());
    auto xKeysIn = [&](CWnd* top) {
        return PumpUntil(
            [&] { return x.TopOf(x.InputFocus()) == x.TopOf(static_cast<std::uint32_t>(DesktopWindowId(top->m_hWnd))); },
            3000);
    };
    CTradeComboboxEx& zones = m_frame->GetStatusBar().GetZoneBox();
    const std::string zone = Text(zones);
    for (const bool byEsc : {true, false}) {
        SCOPED_TRACE(byEsc ? "the list closed by Esc" : "the list closed by a click beside it");
        ASSERT_TRUE(OpenList(zones)) << "the time-zone list did not open";
        if (byEsc)
            Keys("Escape");
        else
            PointerClick(m_frame, CPoint(8, 8));
        PumpFor(500);
        EXPECT_FALSE(zones.GetDroppedState()) << "the list stayed open";
        EXPECT_EQ(Text(zones), zone) << "the list's closing chose a zone";
        EXPECT_EQ(CWnd::GetActiveWindow(), m_frame);
        EXPECT_TRUE(xKeysIn(m_frame)) << "the X server gives the keys to another window than the main window";

        Keys("F4");
        CDlgOdd* ticket = controller->m_pDlgOdd;
        ASSERT_TRUE(PumpUntil([&] { return ticket && ticket->IsWindowVisible(); }, 5000)) << "F4 opened no ticket";
        PumpFor(300);
        EXPECT_FALSE(zones.GetDroppedState()) << "F4 opened the time-zone list as well";
        EXPECT_EQ(CWnd::GetActiveWindow(), ticket) << "the ticket F4 opened is not the active window";
        EXPECT_TRUE(KeysIn(ticket)) << "the ticket F4 opened has not the keys";
        EXPECT_TRUE(xKeysIn(ticket)) << "the X server keeps the keys off the ticket F4 opened";
        TypeKeys("0.03");
        ASSERT_EQ(Text(ticket->m_editLots), "0.03") << "the keys typed went elsewhere than the ticket's lots";
        Keys("Return");
        ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == (byEsc ? 1u : 2u); }, 20000))
            << "nothing bought";
        EXPECT_NEAR(Record().OpenPositions().back().volume, 0.03, 1e-9);
        ASSERT_TRUE(PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 5000));
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
        ASSERT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == m_frame; }, 5000));
        PumpFor(300);
    }
}

class DesktopPopupRulesLoginOnX : public DemoLoginFixture {};

// The login window at the program's start, its account list open (two accounts remembered), Esc: the list closes and
// nothing else; the login window stays shown and active, the program goes on, and the keys typed next go into the
// account box.
TEST_F(DesktopPopupRulesLoginOnX, EscOnTheOpenAccountListClosesTheListAndTheProgramGoesOn) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    WriteFile("UserData/User.ini", "[account]\ncount=2\nname1=31000001\ncheck1=0\nlang1=0\nstyle1=0\n"
                                   "lasttime1=1772438400\nname2=31000002\ncheck2=0\nlang2=0\nstyle2=0\n"
                                   "lasttime2=1772438300\n");
    ASSERT_NE(StartTerminal(), nullptr) << "no login window";
    ASSERT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == m_login; }, 5000)) << "not active at the start";
    PumpFor(300);
    CNewComboBox* accounts = m_login->GetAccountBox();
    ASSERT_NE(accounts, nullptr);
    ASSERT_EQ(accounts->GetCount(), 2) << "the remembered accounts are not listed";
    ASSERT_TRUE(OpenList(*accounts)) << "the account list did not open";
    const int chosen = accounts->GetCurSel();
    Keys("Escape");
    PumpFor(1000);
    EXPECT_FALSE(accounts->GetDroppedState()) << "the list stayed open";
    ASSERT_TRUE(::IsWindow(m_frame->m_hWnd)) << "Esc on the open list ended the program";
    EXPECT_TRUE(m_login->IsWindowVisible()) << "Esc on the open list closed the login window";
    EXPECT_EQ(CWnd::GetActiveWindow(), m_login);
    EXPECT_TRUE(KeysIn(m_login));
    EXPECT_EQ(accounts->GetCurSel(), chosen);

    // The list again, Down and Enter: the second account chosen, no login started.
    ASSERT_TRUE(OpenList(*accounts));
    Keys("Down");
    Keys("Return");
    PumpFor(500);
    EXPECT_FALSE(accounts->GetDroppedState());
    EXPECT_EQ(Text(*accounts), "31000002") << "Down and Enter chose no other account";
    EXPECT_TRUE(m_login->IsWindowVisible());
    EXPECT_FALSE(m_login->IsBusy()) << "Enter in the list started a login";

    // The keys typed now go into the shown account box.
    Keys("ctrl+a");
    TypeKeys("31000001");
    EXPECT_EQ(Text(*accounts), "31000001");
}

} // namespace popup_rules_on_x
