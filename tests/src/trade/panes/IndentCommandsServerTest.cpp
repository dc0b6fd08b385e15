// The trade-list pane's commands against a demo platform of the test's own (DemoTradeFixture), one table run in
// order over two gold positions and four buy limits: the price cell's click and double-click by the close mode, the
// close button and the position menu (each close caller with its seed, the closing price), the stop-level menu,
// modify from an order row, the order menu's cancel, the cancel of every order (three consecutive kind-8 requests
// after one confirmation), the batch close and the closed-profit menu's notice. What the pane asked for is read
// back from the windows it opened, the requests it registered and the platform's state.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Config.h"
#include "platform/Menu.h"
#include "platform/dlg/MenuInternal.h"
#include "platform/wnd/SyntheticInput.h"
#include "session/Commands.h"
#include "session/QdConSession.h"
#include "src/trade/tickets/TradeWindowsServerFixture.h"
#include "support/DemoLogin.h"
#include "trade/panes/AccountFigures.h"
#include "trade/panes/DlgIndent.h"
#include "trade/tickets/DlgOdd.h"
#include "trading/TradeMessages.h"
#include "ui/skin/DlgMessage.h"

using namespace IndentColumns;

namespace {

// The direction code of a buy. It goes into the limits the tests place and into the records made
// by hand for the dispatcher, so both describe the same side.
constexpr std::uint8_t kBuy = 1;

std::string Utf8(const CString& text) {
    return CStringToUtf8(text);
}

// While it lives: answers every skinned box with OK, keeping its text, and chooses the command in a pop-up menu.
class Answerer : public CWnd {
public:
    // The window is created without WS_VISIBLE, so it does not show itself over the dialogs under
    // test. Its timer runs on the test's own thread, and the message loop of an open menu or modal
    // box dispatches it too. That is how a box gets its answer while the call that opened it has
    // not yet returned.
    explicit Answerer(UINT choose) : m_choose(choose) {
        CreateEx(0, nullptr, u"answerer", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 20);
    }
    ~Answerer() override {
        // Destroying the window ends its timer as well, so no tick reaches an Answerer whose
        // members are gone.
        if (m_hWnd)
            DestroyWindow();
    }
    std::vector<CString> boxes;
    // Holds the outcome for the last menu met: true only if that menu took the command.
    bool chosen = false;

protected:
    void OnTimer(UINT_PTR) override {
        // The menu is looked for before the boxes. If it does not take the command, as when a test
        // passes 0 and expects no menu, it is ended. Otherwise its loop would keep the command
        // under test from returning, and the test would hang instead of failing.
        if (menuimpl::IsMenuOpen()) {
            chosen = menuimpl::ChooseOpenMenuItem(m_choose);
            if (!chosen)
                EndMenu();
        } else if (auto* box = dynamic_cast<CDlgMessage*>(CWnd::GetActiveWindow())) {
            // The text is kept before the dialog is ended, while the box is still there to be
            // read. Boxes are stored in the order they appeared, so a test can compare the whole
            // list and notice an extra one.
            boxes.push_back(box->m_strMessage);
            box->EndDialog(1);
        }
    }

private:
    UINT m_choose;
};

// Adds to the server fixture the ways these tests drive the pane (grid notifications, limits
// placed through the session) and the ways they check it (the platform's order count, the ids and
// texts of the grid rows). Grid row 0 is the header, so data rows start at 1 and a row count is
// one more than the number of records.
class IndentCommandsServerTest : public TradeWindowsServerFixture {
protected:
    void SetUp() override {
        TradeWindowsServerFixture::SetUp();
        // A fatal assertion leaves only the function it stands in, so a failure in the base set-up
        // comes back here as a normal return. Without this check the lines below would use a
        // controller that may not have been made.
        if (HasFatalFailure())
            return;
        // The flag sits in a singleton that outlives the test. TearDown puts it back to 0 so that
        // the next test does not start with this one's login state.
        CState::GetInstance()->m_nTradeLoginFlag = 2;
        pane = controller->m_pDlgIndent;
        ASSERT_NE(pane, nullptr);
    }
    void TearDown() override {
        CState::GetInstance()->m_nTradeLoginFlag = 0;
        TradeWindowsServerFixture::TearDown();
    }

