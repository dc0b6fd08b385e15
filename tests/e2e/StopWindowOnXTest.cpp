// The stop window and the ticket as a trader works them, with the X server's own pointer and keyboard (xdotool) on an
// X server of the test's own, against a tessera-server of the test's own that holds gold at 2650.00: the box that
// takes the keys when the stop window opens from a position's cell, Enter on its result page, the ticket's points
// mode after 继续下单, and F4 in mini mode. Each step is checked against what the platform's records hold.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame/MainFrame.h"
#include "marketdata/Data.h"
#include "platform/dlg/MenuInternal.h"
#include "support/DemoLogin.h"
#include "support/Picture.h"
#include "support/Pump.h"
#include "support/SkinnedBoxClicker.h"
#include "support/Snapshot.h"
#include "support/TraderOnX.h"
#include "support/XDisplay.h"
#include "support/XKeys.h"
#include "textres/TextRes.h"
#include "trade/panes/DlgIndent.h"
#include "trade/panes/DlgMiniMode.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeModule.h"

namespace stop_window_on_x {

using namespace demo_login;
using xkeys::Keys;
using xkeys::PointerClick;
using xkeys::PointerClickMiddle;
using xkeys::Text;
using xkeys::TypeKeys;

using trader_on_x::StoredPosition;

constexpr UINT kStopsCommand = 1381; // the positions menu's 设置止损止盈

// The window with the focus, as a failure names it.
std::string FocusName() {
    CWnd* focus = CWnd::GetFocus();
    if (!focus)
        return "no focus";
    CWnd* top = focus->GetTopLevelParent();
    return "the focus in control " + std::to_string(focus->GetDlgCtrlID()) + " of \"" + (top ? Text(*top) : "") + "\"";
}

class DesktopStopWindowOnX : public trader_on_x::TraderOnXFixture {
protected:
    // A position bought through the ticket: the lots typed into its lots box (which has the keys when it opens), a
    // stop-loss put into its stop box when given, Enter; the ticket closed by Esc. The position's id.
    long long Buy(const std::string& lots, const std::string& stopLoss = "") {
        const std::size_t before = Record().OpenPositions().size();
        CDlgOdd* ticket = OpenTicketFromQuoteList();
        EXPECT_NE(ticket, nullptr);
        if (!ticket)
            return 0;
        EXPECT_EQ(CWnd::GetFocus(), &ticket->m_editLots) << FocusName();
        TypeKeys(lots);
        if (!stopLoss.empty()) {
            if (!ticket->m_bExpanded)
                PointerClickMiddle(&ticket->m_buttonMore);
            ClickAndType(&ticket->m_editStopLoss, stopLoss);
        }
        Keys("Return");
        EXPECT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == before + 1; }, 20000))
            << "no position came";
        Keys("Escape");
        EXPECT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
        return Record().OpenPositions().size() == before + 1 ? Record().OpenPositions().back().id : 0;
    }
    // A click into the box at the end of its text, what it holds taken away with the keyboard, the text typed.
    static void ClickAndType(CWnd* box, const std::string& text) {
        CRect rc;
        box->GetClientRect(&rc);
        PointerClick(box, CPoint(rc.right - 4, rc.CenterPoint().y));
        Keys("End");
        Keys("--repeat 14 BackSpace");
        TypeKeys(text);
    }
    StoredPosition Held(long long id) const {
        for (const StoredPosition& p : Record().OpenPositions())
            if (p.id == id)
                return p;
        return {};
    }
    CDlgOdd* TicketShown() {
        CDlgOdd* ticket = controller->m_pDlgOdd;
        return ticket && PumpUntil([&] { return ticket->IsWindowVisible() != FALSE; }, 5000) ? ticket : nullptr;
    }
};

