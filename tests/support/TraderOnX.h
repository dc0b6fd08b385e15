#pragma once
// A trader at the terminal on an X server of the test's own (the X server's own pointer and keyboard, xdotool),
// logged in with the demo account against a tessera-server of the test's own that holds gold at 2650.00, and what
// the platform's database holds of the account's trades.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <string>
#include <vector>

#include "charts/host/KLineView.h"
#include "frame/MainFrame.h"
#include "quotes/GridManager.h"
#include "quotes/ReportView.h"
#include "support/DemoLogin.h"
#include "support/PlatformStore.h"
#include "support/Pump.h"
#include "support/XKeys.h"
#include "trade/panes/DlgIndent.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "tradedata/TradeData.h"
#include "trading/BullionTraderDlg.h"
#include "textres/TextRes.h"
#include "trading/TradeModule.h"
#include "web/NewPopDlg.h"
#include "ui/grid/GridCtrl.h"
#include "ui/grid/GridScrollBar.h"
#include "ui/grid/InPlaceEdit.h"

namespace trader_on_x {

constexpr double kGoldBid = 2650.00; // the platform holds gold here

struct StoredPosition {
    long long id = 0;
    double volume = 0, stopLoss = 0, takeProfit = 0;
    bool operator==(const StoredPosition&) const = default;
};
struct StoredOrder {
    double volume = 0, price = 0, stopLoss = 0, takeProfit = 0;
};

// The platform's database (read-only, the platform running): its open positions and pending orders, by id.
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
    std::vector<StoredOrder> PendingOrders() const {
        std::vector<StoredOrder> out;
        Query("SELECT volume, price, stop_loss, take_profit FROM orders WHERE type IN (2, 4) AND status IN (1, 3) "
              "ORDER BY id",
              [&](sqlite3_stmt* st) {
                  out.push_back({sqlite3_column_double(st, 0), sqlite3_column_double(st, 1),
                                 sqlite3_column_double(st, 2), sqlite3_column_double(st, 3)});
              });
        return out;
    }
};