    // Sends the notification a grid would send its parent, without a mouse, so the grid itself
    // does not see a click and its selection is not moved by one. SendMessage returns only when
    // the pane has finished, including any menu or box it opened, so an Answerer must exist before
    // a call that opens one.
    void Notify(CtrlDll::CGridCtrl2& grid, UINT code, int row, int col) {
        NM_GRIDVIEW nm{};
        nm.hdr.hwndFrom = grid.m_hWnd;
        nm.hdr.idFrom = static_cast<UINT_PTR>(grid.GetDlgCtrlID());
        nm.hdr.code = code;
        nm.iRow = row;
        nm.iColumn = col;
        pane->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
    }
    // A buy limit far below the market through the session, listed.
    void PlaceLimit(double price) {
        ZEP4_DATA_ORDER order;
        // Zeroing comes before the fields are set, since the other way round it would wipe them.
        // Fields not named below stay zero.
        CCommTools::ZeroStruct(&order);
        order.type = 2;
        order.dir = kBuy;
        order.symbol = u"XAUUSD";
        order.volume = 0.01;
        order.price = price;
        order.Type = 2;
        order.accountid = CTradeData::GetInstance()->GetUser().nUserID;
        // Each limit gets its own number, counted up from the fixture's start value: the first is
        // 9101, the next 9102.
        order.seq = ++m_nSequence;
        // The count is taken before the request leaves, so the wait below looks for exactly one
        // new row whatever was listed before. ASSERT ends only this helper, which is why callers
        // wrap it in ASSERT_NO_FATAL_FAILURE.
        const int before = pane->m_gridGuaDan.GetRowCount();
        controller->GetSession()->PendOrder(0, order);
        ASSERT_TRUE(PumpUntil([&] { return pane->m_gridGuaDan.GetRowCount() == before + 1; }, 10000));
    }
    // Counts the orders the platform itself holds for the account, so a row that vanished from the
    // grid can be told from an order that was really cancelled.
    int PlatformOrders() const {
        Json::Value body;
        body["account_id"] = Json::Int64(CTradeData::GetInstance()->GetUser().nUserID);
        return static_cast<int>(server.Hook("account_state", body)["orders"].size());
    }
    CString RowPosition(int row) const { return pane->m_gridChiCang.GetItemText(row, POS_ID); }
    // The question before the cancel of the order on the row: it names the order by its number and its product, as
    // the row shows them ("确定要撤销挂单 #9（现货黄金）吗？").
    CString CancelQuestionOfRow(int row) const {
        CString question;
        // Format gets raw pointers into the strings GetItemText returns. Those temporaries live
        // until the end of the full statement, so the pointers are valid for the whole call.
        question.Format(PaneText(30999), pane->m_gridGuaDan.GetItemText(row, ORDER_ID).GetString(),
                        pane->m_gridGuaDan.GetItemText(row, ORDER_PRODUCT).GetString());
        // The expected question is built from a stored text, so comparing it with the box would
        // not show that the number is in it. This checks that the built text really holds "#" and
        // the order's id.
        EXPECT_GE(question.Find(u"#" + pane->m_gridGuaDan.GetItemText(row, ORDER_ID)), 0) << CStringToUtf8(question);
        return question;
    }

