// The keys of a trader reach the box the trader sees them in, with the X server's own pointer and keyboard (xdotool)
// on an X server of the test's own, against a tessera-server of the test's own: a click into a box of the ticket, the
// close window or the stop window after a look at the chart types into that box; a refusal box, 继续下单 and mini
// mode leave every box showing on screen what it holds, and the keys go to the box with the focus without a click;
// Shift+Tab goes back. Each step compares the platform's own record with what the boxes show, read from the X
// server's screen (what a person sees), not from the program's own copy of its windows.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "charts/host/KLineView.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "marketdata/Data.h"
#include "platform/Encoding.h"
#include "quotes/GridManager.h"
#include "quotes/ReportView.h"
#include "support/DemoLogin.h"
#include "support/PlatformStore.h"
#include "support/Pump.h"
#include "support/SkinnedBoxClicker.h"
#include "support/TraderOnX.h"
#include "support/XDisplay.h"
#include "support/XKeys.h"
#include "textres/TextRes.h"
#include "trade/panes/DlgIndent.h"
#include "trade/panes/DlgMiniMode.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "tradedata/TradeData.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeModule.h"
#include "ui/grid/GridCtrl.h"
#include "ui/pane/DragWnd.h"
#include "ui/skin/DlgMessage.h"

namespace ticket_focus_on_x {

using namespace demo_login;
using xdisplay::Xdotool;
using xkeys::Keys;
using xkeys::PointerClick;
using xkeys::PointerClickMiddle;
using xkeys::Text;
using xkeys::TypeKeys;

using trader_on_x::kGoldBid;
using trader_on_x::StoredOrder;
using trader_on_x::StoredPosition;

// A click into the input at the end of its text, and what it holds taken away with the keyboard; the input.
CWnd* ClickAndEmpty(CWnd* edit) {
    CRect rc;
    edit->GetClientRect(&rc);
    PointerClick(edit, CPoint(rc.right - 4, rc.CenterPoint().y));
    Keys("End");
    Keys("--repeat 14 BackSpace");
    return edit;
}

// The same, and the text typed.
void ClickAndType(CWnd* edit, const std::string& text) {
    ClickAndEmpty(edit);
    TypeKeys(text);
}

// The box shows on the screen what it holds: the X server's pixels of the box against the box drawn now (a caret
// blinking in one and not the other is let pass). The screen's picture is left as NAME.png.
void ExpectShowsWhatItHolds(CWnd& box, const std::string& name) {
    SCOPED_TRACE(name + " holding \"" + Text(box) + "\"");
    PumpFor(200);
    CRect rc;
    box.GetWindowRect(&rc);
    xdisplay::XConnection x;
    ASSERT_TRUE(x.Ok());
    const Picture screen = x.Screen(rc);
    ASSERT_EQ(screen.width, rc.Width());
    SaveSnapshot(name, screen.width, screen.height, screen.pixels.data(), screen.width * 4);
    Picture drawn;
    ASSERT_TRUE(CaptureWindowPixels(box.m_hWnd, drawn.pixels, drawn.width, drawn.height));
    ASSERT_EQ(drawn.width, screen.width);
    ASSERT_EQ(drawn.height, screen.height);
    int unlike = 0;
    for (std::size_t i = 0; i < screen.pixels.size(); ++i)
        unlike += (screen.pixels[i] & 0xFFFFFF) != (drawn.pixels[i] & 0xFFFFFF) ? 1 : 0;
    EXPECT_LE(unlike, 2 * rc.Height()) << "the screen shows something else than the box holds";
}

// While it lives: a skinned message box that comes is answered with Enter on the X server's keyboard, as the trader
// closes a refusal; its text is kept.
class BoxClosedWithEnter : public SkinnedBoxClicker {
protected:
    void Answer(CDlgMessage&) override { Xdotool("key Return"); }
};

class DesktopTicketFocusOnX : public trader_on_x::TraderOnXFixture {
protected:
    // The change-order ticket of the first pending order, as a trader opens it: its row on the orders page selected
    // with the pointer, then 修改; null when no such row or ticket came.
    CDlgOdd* OpenChangeOrderOfTheFirstPendingOrder() {
        if (pane->m_nCurTab != INDENT_PAGE_ORDERS)
            PointerClick(pane, pane->m_rcTabs[INDENT_PAGE_ORDERS].CenterPoint());
        if (!PumpUntil([&] { return pane->m_gridGuaDan.GetRowCount() > 1; }, 10000))
            return nullptr;
        CRect cell;
        if (!pane->m_gridGuaDan.GetCellRect(1, 1, &cell))
            return nullptr;
        PointerClick(&pane->m_gridGuaDan, cell.CenterPoint());
        PointerClickMiddle(&pane->m_buttonModifyOrder);
        CDlgOdd* ticket = controller->m_pDlgOdd;
        if (!ticket || !PumpUntil([&] { return ticket->m_bModify && ticket->IsWindowVisible(); }, 5000))
            return nullptr;
        PumpFor(300);
        return ticket;
    }