// The recipe: a position without stops, its stop window from the stop-loss cell, the stop set by the down
// arrow (its default, the nearest allowed price) and Enter; on the result page Enter, F4 and Esc. Opened again from
// the take-profit cell, the keys are in the take-profit box: "2712" and Enter, and the platform holds the take-profit
// 2712 beside the stop the arrow set.
TEST_F(DesktopStopWindowOnX, AfterAnArrowSetStopTheTakeProfitCellTakesTheTypedLevel) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    const long long id = Buy("0.01");
    ASSERT_NE(id, 0);

    CDlgSettingStopLoseWin* stops = OpenStops(id, IndentColumns::POS_STOPLOSS);
    ASSERT_NE(stops, nullptr) << "no stop window came";
    PointerClick(stops, stops->m_rcArrows[1].CenterPoint()); // the stop-loss's down arrow
    ASSERT_TRUE(stops->m_chkStopLoss.m_bChecked) << "the arrow set no stop";
    const double arrowStop = stops->m_editStopLoss.GetValue();
    ASSERT_GT(arrowStop, 2600);
    ASSERT_LT(arrowStop, 2650);
    Keys("Return");
    ASSERT_TRUE(PumpUntil([&] { return stops->m_nState == TICKET_STATE_RESULT; }, 20000)) << "no answer came";
    ASSERT_EQ(stops->m_nResult, 0);
    EXPECT_NEAR(Held(id).stopLoss, arrowStop, 1e-9);

    // The result page answered: Enter closes it as its 确定 does, F4 then opens a ticket, Esc closes that.
    Keys("Return");
    EXPECT_TRUE(PumpUntil([&] { return !stops->IsWindowVisible(); }, 5000)) << "Enter left the result page open";
    Keys("F4");
    PumpFor(300);
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !stops->IsWindowVisible(); }, 5000));
    if (CDlgOdd* ticket = controller->m_pDlgOdd) {
        ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
    }

    stops = OpenStops(id, IndentColumns::POS_TAKEPROFIT);
    ASSERT_NE(stops, nullptr) << "no stop window came the second time";
    EXPECT_EQ(CWnd::GetFocus(), &stops->m_editTakeProfit) << FocusName();
    TypeKeys("2712");
    EXPECT_EQ(Text(stops->m_editTakeProfit), "2712");
    SkinnedBoxClicker refusals;
    Keys("Return");
    EXPECT_TRUE(PumpUntil([&] { return std::fabs(Held(id).takeProfit - 2712) < 1e-9; }, 20000))
        << "the platform holds the take-profit " << Held(id).takeProfit
        << (refusals.texts.empty() ? std::string() : ", refused: " + CStringToUtf8(refusals.texts[0]));
    EXPECT_NEAR(Held(id).stopLoss, arrowStop, 1e-9) << "the stop-loss changed";
    PumpUntil([&] { return stops->m_nState == TICKET_STATE_RESULT; }, 5000);
    Keys("Escape");
}

// A position with only a stop-loss: its stop window opened from the take-profit cell gives the keys to the
// take-profit box (switched on with its default, as a click on its switch does). "2712" typed at once and Enter:
// the platform holds the take-profit 2712 and the stop-loss as it was.
TEST_F(DesktopStopWindowOnX, TheTakeProfitCellGivesTheKeysToTheTakeProfitBox) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    const long long id = Buy("0.01", "2600");
    ASSERT_NE(id, 0);
    ASSERT_NEAR(Held(id).stopLoss, 2600, 1e-9);
    ASSERT_NEAR(Held(id).takeProfit, 0, 1e-9);

    CDlgSettingStopLoseWin* stops = OpenStops(id, IndentColumns::POS_TAKEPROFIT);
    ASSERT_NE(stops, nullptr) << "no stop window came";
    EXPECT_EQ(CWnd::GetFocus(), &stops->m_editTakeProfit) << FocusName();
    EXPECT_TRUE(stops->m_chkTakeProfit.m_bChecked);
    TypeKeys("2712");
    EXPECT_EQ(Text(stops->m_editTakeProfit), "2712");
    EXPECT_EQ(Text(stops->m_editStopLoss), "2600.00");
    SkinnedBoxClicker refusals;
    Keys("Return");
    EXPECT_TRUE(PumpUntil([&] { return std::fabs(Held(id).takeProfit - 2712) < 1e-9; }, 20000))
        << "the platform holds the take-profit " << Held(id).takeProfit
        << (refusals.texts.empty() ? std::string() : ", refused: " + CStringToUtf8(refusals.texts[0]));
    EXPECT_NEAR(Held(id).stopLoss, 2600, 1e-9) << "the stop-loss changed";
    PumpUntil([&] { return stops->m_nState == TICKET_STATE_RESULT; }, 5000);
    Keys("Escape");
}

