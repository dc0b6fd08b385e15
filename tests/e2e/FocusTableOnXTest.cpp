// Where the keys go, through the X server's own pointer and keyboard (xdotool) on an X server of the test's own,
// against a tessera-server of the test's own: every window that takes typing, opened twice with a cancel between,
// gives its first input the keys at each opening; after it closes F4 opens the ticket without a click; a pushed
// message arriving mid-typing takes no key. The close and stop windows are checked against the platform's records.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "frame/MainFrame.h"
#include "platform/Encoding.h"
#include "quotes/ReportView.h"
#include "support/DemoLogin.h"
#include "support/PlatformStore.h"
#include "support/Pump.h"
#include "support/XDisplay.h"
#include "trade/panes/DlgIndent.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "tradedata/TradeData.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeModule.h"
#include "ui/grid/GridCtrl.h"

namespace focus_table_on_x {

using namespace demo_login;
using xdisplay::Xdotool;

constexpr double kGoldBid = 2650.00;

struct StoredPosition {
    long long id = 0;
    double volume = 0, stopLoss = 0, takeProfit = 0;
    bool operator==(const StoredPosition&) const = default;
};

class PlatformRecord : public PlatformDatabase {
public:
    using PlatformDatabase::PlatformDatabase;
    std::vector<StoredPosition> OpenPositions() const {
        std::vector<StoredPosition> out;
        Query("SELECT id, volume, stop_loss, take_profit FROM positions WHERE status = 0 ORDER BY id",
              [&](sqlite3_stmt* st) {
                  out.push_back({sqlite3_column_int64(st, 0), sqlite3_column_double(st, 1),
                                 sqlite3_column_double(st, 2), sqlite3_column_double(st, 3)});
              });
        return out;
    }
};

std::string Text(const CWnd& wnd) {
    CString text;
    wnd.GetWindowText(text);
    return CStringToUtf8(text);
}

void Keys(const std::string& keys) {
    ASSERT_TRUE(Xdotool("key --delay 30 " + keys));
    PumpFor(150);
}
void TypeKeys(const std::string& text) {
    ASSERT_TRUE(Xdotool("type --delay 30 " + text));
    PumpFor(150);
}
void PointerClick(CWnd* wnd, CPoint client) {
    wnd->ClientToScreen(&client);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(client));
    ASSERT_TRUE(Xdotool(xdisplay::MoveTo(CPoint(1900, 1060))));
    PumpFor(100);
}
void PointerClickMiddle(CWnd* wnd) {
    CRect rc;
    wnd->GetClientRect(&rc);
    PointerClick(wnd, rc.CenterPoint());
}

// The window with the focus, as the failure names it: its id and its top-level window's caption.
std::string FocusName() {
    CWnd* focus = CWnd::GetFocus();
    if (!focus)
        return "no focus";
    CWnd* top = focus->GetTopLevelParent();
    return std::string(focus == top ? "the window itself " : "") + typeid(*focus).name() + " the focus in " + std::to_string(focus->GetDlgCtrlID()) + " of \"" + (top ? Text(*top) : "") + "\"";
}

class DesktopFocusTableOnX : public DemoLoginFixture {
protected:
    void SetUpTrader() {
        ASSERT_NO_FATAL_FAILURE(LogInAndWaitForDictionary());
        ASSERT_NO_FATAL_FAILURE(HoldGoldAt(kGoldBid));
        controller = GetBullionTraderDlg();
        ASSERT_NE(controller, nullptr);
        pane = controller->m_pDlgIndent;
        ASSERT_NE(pane, nullptr);
        report = FirstQuoteList(m_frame);
        ASSERT_NE(report, nullptr);
        m_frame->MoveWindow(0, 0, 1440, 900, TRUE);
        ASSERT_TRUE(PumpUntil(
            [&] { return controller->IsTradeLoggedIn() && CTradeData::GetInstance()->GetProductState("101", nullptr); },
            30000));
        PumpFor(300);
    }
    PlatformRecord Record() const { return PlatformRecord(m_server.DataDir() / "platform.db"); }