class TraderOnXFixture : public DemoLoginFixture {
protected:
    // Logged in, gold held at kGoldBid and tradable, the main window 1440 x 900 at the screen's corner.
    void SetUpTrader() {
        ASSERT_NO_FATAL_FAILURE(LogInAndWaitForDictionary());
        ASSERT_NO_FATAL_FAILURE(HoldGoldAt(kGoldBid));
        controller = GetBullionTraderDlg();
        ASSERT_NE(controller, nullptr);
        pane = controller->m_pDlgIndent;
        ASSERT_NE(pane, nullptr);
        report = demo_login::FirstQuoteList(m_frame);
        ASSERT_NE(report, nullptr);
        grid = report->m_gridManager.GetGrid();
        ASSERT_NE(grid, nullptr);
        const std::vector<CKLineView*> charts = demo_login::ChartViews(m_frame);
        ASSERT_FALSE(charts.empty());
        chart = charts.front();
        m_frame->MoveWindow(0, 0, 1440, 900, TRUE);
        ASSERT_TRUE(PumpUntil(
            [&] { return controller->IsTradeLoggedIn() && CTradeData::GetInstance()->GetProductState("101", nullptr); },
            30000))
            << "the trade session or gold's trading state did not come";
        PumpFor(300);
    }
    PlatformRecord Record() const { return PlatformRecord(m_server.DataDir() / "platform.db"); }
    // The lots of the platform's open positions, in id order.
    std::vector<double> Volumes() const {
        std::vector<double> out;
        for (const StoredPosition& p : Record().OpenPositions())
            out.push_back(p.volume);
        return out;
    }
    // The platform holds open positions of these lots, in id order.
    bool Holds(const std::vector<double>& lots) const {
        const std::vector<double> held = Volumes();
        if (held.size() != lots.size())
            return false;
        for (std::size_t i = 0; i < held.size(); ++i)
            if (std::abs(held[i] - lots[i]) > 1e-9)
                return false;
        return true;
    }
    // The batch window from the positions page's button, up with its rows and the keys.
    CDlgPingCang* OpenBatch(int rows) {
        if (pane->m_nCurTab != INDENT_PAGE_POSITIONS)
            xkeys::PointerClick(pane, pane->m_rcTabs[INDENT_PAGE_POSITIONS].CenterPoint());
        xkeys::PointerClickMiddle(&pane->m_buttonCloseAll);
        CDlgPingCang* close = controller->m_pDlgPingCang;
        EXPECT_TRUE(PumpUntil(
            [&] {
                return close->IsWindowVisible() && close->m_bBatch && CWnd::GetActiveWindow() == close &&
                       close->m_grid.GetRowCount() == rows + 1;
            },
            5000))
            << "the batch window is not up with " << rows << " rows";
        PumpFor(200);
        return close;
    }
    // The in-place editor of the batch grid, when one is open.
    static CInPlaceEdit* Editor(CDlgPingCang* close) {
        return dynamic_cast<CInPlaceEdit*>(close->m_grid.GetDlgItem(IDC_GRID_INPLACE_EDIT));
    }
    // The open positions' lots as words, for a failure's message.
    std::string Held() const {
        std::string out;
        for (double v : Volumes())
            out += std::to_string(v) + " ";
        return out.empty() ? "nothing" : out;
    }
    // A notice pushed by the platform's message server; true once its pop-up shows.
    bool PushNotice(const std::string& title, const std::string& account = demo_login::kAccount) {
        static const char* const kLanguages[] = {"zh_CN", "zh_TW", "en"};
        Json::Value push(Json::objectValue);
        push["kind"] = 1;
        push["account"] = account;
        push["column"] = "9";
        push["subcolumn"] = "99";
        push["title"] = title;
        push["lang"] = kLanguages[CTextRes::GetInstance()->GetLangType()];
        push["description"] = "<p>" + title + "</p>";
        const Json::Value answer = m_server.Hook("push", push);
        EXPECT_EQ(answer["sent"].asInt(), 1) << answer.toStyledString();
        return PumpUntil(
            [] {
                CNewPopDlg* popup = FindOldestNoticePopup();
                return popup && popup->IsWindowVisible();
            },
            5000);
    }