    // In turn for each input: a look at the chart, a click into the input, what it holds taken away and the text
    // typed. The input holds the text; every other input of the window is as it was.
    void TypeIntoEach(CWnd* window, const std::vector<std::pair<CWnd*, std::string>>& typed,
                      const std::vector<CWnd*>& inputs, const std::string& name) {
        for (const auto& [input, text] : typed) {
            SCOPED_TRACE(name + ": input " + std::to_string(input->GetDlgCtrlID()));
            std::map<CWnd*, std::string> before;
            for (CWnd* other : inputs)
                before[other] = Text(*other);
            ASSERT_NO_FATAL_FAILURE(LookAtTheChart());
            ClickAndType(input, text);
            EXPECT_EQ(CWnd::GetActiveWindow(), window);
            EXPECT_EQ(CWnd::GetFocus(), input) << "the click left the focus elsewhere";
            EXPECT_EQ(Text(*input), text);
            for (CWnd* other : inputs) {
                if (other != input) {
                    EXPECT_EQ(Text(*other), before[other]) << "input " << other->GetDlgCtrlID() << " changed";
                }
            }
            ExpectShowsWhatItHolds(*input, name + "-" + std::to_string(input->GetDlgCtrlID()));
        }
    }
};

// For each input of the ticket (market and pending page), the close window and the stop window: a click on the
// chart, a click into the input, the digits typed; then Enter. The platform holds each value where it was typed.
//
// | window                 | typed                                   | the platform holds                       |
// |------------------------|-----------------------------------------|------------------------------------------|
// | ticket, market page    | lots 0.03, stop-loss 2600, profit 2700  | a position of 0.03 with 2600 and 2700    |
// | ticket, pending page   | price 2620, lots 0.02, 2580, 2680       | a buy limit of 0.02 at 2620, 2580, 2680  |
// | close window           | lots 0.01                               | the position left with 0.02              |
// | stop window            | stop-loss 2590, profit 2710             | the position's stops 2590 and 2710       |
TEST_F(DesktopTicketFocusOnX, AClickIntoEachInputAfterALookAtTheChartTypesThere) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());

    CDlgOdd* ticket = OpenTicketFromQuoteList();
    ASSERT_NE(ticket, nullptr);
    if (!ticket->m_bExpanded)
        PointerClickMiddle(&ticket->m_buttonMore);
    ASSERT_TRUE(ticket->m_bExpanded);
    const std::vector<CWnd*> marketInputs = {&ticket->m_editLots, &ticket->m_editStopLoss, &ticket->m_editTakeProfit};
    ASSERT_NO_FATAL_FAILURE(TypeIntoEach(
        ticket, {{&ticket->m_editStopLoss, "2600"}, {&ticket->m_editLots, "0.03"}, {&ticket->m_editTakeProfit, "2700"}},
        marketInputs, "ticket-focus-market"));
    Keys("Return");
    ASSERT_TRUE(PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 20000)) << "no answer came";
    ASSERT_TRUE(ticket->m_bSuccess) << "refused with " << ticket->m_nResult;
    ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == 1; }, 10000));
    const StoredPosition opened = Record().OpenPositions()[0];
    EXPECT_NEAR(opened.volume, 0.03, 1e-9);
    EXPECT_NEAR(opened.stopLoss, 2600, 1e-9);
    EXPECT_NEAR(opened.takeProfit, 2700, 1e-9);

    // 继续下单, the pending page (a buy limit).
    PointerClickMiddle(&ticket->m_buttonSubmit);
    ASSERT_EQ(ticket->m_nState, TICKET_STATE_INPUT);
    PointerClick(ticket, CPoint(130, 15));
    ASSERT_EQ(ticket->m_nOrderType, 1);
    PointerClickMiddle(&ticket->m_radioKind[0]);
    const std::vector<CWnd*> pendingInputs = {&ticket->m_editPrice, &ticket->m_editLots, &ticket->m_editStopLoss,
                                              &ticket->m_editTakeProfit};
    ASSERT_NO_FATAL_FAILURE(TypeIntoEach(ticket,
                                         {{&ticket->m_editPrice, "2620"},
                                          {&ticket->m_editLots, "0.02"},
                                          {&ticket->m_editStopLoss, "2580"},
                                          {&ticket->m_editTakeProfit, "2680"}},
                                         pendingInputs, "ticket-focus-pending"));
    Keys("Return");
    ASSERT_TRUE(PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 20000)) << "no answer came";
    ASSERT_TRUE(ticket->m_bSuccess) << "refused with " << ticket->m_nResult;
    ASSERT_TRUE(PumpUntil([&] { return Record().PendingOrders().size() == 1; }, 10000));
    const StoredOrder order = Record().PendingOrders()[0];
    EXPECT_NEAR(order.volume, 0.02, 1e-9);
    EXPECT_NEAR(order.price, 2620, 1e-9);
    EXPECT_NEAR(order.stopLoss, 2580, 1e-9);
    EXPECT_NEAR(order.takeProfit, 2680, 1e-9);
    PointerClickMiddle(&ticket->m_buttonCancel);
    ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));

    // The close window from the position's price: 0.01 of its 0.03 closed.
    ASSERT_NO_FATAL_FAILURE(ClickPositionCell(opened.id, IndentColumns::POS_CURRENT));
    CDlgPingCang* close = controller->m_pDlgPingCang;
    ASSERT_TRUE(PumpUntil([&] { return close && close->IsWindowVisible(); }, 5000)) << "no close window came";
    ASSERT_NO_FATAL_FAILURE(TypeIntoEach(close, {{&close->m_editLots, "0.01"}}, {&close->m_editLots, &close->m_editRange},
                                         "ticket-focus-close"));
    Keys("Return");
    ASSERT_TRUE(PumpUntil([&] { return close->m_nState == TICKET_STATE_RESULT; }, 20000)) << "no answer came";
    EXPECT_TRUE(close->m_bSuccess);
    ASSERT_TRUE(PumpUntil(
        [&] { return Record().OpenPositions().size() == 1 && std::fabs(Record().OpenPositions()[0].volume - 0.02) < 1e-9; },
        10000))
        << "the platform did not close what was typed";
    PointerClickMiddle(&close->m_buttonCancel);
    ASSERT_TRUE(PumpUntil([&] { return !close->IsWindowVisible(); }, 5000));

    // The stop window from the position's stop-loss.
    const long long left = Record().OpenPositions()[0].id;
    ASSERT_NO_FATAL_FAILURE(ClickPositionCell(left, IndentColumns::POS_STOPLOSS));
    CDlgSettingStopLoseWin* stops = controller->m_pDlgStopLoseWin;
    ASSERT_TRUE(PumpUntil([&] { return stops && stops->IsWindowVisible(); }, 5000)) << "no stop window came";
    ASSERT_NO_FATAL_FAILURE(TypeIntoEach(stops, {{&stops->m_editStopLoss, "2590"}, {&stops->m_editTakeProfit, "2710"}},
                                         {&stops->m_editStopLoss, &stops->m_editTakeProfit}, "ticket-focus-stops"));
    Keys("Return");
    ASSERT_TRUE(PumpUntil(
        [&] {
            const std::vector<StoredPosition> open = Record().OpenPositions();
            return open.size() == 1 && std::fabs(open[0].stopLoss - 2590) < 1e-9 &&
                   std::fabs(open[0].takeProfit - 2710) < 1e-9;
        },
        20000))
        << "the platform holds other stops than were typed";
}