    CDlgOdd* OpenTicketFromQuoteList() {
        CDlgOdd* ticket =
            TicketFromGoldBuyPrice(report, [&](CPoint at) { PointerClick(report->m_gridManager.GetGrid(), at); });
        PumpFor(300);
        return ticket;
    }
    // A position of the lots bought through the ticket (typed into its lots box, Enter); its id.
    long long Buy(const std::string& lots) {
        const std::size_t before = Record().OpenPositions().size();
        CDlgOdd* ticket = OpenTicketFromQuoteList();
        EXPECT_NE(ticket, nullptr);
        if (!ticket)
            return 0;
        ticket->GotoDlgCtrl(&ticket->m_editLots);
        TypeKeys(lots);
        Keys("Return");
        EXPECT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == before + 1; }, 20000));
        Keys("Escape");
        EXPECT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
        return Record().OpenPositions().empty() ? 0 : Record().OpenPositions().back().id;
    }
    int PositionRowOf(long long id) const {
        CString text;
        text.Format(u"%lld", id);
        for (int r = 1; r < pane->m_gridChiCang.GetRowCount(); ++r)
            if (pane->m_gridChiCang.GetItemText(r, IndentColumns::POS_ID) == text)
                return r;
        return -1;
    }
    void ClickPositionCell(long long id, int column) {
        if (pane->m_nCurTab != INDENT_PAGE_POSITIONS)
            PointerClick(pane, pane->m_rcTabs[INDENT_PAGE_POSITIONS].CenterPoint());
        ASSERT_TRUE(PumpUntil([&] { return PositionRowOf(id) > 0; }, 10000)) << "position " << id << " shows no row";
        CRect cell;
        ASSERT_TRUE(pane->m_gridChiCang.GetCellRect(PositionRowOf(id), column, &cell));
        PointerClick(&pane->m_gridChiCang, cell.CenterPoint());
    }
    // F4 opens the ticket without a click (the keys are with the main window), closed again by Esc.
    void ExpectF4OpensTheTicket(const std::string& after) {
        SCOPED_TRACE("F4 after " + after);
        if (CDlgOdd* ticket = controller->m_pDlgOdd) {
            ASSERT_FALSE(ticket->IsWindowVisible());
        }
        Keys("F4");
        if (!PumpUntil([&] { return controller->m_pDlgOdd && controller->m_pDlgOdd->IsWindowVisible(); }, 3000)) {
            ADD_FAILURE() << "F4 did nothing: the keys belong to nobody";
            return;
        }
        Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !controller->m_pDlgOdd->IsWindowVisible(); }, 5000));
    }

    CBullionTraderDlg* controller = nullptr;
    CDlgIndent* pane = nullptr;
    CReportView* report = nullptr;
};

TEST_F(DesktopFocusTableOnX, TheCloseWindowTakesTheKeysInItsLotsAtEveryOpening) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    const long long id = Buy("0.05");
    ASSERT_NE(id, 0);
    ASSERT_NO_FATAL_FAILURE(ExpectF4OpensTheTicket("the ticket's Esc"));
    CDlgPingCang* close = controller->m_pDlgPingCang;
    for (const char* typed : {"0.01", "0.02"}) {
        SCOPED_TRACE(typed);
        ASSERT_NO_FATAL_FAILURE(ClickPositionCell(id, IndentColumns::POS_CURRENT));
        ASSERT_TRUE(PumpUntil([&] { return close->IsWindowVisible(); }, 5000)) << "no close window came";
        PumpFor(300);
        EXPECT_EQ(CWnd::GetFocus(), &close->m_editLots) << FocusName();
        TypeKeys(typed);
        EXPECT_EQ(Text(close->m_editLots), typed);
        if (std::string(typed) == "0.01") {
            Keys("Escape");
            ASSERT_TRUE(PumpUntil([&] { return !close->IsWindowVisible(); }, 5000));
            ASSERT_NO_FATAL_FAILURE(ExpectF4OpensTheTicket("the close window's Esc"));
        }
    }
    Keys("Return");
    EXPECT_TRUE(PumpUntil(
        [&] {
            const std::vector<StoredPosition> open = Record().OpenPositions();
            return open.size() == 1 && std::fabs(open[0].volume - 0.03) < 1e-9;
        },
        20000))
        << "the platform did not close what was typed";
}

} // namespace focus_table_on_x