// A result page takes the keys whatever had them before the send: the stop window opened from the stop-loss cell,
// then a click on the take-profit switch (the switch has the keys) or on the stop-loss's down arrow, Enter; the
// platform holds the levels the window showed. On 止損止盈設置成功 the key closes the page, and F4 right after it
// opens the ticket.
//
// | before the send                 | on the result page    |
// |---------------------------------|-----------------------|
// | a click on the take-profit switch | Enter, Esc, Space   |
// | a click on the stop-loss's down arrow | Enter, Esc, Space |
TEST_F(DesktopStopWindowOnX, TheStopResultPageTakesItsKeysAfterASwitchOrAnArrowHadThem) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    const long long id = Buy("0.01");
    ASSERT_NE(id, 0);
    for (const bool bySwitch : {true, false}) {
        for (const char* key : {"Return", "Escape", "space"}) {
            SCOPED_TRACE(std::string(bySwitch ? "the take-profit switch, " : "the down arrow, ") + key);
            CDlgSettingStopLoseWin* stops = OpenStops(id, IndentColumns::POS_STOPLOSS);
            ASSERT_NE(stops, nullptr) << "no stop window came";
            if (bySwitch)
                PointerClickMiddle(&stops->m_chkTakeProfit);
            else
                PointerClick(stops, stops->m_rcArrows[1].CenterPoint());
            const double loss = stops->m_chkStopLoss.m_bChecked ? stops->m_editStopLoss.GetValue() : 0;
            const double profit = stops->m_chkTakeProfit.m_bChecked ? stops->m_editTakeProfit.GetValue() : 0;
            const StoredPosition before = Held(id);
            ASSERT_FALSE(std::fabs(before.stopLoss - loss) < 1e-9 && std::fabs(before.takeProfit - profit) < 1e-9)
                << "the click changed nothing to send";
            Keys("Return");
            ASSERT_TRUE(PumpUntil([&] { return stops->m_nState == TICKET_STATE_RESULT; }, 20000)) << "no answer came";
            ASSERT_EQ(stops->m_nResult, 0);
            EXPECT_NEAR(Held(id).stopLoss, loss, 1e-9);
            EXPECT_NEAR(Held(id).takeProfit, profit, 1e-9);
            Keys(key);
            ASSERT_TRUE(PumpUntil([&] { return !stops->IsWindowVisible(); }, 5000))
                << "the result page took no key, " << FocusName();
            Keys("F4");
            CDlgOdd* ticket = TicketShown();
            ASSERT_NE(ticket, nullptr) << "F4 after the result page opened no ticket";
            Keys("Escape");
            ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
        }
    }
}