// The short recipe of a frozen ticket, every step by the pointer and the keyboard, no click into a box: after each
// step the box with the focus takes the keys, the screen shows what each box holds, and the platform gets it.
//
// | step                                                  | the lots box                                   |
// |-------------------------------------------------------|------------------------------------------------|
// | a ticket from the quote list, "0.50.01" and Enter     | shows 0.50.01; a refusal box comes             |
// | the box closed with Enter, "0.02" typed               | has the keys again, shows 0.02                 |
// | Esc; mini mode and straight back by its restore button |                                                |
// | a ticket from the quote list, "1" typed, Enter        | shows 1; the platform holds 1 lot              |
// | 继续下单, "0.04" typed, Enter                          | has the keys, shows 0.04; the platform 0.04    |
// | Shift+Tab from the take-profit, the stop-loss, the lots | back: stop-loss, lots, product                |
// | mini mode; a ticket from its price, "0.06", Enter     | has the keys, shows 0.06; the platform 0.06    |
// | the trade list floated; its close window, "0.5", Enter | the close window's lots; the platform closes 0.5 |
TEST_F(DesktopTicketFocusOnX, ARefusalAndMiniModeLeaveEveryBoxShowingWhatItHoldsAndTheKeysWhereTheFocusIs) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    auto* mini = dynamic_cast<CDlgMiniMode*>(TradeModule::GetInstance()->m_pMiniModeWnd);
    ASSERT_NE(mini, nullptr);

    CDlgOdd* ticket = OpenTicketFromQuoteList();
    ASSERT_NE(ticket, nullptr);
    ASSERT_EQ(CWnd::GetFocus(), &ticket->m_editLots);
    TypeKeys("0.50.01");
    EXPECT_EQ(Text(ticket->m_editLots), "0.50.01");
    ExpectShowsWhatItHolds(ticket->m_editLots, "ticket-focus-recipe-1-typed");
    {
        BoxClosedWithEnter answer;
        Keys("Return");
        ASSERT_TRUE(PumpUntil([&] { return !answer.texts.empty(); }, 5000)) << "no refusal box came";
        ASSERT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == ticket; }, 5000))
            << "the ticket did not come back";
    }
    EXPECT_EQ(CWnd::GetFocus(), &ticket->m_editLots) << "the ticket came back from its box without the keys";
    TypeKeys("0.02");
    EXPECT_EQ(Text(ticket->m_editLots), "0.02");
    ExpectShowsWhatItHolds(ticket->m_editLots, "ticket-focus-recipe-2-after-the-box");
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));

    PointerClickMiddle(&m_frame->GetTitleBar().m_wndTopLogo.m_buttons[CTopLogoWnd::kMiniMode]);
    ASSERT_TRUE(PumpUntil([&] { return mini->IsWindowVisible() != FALSE; }, 5000)) << "no mini window came";
    PumpFor(300);
    PointerClickMiddle(&mini->m_buttonRestore);
    ASSERT_TRUE(PumpUntil([&] { return m_frame->IsWindowVisible() != FALSE; }, 5000));
    PumpFor(500);

    const std::size_t before = Record().OpenPositions().size();
    ticket = OpenTicketFromQuoteList();
    ASSERT_NE(ticket, nullptr);
    TypeKeys("1");
    EXPECT_EQ(Text(ticket->m_editLots), "1");
    ExpectShowsWhatItHolds(ticket->m_editLots, "ticket-focus-recipe-3-after-mini-mode");
    Keys("Return");
    ASSERT_TRUE(PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 20000)) << "no answer came";
    ASSERT_TRUE(ticket->m_bSuccess) << "refused with " << ticket->m_nResult;
    ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == before + 1; }, 10000));
    EXPECT_NEAR(Record().OpenPositions().back().volume, 1.0, 1e-9);
    ExpectShowsWhatItHolds(ticket->m_buttonSubmit, "ticket-focus-recipe-4-result-submit");
    ExpectShowsWhatItHolds(ticket->m_buttonCancel, "ticket-focus-recipe-4-result-cancel");

    PointerClickMiddle(&ticket->m_buttonSubmit); // 继续下单
    ASSERT_EQ(ticket->m_nState, TICKET_STATE_INPUT);
    EXPECT_EQ(CWnd::GetFocus(), &ticket->m_editLots) << "继续下单 left the keys nowhere";
    TypeKeys("0.04");
    EXPECT_EQ(Text(ticket->m_editLots), "0.04");
    ExpectShowsWhatItHolds(ticket->m_editLots, "ticket-focus-recipe-5-new-order");
    Keys("Return");
    ASSERT_TRUE(PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 20000)) << "no answer came";
    ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == before + 2; }, 10000));
    EXPECT_NEAR(Record().OpenPositions().back().volume, 0.04, 1e-9);

    // Shift+Tab goes back through the market page's inputs.
    PointerClickMiddle(&ticket->m_buttonSubmit);
    if (!ticket->m_bExpanded)
        PointerClickMiddle(&ticket->m_buttonMore);
    ASSERT_TRUE(ticket->m_bExpanded);
    ticket->GotoDlgCtrl(&ticket->m_editTakeProfit);
    const std::vector<CWnd*> back = {&ticket->m_editStopLoss, &ticket->m_editLots, &ticket->m_comboProduct};
    for (CWnd* expected : back) {
        Keys("shift+Tab");
        EXPECT_EQ(CWnd::GetFocus(), expected) << "Shift+Tab went to "
                                              << (CWnd::GetFocus() ? CWnd::GetFocus()->GetDlgCtrlID() : 0);
    }
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));

    // Mini mode with gold in the watch list: the ticket opened from the mini window's buy price takes the keys
    // without a click, and "0.06" and Enter buy 0.06.
    ASSERT_EQ(CData::GetInstance()->m_zixuan.AddCode(CString(u"自选板块"), kGoldCode), ZIXUAN_OK);
    PointerClickMiddle(&m_frame->GetTitleBar().m_wndTopLogo.m_buttons[CTopLogoWnd::kMiniMode]);
    ASSERT_TRUE(PumpUntil([&] { return mini->IsWindowVisible() != FALSE; }, 5000)) << "no mini window came";
    mini->RefreshCustomProductList();
    ASSERT_TRUE(PumpUntil([&] { return mini->m_gridQuote.GetRowCount() > 1; }, 5000)) << "no gold row in the mini window";
    PumpFor(300);
    CRect miniBuy;
    ASSERT_TRUE(mini->m_gridQuote.GetCellRect(1, 1, &miniBuy));
    PointerClick(&mini->m_gridQuote, miniBuy.CenterPoint());
    ASSERT_TRUE(PumpUntil([&] { return ticket->IsWindowVisible() != FALSE; }, 5000))
        << "the mini window's price opened no ticket";
    PumpFor(300);
    EXPECT_EQ(CWnd::GetFocus(), &ticket->m_editLots) << "the ticket from the mini window came without the keys";
    TypeKeys("0.06");
    EXPECT_EQ(Text(ticket->m_editLots), "0.06");
    ExpectShowsWhatItHolds(ticket->m_editLots, "ticket-focus-recipe-6-from-the-mini-window");
    Keys("Return");
    ASSERT_TRUE(PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 20000)) << "no answer came";
    ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == before + 3; }, 10000));
    EXPECT_NEAR(Record().OpenPositions().back().volume, 0.06, 1e-9);
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
    PointerClickMiddle(&mini->m_buttonRestore);
    ASSERT_TRUE(PumpUntil([&] { return m_frame->IsWindowVisible() != FALSE; }, 5000));
    PumpFor(500);

    // The trade list floated by its caption's button, the close window opened from the floating list: it takes the
    // keys without a click, and "0.5" and Enter close half of the lot.
    CDragWnd& floating = m_frame->GetDragWnd();
    PointerClickMiddle(&pane->m_dlgTop.m_buttonFloat);
    ASSERT_TRUE(PumpUntil([&] { return floating.IsWindowVisible() && pane->GetParent() == &floating; }, 5000))
        << "the trade list did not float";
    PumpFor(300);
    const long long lot = Record().OpenPositions()[before].id;
    ASSERT_NO_FATAL_FAILURE(ClickPositionCell(lot, IndentColumns::POS_CURRENT));
    CDlgPingCang* close = controller->m_pDlgPingCang;
    ASSERT_TRUE(PumpUntil([&] { return close && close->IsWindowVisible(); }, 5000)) << "no close window came";
    PumpFor(300);
    EXPECT_EQ(CWnd::GetActiveWindow(), close);
    EXPECT_EQ(CWnd::GetFocus(), &close->m_editLots) << "the close window came without the keys in its lots";
    TypeKeys("0.5");
    EXPECT_EQ(Text(close->m_editLots), "0.5");
    ExpectShowsWhatItHolds(close->m_editLots, "ticket-focus-recipe-7-close-from-the-floating-list");
    Keys("Return");
    EXPECT_TRUE(PumpUntil(
        [&] {
            for (const StoredPosition& p : Record().OpenPositions())
                if (p.id == lot)
                    return std::fabs(p.volume - 0.5) < 1e-9;
            return false;
        },
        20000))
        << "the platform did not close what was typed";
}

