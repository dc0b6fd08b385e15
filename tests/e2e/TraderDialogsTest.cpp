// The windows a trader opens over the main window: the order ticket (opened from the quote list, and again after its
// 确定 was answered), the close window opened by a double-click on a position and the program's message box are each
// owned by the main window and stacked above it, also after the main window is raised again. (That an owned window is
// transient for its owner on the X desktop and stacked as the program stacks it: OwnedWindowsOnX in the window tests.)

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/Config.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "platform/Encoding.h"
#include "platform/wnd/SyntheticInput.h"
#include "quotes/GridManager.h"
#include "quotes/ReportView.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "prefs/DLGKeyAngel.h"
#include "trade/panes/DlgIndent.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "tradedata/TradeData.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeModule.h"
#include "ui/grid/GridCtrl.h"
#include "ui/skin/DlgMessage.h"

namespace {

using namespace demo_login;

// Whether upper is stacked above lower among the program's top-level windows.
bool Above(CWnd* upper, CWnd* lower) {
    for (CWnd* w = upper->GetWindow(GW_HWNDNEXT); w; w = w->GetWindow(GW_HWNDNEXT))
        if (w == lower)
            return true;
    return false;
}

class TraderDialogs : public DemoLoginFixture {
protected:
    // The dialog is owned by the main window and above it, and stays above it when the main window is raised.
    void ExpectOverTheMainWindow(CWnd* dialog, const char* name) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(dialog && dialog->IsWindowVisible());
        EXPECT_EQ(dialog->GetWindow(GW_OWNER), m_frame) << "not owned by the main window";
        EXPECT_TRUE(Above(dialog, m_frame)) << "behind the main window";
        m_frame->SetForegroundWindow();
        PumpFor(50);
        EXPECT_TRUE(Above(dialog, m_frame)) << "behind the main window after it was raised";
    }

    // The ticket opened with a click on gold's buy price in the quote list; null (with failures) when none came.
    CDlgOdd* OpenGoldTicket(CBullionTraderDlg* controller) {
        std::vector<IBusinessWnd*> lists;
        CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), 1, lists);
        auto* report = lists.empty() ? nullptr : dynamic_cast<CReportView*>(lists.front());
        EXPECT_NE(report, nullptr);
        if (!report)
            return nullptr;
        CRect buyCell;
        if (!PricedGoldBuyCell(report, buyCell)) {
            ADD_FAILURE() << "no priced gold row in the quote list";
            return nullptr;
        }
        CGridCtrl* grid = report->m_gridManager.GetGrid();
        ClickAt(grid, buyCell.CenterPoint());
        CDlgOdd* ticket = nullptr;
        EXPECT_TRUE(PumpUntil([&] { return (ticket = controller->m_pDlgOdd) && ticket->IsWindowVisible(); }, 5000))
            << "the price cell opened no order ticket";
        return ticket && ticket->IsWindowVisible() ? ticket : nullptr;
    }
};

// While it lives: the first message box of the program that opens is looked at, then closed.
class MessageBoxLooker : public CWnd {
public:
    explicit MessageBoxLooker(std::function<void(CWnd*)> look) : m_look(std::move(look)) {
        CreateEx(0, nullptr, u"box looker", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 30);
    }
    ~MessageBoxLooker() override { DestroyWindow(); }

protected:
    void OnTimer(UINT_PTR) override {
        auto* box = dynamic_cast<CDlgMessage*>(CWnd::GetActiveWindow());
        if (!box || !box->IsWindowVisible())
            return;
        KillTimer(1);
        m_look(box);
        box->EndDialog(IDCANCEL);
    }

private:
    std::function<void(CWnd*)> m_look;
};