    // Borrowed from the controller in SetUp; the fixture does not delete it.
    CDlgIndent* pane = nullptr;
    std::uint32_t m_nSequence = 9100;
};

TEST_F(IndentCommandsServerTest, CommandsOfTheGridsMenusAndButtons) {
    ASSERT_NO_FATAL_FAILURE(OpenBuy(0.01));
    ASSERT_NO_FATAL_FAILURE(OpenBuy(0.02));
    for (double price : {2500.0, 2510.0, 2520.0, 2530.0})
        ASSERT_NO_FATAL_FAILURE(PlaceLimit(price));
    // Two positions and the header row.
    ASSERT_EQ(pane->m_gridChiCang.GetRowCount(), 3);
    CDlgPingCang* close = controller->m_pDlgPingCang;
    CDlgSettingStopLoseWin* stops = controller->m_pDlgStopLoseWin;
    CDlgOdd* ticket = controller->m_pDlgOdd;
    CTradeData* store = CTradeData::GetInstance();
    const CString closed = PaneText(16057);
    // The close dialog opened for a row, seeded with the closing price of a buy (the bid), and put away again.
    const auto closeOpenedFor = [&](const CString& id) {
        EXPECT_TRUE(close->IsWindowVisible());
        EXPECT_EQ(close->m_row.strPosId, id);
        // The bid is expected because a buy is closed by selling.
        EXPECT_DOUBLE_EQ(close->ClosingPrice(), kBid);
        EXPECT_EQ(close->m_nState, TICKET_STATE_INPUT) << "nothing was sent";
        // Each check puts the dialog back to rest. A later row expects it not to be visible, and a
        // dialog left open here would fail that row instead of this one.
        close->SendMessage(WM_CLOSEPOS_CANCEL, 0, 0);
        close->ShowWindow(SW_HIDE);
    };

    // One command: the close mode and menu choice it runs under, what triggers it, and what must
    // be true afterwards. The rows share the account's state, so their order matters: the
    // closed-profit menu needs the position closed by the double-click before it, and cancelling
    // every order counts on the single cancel having left three.
    struct Row {
        const char* name;
        int closeMode;
        UINT choose; // the menu item a pop-up gets
        std::function<void()> act;
        std::function<void(const Answerer&)> check;
    };
    // Values that act stores for check. Both lambdas capture them by reference, so a check sees
    // what its own act wrote just before, not what was there when the table was built.
    CString firstId, question;
    std::uint32_t sequence = 0;
    std::vector<int> kinds; // the kinds registered under the sequences after `sequence`, as the command left them
    const Row rows[] = {
        {"a click on the price, close mode 0: the close dialog waits, seeded", 0, 0,
         [&] {
             firstId = RowPosition(1);
             Notify(pane->m_gridChiCang, NM_CLICK, 1, POS_CURRENT);
         },
         [&](const Answerer&) { closeOpenedFor(firstId); }},
        {"the close button on the second row selected", 0, 0,
         [&] {
             // Selects the second position across all its columns, as the button works on the
             // selected row, not on a notified cell.
             pane->m_gridChiCang.SetSelectedRange(2, 0, 2, POS_COUNT - 1);
             pane->SendMessage(WM_USER + 511, 0, 0);
         },
         [&](const Answerer&) { closeOpenedFor(RowPosition(2)); }},
        {"the position menu's close in close mode 2: the dialog waits for the user", 2, 1379,
         [&] { Notify(pane->m_gridChiCang, NM_RCLICK, 1, POS_LOTS); },
         [&](const Answerer& a) {
             EXPECT_TRUE(a.chosen);
             EXPECT_TRUE(close->IsWindowVisible());
             // Reading the id only now is fine, because nothing was closed and row 1 still holds
             // the same position.
             EXPECT_EQ(close->m_row.strPosId, RowPosition(1));
             EXPECT_EQ(close->m_nState, TICKET_STATE_INPUT);
             close->SendMessage(WM_CLOSEPOS_CANCEL, 0, 0);
             close->ShowWindow(SW_HIDE);
         }},
        {"the position menu's stop levels", 0, 1381, [&] { Notify(pane->m_gridChiCang, NM_RCLICK, 2, POS_LOTS); },
         [&](const Answerer& a) {
             EXPECT_TRUE(a.chosen);
             EXPECT_TRUE(stops->IsWindowVisible());
             stops->SendMessage(WM_SLTP_CANCEL, 0, 0);
             stops->ShowWindow(SW_HIDE);
         }},
        {"a click on the price in close mode 2 does nothing", 2, 0,
         [&] { Notify(pane->m_gridChiCang, NM_CLICK, 1, POS_CURRENT); },
         [&](const Answerer&) { EXPECT_FALSE(close->IsWindowVisible()); }},
        {"a double-click on the price in close mode 2 closes at once", 2, 0,
         [&] {
             // Taken before the double-click, because the row is gone once the close has gone
             // through and the id could no longer be read.
             firstId = RowPosition(1);
             Notify(pane->m_gridChiCang, NM_DBLCLK, 1, POS_CURRENT);
         },
         [&](const Answerer&) {
             // The wait has two parts: first the position leaves the store, then its closed-profit
             // row appears. The grid then has 2 rows, header and one profit, and the position grid
             // also has 2, header and the position that remains.
             EXPECT_TRUE(PumpUntil([&] { return !store->FindPositionObject(firstId); }, 20000));
             EXPECT_TRUE(PumpUntil([&] { return pane->m_gridTodayWin.GetRowCount() == 2; }, 20000));
             EXPECT_EQ(pane->m_gridChiCang.GetRowCount(), 2);
             close->SendMessage(WM_CLOSEPOS_CANCEL, 0, 0);
             close->ShowWindow(SW_HIDE);
         }},
        {"the closed-profit menu's notice changes nothing", 0, 1380,
         [&] { Notify(pane->m_gridTodayWin, NM_RCLICK, 1, WIN_LOTS); },
         [&](const Answerer& a) {
             EXPECT_TRUE(a.chosen);
             EXPECT_EQ(a.boxes, std::vector<CString>{PaneText(61993)});
             EXPECT_EQ(pane->m_gridTodayWin.GetRowCount(), 2);
             EXPECT_EQ(pane->m_gridChiCang.GetRowCount(), 2);
         }},
        {"a click on an order's price modifies it in the order ticket", 0, 0,
         [&] { Notify(pane->m_gridGuaDan, NM_CLICK, 1, ORDER_PRICE); },
         [&](const Answerer&) {
             EXPECT_TRUE(ticket->IsWindowVisible());
             EXPECT_TRUE(ticket->m_bModify);
             CString id;
             // The ticket keeps the order's id as a number and the grid shows it as text, so it is
             // formatted before the comparison.
             id.Format(u"%u", ticket->m_modOrder.id);
             EXPECT_EQ(id, pane->m_gridGuaDan.GetItemText(1, ORDER_ID));
             ticket->ShowWindow(SW_HIDE);
         }},
        {"the order menu's cancel, confirmed: one kind-8 request", 0, 1378,
         [&] {
             // Asking for a sequence uses one up, which makes the requests countable. If this call
             // gives 50, the cancel takes 51 and the call in the check gives 52, that is sequence
             // + 2. A second request would make it 53. The question is also built now, while the
             // row is still listed.
             sequence = CTradeData::NextClientSequence();
             question = CancelQuestionOfRow(1);
             Notify(pane->m_gridGuaDan, NM_RCLICK, 1, ORDER_LOTS);
         },
         [&](const Answerer& a) {
             EXPECT_TRUE(a.chosen);
             EXPECT_EQ(a.boxes, std::vector<CString>{question});
             EXPECT_EQ(CTradeData::NextClientSequence(), sequence + 2);
             // Header and three of the four limits. The platform is asked as well, so the row
             // cannot have gone from the grid alone.
             EXPECT_TRUE(PumpUntil([&] { return pane->m_gridGuaDan.GetRowCount() == 4; }, 20000));
             EXPECT_EQ(PlatformOrders(), 3);
         }},
        {"cancel every order, confirmed once: three consecutive kind-8 requests", 0, 0,
         [&] {
             pane->m_gridGuaDan.SetFocusCell(1, ORDER_LOTS);
             sequence = CTradeData::NextClientSequence();
             // The command is handed over directly, without a menu, and returns after the
             // confirmation has been answered. With a sequence of 60 the three requests are
             // expected under 61, 62 and 63, and the next number asked for in the check is 64.
             pane->OnGridCommand(1478);
             // Before any answer is taken: the answers release the registrations.
             for (std::uint32_t seq = sequence + 1; seq <= sequence + 3; ++seq) {
                 const PendingRequest* request = store->FindPendingRequest(seq);
                 // A sequence with no registration is recorded as -1, so a missing request shows
                 // up in the comparison with {8, 8, 8} instead of being read through a null
                 // pointer.
                 kinds.push_back(request ? request->nKind : -1);
             }
         },
         [&](const Answerer& a) {
             EXPECT_EQ(a.boxes, std::vector<CString>{PaneText(63000)});
             EXPECT_EQ(kinds, (std::vector<int>{8, 8, 8}));
             EXPECT_EQ(CTradeData::NextClientSequence(), sequence + 4);
             // Only the header is left.
             EXPECT_TRUE(PumpUntil([&] { return pane->m_gridGuaDan.GetRowCount() == 1; }, 20000));
             EXPECT_EQ(PlatformOrders(), 0);
         }},
        {"the batch close button opens the batch close of gold", 0, 0, [&] { pane->SendMessage(WM_USER + 512, 0, 0); },
         [&](const Answerer&) {
             EXPECT_TRUE(close->IsWindowVisible());
             EXPECT_TRUE(close->m_bBatch);
             EXPECT_EQ(close->m_strBatchCode, "XAUUSD");
             EXPECT_EQ(close->m_nState, TICKET_STATE_INPUT);
             close->SendMessage(WM_CLOSEPOS_CANCEL, 0, 0);
             close->ShowWindow(SW_HIDE);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The mode is set for every row, so none inherits it from the row before.
        store->m_settings.CloseMode = r.closeMode;
        // Made before the command starts, because a menu or box can hold r.act() until it is
        // answered. It lives through the check too, so a box that comes up while the check is
        // waiting is also answered.
        Answerer answerer(r.choose);
        r.act();
        PumpFor(60);
        r.check(answerer);
        // Turns a fatal failure inside one of the lambdas, which ends only that lambda, into a
        // failure reported under this row's name. The loop goes on with the next row.
        EXPECT_FALSE(HasFatalFailure());
    }
}

// The trader's own clicks, delivered as the desktop delivers them, on the pane's pending orders and positions: a click
// on any cell of a row chooses the whole row for the page's buttons; the last
// column's cell button, the header's corner and the right-click menu keep their own work, and with several rows
// chosen the close button takes the first from the top.
TEST_F(IndentCommandsServerTest, AClickAnywhereOnARowChoosesItForThePageButtons) {
    ASSERT_NO_FATAL_FAILURE(OpenBuy(0.01));
    ASSERT_NO_FATAL_FAILURE(OpenBuy(0.02));
    for (double price : {2500.0, 2510.0, 2520.0})
        ASSERT_NO_FATAL_FAILURE(PlaceLimit(price));
    // The clicks are made at screen points worked out from the cells' rectangles, so the pane has
    // to be shown and large enough for the cells to be hit.
    pane->SetWindowPos(nullptr, 0, 0, 1300, 320, SWP_NOZORDER);
    pane->ShowWindow(SW_SHOW);
    CtrlDll::CGridCtrl2& orders = pane->m_gridGuaDan;
    CtrlDll::CGridCtrl2& positions = pane->m_gridChiCang;
    CDlgOdd* ticket = controller->m_pDlgOdd;
    CDlgPingCang* close = controller->m_pDlgPingCang;
    // A left click on a cell as the mouse makes it, with Shift or Ctrl held as flags say.
    const auto clickCell = [](CtrlDll::CGridCtrl2& grid, int row, int col, UINT flags = 0) {
        CRect cell;
        ASSERT_TRUE(grid.GetCellRect(row, col, &cell));
        CPoint at = cell.CenterPoint();
        grid.ClientToScreen(&at);
        ASSERT_TRUE(SimulateMouseInput(WM_MOUSEMOVE, at, flags));
        ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONDOWN, at, flags));
        ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONUP, at, flags));
        PumpFor(20);
    };
    // Does not pump, unlike clickCell: the loop pumps after the step's act, and the Answerer
    // answers the menu there.
    const auto rightClickCell = [](CtrlDll::CGridCtrl2& grid, int row, int col) {
        CRect cell;
        ASSERT_TRUE(grid.GetCellRect(row, col, &cell));
        CPoint at = cell.CenterPoint();
        grid.ClientToScreen(&at);
        ASSERT_TRUE(SimulateMouseInput(WM_MOUSEMOVE, at));
        ASSERT_TRUE(SimulateMouseInput(WM_RBUTTONDOWN, at));
        ASSERT_TRUE(SimulateMouseInput(WM_RBUTTONUP, at));
    };
    const auto rowChosen = [](const CtrlDll::CGridCtrl2& grid, int row) {
        for (int col = 0; col < grid.GetColumnCount(); ++col)
            if (!grid.IsCellSelected(row, col))
                return false;
        return true;
    };
    // The ticket opened to modify the order of a row: its number in the ticket and in the ticket's caption.
    const auto ticketModifies = [&](const CString& id) {
        EXPECT_TRUE(ticket->IsWindowVisible());
        EXPECT_TRUE(ticket->m_bModify);
        CString number, caption;
        number.Format(u"%u", ticket->m_modOrder.id);
        EXPECT_EQ(number, id);
        ticket->GetWindowText(caption);
        // Compares the end of the caption including the "#". For order 12 the last three
        // characters must be "#12", so a caption ending in "#112" does not pass.
        EXPECT_EQ(Utf8(caption.Right(id.GetLength() + 1)), "#" + Utf8(id));
        ticket->ShowWindow(SW_HIDE);
    };
    const auto closeOpenedFor = [&](const CString& id) {
        EXPECT_TRUE(close->IsWindowVisible());
        EXPECT_EQ(close->m_row.strPosId, id);
        EXPECT_EQ(close->m_nState, TICKET_STATE_INPUT) << "nothing was sent";
        close->SendMessage(WM_CLOSEPOS_CANCEL, 0, 0);
        close->ShowWindow(SW_HIDE);
    };
    // The notices that ask the user to choose a row first. Each step clicks a row or needs none,
    // so the loop below fails if one of them comes up.
    const CString chooseToModify = PaneText(46153), chooseToCancel = PaneText(46144), chooseToClose = PaneText(29261);
    CString confirmCancel;

    // A step on one of the two pages. The steps run in order on the same grids, so the rows a step
    // finds, and in the last step the selection too, are what earlier steps left.
    struct Step {
        const char* name;
        int page;
        std::function<void()> act;
        std::function<void(const Answerer&)> check;
    };
    // Text remembered from before the action: an order's or position's number, except in the
    // header step, where it holds the name mode.
    CString id;
    int platformOrders = 0;
    const Step steps[] = {
        {"a click on the second order's type, then Modify: the ticket modifies that order", INDENT_PAGE_ORDERS,
         [&] {
             id = orders.GetItemText(2, ORDER_ID);
             clickCell(orders, 2, ORDER_TYPE);
             EXPECT_TRUE(rowChosen(orders, 2));
             // A plain click replaces the selection, so the first order must not stay chosen
             // beside the second.
             EXPECT_FALSE(orders.IsCellSelected(1, 0));
             demo_login::Click(&pane->m_buttonModifyOrder);
         },
         [&](const Answerer& a) {
             EXPECT_EQ(a.boxes, std::vector<CString>{});
             ticketModifies(id);
         }},
        {"a click on the first order's lots, then Cancel: the confirmation, then the cancel", INDENT_PAGE_ORDERS,
         [&] {
             // Count and question are taken while the order is still there. Three limits make four
             // grid rows; after the cancel three are left, and the platform has one order fewer.
             platformOrders = PlatformOrders();
             confirmCancel = CancelQuestionOfRow(1);
             clickCell(orders, 1, ORDER_LOTS);
             demo_login::Click(&pane->m_buttonCancelOrder);
         },
         [&](const Answerer& a) {
             EXPECT_EQ(a.boxes, std::vector<CString>{confirmCancel});
             EXPECT_TRUE(PumpUntil([&] { return orders.GetRowCount() == 3; }, 20000));
             EXPECT_EQ(PlatformOrders(), platformOrders - 1);
         }},
        {"the first order chosen, then a right-click on the second's side: that row chosen, its menu's modify",
         INDENT_PAGE_ORDERS,
         [&] {
             // After the previous step two orders are left, in rows 1 and 2. The first is chosen
             // on purpose: if the right-click did not move the selection, the menu's modify could
             // open the ticket for the wrong order, and its id would not match this one.
             id = orders.GetItemText(2, ORDER_ID);
             clickCell(orders, 1, ORDER_VALIDITY);
             EXPECT_TRUE(rowChosen(orders, 1));
             rightClickCell(orders, 2, ORDER_DIRECTION);
         },
         [&](const Answerer& a) {
             EXPECT_TRUE(a.chosen);
             ticketModifies(id);
             EXPECT_TRUE(rowChosen(orders, 2));
             EXPECT_FALSE(orders.IsCellSelected(1, 0));
         }},
        {"the first order's cell button cancels it after the confirmation", INDENT_PAGE_ORDERS,
         [&] {
             platformOrders = PlatformOrders();
             confirmCancel = CancelQuestionOfRow(1);
             // No page button is used here: the click on this cell must itself raise the question.
             // Two orders become one, so the grid ends with two rows.
             clickCell(orders, 1, ORDER_ID);
         },
         [&](const Answerer& a) {
             EXPECT_EQ(a.boxes, std::vector<CString>{confirmCancel});
             EXPECT_TRUE(PumpUntil([&] { return orders.GetRowCount() == 2; }, 20000));
             EXPECT_EQ(PlatformOrders(), platformOrders - 1);
         }},
        {"the header's corner switches the product names", INDENT_PAGE_ORDERS,
         [&] {
             id.Format(u"%d", CConfig::GetInstance()->m_nNameMode);
             clickCell(orders, 0, 0);
         },
         [&](const Answerer& a) {
             EXPECT_EQ(a.boxes, std::vector<CString>{});
             CString mode;
             mode.Format(u"%d", CConfig::GetInstance()->m_nNameMode);
             // Only a change of mode is asked for, not a certain value, so the step works from
             // whichever mode the configuration starts in.
             EXPECT_NE(mode, id);
         }},
        {"a click on the second position's opening price, then the close button: that position", INDENT_PAGE_POSITIONS,
         [&] {
             id = RowPosition(2);
             clickCell(positions, 2, POS_PRICE);
             EXPECT_TRUE(rowChosen(positions, 2));
             pane->PostMessage(WM_USER + 511, 0, 0); // the close button's message (the page rules never show it)
         },
         [&](const Answerer& a) {
             EXPECT_EQ(a.boxes, std::vector<CString>{});
             closeOpenedFor(id);
         }},
        {"Ctrl and a click on the first position's lots: both chosen, the close button takes the first",
         INDENT_PAGE_POSITIONS,
         [&] {
             // Relies on the second position still being chosen from the step before, to which
             // Ctrl adds the first. The first was clicked last, so getting its id shows that the
             // button goes by place in the grid and not by the order of the clicks.
             id = RowPosition(1);
             clickCell(positions, 1, POS_LOTS, MK_CONTROL);
             EXPECT_TRUE(rowChosen(positions, 1));
             EXPECT_TRUE(rowChosen(positions, 2));
             pane->PostMessage(WM_USER + 511, 0, 0);
         },
         [&](const Answerer& a) {
             EXPECT_EQ(a.boxes, std::vector<CString>{});
             closeOpenedFor(id);
         }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // The page is shown and pumped before the step acts, so the cells have their final places
        // when the click points are worked out.
        if (s.page == INDENT_PAGE_ORDERS)
            pane->ShowOrderPage();
        else
            pane->ShowPositionPage();
        PumpFor(30);
        // 1377 is the order menu's modify item, needed by the right-click step. The steps on the
        // position page open no menu and pass 0.
        Answerer answerer(s.page == INDENT_PAGE_ORDERS ? 1377 : 0);
        s.act();
        PumpFor(60);
        s.check(answerer);
        for (const CString& box : answerer.boxes) {
            EXPECT_NE(box, chooseToModify);
            EXPECT_NE(box, chooseToCancel);
            EXPECT_NE(box, chooseToClose);
        }
        EXPECT_FALSE(HasFatalFailure());
    }
}