// A refusal leaves the refused figure selected in its box, so the figure typed next replaces it: in each row the
// refused figure typed and Enter; the refusal (its words) closed with Enter; the platform's records unchanged; the
// next figure typed at once, read whole in the box; Enter, and the platform holds it.
//
// | window             | box         | refused               | then     | the platform holds        |
// |--------------------|-------------|-----------------------|----------|---------------------------|
// | ticket, market     | lots        | 60 (above the 50 max) | 0.05     | a position of 0.05        |
// | ticket, market     | stop-loss   | 2700 (above the bid)  | 2600     | a position with stop 2600 |
// | ticket, pending    | price       | 2700 (a buy limit)    | 2620     | a buy limit at 2620       |
// | change-order       | price       | 2700                  | 2610     | the buy limit at 2610     |
// | stop window        | take-profit | 2600 (under the bid)  | 2712     | the position's T/P 2712   |
// | stop window        | stop-loss   | 2600.5.5 (no number)  | 2590     | the position's S/L 2590   |
TEST_F(DesktopTicketFocusOnX, ARefusedFigureIsReplacedByTheNextOneTyped) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    const auto bandWords = [](UINT id) { return CTextRes::GetInstance()->LoadStringW(id); };
    CString lotsWords = CTextRes::GetInstance()->LoadStringW(31006);
    lotsWords = lotsWords.Left(lotsWords.Find(u'%'));
    CString noNumber;
    noNumber.Format(CTextRes::GetInstance()->LoadStringW(63630), CTextRes::GetInstance()->LoadStringW(46162));

    struct Row {
        const char* name;
        std::function<CWnd*()> open; // opens the window with the box's keys; the box
        std::string refused, then;
        CString words;              // what the refusal begins with
        std::function<bool()> held; // the platform holds the figure typed next
    };
    CDlgOdd* ticket = nullptr;
    CDlgSettingStopLoseWin* stops = nullptr;
    long long position = 0;
    const auto held = [&]() -> StoredPosition {
        for (const StoredPosition& p : Record().OpenPositions())
            if (p.id == position)
                return p;
        return {};
    };
    const auto openTicket = [&](bool pending) -> CDlgOdd* {
        ticket = OpenTicketFromQuoteList();
        if (!ticket)
            return nullptr;
        if (pending) {
            PointerClick(ticket, CPoint(130, 15)); // the pending page's tab
            PumpFor(200);
        }
        return ticket;
    };
    const auto openStops = [&](int column) -> CDlgSettingStopLoseWin* {
        if (position == 0)
            position = Buy("0.01");
        ClickPositionCell(position, column);
        stops = controller->m_pDlgStopLoseWin;
        if (!stops || !PumpUntil([&] { return stops->IsWindowVisible() && CWnd::GetActiveWindow() == stops; }, 5000))
            return nullptr;
        PumpFor(200);
        return stops;
    };
    std::size_t positions = 0;
    Row rows[] = {
        {"ticket lots", [&]() -> CWnd* { return openTicket(false) ? &ticket->m_editLots : nullptr; }, "60", "0.05",
         lotsWords,
         [&] {
             return Record().OpenPositions().size() == positions + 1 &&
                    std::fabs(Record().OpenPositions().back().volume - 0.05) < 1e-9;
         }},
        {"ticket stop-loss",
         [&]() -> CWnd* {
             if (!openTicket(false))
                 return nullptr;
             TypeKeys("0.01");
             if (!ticket->m_bExpanded)
                 PointerClickMiddle(&ticket->m_buttonMore);
             return ClickAndEmpty(&ticket->m_editStopLoss);
         },
         "2700", "2600", bandWords(63441),
         [&] {
             return Record().OpenPositions().size() == positions + 1 &&
                    std::fabs(Record().OpenPositions().back().stopLoss - 2600) < 1e-9;
         }},
        {"ticket pending price",
         [&]() -> CWnd* {
             if (!openTicket(true) || ticket->m_nOrderType != 1)
                 return nullptr;
             return ClickAndEmpty(&ticket->m_editPrice);
         },
         "2700", "2620", bandWords(63438),
         [&] {
             return !Record().PendingOrders().empty() && std::fabs(Record().PendingOrders().back().price - 2620) < 1e-9;
         }},
        {"change-order price",
         [&]() -> CWnd* {
             // The buy limit the row before placed: its row on the orders page selected, then 修改.
             ticket = OpenChangeOrderOfTheFirstPendingOrder();
             if (!ticket)
                 return nullptr;
             return ClickAndEmpty(&ticket->m_editPrice);
         },
         "2700", "2610", bandWords(63438),
         [&] {
             return Record().PendingOrders().size() == 1 &&
                    std::fabs(Record().PendingOrders().back().price - 2610) < 1e-9;
         }},
        {"stop window take-profit",
         [&]() -> CWnd* { return openStops(IndentColumns::POS_TAKEPROFIT) ? &stops->m_editTakeProfit : nullptr; },
         "2600", "2712", bandWords(63447), [&] { return std::fabs(held().takeProfit - 2712) < 1e-9; }},
        {"stop window stop-loss",
         [&]() -> CWnd* { return openStops(IndentColumns::POS_STOPLOSS) ? &stops->m_editStopLoss : nullptr; },
         "2600.5.5", "2590", noNumber, [&] { return std::fabs(held().stopLoss - 2590) < 1e-9; }},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        CWnd* box = row.open();
        ASSERT_NE(box, nullptr) << "the window did not open";
        CWnd* window = box->GetTopLevelParent();
        ASSERT_EQ(CWnd::GetFocus(), box) << "the box has not the keys";
        positions = Record().OpenPositions().size();
        const std::vector<StoredPosition> positionsBefore = Record().OpenPositions();
        const std::size_t ordersBefore = Record().PendingOrders().size();
        TypeKeys(row.refused);
        ASSERT_EQ(Text(*box), row.refused);
        {
            BoxClosedWithEnter answer;
            Keys("Return");
            ASSERT_TRUE(PumpUntil([&] { return !answer.texts.empty(); }, 5000)) << "no refusal came";
            ASSERT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == window; }, 5000))
                << "the window did not come back";
            EXPECT_EQ(answer.texts[0].Left(row.words.GetLength()), row.words) << CStringToUtf8(answer.texts[0]);
        }
        PumpFor(300);
        EXPECT_EQ(Record().OpenPositions(), positionsBefore) << "the refusal changed the positions";
        EXPECT_EQ(Record().PendingOrders().size(), ordersBefore) << "the refusal sent an order";
        EXPECT_EQ(CWnd::GetFocus(), box) << "the keys are not back in the refused box";
        EXPECT_EQ(Text(*box), row.refused) << "the refused figure is gone from sight";
        TypeKeys(row.then);
        EXPECT_EQ(Text(*box), row.then) << "the figure typed joined the refused one";
        ExpectShowsWhatItHolds(*box, std::string("ticket-focus-refused-then-") + row.then);
        SkinnedBoxClicker more;
        Keys("Return");
        EXPECT_TRUE(PumpUntil(row.held, 20000))
            << "the platform does not hold " << row.then
            << (more.texts.empty() ? std::string() : ", refused: " + CStringToUtf8(more.texts[0]));
        auto* dialog = dynamic_cast<CDialog*>(window);
        PumpFor(300);
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !dialog->IsWindowVisible(); }, 5000));
    }
}

} // namespace ticket_focus_on_x

