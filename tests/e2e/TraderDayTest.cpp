// A trader's day against a tessera-server of the test's own, with the keyboard and the mouse only (events delivered as
// the desktop delivers them to the window under the pointer): a market order from the quote list with lots and both
// stops typed into the expanded ticket, a stop cleared and typed again, a pending order placed, changed and cancelled
// through its confirmation, a position closed in part and then the rest, and the trade server stopped and started
// again with positions open. Each step compares the platform's own record (its database) with what was typed and
// with the words and figures the windows show; the pictures are left as trader-day-*.png. The suite runs on an
// off-screen desktop of 1920 x 1080 (suites named Desktop..., see tests/CMakeLists.txt).

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "charts/host/KLineView.h"
#include "charts/intraday/FenbiView.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "core/NumberText.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "platform/Encoding.h"
#include "platform/dlg/MenuInternal.h"
#include "platform/wnd/SyntheticInput.h"
#include "quotes/GridManager.h"
#include "quotes/ReportView.h"
#include "support/DemoLogin.h"
#include "support/PlatformStore.h"
#include "support/Pump.h"
#include "support/SkinnedBoxClicker.h"
#include "support/Snapshot.h"
#include "support/XDisplay.h"
#include "trade/panes/DlgIndent.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "tradectrl/BullionTradeWnd.h"
#include "textres/TextRes.h"
#include "tradedata/TradeData.h"
#include "trading/BullionTraderDlg.h"
#include "ui/grid/GridCtrl.h"
#include "ui/skin/DlgMessage.h"

namespace {

using namespace demo_login;

constexpr double kGoldBid = 2650.00; // the platform holds gold here for the day
constexpr UINT kModifyCommand = 1377; // the pending-order menu of the trade-list pane
constexpr UINT kCancelCommand = 1378;

// A row of the platform's database.
struct StoredPosition {
    long long id = 0;
    int dir = 0;
    double volume = 0, stopLoss = 0, takeProfit = 0;
    std::string symbol;
};
struct StoredOrder {
    long long id = 0;
    int type = 0, status = 0;
    double price = 0;
};

// What the platform's database holds (read-only, the platform running): its open positions and its pending orders.
class PlatformRecord : public PlatformDatabase {
public:
    using PlatformDatabase::PlatformDatabase;
    std::vector<StoredPosition> OpenPositions() const {
        std::vector<StoredPosition> out;
        Query("SELECT id, dir, volume, stop_loss, take_profit, symbol FROM positions WHERE status = 0 ORDER BY id",
              [&](sqlite3_stmt* st) {
                  const auto* symbol = reinterpret_cast<const char*>(sqlite3_column_text(st, 5));
                  out.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int(st, 1), sqlite3_column_double(st, 2),
                                 sqlite3_column_double(st, 3), sqlite3_column_double(st, 4), symbol ? symbol : ""});
              });
        return out;
    }
    std::vector<StoredOrder> PendingOrders() const {
        std::vector<StoredOrder> out;
        Query("SELECT id, type, status, price FROM orders WHERE type IN (2, 4) ORDER BY id", [&](sqlite3_stmt* st) {
            out.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int(st, 1), sqlite3_column_int(st, 2),
                           sqlite3_column_double(st, 3)});
        });
        return out;
    }

};

void Key(UINT key) {
    SimulateKeyInput(key, TRUE);
    SimulateKeyInput(key, FALSE);
}

// Clicks into the input, takes what it holds away with the backspace key and types the digits.
void TypeInto(CWnd* edit, const std::string& digits) {
    Click(edit);
    Key(VK_END);
    for (int i = 0; i < 12; ++i)
        Key(VK_BACK);
    Type(digits);
}

CString Text(const CWnd& wnd) {
    CString text;
    wnd.GetWindowText(text);
    return text;
}

// A whole price a little beyond the ticket's hint ("≤2649.50" or "≥2650.90"), inside the allowed band.
int WholePriceBeyond(const CString& hint, int nBeyond) {
    const double edge = std::atof(CStringToUtf8(hint.Mid(1)).c_str());
    return hint.Left(1) == CString(u"≤") ? static_cast<int>(std::floor(edge)) - nBeyond
                                          : static_cast<int>(std::ceil(edge)) + nBeyond;
}