// The ticket's result page the same way: a click on the take-profit switch (the ticket's stops shown by 更多) or on
// the lots' up arrow before Enter; the platform holds the lots and the take-profit the ticket showed. On the result
// page Enter, Esc or Space closes it, and F4 right after opens the ticket again.
TEST_F(DesktopStopWindowOnX, TheTicketsResultPageTakesItsKeysAfterASwitchOrAnArrowHadThem) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    for (const bool bySwitch : {true, false}) {
        for (const char* key : {"Return", "Escape", "space"}) {
            SCOPED_TRACE(std::string(bySwitch ? "the take-profit switch, " : "the lots' up arrow, ") + key);
            CDlgOdd* ticket = OpenTicketFromQuoteList();
            ASSERT_NE(ticket, nullptr);
            TypeKeys("0.01");
            if (bySwitch) {
                if (!ticket->m_bExpanded)
                    PointerClickMiddle(&ticket->m_buttonMore);
                ASSERT_TRUE(ticket->m_bExpanded);
                if (ticket->m_chkTakeProfit.m_bChecked) // left on by the case before: a click switches it on again
                    PointerClickMiddle(&ticket->m_chkTakeProfit);
                PointerClickMiddle(&ticket->m_chkTakeProfit);
                ASSERT_TRUE(ticket->m_chkTakeProfit.m_bChecked);
            } else {
                CRect lots;
                ticket->m_editLots.GetWindowRect(&lots);
                CPoint up(lots.right + 6, lots.top + 5); // the up arrow at the box's right edge
                ticket->ScreenToClient(&up);
                PointerClick(ticket, up);
                EXPECT_EQ(Text(ticket->m_editLots), "0.02") << "the arrow did not step the lots";
            }
            const double lots = ticket->m_editLots.GetValue();
            const double profit = ticket->m_chkTakeProfit.m_bChecked ? ticket->m_editTakeProfit.GetValue() : 0;
            const std::size_t before = Record().OpenPositions().size();
            Keys("Return");
            ASSERT_TRUE(PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 20000)) << "no answer came";
            ASSERT_TRUE(ticket->m_bSuccess) << "refused with " << ticket->m_nResult;
            ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == before + 1; }, 10000));
            EXPECT_NEAR(Record().OpenPositions().back().volume, lots, 1e-9);
            EXPECT_NEAR(Record().OpenPositions().back().takeProfit, profit, 1e-9);
            Keys(key);
            ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000))
                << "the result page took no key, " << FocusName();
            Keys("F4");
            ASSERT_NE(TicketShown(), nullptr) << "F4 after the result page opened no ticket";
            Keys("Escape");
            ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
        }
    }
}