    // The ticket, opened by a click of the pointer on gold's buy price in the quote list.
    CDlgOdd* OpenTicketFromQuoteList() {
        CDlgOdd* ticket = demo_login::TicketFromGoldBuyPrice(report, [&](CPoint at) { xkeys::PointerClick(grid, at); });
        PumpFor(300);
        return ticket;
    }
    // A gold position of the lots, bought through the ticket (typed into its lots box, Enter); its id.
    long long Buy(const std::string& lots) {
        const std::size_t before = Record().OpenPositions().size();
        CDlgOdd* ticket = OpenTicketFromQuoteList();
        EXPECT_NE(ticket, nullptr);
        if (!ticket)
            return 0;
        ticket->GotoDlgCtrl(&ticket->m_editLots);
        xkeys::TypeKeys(lots);
        xkeys::Keys("Return");
        EXPECT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == before + 1; }, 20000));
        xkeys::Keys("Escape");
        EXPECT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
        return Record().OpenPositions().empty() ? 0 : Record().OpenPositions().back().id;
    }
    // A gold buy limit of the lots at the price, placed on the ticket's pending page with the pointer and the keys;
    // the platform then holds one pending order.
    void PlaceBuyLimit(const std::string& price, const std::string& lots) {
        CDlgOdd* ticket = OpenTicketFromQuoteList();
        ASSERT_NE(ticket, nullptr);
        xkeys::PointerClick(ticket, CPoint(130, 15));
        ASSERT_EQ(ticket->m_nOrderType, 1) << "the pending page did not open";
        xkeys::PointerClickMiddle(&ticket->m_radioKind[0]);
        ticket->GotoDlgCtrl(&ticket->m_editPrice);
        xkeys::TypeKeys(price);
        ticket->GotoDlgCtrl(&ticket->m_editLots);
        xkeys::TypeKeys(lots);
        xkeys::Keys("Return");
        ASSERT_TRUE(PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 20000)) << "no answer came";
        ASSERT_TRUE(ticket->m_bSuccess) << "refused with " << ticket->m_nResult;
        ASSERT_TRUE(PumpUntil([&] { return Record().PendingOrders().size() == 1; }, 10000));
        xkeys::Keys("Escape");
        ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
    }
    // A click of the pointer on the main window's chart, where the trader reads a level.
    void LookAtTheChart() {
        CRect rc;
        chart->GetClientRect(&rc);
        xkeys::PointerClick(chart, CPoint(rc.Width() / 3, rc.Height() / 2));
        ASSERT_NE(CWnd::GetActiveWindow(), controller->m_pDlgOdd);
    }
    int PositionRowOf(long long id) const {
        CString text;
        text.Format(u"%lld", id);
        for (int r = 1; r < pane->m_gridChiCang.GetRowCount(); ++r)
            if (pane->m_gridChiCang.GetItemText(r, IndentColumns::POS_ID) == text)
                return r;
        return -1;
    }
    // A click of the pointer on a cell of the position's row in the trade-list pane's positions page.
    void ClickPositionCell(long long id, int column) {
        if (pane->m_nCurTab != INDENT_PAGE_POSITIONS)
            xkeys::PointerClick(pane, pane->m_rcTabs[INDENT_PAGE_POSITIONS].CenterPoint());
        ASSERT_EQ(pane->m_nCurTab, INDENT_PAGE_POSITIONS);
        ASSERT_TRUE(PumpUntil([&] { return PositionRowOf(id) > 0; }, 10000)) << "position " << id << " shows no row";
        CGridCtrl& list = pane->m_gridChiCang;
        CRect cell, client;
        list.GetClientRect(&client);
        ASSERT_TRUE(list.GetCellRect(PositionRowOf(id), column, &cell));
        // A cell the list's width hides (the floating list beside its summary) is brought in with the list's own
        // scroll bar, a click on its right arrow at a time, as a trader would.
        for (int step = 0; step < 30 && !client.PtInRect(cell.CenterPoint()); ++step) {
            CGridScrollBar* bar = list.GetHorzScrollBar();
            ASSERT_TRUE(bar && bar->IsWindowVisible()) << "the cell is out of the list's view and it has no scroll bar";
            CRect track;
            bar->GetClientRect(&track);
            xkeys::PointerClick(bar, CPoint(track.right - track.Height() / 2, track.Height() / 2));
            ASSERT_TRUE(list.GetCellRect(PositionRowOf(id), column, &cell));
        }
        ASSERT_TRUE(client.PtInRect(cell.CenterPoint())) << "the list's scroll bar did not bring the cell in";
        xkeys::PointerClick(&list, cell.CenterPoint());
    }

    // The stop window opened by a click on the position's cell: shown and active.
    CDlgSettingStopLoseWin* OpenStops(long long id, int column) {
        ClickPositionCell(id, column);
        CDlgSettingStopLoseWin* stops = controller->m_pDlgStopLoseWin;
        if (!stops || !PumpUntil([&] { return stops->IsWindowVisible() && CWnd::GetActiveWindow() == stops; }, 5000))
            return nullptr;
        PumpFor(200);
        return stops;
    }
    // The close window from the position's price cell, up with the keys in its lots box.
    CDlgPingCang* OpenCloseWindow(long long id) {
        ClickPositionCell(id, IndentColumns::POS_CURRENT);
        CDlgPingCang* close = controller->m_pDlgPingCang;
        EXPECT_TRUE(PumpUntil([&] { return close->IsWindowVisible() && CWnd::GetActiveWindow() == close; }, 5000));
        PumpFor(200);
        EXPECT_EQ(CWnd::GetFocus(), &close->m_editLots);
        return close;
    }

    CBullionTraderDlg* controller = nullptr;
    CDlgIndent* pane = nullptr;
    CReportView* report = nullptr;
    CGridCtrl* grid = nullptr;
    CKLineView* chart = nullptr;
};

} // namespace trader_on_x