namespace ticket_focus_on_x {

// The ways a trader steps the box with the keys: a click on the arrow drawn beside it, a notch of the wheel over it,
// the Up key.
enum class Step { Arrow, Wheel, UpKey };

void StepWith(CWnd* box, Step way, bool up) {
    CRect rc;
    box->GetWindowRect(&rc);
    switch (way) {
    case Step::Arrow: // 12 x 10 each at the box's right edge, the up arrow over the down arrow
        ASSERT_TRUE(xdisplay::ClickWithThePointer(CPoint(rc.right + 6, up ? rc.top + 5 : rc.top + 15)));
        ASSERT_TRUE(Xdotool(xdisplay::MoveTo(CPoint(1900, 1060))));
        break;
    case Step::Wheel:
        ASSERT_TRUE(Xdotool(xdisplay::MoveTo(rc.CenterPoint()) + (up ? " click 4" : " click 5")));
        break;
    case Step::UpKey:
        Keys(up ? "Up" : "Down");
        break;
    }
    PumpFor(200);
}

// A figure typed after a step replaces the stepped value, in every box of the ticket (market and pending page), the
// change-order ticket and the stop window: the box emptied with the keys and a figure typed (the caret after it,
// nothing selected), a step, the next figure typed at once; the box reads that figure whole, and Enter sends exactly
// it. A refused figure typed after a step sends nothing; the figure typed after the refusal is sent.
//
// | window         | box         | typed | step          | then typed | after a refusal | the platform holds         |
// |----------------|-------------|-------|---------------|------------|-----------------|----------------------------|
// | ticket, market | lots        | 0.02  | arrow up      | 1          |                 | a position of 1 lot        |
// | ticket, market | lots        | 0.50  | Up key        | 0.3        |                 | a position of 0.3          |
// | ticket, market | lots        | 0.02  | wheel up      | 0,5        | 0.04            | a position of 0.04         |
// | ticket, market | stop-loss   | 2600  | arrow down    | 2590       |                 | a position with stop 2590  |
// | ticket, pending| price       | 2620  | arrow down    | 2610       |                 | a buy limit at 2610        |
// | change-order   | price       | 2610  | Up key        | 0x10       | 2605            | the buy limit at 2605      |
// | stop window    | stop-loss   | 2600  | arrow up      | 2580       |                 | the position's S/L 2580    |
// | stop window    | take-profit | 2700  | wheel down    | 2720       |                 | the position's T/P 2720    |
TEST_F(DesktopTicketFocusOnX, AFigureTypedAfterAStepReplacesTheSteppedValue) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    CDlgOdd* ticket = nullptr;
    CDlgSettingStopLoseWin* stops = nullptr;
    long long position = 0;
    std::size_t positions = 0;
    const auto held = [&]() -> StoredPosition {
        for (const StoredPosition& p : Record().OpenPositions())
            if (p.id == position)
                return p;
        return {};
    };
    const auto newPosition = [&](double lots, double stopLoss) {
        return [&, lots, stopLoss] {
            const std::vector<StoredPosition> open = Record().OpenPositions();
            if (open.size() != positions + 1 || std::fabs(open.back().volume - lots) > 1e-9 ||
                (stopLoss > 0 && std::fabs(open.back().stopLoss - stopLoss) > 1e-9))
                return false;
            position = open.back().id;
            return true;
        };
    };
    // The ticket from the quote list (its pending page's buy limit when asked); its lots (0), price (1) or stop-loss
    // (2, the ticket expanded, 0.01 typed into its lots).
    const auto ticketBox = [&](bool pending, int which) -> CWnd* {
        ticket = OpenTicketFromQuoteList();
        if (!ticket)
            return nullptr;
        if (pending) {
            PointerClick(ticket, CPoint(130, 15)); // the pending page's tab
            PumpFor(200);
            if (ticket->m_nOrderType != 1)
                return nullptr;
            PointerClickMiddle(&ticket->m_radioKind[0]); // a buy limit
        }
        if (which == 2) {
            TypeKeys("0.01");
            if (!ticket->m_bExpanded)
                PointerClickMiddle(&ticket->m_buttonMore);
            return &ticket->m_editStopLoss;
        }
        return which == 1 ? static_cast<CWnd*>(&ticket->m_editPrice) : &ticket->m_editLots;
    };
    const auto openStops = [&](int column) -> CWnd* {
        ClickPositionCell(position, column);
        stops = controller->m_pDlgStopLoseWin;
        if (!stops || !PumpUntil([&] { return stops->IsWindowVisible() && CWnd::GetActiveWindow() == stops; }, 5000))
            return nullptr;
        PumpFor(200);
        return column == IndentColumns::POS_STOPLOSS ? &stops->m_editStopLoss : &stops->m_editTakeProfit;
    };
    struct Row {
        const char* name;
        std::function<CWnd*()> open; // the window opened; the box
        std::string typed;
        Step step;
        bool up;
        std::string then, afterRefusal; // afterRefusal: "then" is refused, and this is typed next
        std::function<bool()> held;
    };
    Row rows[] = {
        {"ticket lots, arrow", [&] { return ticketBox(false, 0); }, "0.02", Step::Arrow, true, "1", "",
         newPosition(1, 0)},
        {"ticket lots, Up key", [&] { return ticketBox(false, 0); }, "0.50", Step::UpKey, true, "0.3", "",
         newPosition(0.3, 0)},
        {"ticket lots, wheel, refused", [&] { return ticketBox(false, 0); }, "0.02", Step::Wheel, true, "0,5",
         "0.04", newPosition(0.04, 0)},
        {"ticket stop-loss, arrow", [&] { return ticketBox(false, 2); }, "2600", Step::Arrow, false, "2590",
         "", newPosition(0.01, 2590)},
        {"pending price, arrow", [&] { return ticketBox(true, 1); }, "2620", Step::Arrow, false, "2610", "",
         [&] {
             return Record().PendingOrders().size() == 1 &&
                    std::fabs(Record().PendingOrders().back().price - 2610) < 1e-9;
         }},
        {"change-order price, Up key, refused",
         [&]() -> CWnd* {
             ticket = OpenChangeOrderOfTheFirstPendingOrder();
             if (!ticket)
                 return nullptr;
             return &ticket->m_editPrice;
         },
         "2610", Step::UpKey, true, "0x10", "2605",
         [&] {
             return Record().PendingOrders().size() == 1 &&
                    std::fabs(Record().PendingOrders().back().price - 2605) < 1e-9;
         }},
        {"stop window stop-loss, arrow", [&] { return openStops(IndentColumns::POS_STOPLOSS); }, "2600", Step::Arrow,
         true, "2580", "", [&] { return std::fabs(held().stopLoss - 2580) < 1e-9; }},
        {"stop window take-profit, wheel", [&] { return openStops(IndentColumns::POS_TAKEPROFIT); }, "2700",
         Step::Wheel, false, "2720", "", [&] { return std::fabs(held().takeProfit - 2720) < 1e-9; }},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        CWnd* box = row.open();
        ASSERT_NE(box, nullptr) << "the window did not open";
        auto* window = dynamic_cast<CDialog*>(box->GetTopLevelParent());
        ASSERT_NE(window, nullptr);
        positions = Record().OpenPositions().size();
        const std::vector<StoredPosition> positionsBefore = Record().OpenPositions();
        const std::size_t ordersBefore = Record().PendingOrders().size();
        ClickAndType(box, row.typed);
        ASSERT_EQ(Text(*box), row.typed);
        ASSERT_NO_FATAL_FAILURE(StepWith(box, row.step, row.up));
        EXPECT_NE(Text(*box), row.typed) << "the step did nothing";
        EXPECT_EQ(CWnd::GetFocus(), box) << "the step took the keys from the box";
        TypeKeys(row.then);
        EXPECT_EQ(Text(*box), row.then) << "the figure typed joined the stepped value";
        ExpectShowsWhatItHolds(*box, std::string("ticket-focus-stepped-then-") + row.then);
        if (!row.afterRefusal.empty()) {
            {
                BoxClosedWithEnter answer;
                Keys("Return");
                ASSERT_TRUE(PumpUntil([&] { return !answer.texts.empty(); }, 5000)) << "no refusal came";
                ASSERT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == window; }, 5000))
                    << "the window did not come back";
            }
            PumpFor(300);
            EXPECT_EQ(Record().OpenPositions(), positionsBefore) << "the refusal changed the positions";
            EXPECT_EQ(Record().PendingOrders().size(), ordersBefore) << "the refusal sent an order";
            if (!Record().PendingOrders().empty() && ordersBefore > 0) {
                EXPECT_NEAR(Record().PendingOrders().back().price, 2610, 1e-9) << "the refusal changed the order";
            }
            EXPECT_EQ(CWnd::GetFocus(), box) << "the keys are not back in the refused box";
            TypeKeys(row.afterRefusal);
            EXPECT_EQ(Text(*box), row.afterRefusal) << "the figure typed joined the refused one";
        }
        SkinnedBoxClicker more;
        Keys("Return");
        EXPECT_TRUE(PumpUntil(row.held, 20000))
            << "the platform does not hold what the box showed"
            << (more.texts.empty() ? std::string() : ", refused: " + CStringToUtf8(more.texts[0]));
        PumpFor(300);
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !window->IsWindowVisible(); }, 5000));
    }
}