// The stop window opened from the take-profit cell (switched on with its default, which shows its profit): a figure
// the window would refuse shows no profit, on the screen too, and the take-profit box emptied is refused as holding
// no number, not with the band's words; the platform's levels stay as they were.
//
// | take-profit typed                   | profit shown |
// |-------------------------------------|--------------|
// | "2712" typed after the default      | ---          |
// | "-0.1", "0.50.01"                   | ---          |
// | "2712"                              | a figure     |
// | "" and Enter                        | --- ; refused: the box holds no number |
TEST_F(DesktopStopWindowOnX, ARefusedTakeProfitShowsNoProfitAndAnEmptyOneHoldsNoNumber) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    const long long id = Buy("0.01", "2600");
    ASSERT_NE(id, 0);
    const StoredPosition before = Held(id);
    CDlgSettingStopLoseWin* stops = OpenStops(id, IndentColumns::POS_TAKEPROFIT);
    ASSERT_NE(stops, nullptr) << "no stop window came";
    ASSERT_EQ(CWnd::GetFocus(), &stops->m_editTakeProfit) << FocusName();
    ASSERT_NE(stops->m_strTakeProfitProfit, CString(u"---")) << "the default level shows no profit";
    const std::string preset = Text(stops->m_editTakeProfit);
    const struct {
        const char* keys; // typed after the End key, or after Ctrl+A when replacing
        bool replace;
        bool figure;
    } typed[] = {{"2712", false, false}, {"-0.1", true, false}, {"0.50.01", true, false}, {"2712", true, true}};
    Picture dashes; // the profit row showing "---"
    for (const auto& t : typed) {
        SCOPED_TRACE(t.keys);
        Keys(t.replace ? "ctrl+a" : "End");
        TypeKeys(std::string("-- ") + t.keys); // "--": a leading minus is a key, not an option of xdotool
        EXPECT_EQ(Text(stops->m_editTakeProfit), t.replace ? std::string(t.keys) : preset + t.keys);
        PumpFor(100);
        // The profit row as the X server shows it: "---" alike for every refused figure, a figure otherwise.
        CRect row(135, 131, 335, 151);
        stops->ClientToScreen(&row);
        xdisplay::XConnection x;
        ASSERT_TRUE(x.Ok());
        Picture screen = x.Screen(row);
        for (std::uint32_t& pixel : screen.pixels)
            pixel |= 0xFF000000u; // the screen's pixels carry no alpha
        SaveSnapshot(std::string("stop-window-profit-") + (t.figure ? "figure" : "none"), screen.width, screen.height,
                     screen.pixels.data(), screen.width * 4);
        if (!t.figure && dashes.pixels.empty())
            dashes = screen;
        else if (!t.figure)
            EXPECT_TRUE(screen.pixels == dashes.pixels) << "the screen shows a profit for a refused figure";
        else
            EXPECT_FALSE(screen.pixels == dashes.pixels) << "the screen shows no profit for a figure taken";
        if (t.figure) {
            EXPECT_NE(stops->m_strTakeProfitProfit, CString(u"---"));
            EXPECT_GT(stops->m_dTakeProfitProfit, 0);
        } else {
            EXPECT_EQ(stops->m_strTakeProfitProfit, CString(u"---"));
            EXPECT_EQ(stops->m_dTakeProfitProfit, 0);
        }
    }
    Keys("ctrl+a");
    Keys("BackSpace");
    ASSERT_EQ(Text(stops->m_editTakeProfit), "");
    EXPECT_EQ(stops->m_strTakeProfitProfit, CString(u"---"));
    SkinnedBoxClicker refusals;
    Keys("Return");
    ASSERT_TRUE(PumpUntil([&] { return !refusals.texts.empty(); }, 5000)) << "an empty take-profit went out";
    CString noNumber;
    noNumber.Format(CTextRes::GetInstance()->LoadStringW(63630), CTextRes::GetInstance()->LoadStringW(46165));
    EXPECT_EQ(refusals.texts[0], noNumber) << CStringToUtf8(refusals.texts[0]);
    ASSERT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == stops; }, 5000));
    PumpFor(300);
    EXPECT_EQ(CWnd::GetFocus(), &stops->m_editTakeProfit) << FocusName();
    EXPECT_EQ(Held(id), before) << "the refusal changed the position";
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !stops->IsWindowVisible(); }, 5000));
}