class DesktopTraderDay : public DemoLoginFixture {
protected:
    void SetUp() override {
        DemoLoginFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(LogInAndWaitForDictionary());
        ASSERT_NO_FATAL_FAILURE(HoldGoldAt(kGoldBid));
        controller = GetBullionTraderDlg();
        ASSERT_NE(controller, nullptr);
        pane = controller->m_pDlgIndent;
        ASSERT_NE(pane, nullptr);
        std::vector<IBusinessWnd*> lists;
        CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), 1, lists);
        ASSERT_FALSE(lists.empty());
        report = dynamic_cast<CReportView*>(lists.front());
        ASSERT_NE(report, nullptr);
        grid = report->m_gridManager.GetGrid();
        ASSERT_NE(grid, nullptr);
        m_frame->MoveWindow(0, 0, 1440, 900, TRUE);
        PumpFor(300);
    }

    // Clicks the lot preset whose caption is the text.
    static void ClickPreset(CDlgOdd* ticket, const CString& caption) {
        for (CPngButtonEx& preset : ticket->m_buttonLotPreset)
            if (preset.IsWindowVisible() && Text(preset) == caption) {
                Click(&preset);
                return;
            }
        ADD_FAILURE() << "no lot preset " << CStringToUtf8(caption);
    }
    // The ticket, opened by a click on the gold row's buy price in the quote list.
    CDlgOdd* OpenTicketFromQuoteList() {
        return TicketFromGoldBuyPrice(report, [&](CPoint at) { ClickAt(grid, at); });
    }
    // The ticket expanded by its button, with the stop inputs in view.
    static void Expand(CDlgOdd* ticket) {
        if (!ticket->m_bExpanded)
            Click(&ticket->m_buttonMore);
        ASSERT_TRUE(ticket->m_bExpanded);
        ASSERT_TRUE(ticket->m_editStopLoss.IsWindowVisible());
    }
    // 确定 clicked, the answer waited for.
    static void Send(CDlgOdd* ticket) {
        Click(&ticket->m_buttonSubmit);
        ASSERT_TRUE(PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 20000)) << "no answer came";
        ASSERT_TRUE(ticket->m_bSuccess) << "refused with " << ticket->m_nResult;
    }
    int PositionRowOf(long long id) const {
        CString text;
        text.Format(u"%lld", id);
        for (int r = 1; r < pane->m_gridChiCang.GetRowCount(); ++r)
            if (pane->m_gridChiCang.GetItemText(r, IndentColumns::POS_ID) == text)
                return r;
        return -1;
    }
    void ShowPage(int page) {
        ClickAt(pane, pane->m_rcTabs[page].CenterPoint());
        ASSERT_EQ(pane->m_nCurTab, page);
    }
    PlatformRecord Record() const { return PlatformRecord(m_server.DataDir() / "platform.db"); }
    // The product of the quote list's selected row (0: no row selected).
    int SelectedCode() const {
        const CCellRange selected = grid->GetSelectedCellRange();
        return selected.IsValid() ? report->m_gridManager.CodeOfRow(selected.GetMinRow()) : 0;
    }
    // The height of the quote list's header font.
    LONG HeaderFontHeight() const {
        const CGridCellBase* header = grid->GetCell(grid->m_nHeaderMarkRow, 0);
        const LOGFONTW* font = header ? header->GetFont() : nullptr;
        return font ? font->lfHeight : 0;
    }
    CKLineView* MainChart() const {
        std::vector<IBusinessWnd*> charts;
        CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), 2, charts);
        return charts.empty() ? nullptr : dynamic_cast<CKLineView*>(charts.front());
    }
    // Closes the position wholly through its close window, opened by a click on the row's price.
    void CloseThroughItsWindow(long long id) {
        ASSERT_TRUE(PumpUntil([&] { return PositionRowOf(id) > 0; }, 10000));
        CRect priceCell;
        ASSERT_TRUE(pane->m_gridChiCang.GetCellRect(PositionRowOf(id), IndentColumns::POS_CURRENT, &priceCell));
        ClickAt(&pane->m_gridChiCang, priceCell.CenterPoint());
        CDlgPingCang* close = controller->m_pDlgPingCang;
        ASSERT_TRUE(PumpUntil([&] { return close && close->IsWindowVisible(); }, 5000)) << "no close window came";
        Click(&close->m_buttonSubmit);
        ASSERT_TRUE(PumpUntil([&] { return close->m_nState == TICKET_STATE_RESULT; }, 20000));
        EXPECT_TRUE(close->m_bSuccess);
        Click(&close->m_buttonCancel);
        EXPECT_TRUE(PumpUntil([&] { return !close->IsWindowVisible(); }, 5000));
    }

    CBullionTraderDlg* controller = nullptr;
    CDlgIndent* pane = nullptr;
    CReportView* report = nullptr;
    CGridCtrl* grid = nullptr;
};

} // namespace