// An arrow or a preset gives its box the keys, the value it put there wholly selected: the figure typed next replaces
// it, wherever the keys were before. Each row: the window opened, a figure typed where the keys are, a click on another
// box's arrow or on a preset, a figure typed at once; Enter, and the platform holds what the boxes showed.
//
// | window                    | the keys in     | clicked               | typed | the platform holds             |
// |---------------------------|-----------------|-----------------------|-------|--------------------------------|
// | ticket, pending buy limit | price, "2620"   | the lots' up arrow    | 1     | a buy limit of 1 lot at 2620   |
// | ticket, market            | lots, "0.02"    | the take-profit's up  | 2700  | 0.02 lots with take-profit 2700 |
// | ticket, market            | lots            | the preset 0.5        | 0.03  | a position of 0.03             |
// | stop window (S/L cell)    | S/L, "2600"     | the take-profit's up  | 2720  | S/L 2600 and T/P 2720          |
TEST_F(DesktopTicketFocusOnX, AnArrowOrAPresetGivesItsBoxTheKeys) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    const auto typeAtOnce = [](CWnd* box, const std::string& figure) {
        EXPECT_EQ(CWnd::GetFocus(), box) << "the click left the keys elsewhere";
        TypeKeys(figure);
        EXPECT_EQ(Text(*box), figure) << "the figure typed did not replace what the click put there";
    };
    const auto sendAndClose = [&](CDialog* window, const std::function<bool()>& held) {
        SkinnedBoxClicker refusals;
        Keys("Return");
        EXPECT_TRUE(PumpUntil(held, 20000))
            << "the platform does not hold what the boxes showed"
            << (refusals.texts.empty() ? std::string() : ", refused: " + CStringToUtf8(refusals.texts[0]));
        PumpFor(300);
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !window->IsWindowVisible(); }, 5000));
    };
    const auto lastPosition = [&](double lots, double takeProfit) {
        return [&, lots, takeProfit] {
            const std::vector<StoredPosition> open = Record().OpenPositions();
            return !open.empty() && std::fabs(open.back().volume - lots) < 1e-9 &&
                   std::fabs(open.back().takeProfit - takeProfit) < 1e-9;
        };
    };
    {
        SCOPED_TRACE("the pending page's lots arrow");
        CDlgOdd* ticket = OpenTicketFromQuoteList();
        ASSERT_NE(ticket, nullptr);
        PointerClick(ticket, CPoint(130, 15)); // the pending page's tab
        ASSERT_EQ(ticket->m_nOrderType, 1);
        PointerClickMiddle(&ticket->m_radioKind[0]); // a buy limit
        ClickAndType(&ticket->m_editPrice, "2620");
        const std::string lots = Text(ticket->m_editLots);
        ASSERT_NO_FATAL_FAILURE(StepWith(&ticket->m_editLots, Step::Arrow, true));
        EXPECT_NE(Text(ticket->m_editLots), lots) << "the arrow did not step the lots";
        typeAtOnce(&ticket->m_editLots, "1");
        EXPECT_EQ(Text(ticket->m_editPrice), "2620") << "the price changed";
        ASSERT_NO_FATAL_FAILURE(sendAndClose(ticket, [&] {
            const std::vector<StoredOrder> orders = Record().PendingOrders();
            return orders.size() == 1 && std::fabs(orders[0].volume - 1) < 1e-9 &&
                   std::fabs(orders[0].price - 2620) < 1e-9;
        }));
    }
    {
        SCOPED_TRACE("the market page's take-profit arrow");
        CDlgOdd* ticket = OpenTicketFromQuoteList();
        ASSERT_NE(ticket, nullptr);
        if (!ticket->m_bExpanded)
            PointerClickMiddle(&ticket->m_buttonMore);
        ASSERT_TRUE(ticket->m_bExpanded);
        ClickAndType(&ticket->m_editLots, "0.02");
        ASSERT_FALSE(ticket->m_chkTakeProfit.m_bChecked);
        ASSERT_NO_FATAL_FAILURE(StepWith(&ticket->m_editTakeProfit, Step::Arrow, true));
        EXPECT_TRUE(ticket->m_chkTakeProfit.m_bChecked) << "the arrow did not switch the take-profit on";
        typeAtOnce(&ticket->m_editTakeProfit, "2700");
        EXPECT_EQ(Text(ticket->m_editLots), "0.02") << "the lots changed";
        ASSERT_NO_FATAL_FAILURE(sendAndClose(ticket, lastPosition(0.02, 2700)));
    }
    long long position = 0;
    {
        SCOPED_TRACE("a preset");
        CDlgOdd* ticket = OpenTicketFromQuoteList();
        ASSERT_NE(ticket, nullptr);
        CPngButtonEx* half = nullptr;
        for (CPngButtonEx& preset : ticket->m_buttonLotPreset)
            if (preset.IsWindowVisible() && Text(preset) == "0.5")
                half = &preset;
        ASSERT_NE(half, nullptr) << "no preset 0.5";
        PointerClickMiddle(half);
        EXPECT_EQ(Text(ticket->m_editLots), "0.50") << "the preset did not fill the lots";
        typeAtOnce(&ticket->m_editLots, "0.03");
        ASSERT_NO_FATAL_FAILURE(sendAndClose(ticket, lastPosition(0.03, 0)));
        position = Record().OpenPositions().back().id;
    }
    {
        SCOPED_TRACE("the stop window's take-profit arrow");
        ASSERT_NO_FATAL_FAILURE(ClickPositionCell(position, IndentColumns::POS_STOPLOSS));
        CDlgSettingStopLoseWin* stops = controller->m_pDlgStopLoseWin;
        ASSERT_TRUE(PumpUntil([&] { return stops->IsWindowVisible() && CWnd::GetActiveWindow() == stops; }, 5000));
        PumpFor(200);
        ClickAndType(&stops->m_editStopLoss, "2600");
        ASSERT_FALSE(stops->m_chkTakeProfit.m_bChecked);
        ASSERT_NO_FATAL_FAILURE(StepWith(&stops->m_editTakeProfit, Step::Arrow, true));
        EXPECT_TRUE(stops->m_chkTakeProfit.m_bChecked) << "the arrow did not switch the take-profit on";
        typeAtOnce(&stops->m_editTakeProfit, "2720");
        EXPECT_EQ(Text(stops->m_editStopLoss), "2600") << "the stop-loss changed";
        ASSERT_NO_FATAL_FAILURE(sendAndClose(stops, [&] {
            for (const StoredPosition& p : Record().OpenPositions())
                if (p.id == position)
                    return std::fabs(p.stopLoss - 2600) < 1e-9 && std::fabs(p.takeProfit - 2720) < 1e-9;
            return false;
        }));
    }
}