TEST_F(TraderDialogs, EachDialogIsOwnedByTheMainWindowAndStaysAboveIt) {
    LogInAndWaitForDictionary();
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    ASSERT_NE(controller, nullptr);
    CDlgIndent* pane = controller->m_pDlgIndent;
    ASSERT_NE(pane, nullptr);
    CTradeData* store = CTradeData::GetInstance();

    CDlgOdd* ticket = OpenGoldTicket(controller);
    ASSERT_NE(ticket, nullptr);
    ExpectOverTheMainWindow(ticket, "the order ticket");
    Capture(ticket->m_hWnd, "trader-dialogs-ticket");

    // 确定: the order's answer shows in the ticket, which stays over the main window.
    Click(&ticket->m_buttonSubmit);
    ASSERT_TRUE(PumpUntil([&] { return ticket->m_nState == TICKET_STATE_RESULT; }, 20000)) << "no answer came";
    ASSERT_TRUE(PumpUntil([&] { return store->GetPositionCount() == 1; }, 5000));
    ExpectOverTheMainWindow(ticket, "the ticket with its answer");
    Click(&ticket->m_buttonCancel);
    ASSERT_TRUE(PumpUntil([&] { return !ticket->IsWindowVisible(); }, 5000));

    // A double-click on the position's row: the close window.
    ClickAt(pane, pane->m_rcTabs[INDENT_PAGE_POSITIONS].CenterPoint());
    ASSERT_TRUE(PumpUntil([&] { return pane->m_gridChiCang.GetRowCount() > 1; }, 5000));
    CRect productCell;
    ASSERT_TRUE(pane->m_gridChiCang.GetCellRect(1, IndentColumns::POS_PRODUCT, &productCell));
    const CPoint at = productCell.CenterPoint();
    CPoint screen = at;
    pane->m_gridChiCang.ClientToScreen(&screen);
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
        SimulateMouseInput(message, POINT{screen.x, screen.y});
    CDlgPingCang* close = nullptr;
    ASSERT_TRUE(
        PumpUntil([&] { return (close = controller->m_pDlgPingCang) && close->IsWindowVisible(); }, 5000))
        << "the double-click opened no close window";
    ExpectOverTheMainWindow(close, "the close window");
    Capture(close->m_hWnd, "trader-dialogs-close-window");
    Click(&close->m_buttonCancel);
    ASSERT_TRUE(PumpUntil([&] { return !close->IsWindowVisible(); }, 5000));

    // The program's message box, from the pending orders' cancel button with no order chosen: owned by the main
    // window and above it while it runs.
    ClickAt(pane, pane->m_rcTabs[INDENT_PAGE_ORDERS].CenterPoint());
    ASSERT_EQ(pane->m_nCurTab, INDENT_PAGE_ORDERS);
    bool looked = false;
    MessageBoxLooker looker([&](CWnd* box) {
        looked = true;
        ExpectOverTheMainWindow(box, "the message box");
        Capture(box->m_hWnd, "trader-dialogs-message-box");
    });
    Click(&pane->m_buttonCancelOrder);
    ASSERT_TRUE(PumpUntil([&] { return looked; }, 5000)) << "no message box came";
}

} // namespace

// Digits typed into the ticket's stop box while the main window is still the active one (as a click straight into the
// box's editor leaves it on the desktop): they go to the box, the keyboard wizard stays hidden, the ticket on top.
TEST_F(TraderDialogs, DigitsTypedIntoTheTicketsStopBoxStayInIt) {
    LogInAndWaitForDictionary();
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    ASSERT_NE(controller, nullptr);
    CDlgOdd* ticket = OpenGoldTicket(controller);
    ASSERT_NE(ticket, nullptr);
    CDLGKeyAngel* wizard = CDLGKeyAngel::GetHost();
    ASSERT_NE(wizard, nullptr) << "the program has no keyboard wizard";
    ASSERT_FALSE(wizard->IsWindowVisible());

    m_frame->SetActiveWindow();
    ASSERT_EQ(CWnd::GetActiveWindow(), m_frame);
    ticket->m_editStopLoss.SetFocus();
    ticket->m_editStopLoss.SetWindowText(u"");
    Type("19700");
    PumpFor(200);
    EXPECT_FALSE(wizard->IsWindowVisible()) << "the keyboard wizard opened";
    CString typed;
    ticket->m_editStopLoss.GetWindowText(typed);
    EXPECT_EQ(CStringToUtf8(typed), "19700");
    EXPECT_TRUE(ticket->IsWindowVisible());
    EXPECT_TRUE(Above(ticket, m_frame));
    Capture(ticket->m_hWnd, "trader-dialogs-ticket-stop-typed");
}