TEST_F(DesktopTraderDay, OrdersStopsChangesClosesAndARestartThroughRealInput) {
    CTradeData* store = CTradeData::GetInstance();

    // 1. A market buy of 0.1 lots (its preset button) with a stop-loss and a take-profit typed into their inputs, the
    // take-profit typed, cleared (its switch goes off) and typed again: the switches show both armed, the estimate
    // is worked out from them, and the platform stores both as typed.
    CDlgOdd* ticket = OpenTicketFromQuoteList();
    ASSERT_NE(ticket, nullptr);
    // The keys typed at once go to an input in view, not to the hidden price input of a market order.
    CWnd* focus = CWnd::FromHandle(::GetFocus());
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus->IsWindowVisible());
    ASSERT_NO_FATAL_FAILURE(Expand(ticket));
    ClickPreset(ticket, u"0.1");
    EXPECT_EQ(Text(ticket->m_editLots), CString(u"0.10"));
    const int stopLoss = WholePriceBeyond(ticket->m_strStopLossHint, 2);
    const int takeProfit = WholePriceBeyond(ticket->m_strTakeProfitHint, 2);
    TypeInto(&ticket->m_editStopLoss, std::to_string(stopLoss));
    TypeInto(&ticket->m_editTakeProfit, std::to_string(takeProfit + 1));
    EXPECT_TRUE(ticket->m_chkTakeProfit.m_bChecked);
    const double estimateBefore = ticket->m_dTakeProfitProfit;
    TypeInto(&ticket->m_editTakeProfit, "");
    EXPECT_FALSE(ticket->m_chkTakeProfit.m_bChecked);
    EXPECT_EQ(ticket->m_strTakeProfitProfit, CString(u"---"));
    TypeInto(&ticket->m_editTakeProfit, std::to_string(takeProfit));
    EXPECT_LT(ticket->m_dTakeProfitProfit, estimateBefore) << "the estimate follows the price shown";
    EXPECT_EQ(Text(ticket->m_editStopLoss), CString(std::to_string(stopLoss).c_str()));
    EXPECT_EQ(Text(ticket->m_editTakeProfit), CString(std::to_string(takeProfit).c_str()));
    EXPECT_TRUE(ticket->m_chkStopLoss.m_bChecked);
    EXPECT_TRUE(ticket->m_chkTakeProfit.m_bChecked);
    EXPECT_LT(ticket->m_dStopLossProfit, 0);
    EXPECT_GT(ticket->m_dTakeProfitProfit, 0);
    Capture(ticket->m_hWnd, "trader-day-1-ticket");
    ASSERT_NO_FATAL_FAILURE(Send(ticket));
    ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == 1; }, 10000));
    const StoredPosition first = Record().OpenPositions()[0];
    EXPECT_EQ(first.dir, 1);
    EXPECT_NEAR(first.volume, 0.10, 1e-9);
    EXPECT_NEAR(first.stopLoss, stopLoss, 1e-9);
    EXPECT_NEAR(first.takeProfit, takeProfit, 1e-9);
    Capture(ticket->m_hWnd, "trader-day-1-answer");
    Click(&ticket->m_buttonCancel);
    EXPECT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
    ASSERT_TRUE(PumpUntil([&] { return PositionRowOf(first.id) > 0; }, 5000));
    const int firstRow = PositionRowOf(first.id);
    EXPECT_EQ(pane->m_gridChiCang.GetItemText(firstRow, IndentColumns::POS_STOPLOSS),
              CBullionTradeWnd::FormatPrice(stopLoss, 2));
    EXPECT_EQ(pane->m_gridChiCang.GetItemText(firstRow, IndentColumns::POS_TAKEPROFIT),
              CBullionTradeWnd::FormatPrice(takeProfit, 2));
    EXPECT_EQ(pane->m_gridChiCang.GetItemText(firstRow, IndentColumns::POS_LOTS), CString(u"0.10"));
    Capture(pane->m_hWnd, "trader-day-1-positions");

    // 2. A second buy from the quote list: the ticket comes with both stops unset, and the platform stores none.
    ticket = OpenTicketFromQuoteList();
    ASSERT_NE(ticket, nullptr);
    ASSERT_NO_FATAL_FAILURE(Expand(ticket));
    EXPECT_EQ(Text(ticket->m_editLots), CString(u"0.10")); // remembered from the first order
    EXPECT_FALSE(ticket->m_chkStopLoss.m_bChecked);
    EXPECT_FALSE(ticket->m_chkTakeProfit.m_bChecked);
    EXPECT_EQ(ticket->m_strStopLossProfit, CString(u"---"));
    Capture(ticket->m_hWnd, "trader-day-2-ticket");
    ASSERT_NO_FATAL_FAILURE(Send(ticket));
    ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == 2; }, 10000));
    const StoredPosition second = Record().OpenPositions()[1];
    EXPECT_NEAR(second.stopLoss, 0, 1e-9);
    EXPECT_NEAR(second.takeProfit, 0, 1e-9);
    Click(&ticket->m_buttonCancel);
    EXPECT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));

    // 3. A buy limit from the ticket's pending tab at its default price; then changed a step lower through the
    // pending page's menu and the ticket's price arrow; then cancelled through the menu and its confirmation.
    ticket = OpenTicketFromQuoteList();
    ASSERT_NE(ticket, nullptr);
    ClickAt(ticket, CRect(90, 0, 170, 30).CenterPoint());
    ASSERT_EQ(ticket->m_nOrderType, 1);
    ClickPreset(ticket, u"0.1");
    const double limit = std::atof(CStringToUtf8(Text(ticket->m_editPrice)).c_str());
    ASSERT_GT(limit, 0);
    ASSERT_NO_FATAL_FAILURE(Send(ticket));
    ASSERT_TRUE(PumpUntil([&] { return Record().PendingOrders().size() == 1; }, 10000));
    StoredOrder order = Record().PendingOrders()[0];
    EXPECT_NEAR(order.price, limit, 1e-6);
    Click(&ticket->m_buttonCancel);
    ASSERT_NO_FATAL_FAILURE(ShowPage(INDENT_PAGE_ORDERS));
    ASSERT_TRUE(PumpUntil([&] { return pane->m_gridGuaDan.GetRowCount() == 2; }, 5000));
    CRect orderCell;
    ASSERT_TRUE(pane->m_gridGuaDan.GetCellRect(1, 1, &orderCell));
    {
        MenuChooser chooser(kModifyCommand);
        ClickAt(&pane->m_gridGuaDan, orderCell.CenterPoint());
        CPoint screen = orderCell.CenterPoint();
        pane->m_gridGuaDan.ClientToScreen(&screen);
        SimulateMouseInput(WM_RBUTTONDOWN, screen);
        SimulateMouseInput(WM_RBUTTONUP, screen);
        ASSERT_TRUE(PumpUntil([&] { return chooser.chosen; }, 5000)) << "no menu with 修改 came";
    }
    ASSERT_TRUE(PumpUntil([&] { return ticket->IsWindowVisible() && ticket->m_bModify; }, 5000));
    EXPECT_EQ(static_cast<long long>(ticket->m_modOrder.id), order.id);
    CRect price;
    ticket->m_editPrice.GetWindowRect(&price);
    ticket->ScreenToClient(&price);
    ClickAt(ticket, CPoint(price.right + 6, price.bottom - 5)); // the price's down arrow, right of its input
    const double changed = std::atof(CStringToUtf8(Text(ticket->m_editPrice)).c_str());
    EXPECT_NEAR(changed, limit - 0.01, 1e-6);
    Capture(ticket->m_hWnd, "trader-day-3-change");
    ASSERT_NO_FATAL_FAILURE(Send(ticket));
    ASSERT_TRUE(PumpUntil([&] { return std::fabs(Record().PendingOrders()[0].price - changed) < 1e-6; }, 10000));
    Click(&ticket->m_buttonSubmit); // 确定: back to the pending page
    EXPECT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
    {
        SkinnedBoxClicker answer;
        MenuChooser chooser(kCancelCommand);
        CPoint screen = orderCell.CenterPoint();
        pane->m_gridGuaDan.ClientToScreen(&screen);
        SimulateMouseInput(WM_MOUSEMOVE, screen);
        SimulateMouseInput(WM_RBUTTONDOWN, screen);
        SimulateMouseInput(WM_RBUTTONUP, screen);
        ASSERT_TRUE(PumpUntil([&] { return chooser.chosen; }, 5000)) << "no menu with 撤销 came";
        ASSERT_TRUE(PumpUntil([&] { return !answer.texts.empty(); }, 5000)) << "no confirmation came";
        // The question names the order by its number and product.
        CString number, asked;
        number.Format(u"%lld", order.id);
        asked.Format(CTextRes::GetInstance()->LoadStringW(30999).GetString(), number.GetString(),
                     CTradeData::GetInstance()->GetSymbolShowName("XAUUSD").GetString());
        EXPECT_EQ(CStringToUtf8(answer.texts[0]), CStringToUtf8(asked));
        ASSERT_TRUE(PumpUntil([&] { order = Record().PendingOrders()[0]; return order.status != 1 && order.status != 3; },
                              10000))
            << "the order is still pending at the platform";
    }
    EXPECT_TRUE(PumpUntil([&] { return pane->m_gridGuaDan.GetRowCount() == 1; }, 5000));
    ASSERT_NO_FATAL_FAILURE(ShowPage(INDENT_PAGE_POSITIONS));

    // 4. The trade server stopped and started again with both positions open: the pane shows them again with
    // their stops, as the platform kept them.
    const auto loggedIn = [&] { return pane->m_strAccountValue[2] != CString(u"---"); };
    ASSERT_TRUE(loggedIn());
    ASSERT_EQ(m_server.Stop(), 0);
    ASSERT_TRUE(PumpUntil([&] { return !loggedIn() || PositionRowOf(first.id) < 0; }, 30000))
        << "the terminal did not notice the server's stop";
    Capture(pane->m_hWnd, "trader-day-4-server-down");
    ASSERT_TRUE(m_server.Restart(""));
    ASSERT_TRUE(PumpUntil(
        [&] { return loggedIn() && store->GetPositionCount() == 2 && PositionRowOf(first.id) > 0 &&
                     PositionRowOf(second.id) > 0; },
        90000))
        << "the positions did not come back after the restart";
    ASSERT_NO_FATAL_FAILURE(HoldGoldAt(kGoldBid));
    EXPECT_EQ(pane->m_gridChiCang.GetItemText(PositionRowOf(first.id), IndentColumns::POS_STOPLOSS),
              CBullionTradeWnd::FormatPrice(stopLoss, 2));
    EXPECT_EQ(pane->m_gridChiCang.GetItemText(PositionRowOf(second.id), IndentColumns::POS_STOPLOSS), CString());
    EXPECT_EQ(Record().OpenPositions().size(), 2u);
    Capture(pane->m_hWnd, "trader-day-4-after-restart");

    // 5. The first position closed in part (its close window's lots a step lower) and then the rest, each from a
    // click on the row's price; the platform keeps what was left after the first close and none after the second.
    CDlgPingCang* close = controller->m_pDlgPingCang;
    ASSERT_NE(close, nullptr);
    double held = 0.10;
    for (const bool part : {true, false}) {
        SCOPED_TRACE(part ? "part" : "rest");
        ASSERT_TRUE(PumpUntil([&] { return PositionRowOf(first.id) > 0; }, 10000));
        const int row = PositionRowOf(first.id);
        CRect priceCell;
        ASSERT_TRUE(pane->m_gridChiCang.GetCellRect(row, IndentColumns::POS_CURRENT, &priceCell));
        ClickAt(&pane->m_gridChiCang, priceCell.CenterPoint());
        ASSERT_TRUE(PumpUntil([&] { return close->IsWindowVisible() != FALSE; }, 5000)) << "no close window came";
        EXPECT_NEAR(std::atof(CStringToUtf8(Text(close->m_editLots)).c_str()), held, 1e-9);
        if (part)
            ClickAt(close, close->m_rcHit[1].CenterPoint()); // the lots' down arrow
        const double closing = std::atof(CStringToUtf8(Text(close->m_editLots)).c_str());
        if (part) {
            ASSERT_GT(closing, 0);
            ASSERT_LT(closing, held);
        }
        Capture(close->m_hWnd, part ? "trader-day-5-close-part" : "trader-day-5-close-rest");
        Click(&close->m_buttonSubmit);
        ASSERT_TRUE(PumpUntil([&] { return close->m_nState == TICKET_STATE_RESULT; }, 20000));
        EXPECT_TRUE(close->m_bSuccess);
        Click(&close->m_buttonCancel);
        EXPECT_TRUE(PumpUntil([&] { return !close->IsWindowVisible(); }, 5000));
        held -= closing;
        ASSERT_TRUE(PumpUntil(
            [&] {
                for (const StoredPosition& p : Record().OpenPositions())
                    if (p.id == first.id)
                        return std::fabs(p.volume - held) < 1e-9;
                return held < 1e-9;
            },
            10000))
            << "the platform does not hold " << held << " lots of the position";
        ASSERT_NO_FATAL_FAILURE(ShowPage(INDENT_PAGE_POSITIONS));
    }
    EXPECT_EQ(Record().OpenPositions().size(), 1u);
    EXPECT_TRUE(PumpUntil([&] { return PositionRowOf(first.id) < 0 && store->GetPositionCount() == 1; }, 5000));
    Capture(pane->m_hWnd, "trader-day-5-positions");
}