// A figure on its way in a ticked stop box leaves the check box as the trader set it; the send judges the figure. The
// ticket expanded, its stop-loss ticked with a click (its default level), "2600x" typed into the box: still ticked,
// on the screen too; Enter refuses the box by name and sends nothing; "2600" typed over the refused figure and Enter:
// the platform holds the stop-loss 2600. A figure with blanks around it (" 0.5 ") shows exactly as typed, blanks and
// all, in the ticket's lots box and the stop window's stop-loss box, and is refused by the box's name: nothing sent.
TEST_F(DesktopTicketFocusOnX, AFigureOnItsWayIsShownAsTypedAndJudgedAtTheSend) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    const auto noNumber = [](UINT box) {
        CString text;
        text.Format(CTextRes::GetInstance()->LoadStringW(63630), CTextRes::GetInstance()->LoadStringW(box));
        return text;
    };
    // Enter with a refused figure: the refusal names the box, the platform's records stay, the keys come back.
    const auto refusedByName = [&](CDialog* window, CWnd* box, UINT name) {
        const std::vector<StoredPosition> positions = Record().OpenPositions();
        {
            BoxClosedWithEnter answer;
            Keys("Return");
            ASSERT_TRUE(PumpUntil([&] { return !answer.texts.empty(); }, 5000)) << "no refusal came";
            EXPECT_EQ(answer.texts[0], noNumber(name)) << CStringToUtf8(answer.texts[0]);
            ASSERT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == window; }, 5000));
        }
        PumpFor(1000); // an order sent anyway would have reached the platform by now
        EXPECT_EQ(Record().OpenPositions(), positions) << "the refused figure changed the positions";
        EXPECT_TRUE(Record().PendingOrders().empty()) << "the refused figure placed an order";
        EXPECT_EQ(CWnd::GetFocus(), box) << "the keys are not back in the refused box";
    };
    CDlgOdd* ticket = OpenTicketFromQuoteList();
    ASSERT_NE(ticket, nullptr);
    TypeKeys("0.01");
    if (!ticket->m_bExpanded)
        PointerClickMiddle(&ticket->m_buttonMore);
    ASSERT_TRUE(ticket->m_bExpanded);
    PointerClickMiddle(&ticket->m_chkStopLoss);
    ASSERT_TRUE(ticket->m_chkStopLoss.m_bChecked);
    ClickAndType(&ticket->m_editStopLoss, "2600x");
    EXPECT_TRUE(ticket->m_chkStopLoss.m_bChecked) << "the figure on its way unticked the stop-loss";
    ExpectShowsWhatItHolds(ticket->m_chkStopLoss, "ticket-focus-ticked-with-a-figure-on-its-way");
    ASSERT_NO_FATAL_FAILURE(refusedByName(ticket, &ticket->m_editStopLoss, 46162));
    EXPECT_TRUE(ticket->m_chkStopLoss.m_bChecked) << "the refusal unticked the stop-loss";
    TypeKeys("2600");
    EXPECT_EQ(Text(ticket->m_editStopLoss), "2600");
    Keys("Return");
    ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == 1; }, 20000)) << "nothing bought";
    EXPECT_NEAR(Record().OpenPositions()[0].stopLoss, 2600, 1e-9) << "the order went without its stop-loss";
    const long long position = Record().OpenPositions()[0].id;
    PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 5000);
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));

    // " 0.5 ": quoted for the shell, so that xdotool types both blanks.
    const std::string blanks = "' 0.5 '";
    ticket = OpenTicketFromQuoteList();
    ASSERT_NE(ticket, nullptr);
    ClickAndType(&ticket->m_editLots, blanks);
    EXPECT_EQ(Text(ticket->m_editLots), " 0.5 ") << "the box does not hold what was typed";
    ExpectShowsWhatItHolds(ticket->m_editLots, "ticket-focus-lots-with-blanks");
    ASSERT_NO_FATAL_FAILURE(refusedByName(ticket, &ticket->m_editLots, 61524));
    EXPECT_EQ(Text(ticket->m_editLots), " 0.5 ") << "the refusal rewrote the figure";
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));

    ASSERT_NO_FATAL_FAILURE(ClickPositionCell(position, IndentColumns::POS_STOPLOSS));
    CDlgSettingStopLoseWin* stops = controller->m_pDlgStopLoseWin;
    ASSERT_TRUE(PumpUntil([&] { return stops->IsWindowVisible() && CWnd::GetActiveWindow() == stops; }, 5000));
    PumpFor(200);
    ClickAndType(&stops->m_editStopLoss, "' 2590 '");
    EXPECT_EQ(Text(stops->m_editStopLoss), " 2590 ") << "the box does not hold what was typed";
    ExpectShowsWhatItHolds(stops->m_editStopLoss, "ticket-focus-stop-with-blanks");
    ASSERT_NO_FATAL_FAILURE(refusedByName(stops, &stops->m_editStopLoss, 46162));
    EXPECT_NEAR(Record().OpenPositions()[0].stopLoss, 2600, 1e-9) << "the refused figure moved the stop-loss";
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !stops->IsWindowVisible(); }, 5000));
}

// A double-click on a pending order's side or product cell asks whether to cancel it; the question defaults to the
// answer that keeps the order: Return (a trader's Enter, or the key after a double-click) leaves the order pending at
// the platform, and only a click on OK cancels it. Return used to cancel it, OK being the default.
TEST_F(DesktopTicketFocusOnX, ACancelQuestionDefaultsToKeepingTheOrder) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    ASSERT_NO_FATAL_FAILURE(PlaceBuyLimit("2620", "0.01"));
    ASSERT_EQ(Record().PendingOrders().size(), 1u);
    PointerClick(pane, pane->m_rcTabs[INDENT_PAGE_ORDERS].CenterPoint());
    ASSERT_TRUE(
        PumpUntil([&] { return pane->m_nCurTab == INDENT_PAGE_ORDERS && pane->m_gridGuaDan.GetRowCount() == 2; }, 5000))
        << "the pending page does not show the order";
    const auto doubleClick = [&](int column) {
        CRect cell;
        ASSERT_TRUE(pane->m_gridGuaDan.GetCellRect(1, column, &cell));
        CPoint at = cell.CenterPoint();
        pane->m_gridGuaDan.ClientToScreen(&at);
        ASSERT_TRUE(xdisplay::ClickWithThePointer(at, 2));
    };
    for (const int column : {IndentColumns::ORDER_DIRECTION, IndentColumns::ORDER_PRODUCT}) {
        SCOPED_TRACE(column);
        BoxClosedWithEnter answer;
        ASSERT_NO_FATAL_FAILURE(doubleClick(column));
        ASSERT_TRUE(PumpUntil([&] { return !answer.texts.empty(); }, 5000)) << "no question came";
        ASSERT_TRUE(PumpUntil([&] { return !dynamic_cast<CDlgMessage*>(CWnd::GetActiveWindow()); }, 5000))
            << "Return did not answer the question";
        PumpFor(1500); // a cancel sent would have reached the platform by now
        ASSERT_EQ(Record().PendingOrders().size(), 1u) << "Return on the question cancelled the order";
    }
    {
        SkinnedBoxClicker ok; // a click on the question's OK
        ASSERT_NO_FATAL_FAILURE(doubleClick(IndentColumns::ORDER_DIRECTION));
        ASSERT_TRUE(PumpUntil([&] { return !ok.texts.empty(); }, 5000)) << "no question came";
        EXPECT_TRUE(PumpUntil([&] { return Record().PendingOrders().empty(); }, 10000))
            << "OK did not cancel the order";
    }
}