// The stop window from the positions menu's 设置止损止盈 (a right-click of the X pointer on the row) of a position with
// no level set: the keys are on the stop-loss switch. Tab and Shift+Tab move them on and back; Space ticks the switch,
// which gives the keys to its box with its default level wholly selected, so "2610" typed replaces it; Esc sends
// nothing. Opened again, "2600" typed at once ticks the stop-loss and goes into its box; Enter and the platform holds
// the stop-loss 2600. Opened again (the stop-loss now set, no take-profit), the keys are in the stop-loss box; a click
// on the take-profit switch gives the keys to the take-profit box, "2712" typed replaces its default, and the platform
// holds both levels.
TEST_F(DesktopStopWindowOnX, TheStopWindowFromThePositionsMenuTakesTheKeysAtOnce) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    const long long id = Buy("0.01");
    ASSERT_NE(id, 0);
    CDlgSettingStopLoseWin* stops = controller->m_pDlgStopLoseWin;
    ASSERT_NE(stops, nullptr);
    const auto openFromTheMenu = [&] {
        ASSERT_NO_FATAL_FAILURE(ClickPositionCell(id, IndentColumns::POS_ID));
        CRect cell;
        ASSERT_TRUE(pane->m_gridChiCang.GetCellRect(PositionRowOf(id), IndentColumns::POS_ID, &cell));
        CPoint at = cell.CenterPoint();
        pane->m_gridChiCang.ClientToScreen(&at);
        MenuChooser chooser(kStopsCommand);
        ASSERT_TRUE(xdisplay::Xdotool(xdisplay::MoveTo(at) + " click 3"));
        ASSERT_TRUE(PumpUntil([&] { return chooser.chosen && !menuimpl::IsMenuOpen(); }, 5000))
            << "no menu with 设置止损止盈 came";
        ASSERT_TRUE(PumpUntil([&] { return stops->IsWindowVisible() && CWnd::GetActiveWindow() == stops; }, 5000))
            << "the stop window is not up and active";
        PumpFor(300);
    };
    ASSERT_NO_FATAL_FAILURE(openFromTheMenu());
    ASSERT_FALSE(stops->m_chkStopLoss.m_bChecked);
    ASSERT_FALSE(stops->m_chkTakeProfit.m_bChecked);
    EXPECT_EQ(CWnd::GetFocus(), &stops->m_chkStopLoss) << FocusName();
    Keys("Tab");
    EXPECT_EQ(CWnd::GetFocus(), &stops->m_chkTakeProfit) << "Tab did not move on, " << FocusName();
    Keys("shift+Tab");
    EXPECT_EQ(CWnd::GetFocus(), &stops->m_chkStopLoss) << "Shift+Tab did not go back, " << FocusName();
    Keys("space");
    ASSERT_TRUE(stops->m_chkStopLoss.m_bChecked) << "Space did not tick the stop-loss, " << FocusName();
    EXPECT_EQ(CWnd::GetFocus(), &stops->m_editStopLoss) << "the tick left the keys elsewhere, " << FocusName();
    EXPECT_GT(stops->m_editStopLoss.GetValue(), 2600) << "no default level: " << Text(stops->m_editStopLoss);
    TypeKeys("2610");
    EXPECT_EQ(Text(stops->m_editStopLoss), "2610") << "the figure typed joined the default level";
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !stops->IsWindowVisible(); }, 5000));
    PumpFor(500);
    ASSERT_NEAR(Held(id).stopLoss, 0, 1e-9) << "Esc set a level";

    // Opened again: a figure typed at once ticks the stop-loss and goes into its box.
    ASSERT_NO_FATAL_FAILURE(openFromTheMenu());
    ASSERT_FALSE(stops->m_chkStopLoss.m_bChecked);
    TypeKeys("2600");
    EXPECT_TRUE(stops->m_chkStopLoss.m_bChecked) << "the figure typed did not tick the stop-loss";
    EXPECT_EQ(Text(stops->m_editStopLoss), "2600") << "the keys typed at once went elsewhere, " << FocusName();
    SkinnedBoxClicker refusals;
    Keys("Return");
    EXPECT_TRUE(PumpUntil([&] { return std::fabs(Held(id).stopLoss - 2600) < 1e-9; }, 20000))
        << "the platform holds the stop-loss " << Held(id).stopLoss
        << (refusals.texts.empty() ? std::string() : ", refused: " + CStringToUtf8(refusals.texts[0]));
    EXPECT_NEAR(Held(id).takeProfit, 0, 1e-9);
    ASSERT_TRUE(PumpUntil([&] { return stops->m_nState == TICKET_STATE_RESULT; }, 5000));
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !stops->IsWindowVisible(); }, 5000));

    ASSERT_NO_FATAL_FAILURE(openFromTheMenu());
    EXPECT_EQ(CWnd::GetFocus(), &stops->m_editStopLoss) << FocusName();
    PointerClickMiddle(&stops->m_chkTakeProfit);
    ASSERT_TRUE(stops->m_chkTakeProfit.m_bChecked);
    EXPECT_EQ(CWnd::GetFocus(), &stops->m_editTakeProfit) << "the tick left the keys elsewhere, " << FocusName();
    TypeKeys("2712");
    EXPECT_EQ(Text(stops->m_editTakeProfit), "2712") << "the figure typed joined the default level";
    EXPECT_EQ(Text(stops->m_editStopLoss), "2600.00");
    Keys("Return");
    EXPECT_TRUE(PumpUntil([&] { return std::fabs(Held(id).takeProfit - 2712) < 1e-9; }, 20000))
        << "the platform holds the take-profit " << Held(id).takeProfit
        << (refusals.texts.empty() ? std::string() : ", refused: " + CStringToUtf8(refusals.texts[0]));
    EXPECT_NEAR(Held(id).stopLoss, 2600, 1e-9) << "the stop-loss changed";
    PumpUntil([&] { return stops->m_nState == TICKET_STATE_RESULT; }, 5000);
    Keys("Escape");
}