// The product the trader picked in the quote list stays picked, with its row selected, the chart on it, the list's
// rows and look unchanged and its last market lots, through a position closed through its close window and through the
// trade server's stop and restart (which empties and refills the product table and sends a new dictionary).
TEST_F(DesktopTraderDay, ThePickedProductItsRowAndItsLotsOutlastACloseAndARestart) {
    CKLineView* chart = MainChart();
    ASSERT_NE(chart, nullptr);
    const LONG headerFont = HeaderFontHeight();
    ASSERT_NE(headerFont, 0);

    // Gold picked by a click on its buy price (not the list's first row); a market order of 0.1 lots.
    CDlgOdd* ticket = OpenTicketFromQuoteList();
    ASSERT_NE(ticket, nullptr);
    ASSERT_GT(grid->GetSelectedCellRange().GetMinRow(), grid->GetFixedRowCount()) << "gold is the list's first row";
    ASSERT_EQ(SelectedCode(), kGoldCode);
    ASSERT_TRUE(PumpUntil([&] { return chart->m_nCodeId == kGoldCode; }, 5000));
    ClickPreset(ticket, u"0.1");
    ASSERT_NO_FATAL_FAILURE(Send(ticket));
    Click(&ticket->m_buttonCancel);
    ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == 1; }, 10000));
    const TradeProduct* gold = CTradeData::GetInstance()->FindProductInfo("101");
    ASSERT_NE(gold, nullptr);
    EXPECT_NEAR(gold->dLastMarketLots, 0.10, 1e-9);

    // Closed through its close window: the list keeps its look and its selection, the chart its product.
    ASSERT_NO_FATAL_FAILURE(CloseThroughItsWindow(Record().OpenPositions()[0].id));
    ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().empty(); }, 10000));
    const auto kept = [&](const char* when) {
        EXPECT_GT(grid->GetRowCount(), grid->GetFixedRowCount()) << "the list lost its rows " << when;
        EXPECT_EQ(chart->m_nCodeId, kGoldCode) << when;
        EXPECT_EQ(HeaderFontHeight(), headerFont) << when;
        if (grid->GetRowCount() > grid->GetFixedRowCount() + 1 && report->m_gridManager.CodeOfRow(1) > 0) {
            EXPECT_EQ(SelectedCode(), kGoldCode) << when;
        }
        return !::testing::Test::HasFailure();
    };
    PumpUntil([&] { return !kept("after the close"); }, 2000);
    Capture(m_frame->m_hWnd, "trader-day-picked-after-close");

    // The server stopped and started again: the session logs in anew and the products come back.
    const auto loggedIn = [&] { return pane->m_strAccountValue[2] != CString(u"---"); };
    ASSERT_EQ(m_server.Stop(), 0);
    ASSERT_TRUE(PumpUntil([&] { return !loggedIn() || !kept("while the server is down"); }, 30000));
    ASSERT_TRUE(m_server.Restart(""));
    ASSERT_TRUE(PumpUntil(
        [&] { return !kept("while the session comes back") || (loggedIn() && SelectedCode() == kGoldCode); }, 90000))
        << "the list did not select gold again after the restart; it selects " << SelectedCode();
    // The list's dictionary timer and the late trade events pass without another product taking over.
    PumpUntil([&] { return !kept("after the restart"); }, 4000);
    EXPECT_EQ(SelectedCode(), kGoldCode);
    gold = CTradeData::GetInstance()->FindProductInfo("101");
    ASSERT_NE(gold, nullptr);
    EXPECT_NEAR(gold->dLastMarketLots, 0.10, 1e-9) << "the product's last market lots were lost";
    Capture(m_frame->m_hWnd, "trader-day-picked-after-restart");
}