// A tab or a check box clicked, then a figure typed at once, against the platform's records: a ticket from gold's
// buy price, a click on the pending tab, "2620", Enter: a buy limit at 2620 (the keys used to stay in the lots, which
// the figure replaced); the result page's 继续下单, "2610", Enter: another at 2610 (the same box, the page reached
// another way); 继续下单, the market tab, "0.02" (its lots), the stop-loss ticked, "2600", Enter: 0.02 bought with a
// stop-loss at 2600. The tick used to leave the keys on the check box, the stop typed went nowhere, and Enter sent the
// default level.
TEST_F(DesktopTicketFocusOnX, ATabOrATickedLevelGivesItsBoxTheKeys) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    BoxClosedWithEnter boxes; // a refusal would say which figure went where
    const auto noBox = [&] {
        EXPECT_TRUE(boxes.texts.empty()) << CStringToUtf8(boxes.texts.empty() ? CString() : boxes.texts[0]);
    };
    CDlgOdd* ticket = OpenTicketFromQuoteList(); // gold's buy price: a buy, on the market page
    ASSERT_NE(ticket, nullptr);
    ASSERT_EQ(ticket->m_nOrderType, 0);
    const auto pendingOrder = [&](const char* price, std::size_t count) {
        TypeKeys(price);
        EXPECT_EQ(Text(ticket->m_editPrice), price) << "the price box does not hold the figure typed";
        Keys("Return");
        ASSERT_TRUE(PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 20000)) << "no answer came";
        ASSERT_TRUE(ticket->m_bSuccess) << "refused with " << ticket->m_nResult;
        ASSERT_TRUE(PumpUntil([&] { return Record().PendingOrders().size() == count; }, 10000));
        EXPECT_NEAR(Record().PendingOrders().back().price, std::atof(price), 1e-9);
        EXPECT_GT(Record().PendingOrders().back().volume, 0);
    };
    PointerClick(ticket, CPoint(130, 15)); // the pending tab
    ASSERT_EQ(ticket->m_nOrderType, 1) << "the pending page did not open";
    PumpFor(200);
    EXPECT_EQ(CWnd::GetFocus(), &ticket->m_editPrice);
    ASSERT_NO_FATAL_FAILURE(pendingOrder("2620", 1));
    noBox();
    PointerClickMiddle(&ticket->m_buttonSubmit); // 继续下单
    ASSERT_TRUE(PumpUntil([&] { return ticket->m_nState == TICKET_STATE_INPUT; }, 5000));
    PumpFor(200);
    ASSERT_EQ(ticket->m_nOrderType, 1);
    ASSERT_NO_FATAL_FAILURE(pendingOrder("2610", 2));
    noBox();
    PointerClickMiddle(&ticket->m_buttonSubmit);
    ASSERT_TRUE(PumpUntil([&] { return ticket->m_nState == TICKET_STATE_INPUT; }, 5000));
    PointerClick(ticket, CPoint(40, 15)); // the market tab
    ASSERT_EQ(ticket->m_nOrderType, 0) << "the market page did not open";
    PumpFor(200);
    TypeKeys("0.02");
    EXPECT_EQ(Text(ticket->m_editLots), "0.02");
    if (!ticket->m_bExpanded)
        PointerClickMiddle(&ticket->m_buttonMore);
    ASSERT_TRUE(ticket->m_bExpanded);
    PointerClickMiddle(&ticket->m_chkStopLoss);
    PumpFor(300);
    ASSERT_TRUE(ticket->m_chkStopLoss.m_bChecked);
    EXPECT_EQ(CWnd::GetFocus(), &ticket->m_editStopLoss) << "the ticked level's box did not take the keys";
    ExpectShowsWhatItHolds(ticket->m_editStopLoss, "ticket-focus-ticked-stop-loss");
    TypeKeys("2600");
    EXPECT_EQ(Text(ticket->m_editStopLoss), "2600");
    Keys("Return");
    ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == 1; }, 20000)) << "nothing bought";
    EXPECT_NEAR(Record().OpenPositions()[0].volume, 0.02, 1e-9);
    EXPECT_NEAR(Record().OpenPositions()[0].stopLoss, 2600, 1e-9) << "the order went with a level not typed";
    noBox();
    PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 5000);
    Keys("Escape");
    ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
}

// A check box that had the keys when the order went ticks at the next opening: F4, the ticket expanded, a click on
// its stop-loss check box (the box then holds a level and takes the keys), Enter; the result page closed with Esc, then
// Enter, then Space; F4 again and a click on the check box, the pointer left where it was all along (the ticket comes
// back under a still pointer, as a trader's hand rests on the mouse). Every order reaches the platform with the
// stop-loss the box showed; at the last opening Space on the check box with the keys switches it off and on, as a click
// does.
TEST_F(DesktopTicketFocusOnX, ACheckBoxThatHadTheKeysTicksAtEveryOpening) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    const char* const closings[] = {"Escape", "Return", "space", ""};
    for (const char* closing : closings) {
        SCOPED_TRACE(std::string("the result page then closed with ") + closing);
        Keys("F4");
        CDlgOdd* ticket = controller->m_pDlgOdd;
        ASSERT_TRUE(PumpUntil([&] { return ticket && CWnd::GetActiveWindow() == ticket; }, 5000)) << "F4 did nothing";
        PumpFor(200);
        TypeKeys("0.01");
        if (!ticket->m_bExpanded)
            PointerClickMiddle(&ticket->m_buttonMore);
        ASSERT_TRUE(ticket->m_bExpanded);
        ASSERT_EQ(Text(ticket->m_editStopLoss), CStringToUtf8(ticket->m_strNotSet));
        ASSERT_FALSE(ticket->m_chkStopLoss.m_bChecked);
        CRect rc;
        ticket->m_chkStopLoss.GetWindowRect(&rc);
        // No move where the pointer rests on the check box already.
        ASSERT_TRUE(Xdotool(xdisplay::MoveTo(rc.CenterPoint()) + " click 1"));
        PumpFor(300);
        ASSERT_TRUE(ticket->m_chkStopLoss.m_bChecked) << "the click did not tick the stop-loss";
        EXPECT_EQ(CWnd::GetFocus(), &ticket->m_editStopLoss) << "the ticked level's box did not take the keys";
        const double stopLoss = ticket->m_editStopLoss.GetValue();
        ASSERT_GT(stopLoss, 0) << "the ticked stop-loss holds no level: " << Text(ticket->m_editStopLoss);
        if (!*closing) {
            // Unticked by a click, the keys stay on the check box: Space there ticks it again, as a click does, and
            // its box takes the keys.
            ASSERT_TRUE(Xdotool("click 1"));
            PumpFor(300);
            EXPECT_FALSE(ticket->m_chkStopLoss.m_bChecked) << "the click did not switch the stop-loss off";
            EXPECT_EQ(CWnd::GetFocus(), &ticket->m_chkStopLoss);
            Keys("space");
            PumpFor(300);
            EXPECT_TRUE(ticket->m_chkStopLoss.m_bChecked) << "Space did not switch the stop-loss on";
            EXPECT_EQ(CWnd::GetFocus(), &ticket->m_editStopLoss);
            break;
        }
        const std::size_t before = Record().OpenPositions().size();
        Keys("Return");
        ASSERT_TRUE(PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 20000)) << "no answer came";
        ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == before + 1; }, 10000));
        EXPECT_NEAR(Record().OpenPositions().back().stopLoss, stopLoss, 1e-9) << "the order went without its stop-loss";
        Keys(closing);
        ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000)) << "the result page stayed";
        PumpFor(200);
    }
}

} // namespace ticket_focus_on_x