// With nPips=1 stored the ticket takes stops as points; after an order and 继续下单 it still does: "300" typed into
// the stop-loss box is held by the platform as the price 300 points (30.00) under the price the buy closes at.
TEST_F(DesktopStopWindowOnX, ThePointsModeStaysAfterANewOrder) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    WriteFile(std::string("UserData/") + kAccount + "/OrderInfo.ini", "[XAUUSD]\nnPips=1\nHands=0.01\n");
    CDlgOdd* ticket = OpenTicketFromQuoteList();
    ASSERT_NE(ticket, nullptr);
    ASSERT_TRUE(ticket->m_bSlTpByPoints) << "the stored points preference was not taken";
    const std::size_t before = Record().OpenPositions().size();
    Keys("Return");
    ASSERT_TRUE(PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 20000)) << "no answer came";
    ASSERT_TRUE(ticket->m_bSuccess) << "refused with " << ticket->m_nResult;
    ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == before + 1; }, 10000));

    PointerClickMiddle(&ticket->m_buttonSubmit); // 继续下单
    ASSERT_EQ(ticket->m_nState, TICKET_STATE_INPUT);
    EXPECT_TRUE(ticket->m_bSlTpByPoints) << "继续下单 left the points mode";
    EXPECT_TRUE(ticket->m_chkPoints.m_bChecked);
    if (!ticket->m_bExpanded)
        PointerClickMiddle(&ticket->m_buttonMore);
    ASSERT_TRUE(ticket->m_bExpanded);
    ClickAndType(&ticket->m_editStopLoss, "300");
    ASSERT_TRUE(ticket->m_chkStopLoss.m_bChecked);
    const double closesAt = ticket->m_quote.dSell;
    SkinnedBoxClicker refusals;
    Keys("Return");
    ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == before + 2; }, 20000))
        << "no second position"
        << (refusals.texts.empty() ? std::string() : ", refused: " + CStringToUtf8(refusals.texts[0]));
    // Within a tenth of a point: the quote the ticket holds is single precision.
    EXPECT_NEAR(Record().OpenPositions().back().stopLoss, closesAt - 30.00, 0.001);
    PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 5000);
    Keys("Escape");
}

// In the points mode a figure typed after a step replaces the stepped points: "300" typed into the stop-loss box, a
// click on its up arrow (301.0), "250" typed at once; the box reads 250, and the platform holds the stop-loss 250
// points (25.00) under the price the buy closes at.
TEST_F(DesktopStopWindowOnX, APointsFigureTypedAfterAStepReplacesTheSteppedPoints) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    WriteFile(std::string("UserData/") + kAccount + "/OrderInfo.ini", "[XAUUSD]\nnPips=1\nHands=0.01\n");
    CDlgOdd* ticket = OpenTicketFromQuoteList();
    ASSERT_NE(ticket, nullptr);
    ASSERT_TRUE(ticket->m_bSlTpByPoints) << "the stored points preference was not taken";
    if (!ticket->m_bExpanded)
        PointerClickMiddle(&ticket->m_buttonMore);
    ASSERT_TRUE(ticket->m_bExpanded);
    ClickAndType(&ticket->m_editStopLoss, "300");
    CRect box;
    ticket->m_editStopLoss.GetWindowRect(&box);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(CPoint(box.right + 6, box.top + 5))); // the up arrow
    ASSERT_TRUE(xdisplay::Xdotool(xdisplay::MoveTo(CPoint(1900, 1060))));
    PumpFor(200);
    EXPECT_DOUBLE_EQ(ticket->m_editStopLoss.GetValue(), 301) << "the arrow did not step the points";
    EXPECT_EQ(CWnd::GetFocus(), &ticket->m_editStopLoss) << FocusName();
    TypeKeys("250");
    EXPECT_EQ(Text(ticket->m_editStopLoss), "250") << "the figure typed joined the stepped points";
    const double closesAt = ticket->m_quote.dSell;
    const std::size_t before = Record().OpenPositions().size();
    SkinnedBoxClicker refusals;
    Keys("Return");
    ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == before + 1; }, 20000))
        << "nothing bought"
        << (refusals.texts.empty() ? std::string() : ", refused: " + CStringToUtf8(refusals.texts[0]));
    EXPECT_NEAR(Record().OpenPositions().back().stopLoss, closesAt - 25.00, 0.001);
    PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 5000);
    Keys("Escape");
}