// The one-click panel beside the chart (the tick view's) shows the product picked in the quote list at once: its
// name's product, its own buy and sell prices on the buttons, and with one-click trading on a click on its buy
// button trades the picked product, not the one shown before.
TEST_F(DesktopTraderDay, TheOneClickPanelShowsAndTradesThePickedProductAtOnce) {
    m_frame->GetMainView()->InitDefaultPage(); // the quote list, the chart host and the tick view
    std::vector<IBusinessWnd*> found;
    CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), CFenbiView::kType, found);
    ASSERT_FALSE(found.empty());
    auto* tick = dynamic_cast<CFenbiView*>(found.front());
    ASSERT_NE(tick, nullptr);
    CTradeWndEx& panel = tick->m_tradeWnd;
    found.clear();
    CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), 1, found);
    ASSERT_FALSE(found.empty());
    report = dynamic_cast<CReportView*>(found.front());
    ASSERT_NE(report, nullptr);
    grid = report->m_gridManager.GetGrid();
    CGridManager& model = report->m_gridManager;
    const auto quoted = [&](int code, MarketQuote& quote) {
        return CData::GetInstance()->m_market.GetOneMarket(code, quote, nullptr, false) && quote.Sell() > 0;
    };
    MarketQuote quote;
    ASSERT_TRUE(PumpUntil(
        [&] {
            return grid->GetRowCount() > 3 && quoted(model.CodeOfRow(1), quote) && quoted(model.CodeOfRow(3), quote);
        },
        20000))
        << "the default page's list did not fill";

    // One-click trading on through the panel's mode button (normal -> double click -> one click).
    CUserUsageHabit::GetInstance()->m_bSkipTradeDisclaimer = 1;
    const CRect modeButton = tick->m_screen.GetWndRect(&panel.m_btnMode);
    for (int i = 0; i < 2 && CTradeData::GetInstance()->m_settings.TradeMode != 1; ++i)
        ClickAt(&tick->m_screen, modeButton.CenterPoint());
    ASSERT_EQ(CTradeData::GetInstance()->m_settings.TradeMode, 1);

    const auto pick = [&](int row) {
        CRect name;
        ASSERT_TRUE(grid->GetCellRect(row, 1, &name));
        ClickAt(grid, name.CenterPoint());
    };
    pick(1);
    const int before = model.CodeOfRow(1);
    ASSERT_TRUE(PumpUntil([&] { return panel.m_nCode == before; }, 5000));
    PumpFor(200);
    const Picture first = Capture(tick->m_screen.m_hWnd, "trader-day-panel-before");
    pick(3);
    const int picked = model.CodeOfRow(3);
    ASSERT_NE(picked, before);
    // Right after the click's own messages, no quote awaited.
    PumpFor(50);
    EXPECT_EQ(panel.m_nCode, picked) << "the panel still shows the product picked before";
    ASSERT_TRUE(quoted(picked, quote));
    const CString sell = panel.m_btnSell.m_strCaption;
    const CString buy = panel.m_btnBuy.m_strCaption;
    const auto price = [&](float value) {
        CString text;
        text.Format(u"%.*f", panel.m_nDigits, static_cast<double>(value));
        return text;
    };
    EXPECT_NE(sell.Find(price(quote.Sell())), -1) << CStringToUtf8(sell);
    EXPECT_NE(buy.Find(price(quote.Buy())), -1) << CStringToUtf8(buy);
    const Picture shown = Capture(tick->m_screen.m_hWnd, "trader-day-panel-picked");
    // The name band and both price buttons carry ink on the panel's background.
    const COLORREF background = shown.At(2, 2);
    EXPECT_GT(shown.InkIn(CRect(0, 0, tick->m_screen.GetWndRect(&panel).right, 40), background), 40);
    EXPECT_GT(shown.InkIn(tick->m_screen.GetWndRect(&panel.m_btnBuy), background), 40);
    // The name band and the buttons are drawn anew: they differ from the picture of the product before.
    const auto changed = [&](const CRect& box) {
        int n = 0;
        for (int y = box.top; y < box.bottom && y < shown.height && y < first.height; ++y)
            for (int x = box.left; x < box.right && x < shown.width && x < first.width; ++x)
                n += shown.At(x, y) != first.At(x, y) ? 1 : 0;
        return n;
    };
    EXPECT_GT(changed(CRect(0, 0, shown.width, 40)), 40) << "the name band still shows the product before";
    EXPECT_GT(changed(tick->m_screen.GetWndRect(&panel.m_btnSell)), 40) << "the sell button shows the price before";

    // A click on the panel's buy button: the platform opens a position of the picked product.
    const TradeProduct* product = CTradeData::GetInstance()->FindProductInfo(UnpackShortCode(picked));
    ASSERT_NE(product, nullptr);
    ClickAt(&tick->m_screen, CRect(tick->m_screen.GetWndRect(&panel.m_btnBuy)).CenterPoint());
    ASSERT_TRUE(PumpUntil([&] { return !Record().OpenPositions().empty(); }, 20000)) << "no position was opened";
    const std::vector<StoredPosition> open = Record().OpenPositions();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].dir, 1); // a buy
    EXPECT_EQ(open[0].symbol, product->strTradeCode) << "the click traded another product";
}