// Hostile records through the session controller's dispatcher, as the session library queues them: none of them
// lists a row it should not, and each one the pane leaves out is logged.
TEST_F(IndentCommandsServerTest, BadRecordsOfTheDispatcherLeaveThePaneAsItWas) {
    ASSERT_NO_FATAL_FAILURE(OpenBuy(0.01));
    const std::uint32_t own = CTradeData::GetInstance()->GetUser().nUserID;
    // Queues the record and sends the message that makes the controller take it, so it goes
    // through the same path as one from the session. The record was made with new and is handed to
    // the queue; the test does not delete it.
    const auto dispatch = [&](zep4::CCmdBase* command) {
        CTradeData::GetInstance()->PushCommand(command);
        controller->SendMessage(WM_TRADE_COMMANDS, 0, 0);
    };
    // A buy that is valid apart from what the caller spoils: the account or the volume.
    const auto position = [&](std::uint32_t id, std::uint32_t account, double lots) {
        wire::PositionAddMessage m;
        m.record.posid = id;
        m.record.accountid = account;
        m.record.dr = kBuy;
        m.record.volume = lots;
        m.record.price = kBid;
        m.record.symbol = "XAUUSD";
        return new zep4::CPosAddAckCmd(m, 0);
    };
    // Varies the symbol and the reason. The position id is derived from the deal's id, so each
    // deal names a different one: 990004 gives 1870004.
    const auto deal = [&](std::uint32_t id, const char* symbol, std::uint8_t reason) {
        wire::DealAddMessage m;
        m.record.id = id;
        m.record.posid = 880000 + id;
        m.record.dr = kBuy;
        m.record.Reason = reason;
        m.record.Symbol = symbol;
        m.record.volume = 0.01;
        m.record.price = kBid;
        return new zep4::CDealAddAckCmd(m, 0);
    };
    // A limit of the same kind PlaceLimit sends, with only its account left to be wrong.
    const auto order = [&](std::uint32_t id, std::uint32_t account) {
        wire::OrderAddMessage m;
        m.record.id = id;
        m.record.accountid = account;
        m.record.type = 2;
        m.record.status = 1;
        m.record.dir = kBuy;
        m.record.volume = 0.01;
        m.record.price = 2400;
        m.record.symbol = "XAUUSD";
        return new zep4::CPendOrderAckCmd(m, 0);
    };
    struct Row {
        const char* name;
        std::function<zep4::CCmdBase*()> record;
        int positions, orders, deals; // the pane's data rows afterwards
        const char* logged;           // a line the log then has; empty: none asked for
    };
    // Opening the position may already have listed deals, so the table counts from what is there.
    // The header is taken off here as in the checks below.
    const int deals = pane->m_gridTodayDeal.GetRowCount() - 1;
    // The expected counts are totals after the record. The single position is the one opened at
    // the start, and it must outlast every bad record. Adding 7 to the session's account gives one
    // that is certainly not its own.
    const Row rows[] = {
        {"another account's position", [&] { return position(990001, own + 7, 0.5); }, 1, 0, deals,
         "ignored: the session's account"},
        {"another account's order", [&] { return order(990002, own + 7); }, 1, 0, deals,
         "ignored: the session's account"},
        {"a position of a negative volume", [&] { return position(990003, own, -0.5); }, 1, 0, deals,
         "negative volume"},
        {"a deal of an unknown reason", [&] { return deal(990004, "XAUUSD", 3); }, 1, 0, deals, "unknown reason"},
        {"a deal of an unknown product: listed under its code", [&] { return deal(990005, "NOSUCH", 1); }, 1, 0,
         deals + 1, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Opened before the record is dispatched, so that the line written while handling it is
        // caught. Each record has its own log object, as the first two expect the same words.
        TestLog log("indent-bad-records");
        dispatch(r.record());
        PumpFor(50);
        EXPECT_EQ(pane->m_gridChiCang.GetRowCount() - 1, r.positions);
        EXPECT_EQ(pane->m_gridGuaDan.GetRowCount() - 1, r.orders);
        EXPECT_EQ(pane->m_gridTodayDeal.GetRowCount() - 1, r.deals);
        // An empty string starts with its terminating zero, so a record with no expected line
        // skips the log check.
        if (*r.logged) {
            EXPECT_TRUE(log.Has(r.logged)) << log.Text();
        }
    }
    // Of the records in the table only the last adds a row, and it must stand directly below the
    // header with its code in the product column.
    EXPECT_EQ(Utf8(pane->m_gridTodayDeal.GetItemText(1, DEAL_PRODUCT)), "NOSUCH");
}

} // namespace