// F4 in mini mode opens the ticket the main window's F4 opens: the same product, lots and points mode, the keys in
// its lots box; "0.02" and Enter buy 0.02.
TEST_F(DesktopStopWindowOnX, F4InMiniModeOpensTheMainWindowsTicket) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    auto* mini = dynamic_cast<CDlgMiniMode*>(TradeModule::GetInstance()->m_pMiniModeWnd);
    ASSERT_NE(mini, nullptr);
    ASSERT_NO_FATAL_FAILURE(LookAtTheChart());
    Keys("F4");
    CDlgOdd* ticket = TicketShown();
    ASSERT_NE(ticket, nullptr) << "F4 in the main window opened no ticket";
    PumpFor(200);
    const std::string symbol = ticket->m_strSymbol, lots = Text(ticket->m_editLots);
    const BOOL points = ticket->m_bSlTpByPoints;
    EXPECT_EQ(CWnd::GetFocus(), &ticket->m_editLots) << FocusName();
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));

    PointerClickMiddle(&m_frame->GetTitleBar().m_wndTopLogo.m_buttons[CTopLogoWnd::kMiniMode]);
    // Whatever fails below, the main window comes back for the program's end.
    struct MainWindowBack {
        CDlgMiniMode* mini;
        ~MainWindowBack() {
            if (mini->IsWindowVisible())
                CDlgMiniMode::ShowMiniMode(FALSE);
        }
    } back{mini};
    ASSERT_TRUE(PumpUntil([&] { return mini->IsWindowVisible() && !m_frame->IsWindowVisible(); }, 5000))
        << "no mini mode";
    ASSERT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == mini; }, 5000)) << "the mini window is not active";
    PumpFor(300);
    Keys("F4");
    ticket = TicketShown();
    ASSERT_NE(ticket, nullptr) << "F4 in mini mode opened no ticket";
    ASSERT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == ticket; }, 5000));
    PumpFor(200);
    EXPECT_EQ(ticket->m_strSymbol, symbol);
    EXPECT_EQ(Text(ticket->m_editLots), lots);
    EXPECT_EQ(ticket->m_bSlTpByPoints, points);
    EXPECT_EQ(CWnd::GetFocus(), &ticket->m_editLots) << FocusName();
    const std::size_t before = Record().OpenPositions().size();
    TypeKeys("0.02");
    EXPECT_EQ(Text(ticket->m_editLots), "0.02");
    Keys("Return");
    ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == before + 1; }, 20000)) << "nothing bought";
    EXPECT_NEAR(Record().OpenPositions().back().volume, 0.02, 1e-9);
    PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 5000);
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
    EXPECT_EQ(CWnd::GetActiveWindow(), mini) << "the keys did not go back to the mini window";
    PointerClickMiddle(&mini->m_buttonRestore);
    ASSERT_TRUE(PumpUntil([&] { return m_frame->IsWindowVisible() != FALSE; }, 5000));
}

} // namespace stop_window_on_x