// Two gold buys closed together, every click of the window a click of the X server's own pointer (xdotool) on an X
// server of the test's own: the positions page's batch-close button (its words as the pane shows them) opens the
// close window in its batch mode with both positions, the rows are chosen by clicks on their check cells, and one
// click on its submit button closes both at the platform; the window then says what it closed.
TEST_F(DesktopTraderDay, TwoPositionsClosedTogetherThroughTheBatchClose) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    const auto pointerClick = [](CWnd* wnd, CPoint client) {
        wnd->ClientToScreen(&client);
        ASSERT_TRUE(xdisplay::ClickWithThePointer(client));
    };
    const auto pointerClickMiddle = [&](CWnd* wnd) {
        CRect box;
        wnd->GetClientRect(&box);
        pointerClick(wnd, box.CenterPoint());
    };
    for (int i = 0; i < 2; ++i) {
        CDlgOdd* ticket = OpenTicketFromQuoteList();
        ASSERT_NE(ticket, nullptr);
        ClickPreset(ticket, u"0.1");
        ASSERT_NO_FATAL_FAILURE(Send(ticket));
        Click(&ticket->m_buttonCancel);
        ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));
    }
    ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == 2; }, 10000));
    const std::vector<StoredPosition> opened = Record().OpenPositions();
    ASSERT_NO_FATAL_FAILURE(ShowPage(INDENT_PAGE_POSITIONS));
    ASSERT_TRUE(PumpUntil([&] { return PositionRowOf(opened[0].id) > 0 && PositionRowOf(opened[1].id) > 0; }, 10000));

    CSkinButton& batch = pane->m_buttonCloseAll;
    ASSERT_TRUE(batch.IsWindowVisible());
    EXPECT_EQ(Text(batch), CTextRes::GetInstance()->LoadStringW(INDENT_BATCH_CLOSE_TEXT));
    Capture(pane->m_hWnd, "trader-day-batch-1-positions");
    pointerClickMiddle(&batch);
    CDlgPingCang* close = controller->m_pDlgPingCang;
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return close->IsWindowVisible() && close->m_bBatch; }, 5000))
        << "the batch button opened no batch close window";
    CtrlDll::CGridCtrl2& rows = close->m_grid;
    ASSERT_TRUE(PumpUntil([&] { return rows.GetRowCount() == 3; }, 5000)) << "the batch window lists "
                                                                            << rows.GetRowCount() - 1 << " rows";
    // Each row names its position and its lots as the platform holds them.
    for (int row = 1; row <= 2; ++row) {
        CString id;
        id.Format(u"%lld", opened[static_cast<std::size_t>(row - 1)].id);
        EXPECT_EQ(rows.GetItemText(row, 1), id);
        EXPECT_EQ(rows.GetItemText(row, 2), CString(u"0.10"));
    }
    // The batch's own product box takes the pointer: a click at its arrow drops its list, Esc closes it. So a click
    // reaches a box of this window, and the next step's can be seen to do nothing.
    CComboBox& batchProduct = close->m_comboBatchProduct;
    ASSERT_TRUE(batchProduct.IsWindowVisible());
    CRect batchBox;
    batchProduct.GetClientRect(&batchBox);
    pointerClick(&batchProduct, CPoint(batchBox.right - 6, batchBox.top + 8));
    EXPECT_TRUE(PumpUntil([&] { return batchProduct.GetDroppedState() != FALSE; }, 3000))
        << "a click of the pointer on the batch's product box did not reach it";
    ASSERT_TRUE(xdisplay::Xdotool("key Escape"));
    ASSERT_TRUE(PumpUntil([&] { return batchProduct.GetDroppedState() == FALSE; }, 3000));
    EXPECT_EQ(rows.GetRowCount(), 3);
    // The single close's product box stands disabled beside the list: a click at its arrow and the wheel over it
    // change neither the product nor the list, and it takes no focus.
    CComboBox& product = close->m_comboProduct;
    ASSERT_TRUE(product.IsWindowVisible());
    ASSERT_FALSE(product.IsWindowEnabled());
    const int productChosen = product.GetCurSel();
    const CString productText = Text(product);
    CRect productBox;
    product.GetClientRect(&productBox);
    const CPoint productArrow(productBox.right - 6, productBox.top + 8);
    pointerClick(&product, productArrow);
    ASSERT_TRUE(xdisplay::Xdotool("click 5")); // the wheel turned down once over it
    PumpFor(300);
    EXPECT_FALSE(product.GetDroppedState());
    EXPECT_EQ(product.GetCurSel(), productChosen);
    EXPECT_EQ(Text(product), productText);
    EXPECT_NE(CWnd::GetFocus(), &product);
    EXPECT_EQ(rows.GetRowCount(), 3);
    // None chosen by the header's check cell, then each row by its own.
    const auto clickCheck = [&](int row) {
        CRect cell;
        ASSERT_TRUE(rows.GetCellRect(row, 0, &cell));
        pointerClick(&rows, cell.CenterPoint());
    };
    clickCheck(0);
    ASSERT_FALSE(close->IsRowSelected(1));
    ASSERT_FALSE(close->IsRowSelected(2));
    clickCheck(1);
    clickCheck(2);
    EXPECT_TRUE(close->IsRowSelected(1));
    EXPECT_TRUE(close->IsRowSelected(2));
    EXPECT_EQ(close->m_nSelected, 2);
    Capture(close->m_hWnd, "trader-day-batch-2-window");

    pointerClickMiddle(&close->m_buttonSubmit);
    ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().empty(); }, 20000))
        << Record().OpenPositions().size() << " positions are still open at the platform";
    // The window stays for more closes; its list loses the closed positions, and it says what it closed.
    EXPECT_TRUE(PumpUntil([&] { return rows.GetRowCount() == 1; }, 5000))
        << rows.GetRowCount() - 1 << " rows left in the batch window";
    EXPECT_EQ(close->m_nSelected, 0);
    const CString told = close->BatchOutcomeText();
    for (const StoredPosition& p : opened)
        EXPECT_NE(told.Find(CString(u"#") + CString(std::to_string(p.id).c_str())), -1) << CStringToUtf8(told);
    Capture(close->m_hWnd, "trader-day-batch-3-answer");
    pointerClickMiddle(&close->m_buttonCancel);
    EXPECT_TRUE(PumpUntil([&] { return !close->IsWindowVisible(); }, 5000));
    EXPECT_TRUE(PumpUntil([&] { return PositionRowOf(opened[0].id) < 0 && PositionRowOf(opened[1].id) < 0; }, 5000));
    EXPECT_EQ(CTradeData::GetInstance()->GetPositionCount(), 0);
    Capture(pane->m_hWnd, "trader-day-batch-4-positions");
}
